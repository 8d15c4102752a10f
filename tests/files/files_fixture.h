// What the tests of the programming files share.
#pragma once

#include <memory>
#include <sstream>
#include <string>

#include "gen_string.h"
#include "pof_io.h"
#include "sample_sectors_layout.h"
#include "test_support.h"

inline std::unique_ptr<POF_IPROTOBUF> make_format(const std::string& text, POF_FILE_KIND kind = POF_FILE_KIND::SOF) {
  return std::unique_ptr<POF_IPROTOBUF>(pof_get_io_factory()->create_protobuf(text, "meta.pb", kind));
}

// The format is gone when the sectors are used.
inline std::unique_ptr<POF_ISECTORS> make_sectors(const std::string& text = std::string("kind: SOF") +
                                                                            SAMPLE_SECTORS_LAYOUT,
                                                  POF_FILE_KIND kind = POF_FILE_KIND::SOF) {
  return std::unique_ptr<POF_ISECTORS>(pof_get_io_factory()->create_sectors(*make_format(text, kind)));
}

// Gives the nine section bytes of SAMPLE_SECTORS_LAYOUT these values, in order.
inline void fill_sections(POF_ISECTORS& sectors, std::string_view bytes = "123456789") {
  for (int sector = 0; sector < sectors.get_n_sectors(); ++sector) {
    for (int section = 0; section < sectors.get_sector(sector).get_n_sections(); ++section) {
      for (std::uint8_t& byte : sectors.get_sector(sector).get_section_by_index(section).bytes()) {
        byte = bytes.at(0);
        bytes.remove_prefix(1);
      }
    }
  }
}

// The published check value of CRC-32: that of "123456789".
inline constexpr std::uint32_t CRC_OF_DIGITS = 0xCBF43926;

struct LEGACY final : POF_ILEGACY {
  std::uint32_t get_jtag_user_code() const override { return m_code; }
  void set_jtag_user_code(std::uint32_t code) override { m_code = code; }
  bool get_use_checksum_for_jtag_usercode() const override { return m_use_checksum; }
  void set_use_checksum_for_jtag_usercode(bool use_checksum) override { m_use_checksum = use_checksum; }

  std::uint32_t m_code = 0;
  bool m_use_checksum = false;
};

// A container put together by hand, as docs/file-formats.md lays it out.
std::string make_container(POF_FILE_KIND kind, std::string_view part_name, std::string_view manifest,
                           std::string_view payload, std::uint16_t version = 1);

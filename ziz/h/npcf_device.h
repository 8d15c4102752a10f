// What a device file says: the geometry, maps and option values with which one device fills its family's blocks.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export_sys.h"
#include "npcf_enums.h"
#include "npcf_family.h"

CORVANE_PLATFORM_BEGIN

struct NPCF_PARAMETER_ENTRY {
  std::uint32_t value = 0;
  std::uint32_t offset = 0;
  std::string name;
};

struct NPCF_PARAMETER {
  NPCF_BLOCK_TYPE block_type = NPCF_BLOCK_NONE;
  NPCF_PARAMETER_TYPE type = NPCF_PARAMETER_NONE;
  std::uint32_t count = 0;                    // the declared size; the entries need not agree with it
  std::vector<NPCF_PARAMETER_ENTRY> entries;  // by offset; those of one offset in the file's order

  // The first entry with that offset or name, or null. An offset is found without a scan.
  const NPCF_PARAMETER_ENTRY* find(std::uint32_t offset) const;
  NPCF_PARAMETER_ENTRY* find(std::uint32_t offset);
  const NPCF_PARAMETER_ENTRY* find(std::string_view name) const;
  NPCF_PARAMETER_ENTRY* find(std::string_view name);
};

// A table of 32-bit values or of bytes. Read it through NPCF_MANAGER.
struct NPCF_ARG {
  NPCF_BLOCK_TYPE block_type = NPCF_BLOCK_NONE;
  NPCF_ARGUMENT_TYPE type = NPCF_ARGUMENT_NONE;
  std::uint32_t width = 0;
  // The rows back to back. At most one of the two is set, and all loads of a file share it.
  std::shared_ptr<const std::vector<std::uint32_t>> words;
  std::shared_ptr<const std::vector<std::uint8_t>> bytes;
};

// A bit of the image that, when set, changes how an S4 bit is encoded.
struct S4_SI {
  std::uint32_t m_row = 0;
  std::uint32_t m_column = 0;
  std::uint8_t m_flag = 0;   // 0 or 1
  std::uint8_t m_value = 0;  // two bits

  // Answers the value.
  std::uint32_t get_data(std::uint32_t& row, std::uint32_t& column, std::uint32_t& flag) const {
    row = m_row;
    column = m_column;
    flag = m_flag;
    return m_value;
  }
};

// One S4 bit of a SOF frame.
struct S4_SII_BIT {
  std::uint32_t m_index = 0;
  std::vector<S4_SI> m_records;  // perhaps none

  const std::vector<S4_SI>& get_data(std::uint32_t& index) const {
    index = m_index;
    return m_records;
  }
};

// By ascending index.
using S4_BIT_LIST = std::vector<S4_SII_BIT>;

// The S4 bits of one SOF frame: a list for each data register, absent for a register without S4.
struct S4_SII {
  std::vector<std::optional<S4_BIT_LIST>> m_lists;

  const std::vector<std::optional<S4_BIT_LIST>>& get_data_list() const { return m_lists; }
};

// By SOF frame; absent for a frame without S4.
using S4_SII_LIST = std::vector<std::optional<S4_SII>>;

struct NPCF_DEVICE_INFO {
  // These two are also the device words with which a fault-injection list starts.
  NPCF_FAMILY_TYPE family_type = NPCF_FAMILY_UNKNOWN;
  NPCF_DEVICE_TYPE device_type = NPCF_DEVICE_UNKNOWN;
  // For a sector, the device that it is part of. The generator writes it; no file does.
  NPCF_DEVICE_TYPE top_device_type = NPCF_DEVICE_NONE;

  std::vector<NPCF_PARAMETER> parameters;
  std::vector<NPCF_ARG> arguments;
  std::vector<NPCF_OB_DATA> option_overrides;
  std::vector<std::uint32_t> lutram_simplified_col;
  std::vector<std::uint32_t> lutram_simplified_row;

  std::shared_ptr<const S4_SII_LIST> m_s4_s2_list;       // null when the file has none, or was loaded without it
  std::uint32_t m_s4_s2_list_size = 0;                   // of the file's list, loaded or not
  std::shared_ptr<const S4_SII_LIST> m_fake_s4_s2_list;  // borrowed

  // The device's own S4 list, else the borrowed one, else null.
  const S4_SII_LIST* get_s4_list() const { return m_s4_s2_list ? m_s4_s2_list.get() : m_fake_s4_s2_list.get(); }

  // Lets a device that was loaded without its S4 list use that of `source`. It is an internal error if the device has
  // a list already, or if the source's is absent, empty or of another size.
  void borrow_s4_list(const NPCF_DEVICE_INFO& source);
};

CORVANE_PLATFORM_END

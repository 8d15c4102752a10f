#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "frames/common/fbgen_frame_mgr_base.h"

// Downloads the firmware files that the host names for the block, khex or rom, each in turn: perhaps commands that
// prepare the target, the image in chunks behind a download header, and commands that start it. The block's Fenra
// type, which the host's firmware mode may replace, chooses the headers and the commands; a block that has one puts a
// Fenra command header of 12 bytes in front of each.
//
// The host gives a size for each file, which must cover the file's image. A file that is missing, malformed or larger,
// and too few sizes, are input errors. A partial run downloads again the last file of the last whole run.
class FBGEN_OV_FW_FILE_MGR final : public FBGEN_FRAME_MGR_BASE {
 public:
  bool create_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config) override;
  // The range does not matter.
  bool create_partial_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config, std::uint32_t first,
                             std::uint32_t last) override;
  // Those of the last file downloaded.
  std::uint32_t potential_frames() const override { return m_frame_count; }

 private:
  // A file's image, from address 0 to the end of its highest piece, and the size that the host gave for it.
  struct FIRMWARE {
    std::vector<std::uint8_t> image;
    std::uint32_t size = 0;
  };

  bool setup_data(FBGEN_DBLOCK&, const FBGEN_BLOCK_CONFIG&) override { return true; }
  FIRMWARE read_firmware(const std::string& path, std::uint32_t size) const;
  // Appends the frames that download the image, and answers how many of them count as the file's.
  std::uint32_t download(const FBGEN_DBLOCK& block, const FIRMWARE& firmware, bool more_files,
                         std::vector<FBGEN_FRAME>& frames) const;

  std::optional<FIRMWARE> m_last_firmware;
  std::uint32_t m_frame_count = 0;
};

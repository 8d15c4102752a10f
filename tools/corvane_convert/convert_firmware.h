// The blocks of a device's parameter files whose data no SOF holds: the firmware that the catalogue names for them,
// and the refusal of those that nothing can feed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "convert_sof.h"
#include "fbgen_igen.h"
#include "fbgen_mgr_param.h"

// No firmware file of a device is longer.
inline constexpr std::uint64_t CONVERT_MAX_FIRMWARE_FILE_BYTES = std::uint64_t{64} << 20;

// A firmware file that the catalogue names for a data block of the SOF's device.
struct CONVERT_FIRMWARE {
  std::string m_block;  // its type name, "CNT_FW"
  std::string m_path;
  std::uint32_t m_size = 0;  // the bytes of device memory that it takes
};

// The firmware files of the SOF's device, in the catalogue's order, each read through the input door within its bound
// before the generator loads. A file that is missing, unreadable or too long is an input error that names its block and
// the file.
std::vector<CONVERT_FIRMWARE> convert_read_firmware(const CONVERT_SOF& sof);

// The generator takes one list of sizes, one for each file of a block, and reads it for every block that downloads
// firmware; so all blocks that the catalogue gives firmware must have files of the same sizes, or the catalogue is
// refused. Before the generator loads, which hands the switches to its sectors.
void convert_set_firmware_switches(FBGEN_MGR_PARAM& params, const std::vector<CONVERT_FIRMWARE>& firmware,
                                   const CONVERT_SOF& sof);

// What becomes of the firmware blocks of a generator.
enum class CONVERT_FIRMWARE_ROAD {
  SEND,    // a sector of the sector array in a full bitstream: fed and sent
  KEEP,    // a sector of the sector array in a partial bitstream, which sends no firmware: checked, not fed
  REFUSE,  // any other generator, whose firmware the bitstream does not send
};

// Before any work on the blocks of `gen`: refuses a block whose frame type takes data that the host has no source for,
// or that the road does not send, naming the block, its frame type and its family file; on the road SEND, hands each
// block that downloads firmware the files that the catalogue names for it. True when one of the blocks is so fed.
bool convert_feed_firmware(FBGEN_IGEN& gen, const std::vector<CONVERT_FIRMWARE>& firmware, const CONVERT_SOF& sof,
                           CONVERT_FIRMWARE_ROAD road);

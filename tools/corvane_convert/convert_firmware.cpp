/*
 * Gathers the catalogue's firmware files for a SOF's device, reduces their sizes to the one list
 * that the generator's parameters take, and walks the generator's blocks to refuse those that
 * cannot be fed and to give the others their file paths. The vector that convert_read_firmware
 * returns is the input of the two later steps. The sizes go into the parameters before the
 * parameter files are processed, while feeding needs the blocks that this processing makes.
 * Nothing is kept here between the calls.
 */
#include "convert_firmware.h"

#include <algorithm>
#include <map>

#include "dev_sys.h"
#include "fio_sys.h"
#include "gen_names.h"
#include "msg_check.h"
#include "npcf_enums.h"
#include "stream_memories.h"

namespace {

// Both the check in refusal and the feeding in convert_feed_firmware compare with this one type,
// so a block that passes as sendable is also the one that gets files.
constexpr std::uint32_t SENT_FIRMWARE_BLOCK = STREAM_SECTOR_FIRMWARE.m_block_type;

// More than message text: files_of compares this name exactly with the catalogue's m_block, so a
// different spelling would leave the block without files.
std::string block_name(const FBGEN_IBLOCK& block) { return std::string(NPCF_BLOCK_TYPE_NAMES[block.block_type()]); }
std::string frame_name(NPCF_FRAME_TYPE type) { return std::string(NPCF_FRAME_TYPE_NAMES[type]); }

// The files that the catalogue names for a block, in its order.
std::vector<const CONVERT_FIRMWARE*> files_of(const std::vector<CONVERT_FIRMWARE>& firmware, std::string_view block) {
  // The pointers refer to elements of `firmware`, which must stay alive and unresized while they
  // are in use.
  std::vector<const CONVERT_FIRMWARE*> files;
  for (const CONVERT_FIRMWARE& file : firmware) {
    if (file.m_block == block) {
      files.push_back(&file);
    }
  }
  return files;
}

// What a block of the frame type lacks, or nothing when the host can feed it.
std::string refusal(const FBGEN_IBLOCK& block, const std::vector<CONVERT_FIRMWARE>& firmware,
                    CONVERT_FIRMWARE_ROAD road) {
  // The text returned ends the sentence "cannot be made without ..." of convert_feed_firmware, and
  // an empty one means accepted. The first test that fails decides the reason.
  switch (block.frame_type()) {
    case NPCF_FRAME_OV_REGSCAN:
      return "its register-scan image, which no section of a SOF holds and no device file gives";
    case NPCF_FRAME_OV_FW_FILE:
    case NPCF_FRAME_OV_FW_XCVR_PHY:
      // Only REFUSE stops here. KEEP runs through the same tests below as SEND, so a partial
      // bitstream is refused for a firmware block without files too, although it would send none.
      if (road == CONVERT_FIRMWARE_ROAD::REFUSE) {
        return "its firmware, which the bitstream sends from the sectors of the sector array alone";
      }
      if (block.block_type() != SENT_FIRMWARE_BLOCK) {
        return msg_text("its firmware, which the bitstream sends for blocks %s alone",
                        std::string(NPCF_BLOCK_TYPE_NAMES[SENT_FIRMWARE_BLOCK]));
      }
      // A transceiver PHY frame gets this far only in a block of the sendable type, and is refused
      // here.
      if (block.frame_type() != NPCF_FRAME_OV_FW_FILE) {
        return msg_text("its firmware, which the bitstream sends in frames %s alone",
                        frame_name(NPCF_FRAME_OV_FW_FILE));
      }
      if (files_of(firmware, block_name(block)).empty()) {
        return "its firmware, for which the catalogue names no file";
      }
      return {};
    default:
      return {};
  }
}

}  // namespace

std::vector<CONVERT_FIRMWARE> convert_read_firmware(const CONVERT_SOF& sof) {
  const DEV_PART_MANAGER parts;
  const DEV_DEVICE_ENUM device = parts.get_device_of(dstr_get_dev_part_enum_by_string(sof.m_part));
  std::vector<CONVERT_FIRMWARE> firmware;
  for (const DEV_FIRMWARE_FILE& file : parts.get_firmware_files(device)) {
    // Read here, within its bound and noted as an input of the run, so that no output replaces it and a missing or
    // endless file is refused before any work; the generator reads it again by its path, as its blocks take files.
    msg_with_context(
        [&] { fio_read_file(file.m_path, {.noun = "firmware file", .max_bytes = CONVERT_MAX_FIRMWARE_FILE_BYTES}); },
        "The firmware of block %s of %s cannot be read: ", file.m_block, sof.m_device);
    // The size is the catalogue's figure, not the length of the file just read, whose contents are
    // dropped.
    firmware.push_back({file.m_block, file.m_path, file.m_size});
  }
  return firmware;
}

void convert_set_firmware_switches(FBGEN_MGR_PARAM& params, const std::vector<CONVERT_FIRMWARE>& firmware,
                                   const CONVERT_SOF& sof) {
  // Sizes keep the catalogue's order within a block, and that order counts below: a block with
  // files of 100 and 200 bytes does not match one with 200 and 100.
  std::map<std::string, std::vector<std::uint32_t>> sizes;
  for (const CONVERT_FIRMWARE& file : firmware) {
    sizes[file.m_block].push_back(file.m_size);
  }
  for (const auto& [block, list] : sizes) {
    // The reference list is that of the first block by name, as the map sorts its keys; the first
    // round compares it with itself.
    const std::vector<std::uint32_t>& first = sizes.begin()->second;
    msg_require(list == first,
                "The catalogue gives the blocks %s and %s of %s firmware of other sizes, but the bitstream generator "
                "takes one list of sizes for all blocks",
                sizes.begin()->first, block, sof.m_device);
  }
  // Without firmware this still overwrites the list with an empty one.
  params.fw_size_list = sizes.empty() ? std::vector<std::uint32_t>{} : sizes.begin()->second;
}

bool convert_feed_firmware(FBGEN_IGEN& gen, const std::vector<CONVERT_FIRMWARE>& firmware, const CONVERT_SOF& sof,
                           CONVERT_FIRMWARE_ROAD road) {
  bool downloads = false;
  // Checking and feeding share one pass, so blocks before a refused one may already have been
  // given their files.
  for (std::uint32_t index = 0; index < gen.max_block_index(); ++index) {
    FBGEN_IBLOCK& block = *gen.get_block_by_index(index);
    if (const std::string lacks = refusal(block, firmware, road); !lacks.empty()) {
      msg_fail(
          "The parameter files of %s have a block %s of frame type %s (in %s), whose frames cannot be made "
          "without %s",
          sof.m_device, block_name(block), frame_name(block.frame_type()), gen_shown_text(gen.family_pcf()), lacks);
    }
    // The check above has proved that at least one file exists for such a block, so the loop below
    // feeds something whenever `downloads` becomes true.
    if (road == CONVERT_FIRMWARE_ROAD::SEND && block.block_type() == SENT_FIRMWARE_BLOCK &&
        block.frame_type() == NPCF_FRAME_OV_FW_FILE) {
      for (const CONVERT_FIRMWARE* file : files_of(firmware, block_name(block))) {
        // The kind is not read: the block downloads whatever files it has.
        block.set_data_from_file(FBGEN_BLOCK_DATA_MAX, file->m_path);
      }
      downloads = true;
    }
  }
  return downloads;
}

// Finding blocks, processing them and writing them out.
#include "generator/fbgen_base.h"

#include <algorithm>

#include "blocks/fbgen_dblock.h"
#include "blocks/fbgen_eblock.h"
#include "blocks/fbgen_sblock.h"
#include "fio_output_file.h"
#include "fio_sys.h"
#include "groups/fbgen_group_factory.h"
#include "util/fbgen_module.h"
#include "util/fbgen_util.h"

FBGEN_MODULE("fbgen_base");

namespace {

// NPCF_BLOCK_MAX, which no block has, for a name that is no block type's.
NPCF_BLOCK_TYPE block_type_named(const std::string& name) {
  return NPCF_MANAGER::find<NPCF_BLOCK_TYPE>(NPCF_ENUM_TYPE_BLOCK, name).value_or(NPCF_BLOCK_MAX);
}

}  // namespace

// What the library asks

std::uint32_t FBGEN_GENERATOR::get_config_data_width() const {
  return m_family_info ? m_family_info->config_data_width : 0;
}

FBGEN_BLOCK* FBGEN_GENERATOR::find_block(NPCF_BLOCK_TYPE type) const {
  // The bound also covers NPCF_BLOCK_MAX, so a name that block_type_named does not know ends as
  // null here and not as a read past the map.
  return type < NPCF_BLOCK_MAX ? m_TypeToBlockMap[type] : nullptr;
}

FBGEN_BLOCK* FBGEN_GENERATOR::find_named_block(const std::string& name) const {
  return find_block(block_type_named(name));
}

std::unique_ptr<FBGEN_SBLOCK> FBGEN_GENERATOR::clone_block(NPCF_BLOCK_TYPE type) {
  if (find_block(type) == nullptr) {
    return nullptr;
  }
  const auto* sblock = find_block_as<FBGEN_SBLOCK>(type);
  FBGEN_ASSERT(sblock != nullptr, "sblock != nullptr");
  std::unique_ptr<FBGEN_SBLOCK> clone = sblock->clone();
  // The copy is processed before it is handed over, so the caller does not have to do it.
  clone->process(false);
  return clone;
}

FBGEN_MBLOCK* FBGEN_GENERATOR::find_sector(NPCF_BLOCK_TYPE array, std::uint32_t x, std::uint32_t y) const {
  const auto* meta_block = find_block_as<FBGEN_EBLOCK>(array);
  // An array that is missing or of another kind is an internal error here. get_meta_block, which
  // takes names from the host, checks the same thing first and so reports it as a bad request.
  FBGEN_ASSERT(meta_block != nullptr, "meta_block != nullptr");
  return meta_block->get_sector(x, y);
}

std::string FBGEN_GENERATOR::get_device_pcf_name() const {
  const FIO_PATH path(m_device_pcf);
  // Only a path that ends in ddb loses its extension; other names are kept whole.
  return path.extension() == "ddb" ? path.base() : path.filename();
}

bool FBGEN_GENERATOR::is_early_orvik_device() const {
  FBGEN_ASSERT(m_device_info, "device_pcf != nullptr");
  // A generator with an mblock belongs to a sector, whose own device type is not that of the whole
  // chip, so the type at the top is used instead.
  const NPCF_DEVICE_TYPE device = m_mblock != nullptr ? m_device_info->top_device_type : m_device_info->device_type;
  return device == NPCF_DEVICE_OV_MINICHIP || device == NPCF_DEVICE_OV_MINIMINICHIP || device == NPCF_DEVICE_OV5;
}

NPCF_FAMILY_TYPE FBGEN_GENERATOR::known_family() const {
  FBGEN_ASSERT(m_family_info, "family_info != nullptr");
  FBGEN_ASSERT(m_device_info, "device_info != nullptr");
  FBGEN_ASSERT(m_device_info->device_type != NPCF_DEVICE_UNKNOWN, "d_type != NPCF_DEVICE_UNKNOWN");
  return m_family_info->family_type;
}

// What the host asks

FBGEN_IMBLOCK* FBGEN_GENERATOR::get_meta_block(std::string name, std::uint32_t x, std::uint32_t y) {
  return msg_guard([&] {
    const NPCF_BLOCK_TYPE array = block_type_named(name);
    msg_require(find_block_as<FBGEN_EBLOCK>(array), "meta_block != nullptr");
    return find_sector(array, x, y);
  });
}

FBGEN_IBLOCK* FBGEN_GENERATOR::get_block(const std::string& name, bool clone) {
  return get_block(block_type_named(name), clone);
}

FBGEN_IBLOCK* FBGEN_GENERATOR::get_block(std::uint32_t type, bool clone) {
  return msg_guard([&]() -> FBGEN_IBLOCK* {
    FBGEN_BLOCK* block = find_block(static_cast<NPCF_BLOCK_TYPE>(type));
    // Without clone the generator keeps ownership of the block. With clone the caller gets a new
    // object and must dispose of it, as release() below gives up ownership.
    if (block == nullptr || !clone) {
      return block;
    }
    msg_require(dynamic_cast<FBGEN_SBLOCK*>(block), "sblock != nullptr");
    return clone_block(block->npcf_type()).release();
  });
}

FBGEN_IBLOCK* FBGEN_GENERATOR::get_block_by_index(std::uint32_t index) {
  return index < m_Blocks.size() ? m_Blocks[index].get() : nullptr;
}

std::uint32_t FBGEN_GENERATOR::block_index(const std::string& name) {
  // Finds the first block of the type. An unknown name becomes NPCF_BLOCK_MAX, which matches no
  // block, and so gives FBGEN_INVALID_DWORD.
  const auto found = std::ranges::find(m_Blocks, block_type_named(name), &FBGEN_BLOCK::npcf_type);
  return found != m_Blocks.end() ? static_cast<std::uint32_t>(found - m_Blocks.begin()) : FBGEN_INVALID_DWORD;
}

std::uint32_t FBGEN_GENERATOR::bt_size() {
  std::uint32_t size = 0;
  for (const auto& block : m_Blocks) {
    size += block->get_block_size();
  }
  return size;
}

void FBGEN_GENERATOR::set_util_debug_level(std::uint32_t level) { FBGEN_UTIL::set_debug_level(level); }

// Processing

bool FBGEN_GENERATOR::do_all_blocks() {
  return msg_guard([&] {
    // all_of stops at the first block that fails, so the blocks after it are not processed. The
    // links and the 2D libraries are still done, and the failure shows only in the result.
    const bool processed = std::ranges::all_of(m_Blocks, [](const auto& block) { return block->process(false); });
    do_block_links();
    // The engines choose their libraries from the frames of processed blocks, so this has to
    // follow the processing.
    if (m_mgr_param.two_d_enables != 0) {
      merge_and_create_2d_libs();
    }
    return processed;
  });
}

void FBGEN_GENERATOR::do_block_links() {
  for (const auto& block : m_Blocks) {
    block->update_links();
  }
}

void FBGEN_GENERATOR::reset_all_blocks() {
  for (const auto& block : m_Blocks) {
    block->reset_process();
  }
}

void FBGEN_GENERATOR::register_all_blocks_2d_engine() {
  for (const auto& block : m_Blocks) {
    block->register_2d_engine();
  }
}

// Processes one block alone: links are not updated and no 2D libraries are made, unlike in
// do_all_blocks. An unknown name answers false.
bool FBGEN_GENERATOR::do_block(const std::string& name) {
  return msg_guard([&] {
    FBGEN_BLOCK* block = find_named_block(name);
    return block != nullptr && block->process(false);
  });
}

bool FBGEN_GENERATOR::do_partial_block(const std::string& name, std::uint32_t first, std::uint32_t last) {
  return msg_guard([&] {
    // Only an FBGEN_DBLOCK can be processed in part; for any other kind the cast gives null, and
    // the answer is false as for an unknown name.
    auto* block = dynamic_cast<FBGEN_DBLOCK*>(find_named_block(name));
    return block != nullptr && block->partial_process(first, last);
  });
}

bool FBGEN_GENERATOR::adjust_num_frames(const std::string& name, std::uint32_t count) {
  return msg_guard([&] {
    // A name that is unknown or belongs to another kind of block changes nothing and is not
    // treated as an error.
    if (auto* block = dynamic_cast<FBGEN_DBLOCK*>(find_named_block(name))) {
      block->overwrite_frame_count(count);
    }
  });
}

void FBGEN_GENERATOR::skip_block_processing(const std::string& name) {
  if (FBGEN_BLOCK* block = find_named_block(name)) {
    block->skip_processing();
  }
}

// Output

FBGEN_IMBLOCK_GROUP* FBGEN_GENERATOR::create_group() {
  // Ownership passes to the caller, as it does for the top bitstream below.
  return msg_guard([&] { return fbgen_make_group(this).release(); });
}

FBGEN_ITOP_BITSTREAM* FBGEN_GENERATOR::create_top_bitstream() { return fbgen_make_top_bitstream().release(); }

bool FBGEN_GENERATOR::write_to_file(const std::string& path, FBGEN_OUTPUT_FORMAT format) {
  return msg_guard([&] {
    // Checked before the file is opened, so a refused format leaves the path untouched.
    msg_require(format == FBGEN_OUTPUT_DAT, "Invalid output format");
    FIO_OUTPUT_FILE file(path);
    for (const auto& block : m_Blocks) {
      block->dump(file.stream(), format);
    }
    // Closes the output after the last block, so that a failed write is reported and not taken for
    // a finished file.
    file.finish_or_fail("Cannot write " + path);
  });
}

bool FBGEN_GENERATOR::dump_expected_data(const std::string& dir) {
  return msg_guard([&] {
    // The directory is created only if it does not exist yet, and a failed mkdir ends the call
    // before anything is dumped.
    msg_require(FIO_FILE_SYSTEM::exists(dir) || FIO_FILE_SYSTEM::mkdir(dir) == 0,
                "Invalid path for dumping golden image");
    // Both "out" and "out/" give the prefix "out/".
    const std::string prefix = dir.ends_with('/') ? dir : dir + '/';
    for (const auto& block : m_Blocks) {
      const std::string path = prefix + std::string(block->type_name());
      // A DBLOCK gets one .img file named after its type. An EBLOCK gets the bare path and does
      // its own naming from there. Blocks of other kinds write nothing.
      if (auto* dblock = dynamic_cast<FBGEN_DBLOCK*>(block.get())) {
        dblock->dump_expected_data(path + ".img");
      } else if (auto* eblock = dynamic_cast<FBGEN_EBLOCK*>(block.get())) {
        eblock->dump_expected_data(path);
      }
    }
  });
}

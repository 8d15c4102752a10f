#include "groups/fbgen_block_group.h"

#include <algorithm>

#include "groups/fbgen_block_group_collect.h"
#include "groups/fbgen_block_group_descriptor.h"
#include "groups/fbgen_block_group_stream.h"
#include "groups/fbgen_group_factory.h"
#include "util/fbgen_module.h"

FBGEN_MODULE("fbgen_block_group");

namespace {

constexpr std::uint32_t MAX_PR_FRAME = 0x3FFF;
constexpr std::uint32_t MAX_PR_OPCODE = 0x1F;
constexpr std::uint32_t COMP_RATIO_PERCENT = 100;

// The thread that a host's index names.
template <typename STATE>
auto& thread_at(STATE& state, std::uint32_t index) {
  msg_require(index < OV_MAX_DC_THREADS, "thr_index < OV_MAX_DC_THREADS");
  return state.m_threads[index];
}

std::uint32_t get_single_value(const FBGEN_BLOCK_CONFIG& config, NPCF_ARGUMENT_TYPE type) {
  FBGEN_ASSERT(config.get_arg(type) != nullptr, "arg != nullptr");
  const NPCF_ROWS<std::uint32_t> rows = config.get_rows(type);
  FBGEN_ASSERT(rows.width() == 1, "width == 1");
  FBGEN_ASSERT(!rows.empty(), "!uint_arg_list.empty()");
  return rows[0][0];
}

}  // namespace

std::unique_ptr<FBGEN_IMBLOCK_GROUP> fbgen_make_group(FBGEN_GEN* gen) {
  return std::make_unique<FBGEN_MBLOCK_GROUP>(gen);
}

FBGEN_MBLOCK_GROUP::FBGEN_MBLOCK_GROUP(FBGEN_GEN* gen) {
  FBGEN_ASSERT(gen != nullptr, "m_Gen != nullptr");
  m_state.m_Gen = gen;
  m_state.m_multi_dc = m_state.params().multi_dc != 0;
  m_state.m_compressed = m_state.params().compress != 0;
  m_state.m_layout = fbgen_layout(m_state.params());
  const FBGEN_BLOCK_CONFIG& config = sector_array_of(*gen).config();
  m_state.m_grid = {.m_num_rows = get_single_value(config, NPCF_ARGUMENT_BROW_SIZE),
                    .m_frames_per_row = get_single_value(config, NPCF_ARGUMENT_BROW_FRAME_SIZE)};
}

bool FBGEN_MBLOCK_GROUP::add_mblock(FBGEN_IMBLOCK* block, std::uint32_t thread) {
  return msg_guard([&] {
    auto* const sector = dynamic_cast<FBGEN_MBLOCK*>(block);
    FBGEN_ASSERT(sector != nullptr, "b != nullptr");
    thread_at(m_state, thread).m_MBlocksArray.push_back(sector);
  });
}

bool FBGEN_MBLOCK_GROUP::add_dblock(FBGEN_IBLOCK* block, std::uint32_t thread) {
  return msg_guard([&] {
    FBGEN_ASSERT(block != nullptr, "b != nullptr");
    const auto* const data_block = dynamic_cast<FBGEN_DBLOCK*>(block);
    FBGEN_ASSERT(data_block != nullptr, "blk != nullptr");
    thread_at(m_state, thread).m_DBlocksArray.push_back(data_block);
  });
}

void FBGEN_MBLOCK_GROUP::clear_group() {
  for (FBGEN_DC_THREAD& thread : m_state.m_threads) {
    if (!thread.m_MBlocksArray.empty()) {
      thread.m_MBlocksArray.clear();
      thread.m_bus_select = {};
      thread.m_eram_interleave = m_state.m_interleaving;
    }
  }
}

std::uint32_t FBGEN_MBLOCK_GROUP::group_num_blocks(std::uint32_t thread) const {
  return msg_guard([&] { return thread_at(m_state, thread).sector_count(); });
}

FBGEN_IMBLOCK* FBGEN_MBLOCK_GROUP::block(int index, std::uint32_t thread) const {
  return msg_guard([&]() -> FBGEN_IMBLOCK* {
    const std::vector<FBGEN_MBLOCK*>& sectors = thread_at(m_state, thread).m_MBlocksArray;
    return index >= 0 && index < std::ssize(sectors) ? sectors[static_cast<std::size_t>(index)] : nullptr;
  });
}

void FBGEN_MBLOCK_GROUP::set_group_type(const std::string& type, const std::string& subtype) {
  m_state.m_group_type = type;
  m_state.m_group_subtype = subtype;
}

void FBGEN_MBLOCK_GROUP::enable_interleaving(bool on) {
  m_state.m_interleaving = on;
  for (FBGEN_DC_THREAD& thread : m_state.m_threads) {
    thread.m_eram_interleave = on;
  }
}

std::uint32_t FBGEN_MBLOCK_GROUP::get_group_full_size() const {
  return get_group_descriptor_size() + static_cast<std::uint32_t>(m_state.pages().size()) * OV_PAGE_SIZE;
}

std::uint32_t FBGEN_MBLOCK_GROUP::get_thread_size(std::uint32_t thread) const {
  return msg_guard([&] { return thread_at(m_state, thread).m_thread_size; });
}

void FBGEN_MBLOCK_GROUP::get_group_data(std::uint8_t* dest, std::uint32_t) const {
  if (!m_state.m_compressed) {
    return;
  }
  for (const FBGEN_GROUP_PAGE& page : m_state.pages()) {
    FBGEN_ASSERT(dest != nullptr, "address != nullptr");
    std::copy_n(&m_state.m_threads[page.thread].m_comp_data[page.offset], page.size, dest);
    dest += OV_PAGE_SIZE;
  }
}

bool FBGEN_MBLOCK_GROUP::get_thread_data(std::uint8_t* dest, std::uint32_t size, std::uint32_t thread) const {
  return msg_guard([&] {
    const FBGEN_DC_THREAD& source = thread_at(m_state, thread);
    FBGEN_ASSERT(dest != nullptr || !source.is_active(), "address != nullptr");
    if (m_state.m_compressed) {
      std::copy_n(source.m_comp_data.begin(), std::min(size, source.m_thread_size), dest);
    } else {
      copy_plain_frames(m_state, source, dest);
    }
  });
}

bool FBGEN_MBLOCK_GROUP::get_group_descriptor_data(std::uint8_t* dest, std::uint32_t bytes) const {
  return msg_guard([&] {
    FBGEN_ASSERT(dest != nullptr, "address != nullptr");
    msg_require(bytes <= get_group_descriptor_size(), "bytes <= m_DescriptorSize");
    std::copy_n(m_Descriptor.begin(), bytes, dest);
  });
}

bool FBGEN_MBLOCK_GROUP::set_sector_frame_range(std::uint32_t start, std::uint32_t end, std::uint32_t thread,
                                                std::uint32_t sector, std::uint32_t opcode, const std::string& type,
                                                bool skip_spare_rows) {
  return msg_guard([&] {
    msg_require(start <= end, "Invalid PR parameter, frame range must be start (%d) <= end (%d)", start, end);
    msg_require(thread < OV_MAX_DC_THREADS,
                "Invalid PR parameter, thr_index (%d) can't be greater than max allowed value (%d)", thread,
                OV_MAX_DC_THREADS);
    msg_require(end <= MAX_PR_FRAME && opcode <= MAX_PR_OPCODE,
                "Invalid PR parameter(s), can't be greater than max allowed values (frame <= %d, opcode <= 0x%X)",
                MAX_PR_FRAME, MAX_PR_OPCODE);
    msg_require(sector < OV_MAX_BLOCKS_PER_THREAD,
                "Invalid PR parameter, sector_idx (%d) can't be greater than max allowed value (%d)", sector,
                OV_MAX_BLOCKS_PER_THREAD);

    FBGEN_DC_THREAD& target = m_state.m_threads[thread];
    FBGEN_PR_RANGE range{{.first = start, .last = end}, opcode};
    if (skip_spare_rows) {
      msg_require(sector < target.sector_count(), "mblk != nullptr");
      range = without_spare_rows(range, *target.m_MBlocksArray[sector], type, m_state.m_grid);
    }
    add_pr_range(target.m_pr_ranges[sector], range);
  });
}

bool FBGEN_MBLOCK_GROUP::collect_data(bool multithread) {
  return msg_guard([&] {
    m_Descriptor.clear();
    for (FBGEN_DC_THREAD& thread : m_state.m_threads) {
      thread.discard_data();
    }

    FBGEN_GROUP_STATE collected = m_state;
    route_sectors(collected, multithread);
    for (std::uint32_t thread = 0; thread < OV_MAX_DC_THREADS; ++thread) {
      plan_thread(collected, thread);
    }
    if (collected.m_compressed) {
      for (FBGEN_DC_THREAD& thread : collected.m_threads) {
        const bool compressed = compress_thread(collected, thread);
        FBGEN_ASSERT(compressed, "Block group compress() failed");
      }
    }
    m_Descriptor = create_descriptor(collected);
    m_state = std::move(collected);
  });
}

std::uint32_t FBGEN_MBLOCK_GROUP::get_comp_ratio(std::uint32_t thread) const {
  return msg_guard([&] {
    thread_at(m_state, thread);
    return COMP_RATIO_PERCENT;
  });
}

std::uint32_t FBGEN_MBLOCK_GROUP::get_2d_setup_size(std::uint32_t thread) const {
  return msg_guard([&] {
    std::uint32_t size = 0;
    for (const FBGEN_DBLOCK* data_block : thread_at(m_state, thread).m_DBlocksArray) {
      size += get_2d_records_size(*data_block);
    }
    return size;
  });
}

std::uint32_t FBGEN_MBLOCK_GROUP::get_2d_setup_data(std::uint8_t* dest, std::uint32_t thread) const {
  return msg_guard([&] {
    std::uint32_t written = 0;
    for (const FBGEN_DBLOCK* data_block : thread_at(m_state, thread).m_DBlocksArray) {
      if (const FBGEN_I2D_ENGINE* const engine = data_block->get_2d_engine()) {
        FBGEN_ASSERT(dest != nullptr, "address != nullptr");
        written += engine->copy_bstruct(dest + written);
        written += engine->copy_fstruct(dest + written);
        written += engine->copy_BBM(dest + written);
      }
    }
    return written;
  });
}

#include "groups/fbgen_block_group_stream.h"

#include <algorithm>
#include <limits>

#include "blocks/fbgen_sblock.h"
#include "util/fbgen_module.h"
#include "util/fbgen_util.h"

FBGEN_MODULE("fbgen_block_group");

namespace {

constexpr std::uint32_t WORD_BYTES = 4;
constexpr std::uint32_t PAYLOAD_ALIGNMENT = 8;

// Room that nearly every stream stays within: for each slot some headers and padding, and a reserve for commands.
constexpr std::size_t HEADERS_PER_SLOT = 5;
constexpr std::size_t RESERVE_BYTES = 4098;

// All of the firmware, then all of its parameters.
FBGEN_STREAM_SLOT firmware_pair_slot(const FBGEN_DC_THREAD& thread, std::uint32_t slot) {
  msg_require(thread.block_count() == 2, "blk_count == 2");
  const std::uint32_t firmware_frames = thread.m_DBlocksArray[0]->get_number_of_frames();
  msg_require(firmware_frames > 0, "Number of frames per sector cannot be zero");
  return slot < firmware_frames ? FBGEN_STREAM_SLOT{0, slot} : FBGEN_STREAM_SLOT{1, slot - firmware_frames};
}

// How many blocks take turns with each other. In the four-CNOC layout ERAM goes by twos, one block on each bus.
std::uint32_t blocks_in_turn(const FBGEN_GROUP_STATE& group, const FBGEN_DC_THREAD& thread, std::uint32_t lead) {
  if (!thread.m_eram_interleave) {
    return 1;
  }
  const bool by_twos = group.layout().eram_pairs && thread.m_DBlocksArray[lead]->block_type() == NPCF_BLOCK_ERAM &&
                       thread.block_count() % 2 == 0;
  return by_twos ? 2 : thread.block_count();
}

// The most that a header's length field holds, as the device's parameter files make it wide. A header block without
// the field fails at its first write, which names the field.
std::uint32_t most_length(const FBGEN_SBLOCK& header_block) {
  const NPCF_OB_DATA* field = header_block.get_ob_data(NPCF_OB_DATA_COMP_HDR_ULEN, NPCF_DYN_DATA_COMP_FRAME_HDR);
  if (field == nullptr || field->bit_size == 0) {
    return std::numeric_limits<std::uint32_t>::max();
  }
  return static_cast<std::uint32_t>(
      std::min<std::uint64_t>(cvtl_low_mask(field->bit_size), std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

FBGEN_ITEM_TYPE item_type_of(FBGEN_GROUP_KIND kind) {
  switch (kind) {
    case FBGEN_GROUP_KIND::CRAM:
      return FBGEN_ITEM_TYPE::CRAM;
    case FBGEN_GROUP_KIND::ERAM:
      return FBGEN_ITEM_TYPE::ERAM;
    default:
      return FBGEN_ITEM_TYPE::DATA;
  }
}

std::uint32_t pr_window_word(const FBGEN_FRAME_GRID& grid, std::uint32_t first, std::uint32_t count) {
  return (grid.row_of(first) + 1) | grid.column_of(first) << 8 | count << 16;
}

FBGEN_STREAM_WRITER::FBGEN_STREAM_WRITER(const FBGEN_GEN& gen, const FBGEN_DC_THREAD& thread)
    : m_CompFrmHdrBlk(gen.find_block_as<FBGEN_SBLOCK>(NPCF_BLOCK_COMP_FRAME_HDR)) {
  FBGEN_ASSERT(m_CompFrmHdrBlk != nullptr, "m_CompFrmHdrBlk != nullptr");
  m_header_size = m_CompFrmHdrBlk->get_block_size();
  FBGEN_ASSERT(m_header_size > 0, "frame_hdr_size > 0");
  m_most_length = most_length(*m_CompFrmHdrBlk);
  m_out.reserve((HEADERS_PER_SLOT * m_header_size + WORD_BYTES) * thread.m_DcThreadFrames + thread.m_thread_size +
                RESERVE_BYTES);
}

void FBGEN_STREAM_WRITER::header(const HEADER& header) {
  // The field would keep only the low bits. A frame's length comes from the same parameter files as the field.
  FBGEN_ASSERT(header.ulen <= m_most_length, "ulen <= fr_len_size's most");
  FBGEN_UTIL::WriteCompHdrBlock(m_CompFrmHdrBlk, header.channel.ch, static_cast<std::uint32_t>(header.type),
                                header.s4 ? 1 : 0, header.channel.thr, header.ulen, header.ch_ext, 0,
                                m_out.zeros(m_header_size).data());
}

void FBGEN_STREAM_WRITER::wait(FBGEN_CHANNEL channel, std::uint32_t cycles, bool s4) {
  // Settings give some waits, which may be longer than the device's header can say.
  msg_require(cycles <= m_most_length,
              "A wait of %u cycles does not fit in a header of the stream, which holds at most %u: give the setting of "
              "the wait a smaller value",
              cycles, m_most_length);
  header({.channel = channel, .type = FBGEN_ITEM_TYPE::WAIT, .s4 = s4, .ulen = cycles});
}

std::uint8_t* FBGEN_STREAM_WRITER::item(HEADER item_header, std::uint32_t bytes) {
  item_header.ulen = cvtl_ceil_div(bytes, WORD_BYTES);
  header(item_header);
  return m_out.zeros(cvtl_round_up(bytes, PAYLOAD_ALIGNMENT)).data();
}

void FBGEN_STREAM_WRITER::message(FBGEN_CHANNEL channel, std::initializer_list<std::uint32_t> words) {
  const auto bytes = static_cast<std::uint32_t>(words.size() * WORD_BYTES);
  std::memcpy(item({.channel = channel}, bytes), words.begin(), bytes);
}

void FBGEN_STREAM_WRITER::predicted_frame(HEADER frame_header, const FBGEN_DBLOCK& block, std::uint32_t frame) {
  const std::uint32_t size = block.get_frame_size(frame);
  frame_header.ulen = cvtl_ceil_div(size, WORD_BYTES);
  header(frame_header);
  m_out.drop(size - block.get_frame_2d_segments(frame, m_out.zeros(size).data()));
}

std::vector<FBGEN_STREAM_SLOT> order_slots(const FBGEN_GROUP_STATE& group, const FBGEN_DC_THREAD& thread,
                                           std::uint32_t lead) {
  const bool firmware_pairs = group.params().fw_frame_mode == FBGEN_OV_IO_FW;
  const std::uint32_t step = blocks_in_turn(group, thread, lead);
  const std::uint32_t slots_per_run = thread.m_DcThreadFrames / (thread.block_count() / step);

  std::vector<FBGEN_STREAM_SLOT> slots;
  slots.reserve(thread.m_DcThreadFrames);
  for (std::uint32_t slot = 0; slot < thread.m_DcThreadFrames; ++slot) {
    if (firmware_pairs && check_is_fw_block(*thread.m_DBlocksArray[slots.empty() ? lead : slots.back().block])) {
      slots.push_back(firmware_pair_slot(thread, slot));
    } else {
      // Only a thread that was sized as a firmware pair has slots that do not divide among its blocks.
      msg_require(slot < slots_per_run * (thread.block_count() / step),
                  "A firmware pair must be two firmware blocks, but block type %d is none",
                  thread.m_DBlocksArray[0]->block_type());
      slots.push_back({slot / slots_per_run * step + slot % step, slot % slots_per_run / step});
    }
  }
  return slots;
}

void copy_plain_frames(const FBGEN_GROUP_STATE& group, const FBGEN_DC_THREAD& thread, std::uint8_t* dest) {
  if (thread.m_DBlocksArray.empty()) {
    return;
  }
  for (const FBGEN_STREAM_SLOT& slot : order_slots(group, thread, 0)) {
    dest += thread.m_DBlocksArray[slot.block]->get_frame_data(slot.frame, dest);
  }
}

// The stream of a thread, slot by slot: which channel each frame takes, and whether it is sent at all.
#include <algorithm>
#include <optional>

#include "blocks/fbgen_frame.h"
#include "groups/fbgen_block_group_pr_commands.h"
#include "groups/fbgen_block_group_stream.h"
#include "groups/fbgen_block_group_waits.h"
#include "util/fbgen_module.h"

FBGEN_MODULE("fbgen_block_group");

namespace {

constexpr std::uint32_t DATA_CHANNEL = 0;
constexpr std::uint32_t CLOSING_CHANNEL = 1;  // for the frame that ends a row or a transfer
constexpr std::uint32_t SECOND_BLOCK_CHANNEL = 1;
constexpr std::uint32_t COMMAND_CHANNEL = 2;
constexpr std::uint32_t FIRMWARE_START_CHANNEL = 3;

constexpr std::uint32_t MAX_BEAD_BUSES = 8;
constexpr std::uint32_t IO_VDMM_CLOSING_FRAME = 248;
constexpr std::uint32_t IO_AHB_CLOSING_FRAME = 7;

// The plain layout has a template for each ERAM column, and this much further on, one that also closes the row.
constexpr std::uint32_t ERAM_CLOSING_TEMPLATES = 3;
// The four-CNOC layout numbers the columns of the ERAM data register so that they end below this.
constexpr std::uint32_t ERAM_COLUMN_END = 5;

// Templates that are simply numbered take the channels of two sector threads.
FBGEN_CHANNEL numbered_channel(std::uint32_t number, std::uint32_t bus_thread) {
  // With N channels to a sector thread, templates 0 to N - 1 land on the thread at `bus_thread`, N
  // to 2N - 1 on the one after it, and 2N starts over. The OR counts on `bus_thread` having its
  // lowest bit clear.
  return {number % FBGEN_CHANNELS_PER_SECTOR_THREAD, (number / FBGEN_CHANNELS_PER_SECTOR_THREAD % 2) | bus_thread};
}

// All that stays the same from slot to slot of a block.
struct SOURCE {
  const FBGEN_DBLOCK& block;
  const FBGEN_PR_PLAN& plan;
  std::uint32_t bus_thread = 0;  // the first sector thread of its bus
  std::uint32_t index = 0;       // among the blocks of that bus
  bool predicted = false;
  std::optional<FBGEN_CRAM_PR_COMMANDS> pr_commands = std::nullopt;
  std::uint32_t eram_columns = 0;
  std::uint32_t first_eram_column = 0;
};

class FRAME_STREAM {
 public:
  // The thread must hold at least one block, since the last one decides `m_s4` here and write()
  // takes the block count less one.
  FRAME_STREAM(FBGEN_STREAM_WRITER& out, const FBGEN_GROUP_STATE& group, const FBGEN_DC_THREAD& thread)
      : m_out(out),
        m_group(group),
        m_thread(thread),
        m_flow{group.params().fw_frame_mode},
        m_partial(group.is_partial()),
        m_waits(out, group, thread),
        m_hdr_frtype(item_type_of(group.kind())),
        m_s4(thread.m_DBlocksArray.back()->block_type() == NPCF_BLOCK_CRAM &&
             fbgen_prediction_rules(group.params()).targeted_cram) {
    msg_require(!thread.m_pair_mode || thread.block_count() == 2, "blk_count == 2");
    std::array<std::uint32_t, 2> on_bus{};
    for (std::uint32_t k = 0; k < thread.block_count(); ++k) {
      const bool second_bus = thread.selects_second_bus(k);
      // The index counts within a bus, not within the thread: blocks on buses 0, 1, 0 get the
      // indices 0, 0, 1.
      m_sources.push_back(describe(k, second_bus, on_bus[second_bus ? 1 : 0]++));
    }
  }

  // Walks the slots in the order that order_slots() gives and hands each to write_slot() or to the
  // block's command writer. `number` also counts slots that send nothing, so the bead-bus channels
  // derived from it depend on a slot's place in the order and not on what was sent before.
  void write() {
    std::uint32_t number = 0;
    for (FBGEN_STREAM_SLOT slot : order_slots(m_group, m_thread, m_thread.block_count() - 1)) {
      SOURCE& source = m_sources[slot.block];
      // With partial CRAM commands a slot's `frame` is a position in the interleave map, and the
      // entry there names the real frame. Otherwise the slot names the frame itself.
      const FBGEN_PR_SLOT entry =
          source.pr_commands ? source.plan.m_InterleaveMap[slot.frame] : FBGEN_PR_SLOT{.frame = slot.frame};
      if (entry.kind == FBGEN_PR_SLOT::FRAME) {
        write_slot({slot.block, entry.frame}, number);
      } else {
        source.pr_commands->write(m_out, selector(slot.block), entry);
      }
      ++number;
    }
  }

 private:
  // Reads the block's plan, so the thread needs one plan per block, with the interleave map
  // already laid out. The result refers to the block and the plan and does not copy them.
  SOURCE describe(std::uint32_t k, bool second_bus, std::uint32_t index) const {
    const FBGEN_DBLOCK& block = *m_thread.m_DBlocksArray[k];
    SOURCE source{.block = block,
                  .plan = m_thread.m_pr_plans[k],
                  .bus_thread = second_bus ? FBGEN_SECOND_BUS_THREAD : 0,
                  .index = index,
                  .predicted = m_group.params().two_d_enables != 0 && block.get_2d_engine() != nullptr};
    // A partial CRAM block without a map gets no command writer, and its slots are then read as
    // plain frame numbers.
    if (block.block_type() == NPCF_BLOCK_CRAM && !source.plan.m_InterleaveMap.empty()) {
      source.pr_commands.emplace(m_group, block, source.plan);
    }
    if (block.block_type() == NPCF_BLOCK_ERAM && (m_partial || m_group.layout().eram_column_headers)) {
      source.eram_columns = get_eram_columns(block);
      FBGEN_ASSERT(source.eram_columns > 0, "eram_cols > 0");
      if (m_group.layout().eram_column_headers) {
        // A quotient of 3 puts the first column at 5 - 3 = 2, so the columns 0 to 2 are sent as 2
        // to 4.
        source.first_eram_column = ERAM_COLUMN_END - block.get_param_value(NPCF_PARAMETER_DRAS_ERAM, 1) /
                                                         block.get_param_value(NPCF_PARAMETER_ERAM_COLS_PER_BLOCK, 0);
      }
    }
    return source;
  }

  bool is_firmware_flow() const { return m_flow.mode != FBGEN_OV_NO_FW; }

  // The sector thread of a block. In a firmware flow the second block shares that of the firmware.
  std::uint32_t selector(std::uint32_t block) const {
    if (is_firmware_flow() && block == 1) {
      return 0;
    }
    // The OR works as an addition while the index stays below the bit of the second bus. Pair mode
    // doubles the result, so two blocks on the first bus take the sector threads 0 and 2.
    return (m_sources[block].bus_thread | m_sources[block].index) * (m_thread.m_pair_mode ? 2 : 1);
  }

  // Waits and addressing run for a frame that is not sent too: the waits follow the slots, and
  // addressing a partial ERAM frame may itself write a command.
  void write_slot(FBGEN_STREAM_SLOT slot, std::uint32_t number) {
    const SOURCE& source = m_sources[slot.block];
    FBGEN_STREAM_WRITER::HEADER header{.channel = {firmware_channel(slot), selector(slot.block)}};
    m_waits.before(slot, m_s4);
    address_by_type(header, slot, number);

    const std::uint32_t size = source.block.get_frame_size(slot.frame);
    if (size > 0 && source.plan.is_sent(slot.frame)) {
      // Taken after address_by_type(), which may have changed both the type and `m_s4` for this
      // very frame.
      header.type = m_hdr_frtype;
      header.s4 = m_s4;
      if (source.block.frames()[slot.frame].is_cmd_msg()) {
        // Comes last of the channel choices, so a command message overrides even a closing
        // channel.
        header.channel.ch = COMMAND_CHANNEL;
      }
      if (source.predicted) {
        m_out.predicted_frame(header, source.block, slot.frame);
      } else {
        // The writer hands out room for `size` bytes behind the header, and the block fills it in
        // place.
        source.block.get_frame_data(slot.frame, m_out.item(header, size));
      }
    }
    m_waits.after(slot, m_s4);
  }

  // Block 0 is the firmware in such a flow and block 1 has a channel of its own; later blocks are
  // plain data.
  std::uint32_t firmware_channel(FBGEN_STREAM_SLOT slot) const {
    if (!is_firmware_flow() || slot.block > 1) {
      return DATA_CHANNEL;
    }
    if (slot.block == 1) {
      return SECOND_BLOCK_CHANNEL;
    }
    if (m_flow.is_fenra()) {
      return is_fenra_command(slot.frame) ? COMMAND_CHANNEL : DATA_CHANNEL;
    }
    // A flow without commands of its own marks the start by channel: frame 0 goes to channel 3,
    // frame 1 to channel 2 and the rest to channel 0.
    if (m_flow.has_commands() || slot.frame > 1) {
      return DATA_CHANNEL;
    }
    return slot.frame == 0 ? FIRMWARE_START_CHANNEL : COMMAND_CHANNEL;
  }

  // For 8 firmware frames the commands are 1, 3 and 5 in a paced flow, frame 7 alone in
  // FBGEN_OV_FENRA_CMD_FW, and 0, 1, 6 and 7 otherwise. The sums are on the left of the
  // comparisons so that a short firmware cannot make an unsigned difference wrap.
  bool is_fenra_command(std::uint32_t frame) const {
    const std::uint32_t fenra_fw_frames = m_sources[0].block.get_number_of_frames();
    msg_require(fenra_fw_frames > 0, "fenra_fw_frames > 0");
    if (m_flow.is_paced()) {
      return frame % 2 == 1 && frame + 2 < fenra_fw_frames;
    }
    if (m_flow.mode == FBGEN_OV_FENRA_CMD_FW) {
      return frame + 1 == fenra_fw_frames;
    }
    return frame < 2 || frame + 2 >= fenra_fw_frames;
  }

  void address_by_type(FBGEN_STREAM_WRITER::HEADER& header, FBGEN_STREAM_SLOT slot, std::uint32_t number) {
    const SOURCE& source = m_sources[slot.block];
    // Leaves the channel alone for any other frame, so the choice of firmware_channel() stands.
    const auto close_at = [&](std::uint32_t frame) {
      if (slot.frame == frame) {
        header.channel.ch = CLOSING_CHANNEL;
      }
    };
    switch (source.block.block_type()) {
      case NPCF_BLOCK_BBUS:
        // A mask, not a remainder, even when the block count is no power of two.
        header.channel =
            numbered_channel(number & (std::min(m_thread.block_count(), MAX_BEAD_BUSES) - 1), source.bus_thread);
        // `m_s4` belongs to the stream, not to the slot, so it stays off for the frames that
        // follow as well.
        m_s4 = false;
        break;
      case NPCF_BLOCK_REGSCAN:
        header.channel = numbered_channel(source.index, source.bus_thread);
        m_s4 = false;
        break;
      case NPCF_BLOCK_IO_VDMM:
        close_at(IO_VDMM_CLOSING_FRAME);
        break;
      case NPCF_BLOCK_IO_AHB:
        close_at(IO_AHB_CLOSING_FRAME);
        break;
      case NPCF_BLOCK_HVIO_BBUS:
        close_at(source.block.get_number_of_frames() - 1);
        break;
      case NPCF_BLOCK_ERAM:
        address_eram(header, slot);
        break;
      default:
        break;
    }
  }

  // In partial reconfiguration this also writes the command that precedes a range.
  void address_eram(FBGEN_STREAM_WRITER::HEADER& header, FBGEN_STREAM_SLOT slot) {
    const SOURCE& source = m_sources[slot.block];
    if (!m_partial && !m_group.layout().eram_column_headers) {
      return;
    }
    const std::uint32_t columns = source.eram_columns;
    // The partial call may write its command to the stream, so it has to come before the frame's
    // own item is opened. A full write needs no command: with 3 columns, frame 5 is column 2 and
    // ends its row.
    const FBGEN_ERAM_COLUMN place =
        m_partial ? insert_eram_pr_cmd(m_out, m_group, source.plan, columns, slot, header.channel.thr)
                  : FBGEN_ERAM_COLUMN{slot.frame % columns, slot.frame % columns == columns - 1};
    if (m_group.layout().eram_column_headers) {
      header.channel.ch = place.ends_row ? CLOSING_CHANNEL : DATA_CHANNEL;
      header.ch_ext = source.first_eram_column + place.column;
    } else {
      // Column 2 takes template 2 within a row and template 2 + 3 = 5 where it ends one. The bus
      // thread is 0 whatever bus the block is on.
      header.channel = numbered_channel(place.column + (place.ends_row ? ERAM_CLOSING_TEMPLATES : 0), 0);
      m_hdr_frtype = FBGEN_ITEM_TYPE::DATA;
    }
  }

  FBGEN_STREAM_WRITER& m_out;
  const FBGEN_GROUP_STATE& m_group;
  const FBGEN_DC_THREAD& m_thread;
  FBGEN_FW_FLOW m_flow;
  bool m_partial;
  FBGEN_FRAME_WAITS m_waits;
  std::vector<SOURCE> m_sources;
  // The type for the next frame sent. address_eram() may switch it to DATA, and it then keeps that
  // value to the end of the stream.
  FBGEN_ITEM_TYPE m_hdr_frtype;
  bool m_s4;
};

}  // namespace

void write_frame_stream(FBGEN_STREAM_WRITER& out, const FBGEN_GROUP_STATE& group, const FBGEN_DC_THREAD& thread) {
  FRAME_STREAM(out, group, thread).write();
}

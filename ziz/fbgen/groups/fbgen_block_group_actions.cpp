// The actions around a sector-group action: packets to each sector's node, and waits.
#include "cfg_setting.h"
#include "groups/fbgen_block_group_descriptor.h"
#include "groups/fbgen_block_group_stream.h"
#include "util/fbgen_module.h"

FBGEN_MODULE("fbgen_block_group");

namespace {

// A send action is its action header, a channel word, a zero word and the packet's headers. The payload follows.
constexpr std::uint32_t CNOC_SEND_ACTION_SIZE = 28;
// The channel word has a bit for each thread on the first bus, and this much higher, on the second.
constexpr std::uint32_t SECOND_BUS_CHANNEL_SHIFT = 2;

// In cycles.
constexpr std::uint32_t CRAM_WRITE_DELAY = 0x5000;
const CFG_WAIT CRAM_WRITE_WAIT{"fbgen_usr_cram_wr_dly", CRAM_WRITE_DELAY,
                               "The wait after the command that starts a full CRAM write."};
constexpr std::uint32_t ERAM_WRITE_DELAY = 0x2000;
constexpr std::uint32_t COUNTER_SELECT_DELAY = 0x500;
constexpr std::uint32_t COUNTER_SELECT_TIMEOUT = 0x5000;

constexpr std::uint32_t COUNTER_SELECT_REGISTER = 0xB8A01;

using PAYLOAD = std::vector<std::uint32_t>;

// Sends a packet to the sector of every data block. `payload` makes it from the block and its plan.
template <typename MAKE_PAYLOAD>
void cnoc_send_to_cnts(FBGEN_BYTE_WRITER& out, const FBGEN_GROUP_STATE& group, FBGEN_GROUP_HEADERS& headers,
                       FBGEN_CNT_AREA area, std::uint32_t offset, const MAKE_PAYLOAD& make_payload) {
  for (std::uint32_t index = 0; index < OV_MAX_DC_THREADS; ++index) {
    const FBGEN_DC_THREAD& thread = group.m_threads[index];
    for (std::uint32_t k = 0; k < thread.block_count(); ++k) {
      const FBGEN_MBLOCK& sector = required_sector_of(*thread.m_DBlocksArray[k]);
      const PAYLOAD payload = make_payload(*thread.m_DBlocksArray[k], thread.m_pr_plans[k]);
      const auto payload_bytes = static_cast<std::uint32_t>(std::span(payload).size_bytes());
      out.record(FBGEN_ACTION_HEADER{FBGEN_ACTION::CNOC_SEND, CNOC_SEND_ACTION_SIZE + payload_bytes});
      out.words({1U << (index + (thread.selects_second_bus(k) ? SECOND_BUS_CHANNEL_SHIFT : 0)), 0});
      out.record(headers.cnoc({sector.cnoc_x(), sector.cnoc_y()}));
      out.record(headers.cnt(FBGEN_CNT_OP::WRITE_LAST, area, offset));
      for (const std::uint32_t word : payload) {
        out.record(word);
      }
    }
  }
}

// Sends a command to the local manager of every sector.
template <typename MAKE_PAYLOAD>
void send_commands(FBGEN_BYTE_WRITER& out, const FBGEN_GROUP_STATE& group, FBGEN_GROUP_HEADERS& headers,
                   const MAKE_PAYLOAD& make_payload) {
  std::uint32_t data_blocks = 0;
  for (const FBGEN_DC_THREAD& thread : group.m_threads) {
    data_blocks += thread.block_count();
  }
  msg_require(data_blocks == group.sector_count(), "pre_written == pre_action_size");
  cnoc_send_to_cnts(out, group, headers, FBGEN_CNT_AREA::COMMAND, 0, make_payload);
}

void write_wait(FBGEN_BYTE_WRITER& out, FBGEN_ACTION action, std::uint32_t cycles) {
  out.record(FBGEN_ACTION_HEADER{action, sizeof(FBGEN_ACTION_HEADER) + sizeof cycles});
  out.record(cycles);
}

void start_full_write(FBGEN_BYTE_WRITER& out, const FBGEN_GROUP_STATE& group, FBGEN_GROUP_HEADERS& headers,
                      std::uint32_t command, std::uint32_t delay) {
  send_commands(out, group, headers, [&](const FBGEN_DBLOCK&, const FBGEN_PR_PLAN&) { return PAYLOAD{command}; });
  write_wait(out, FBGEN_ACTION::CNOC_DELAY, delay);
}

std::uint32_t cram_write_command(const FBGEN_GROUP_STATE& group) {
  if (!group.is_cram()) {
    return FBGEN_LSM_CRAM_HIPI_WRITE;
  }
  return group.params().cram_wr_alt != 0 ? FBGEN_LSM_CRAM_ALT_WRITE : FBGEN_LSM_CRAM_WRITE;
}

bool has_row_actions(const FBGEN_GROUP_STATE& group) {
  return group.kind() == FBGEN_GROUP_KIND::CRAM && group.params().pr_mode == FBGEN_OV_PR_ROWS &&
         group.sector_count() > 0;
}

// A block without a range still gets an action, for its first frame.
FBGEN_PR_RANGE row_window_of(const FBGEN_PR_PLAN& plan) {
  return plan.m_ranges.empty() ? FBGEN_PR_RANGE{} : plan.m_ranges.front();
}

// The mask has a 0 for each counter that is scanned.
PAYLOAD counter_select_payload(const FBGEN_DBLOCK& block, const FBGEN_PR_PLAN&) {
  const auto* const regscan = block.get_parent()->find_block_as<FBGEN_DBLOCK>(NPCF_BLOCK_REGSCAN);
  FBGEN_ASSERT(regscan != nullptr, "regscan_blk != nullptr");
  const std::uint32_t counters =
      regscan->get_param_value(NPCF_PARAMETER_CNTR_SEL, 0) | regscan->get_param_value(NPCF_PARAMETER_CNTR_SEL, 1);
  return {FBGEN_LSM_COUNTER_SELECT, COUNTER_SELECT_REGISTER, ~counters};
}

}  // namespace

std::optional<FBGEN_ROW_RANGE> get_pr_row_range(const FBGEN_GROUP_STATE& group, const FBGEN_PR_PLAN& plan) {
  if (!has_row_actions(group)) {
    return std::nullopt;
  }
  const FBGEN_PR_RANGE window = row_window_of(plan);
  return FBGEN_ROW_RANGE{group.m_grid.row_of(window.first), group.m_grid.row_of(window.last + 1)};
}

void write_pre_actions(FBGEN_BYTE_WRITER& out, const FBGEN_GROUP_STATE& group, FBGEN_GROUP_HEADERS& headers) {
  if (group.sector_count() == 0) {
    return;
  }
  if (has_row_actions(group)) {
    send_commands(out, group, headers, [&](const FBGEN_DBLOCK&, const FBGEN_PR_PLAN& plan) {
      const FBGEN_PR_RANGE window = row_window_of(plan);
      return PAYLOAD{FBGEN_LSM_CRAM_PR_WRITE, pr_window_word(group.m_grid, window.first, window.length()),
                     window.opcode};
    });
  } else if (group.kind() == FBGEN_GROUP_KIND::CRAM && !group.is_partial()) {
    start_full_write(out, group, headers, cram_write_command(group), CRAM_WRITE_WAIT.get());
  } else if (group.is_eram() && !group.is_partial()) {
    start_full_write(out, group, headers, FBGEN_LSM_ERAM_WRITE, ERAM_WRITE_DELAY);
  } else if (group.is_regscan() && group.params().regscan_pre_actions != 0) {
    send_commands(out, group, headers, counter_select_payload);
    write_wait(out, FBGEN_ACTION::CNOC_DELAY, COUNTER_SELECT_DELAY);
    write_wait(out, FBGEN_ACTION::INTERRUPT_WAIT, COUNTER_SELECT_TIMEOUT);
  }
}

// Zeros as long as the second data register push the last frame out of it.
void write_post_actions(FBGEN_BYTE_WRITER& out, const FBGEN_GROUP_STATE& group, FBGEN_GROUP_HEADERS& headers) {
  if (group.kind() != FBGEN_GROUP_KIND::CRAM) {
    return;
  }
  cnoc_send_to_cnts(out, group, headers, FBGEN_CNT_AREA::DATA, FBGEN_CRAM_LAST_OFFSET,
                    [](const FBGEN_DBLOCK& block, const FBGEN_PR_PLAN&) {
                      const std::uint32_t dr1_bytes = get_dr1_bits(block) / 8;
                      FBGEN_ASSERT(dr1_bytes % sizeof(std::uint32_t) == 0, "post_written == post_action_size");
                      return PAYLOAD(dr1_bytes / sizeof(std::uint32_t));
                    });
}

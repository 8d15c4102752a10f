#include "groups/fbgen_block_group_waits.h"

#include <algorithm>

#include "blocks/fbgen_frame.h"
#include "cfg_setting.h"
#include "frames/dvmm/fbgen_dvmm2.h"
#include "util/fbgen_module.h"

FBGEN_MODULE("fbgen_block_group");

namespace {

// In cycles.
constexpr std::uint32_t BRIEF_WAIT = 4;
constexpr std::uint32_t COMMAND_WAIT = 1024;
constexpr std::uint32_t OV7_ERAM_WAIT = 100;
constexpr std::uint32_t BBUS_WAIT = 100;
constexpr std::uint32_t IO_WAIT = 200;
constexpr std::uint32_t AIB_WAIT = 1000;
constexpr std::uint32_t UIB_WAIT = 1024;
constexpr std::uint32_t HNOC_WAIT = 1024;
constexpr std::uint32_t DVMM_WAIT = 4048;
constexpr std::uint32_t DVMM2_WAIT = 15360;
constexpr std::uint32_t FIRMWARE_END_WAIT = 1000;

// Ends a round over the bead buses of a thread.
constexpr FBGEN_CHANNEL BBUS_ROUND_WAIT{16, 0};

const CFG_WAIT BBUS_ROUND_END_WAIT{"fbgen_ov_bbus_iph_dly",
                                   BBUS_WAIT,
                                   "The wait that ends a round over the bead buses.",
                                   {.zero_keeps_default = true}};
const CFG_WAIT CSSM_DVMM_WAIT{
    "fbgen_cssm_dvmm_delay_size", DVMM2_WAIT,
    "The wait after each frame of a transceiver DVMM block, and of every block in CSSM firmware mode."};
const CFG_WAIT UIB_MMR_WAIT{"fbgen_uibmmr_dly", UIB_WAIT, "The wait after a UIB memory-mapped frame."};
const CFG_WAIT TILE_NOP_WAIT{"fbgen_pxn_nop_delay_size", COMMAND_WAIT,
                             "The wait after a data frame of a flow-controlled tile."};
const CFG_WAIT INTERRUPT_WAIT{"fbgen_intr_wait_size", CFG_DEFAULT_IN_WORDS{"the frame's own wait"},
                              "When set, the wait for a flow-controlled tile's interrupt after a command."};

struct FLOW_CONTROLLED_TILE {
  std::string_view variant;
  const CFG_SWITCH& setting;
};

constexpr std::array FLOW_CONTROLLED_TILES{
    FLOW_CONTROLLED_TILE{"15780", FBGEN_JVL_DVMM2_INTERRUPT_WAIT},
    FLOW_CONTROLLED_TILE{"15781", FBGEN_JVL_DVMM2_INTERRUPT_WAIT},
    FLOW_CONTROLLED_TILE{"16773", FBGEN_JVL_DVMM2_INTERRUPT_WAIT},
    FLOW_CONTROLLED_TILE{"15770", FBGEN_PXN_DVMM2_INTERRUPT_WAIT},
    FLOW_CONTROLLED_TILE{"15771", FBGEN_PXN_DVMM2_INTERRUPT_WAIT},
};

bool check_for_dvmm_flow_control_supported_tiles(const FBGEN_DBLOCK& block) {
  const auto tile = std::ranges::find(FLOW_CONTROLLED_TILES, block.fenra_variant(), &FLOW_CONTROLLED_TILE::variant);
  return tile != FLOW_CONTROLLED_TILES.end() && tile->setting.is_on();
}

// The wait after a frame on a memory-mapped bus; none for a block of another type.
std::optional<std::uint32_t> mapped_bus_wait(const FBGEN_DBLOCK& block) {
  switch (block.block_type()) {
    case NPCF_BLOCK_HNOC_DVMM:
    case NPCF_BLOCK_HNOC_AXI4LITE:
      return HNOC_WAIT;
    case NPCF_BLOCK_DVMM2:
      return DVMM2_WAIT;
    case NPCF_BLOCK_FENRA_CSR:
    case NPCF_BLOCK_HIP_DVMM:
    case NPCF_BLOCK_EHIP_DVMM:
      return DVMM_WAIT;
    default:
      return std::nullopt;
  }
}

// The frames that all blocks have, counting only the blocks behind the last empty one.
std::uint32_t common_frames(const FBGEN_DC_THREAD& thread) {
  std::uint32_t common = 0;
  for (const FBGEN_DBLOCK* block : thread.m_DBlocksArray) {
    const std::uint32_t frames = block->get_number_of_frames();
    common = common == 0 ? frames : std::min(common, frames);
  }
  return common;
}

bool is_odd(std::uint32_t number) { return number % 2 == 1; }

}  // namespace

FBGEN_FRAME_WAITS::FBGEN_FRAME_WAITS(FBGEN_STREAM_WRITER& out, const FBGEN_GROUP_STATE& group,
                                     const FBGEN_DC_THREAD& thread)
    : m_out(out),
      m_thread(thread),
      m_flow{group.params().fw_frame_mode},
      m_eram_waits(device_info_of(*group.m_Gen).device_type == NPCF_DEVICE_OV7 && !group.is_partial()),
      m_bbus_cycles(BBUS_ROUND_END_WAIT.get()),
      m_cssm_cycles(CSSM_DVMM_WAIT.get()),
      m_uib_mmr_cycles(UIB_MMR_WAIT.get()),
      m_tile_nop_cycles(TILE_NOP_WAIT.get()),
      m_interrupt_cycles(INTERRUPT_WAIT.given()) {
  if (thread.m_eram_interleave && thread.sector_count() >= 2) {
    m_paired_frames = common_frames(thread);
  }
  for (const FBGEN_DBLOCK* block : thread.m_DBlocksArray) {
    m_flow_controlled.push_back(block->block_type() == NPCF_BLOCK_DVMM2 &&
                                check_for_dvmm_flow_control_supported_tiles(*block));
  }
}

void FBGEN_FRAME_WAITS::before(FBGEN_STREAM_SLOT slot, bool s4) {
  if (m_flow.mode == FBGEN_OV_NO_FW || m_flow.has_commands()) {
    return;
  }
  m_s4 = s4;
  if (slot.block == 0 && (slot.frame == 1 || slot.frame == 2)) {
    wait(FBGEN_NOP_WAIT, COMMAND_WAIT);
  } else if (slot.block == 1 && slot.frame == 0) {
    wait(FBGEN_MAIN_WAIT, BRIEF_WAIT);
  }
}

void FBGEN_FRAME_WAITS::after(FBGEN_STREAM_SLOT slot, bool s4) {
  m_s4 = s4;
  const FBGEN_DBLOCK& block = *m_thread.m_DBlocksArray[slot.block];
  const FBGEN_FRAME* const frame = slot.frame < block.frames().size() ? &block.frames()[slot.frame] : nullptr;
  if (frame != nullptr) {
    m_data_frames += frame->is_cmd_msg() ? 0 : 1;
    m_interrupt_frames += frame->is_intr_wait() ? 1 : 0;
  }

  if (!mapped_bus_wait(block)) {
    after_frame_of_type(slot);
  } else if (frame != nullptr) {
    after_mapped_bus_frame(slot, *frame);
  }
  if (slot.block == 0) {
    after_firmware_frame(slot.frame);
  }
}

void FBGEN_FRAME_WAITS::after_mapped_bus_frame(FBGEN_STREAM_SLOT slot, const FBGEN_FRAME& frame) {
  const std::uint32_t cycles =
      m_flow.is_paced() && is_odd(slot.frame) ? COMMAND_WAIT : *mapped_bus_wait(*m_thread.m_DBlocksArray[slot.block]);
  if (m_flow_controlled[slot.block]) {
    after_flow_controlled_frame(slot, frame, cycles);
  } else if (m_flow.has_commands() && frame.is_cmd_msg()) {
    wait(FBGEN_NOP_WAIT, COMMAND_WAIT);
    if (frame.is_intr_wait()) {
      wait(FBGEN_MAIN_WAIT, cycles);
    }
  } else {
    wait(FBGEN_NOP_WAIT, cycles);
  }
}

// Such a tile raises an interrupt when it is ready. Of two interleaved tiles only the second waits, for both.
void FBGEN_FRAME_WAITS::after_flow_controlled_frame(FBGEN_STREAM_SLOT slot, const FBGEN_FRAME& frame,
                                                    std::uint32_t cycles) {
  const bool paired = slot.frame < m_paired_frames;
  if (!frame.is_intr_wait()) {
    if (!(paired && !frame.is_cmd_msg() && is_odd(m_data_frames))) {
      wait(FBGEN_NOP_WAIT, m_tile_nop_cycles);
    }
  } else if (frame.is_cmd_msg() && !(paired && is_odd(m_interrupt_frames))) {
    wait(FBGEN_NOP_WAIT, COMMAND_WAIT);
    wait(FBGEN_MAIN_WAIT, m_interrupt_cycles.value_or(cycles));
  }
}

void FBGEN_FRAME_WAITS::after_frame_of_type(FBGEN_STREAM_SLOT slot) {
  const FBGEN_DBLOCK& block = *m_thread.m_DBlocksArray[slot.block];
  const std::uint32_t type = block.block_type();
  if (type == NPCF_BLOCK_ERAM && m_eram_waits) {
    wait(FBGEN_NOP_WAIT, OV7_ERAM_WAIT);
  } else if (type == NPCF_BLOCK_BBUS && slot.block + 1 == m_thread.block_count()) {
    wait(FBGEN_NOP_WAIT, m_bbus_cycles);
    wait(BBUS_ROUND_WAIT, BRIEF_WAIT);
  } else if (type == NPCF_BLOCK_IO_CSR || type == NPCF_BLOCK_IO_BBUS) {
    wait(FBGEN_MAIN_WAIT, IO_WAIT);
  }

  if ((type == NPCF_BLOCK_XCVR_DVMM || m_flow.mode == FBGEN_OV_CSSM_FW) && slot.frame < block.get_number_of_frames()) {
    wait(FBGEN_NOP_WAIT, COMMAND_WAIT);
    wait(FBGEN_MAIN_WAIT, m_cssm_cycles);
  }

  if (type == NPCF_BLOCK_AIB_CSR) {
    wait(FBGEN_NOP_WAIT, AIB_WAIT);
  } else if (is_one_of(block, {NPCF_BLOCK_UIB_BBUS, NPCF_BLOCK_UIB_CSR, NPCF_BLOCK_DIB_BBUS})) {
    wait(FBGEN_MAIN_WAIT, UIB_WAIT);
  } else if (type == NPCF_BLOCK_UIB_MMR) {
    wait(FBGEN_MAIN_WAIT, m_uib_mmr_cycles);
  }
}

void FBGEN_FRAME_WAITS::after_firmware_frame(std::uint32_t frame) {
  const std::uint32_t frames = m_thread.m_DBlocksArray[0]->get_number_of_frames();
  if (m_flow.is_paced() && is_odd(frame) && frame + 1 < frames) {
    wait(FBGEN_MAIN_WAIT, BRIEF_WAIT);
  } else if (m_flow.mode == FBGEN_OV_FENRA_FW && frame + 1 == frames) {
    wait(FBGEN_NOP_WAIT, FIRMWARE_END_WAIT);
  }
}

// The pauses that a stream makes so that a slow bus can take a frame before the next one comes.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "groups/fbgen_block_group_stream.h"

// What a value of fw_frame_mode means for a stream.
struct FBGEN_FW_FLOW {
  std::uint32_t mode;

  // Block 0 is a Fenra tile's firmware.
  bool is_fenra() const { return mode == FBGEN_OV_FENRA_FW || mode == FBGEN_OV_FENRA_CMD_FW || is_paced(); }
  // The blocks carry the commands that start the firmware, so the stream adds no waits for that.
  bool has_commands() const { return mode == FBGEN_OV_FENRA_CMD_FW || mode == FBGEN_OV_CSSM_FW || is_paced(); }
  bool is_paced() const { return mode == FBGEN_OV_FENRA_PACED_FW || mode == FBGEN_OV_FENRA_PACED_ALT_FW; }
};

// Writes the waits around the frames of one thread. It must be shown every slot, in order, whether its frame is sent or
// not.
class FBGEN_FRAME_WAITS {
 public:
  FBGEN_FRAME_WAITS(FBGEN_STREAM_WRITER& out, const FBGEN_GROUP_STATE& group, const FBGEN_DC_THREAD& thread);

  void before(FBGEN_STREAM_SLOT slot, bool s4);
  void after(FBGEN_STREAM_SLOT slot, bool s4);

 private:
  void wait(FBGEN_CHANNEL channel, std::uint32_t cycles) { m_out.wait(channel, cycles, m_s4); }

  void after_mapped_bus_frame(FBGEN_STREAM_SLOT slot, const FBGEN_FRAME& frame);
  void after_flow_controlled_frame(FBGEN_STREAM_SLOT slot, const FBGEN_FRAME& frame, std::uint32_t cycles);
  void after_frame_of_type(FBGEN_STREAM_SLOT slot);
  void after_firmware_frame(std::uint32_t frame);

  FBGEN_STREAM_WRITER& m_out;
  const FBGEN_DC_THREAD& m_thread;
  FBGEN_FW_FLOW m_flow;
  bool m_eram_waits;
  std::vector<bool> m_flow_controlled;  // by block
  std::uint32_t m_paired_frames = 0;    // below this frame, interleaved tiles share their waits

  std::uint32_t m_bbus_cycles;
  std::uint32_t m_cssm_cycles;
  std::uint32_t m_uib_mmr_cycles;
  std::uint32_t m_tile_nop_cycles;
  std::optional<std::uint32_t> m_interrupt_cycles;

  bool m_s4 = false;
  std::uint32_t m_data_frames = 0;
  std::uint32_t m_interrupt_frames = 0;
};

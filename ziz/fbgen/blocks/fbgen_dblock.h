#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "blocks/fbgen_configured_block.h"
#include "blocks/fbgen_frame.h"
#include "blocks/fbgen_frame_mgr.h"
#include "blocks/fbgen_i2d_engine.h"
#include "npcf_family.h"

// A block's own copy of its frame format.
using FBGEN_BLOCK_FRAME_INFO = NPCF_FRAME_DESCRIPTION;

// What the host gave for one kind of data. The buffers stay the host's.
struct FBGEN_USER_DATA {
  const std::uint8_t* data = nullptr;
  const std::uint8_t* aux = nullptr;
  std::uint64_t bits = 0;
};

// A block whose contents come from the design. It keeps what the host gives it, has the manager of its frame type turn
// that into frames, and owns the frames, the manager and the 2D engine.
//
// The operations that are not FBGEN_IBLOCK's are the library's own, and throw MSG_USER_ERROR.
class FBGEN_DBLOCK final : public FBGEN_CONFIGURED_BLOCK {
 public:
  // The frames that the device loads in one go, in a block that is loaded in chunks.
  struct CHUNK_INFO {
    std::uint32_t frame_start = 0;
    std::uint32_t frame_num = 0;

    bool operator==(const CHUNK_INFO&) const = default;
  };
  using CHUNK_FRAMES = std::vector<CHUNK_INFO>;

  FBGEN_DBLOCK(std::uint32_t block_type, FBGEN_GEN* parent);

  // For the generator

  void set_frame_info(const FBGEN_BLOCK_FRAME_INFO& info) { m_frame_info = info; }
  // One for each type. The record must outlive the block.
  void set_instruction(NPCF_INSTRUCTION_TYPE type, const NPCF_INSTRUCTION* instruction);
  // Makes the manager, and answers whether it can work.
  bool init_frame_mgr();
  // Appends the frames `first` to `last`.
  bool partial_process(std::uint32_t first, std::uint32_t last);
  // Whole runs stop after `count` frames. A block that has no manager yet ignores it.
  void overwrite_frame_count(std::uint32_t count);
  void dump_expected_data(const std::string& path);

  // For the frame managers and the groups

  // A block from the block factory has no frame type, and lengths of 0.
  const FBGEN_BLOCK_FRAME_INFO& frame_info() const;
  // Null when the block has none of that type.
  const NPCF_INSTRUCTION* get_instruction(NPCF_INSTRUCTION_TYPE type) const;
  const FBGEN_USER_DATA& user_data(FBGEN_BLOCK_DATA_TYPE kind) const { return m_user_data[kind]; }
  const std::vector<std::string>& files() const { return m_files; }
  const PB::BLOCKS_PROGRAMMING_SEQUENCE* programming_seq() const { return m_programming_seq; }
  const std::string& fenra_variant() const { return m_fenra_variant; }
  const std::vector<std::uint32_t>& custom_frame_sizes() const { return m_custom_frame_sizes; }
  std::uint32_t custom_interframe_delay() const { return m_custom_interframe_delay; }

  const CHUNK_FRAMES& chunk_frames() const { return m_chunk_frames; }
  void set_chunk_frames(CHUNK_FRAMES chunks) { m_chunk_frames = std::move(chunks); }
  // Whether the CRAM frames are in the REV32 form, which has its own data-register sizes.
  bool alt_dr() const { return m_alt_dr; }
  void set_alt_dr(bool alt_dr) { m_alt_dr = alt_dr; }

  std::span<FBGEN_FRAME> frames() { return m_frames; }
  std::span<const FBGEN_FRAME> frames() const { return m_frames; }
  // These three reset the 2D engine, since it no longer knows the frames.
  void clear_frames();
  void append_frames(std::vector<FBGEN_FRAME> frames);
  // Puts the frame in front of the last `from_end`. False, with `frame` untouched, when there are not that many.
  bool insert_frame_at_end(FBGEN_FRAME&& frame, std::uint32_t from_end = 0);

  // Null unless the manager gave the block one.
  FBGEN_I2D_ENGINE* get_2d_engine() const { return m_2d_engine.get(); }
  void set_2d_engine(std::unique_ptr<FBGEN_I2D_ENGINE> engine) { m_2d_engine = std::move(engine); }
  std::unique_ptr<FBGEN_I2D_ENGINE> release_2d_engine() { return std::move(m_2d_engine); }
  // The frames that hold a partial bitstream's region, by potential frame; empty for a full bitstream.
  const std::vector<bool>& region_frames() const { return m_region_frames; }
  // The frames of an ERAM row: its memory blocks across, one frame each.
  std::uint32_t eram_row_frames() const;
  // Writes the parts of a frame that the 2D engine did not predict, back to back, and answers the bytes copied: 0
  // without an engine.
  std::uint32_t get_frame_2d_segments(std::uint32_t frame, std::uint8_t* out) const;

  // FBGEN_IBLOCK

  void set_fenra_variant(std::string variant) override { m_fenra_variant = std::move(variant); }
  std::uint32_t set_data(FBGEN_BLOCK_DATA_TYPE kind, const std::uint8_t* data, std::uint32_t bits,
                         const std::uint8_t* aux) override;
  void set_programming_seq_vdata(const PB::BLOCKS_PROGRAMMING_SEQUENCE* sequence) override {
    m_programming_seq = sequence;
  }
  void set_data_from_file(FBGEN_BLOCK_DATA_TYPE, const std::string& path) override { m_files.push_back(path); }
  void set_custom_frame_sizes(const std::uint32_t* sizes, std::uint32_t count) override;
  void set_custom_interframe_delay(std::uint32_t delay) override { m_custom_interframe_delay = delay; }

  std::uint32_t get_number_of_frames() const override { return static_cast<std::uint32_t>(m_frames.size()); }
  std::uint32_t get_number_of_potential_frames() const override;
  std::uint32_t get_frame_size(std::uint32_t frame) const override;
  std::uint32_t get_frame_data(std::uint32_t frame, std::uint8_t* out) const override;
  const std::uint8_t* get_frame_data_ptr(std::uint32_t frame) const override;
  bool get_frame_single_byte(std::uint32_t frame, std::uint32_t byte, std::uint8_t& value) const override;
  bool update_frame_data(std::uint32_t frame, std::uint32_t byte, std::uint8_t value) override;
  std::uint32_t get_block_size() const override;
  void read_block_data(std::uint8_t* out) const override;
  NPCF_FRAME_TYPE frame_type() const override { return frame_info().frame_type; }
  std::uint32_t block_type() const override { return m_block_type; }

  bool set_random_filler(std::uint16_t filler) override;
  using FBGEN_BLOCK::dump;
  void dump(std::ofstream& out, FBGEN_OUTPUT_FORMAT format) const override;
  bool process(bool defer_2d) override;
  bool invert_byte_data(std::uint32_t byte, int& header_bytes) override;
  std::uint32_t get_user_data_lfsr(std::uint32_t first_frame, std::uint32_t last_frame, std::uint64_t seed,
                                   std::uint32_t width) override;
  void reset_process() override { m_processed = false; }
  void register_2d_engine() override;
  bool get_frames_of_bits(const std::uint8_t* mask, std::uint64_t bits, std::uint8_t* frames,
                          std::uint32_t frame_bytes) const override;
  bool set_region_frames(const std::uint8_t* frames, std::uint32_t count) override;

 private:
  std::string describe_bad_access(NPCF_ARGUMENT_TYPE arg, std::uint32_t index, std::uint32_t column) const override;
  std::unique_ptr<FBGEN_FRAME_MGR> get_a_frame_manager(NPCF_FRAME_TYPE type);
  // The manager, made and initialised on first use.
  FBGEN_FRAME_MGR& frame_mgr();
  void reset_2d_engine();

  std::optional<FBGEN_BLOCK_FRAME_INFO> m_frame_info;
  std::vector<FBGEN_FRAME> m_frames;
  std::unique_ptr<FBGEN_FRAME_MGR> m_frame_mgr;
  std::unique_ptr<FBGEN_I2D_ENGINE> m_2d_engine;
  std::array<FBGEN_USER_DATA, FBGEN_BLOCK_DATA_MAX> m_user_data;
  std::vector<std::string> m_files;
  const PB::BLOCKS_PROGRAMMING_SEQUENCE* m_programming_seq = nullptr;
  std::string m_fenra_variant;
  CHUNK_FRAMES m_chunk_frames;
  std::array<const NPCF_INSTRUCTION*, NPCF_INSTRUCTION_MAX> m_instructions{};
  std::vector<std::uint32_t> m_custom_frame_sizes;
  std::vector<bool> m_region_frames;
  std::uint32_t m_custom_interframe_delay = 0;
  bool m_alt_dr = false;
  bool m_processed = false;  // the frames are made, and the 2D engine is yet to be listed
};

// What a partial bitstream of whole rows sends for the frames `range`: all of the rows, of `row_frames` frames each,
// from the one that holds its first frame to the one that holds its last.
FBGEN_FRAME_RANGE fbgen_whole_rows(FBGEN_FRAME_RANGE range, std::uint32_t row_frames);

#include "blocks/fbgen_dblock.h"

#include <fstream>
#include <iterator>

#include "cvtl_bits.h"
#include "util/fbgen_module.h"

FBGEN_MODULE("fbgen_dblock");

FBGEN_DBLOCK::FBGEN_DBLOCK(std::uint32_t block_type, FBGEN_GEN* parent)
    : FBGEN_CONFIGURED_BLOCK(block_type, parent, s_module) {
  FBGEN_ASSERT(parent != nullptr, "parent != nullptr");
}

std::string FBGEN_DBLOCK::describe_bad_access(NPCF_ARGUMENT_TYPE arg, std::uint32_t index, std::uint32_t column) const {
  const auto rows = config().get_rows(arg);
  return msg_text("Invalid PCF argument access (%s): Index %d (max size %d), Offset %d (max size %d)",
                  NPCF_ARGUMENT_TYPE_NAMES[arg], index, rows.size(), column, rows.width());
}

// What the frames are made from

const FBGEN_BLOCK_FRAME_INFO& FBGEN_DBLOCK::frame_info() const {
  static constexpr FBGEN_BLOCK_FRAME_INFO NO_FRAMES{.frame_type = NPCF_FRAME_MAX};
  return m_frame_info ? *m_frame_info : NO_FRAMES;
}

void FBGEN_DBLOCK::set_instruction(NPCF_INSTRUCTION_TYPE type, const NPCF_INSTRUCTION* instruction) {
  FBGEN_ASSERT(
      type < NPCF_INSTRUCTION_MAX && instruction != nullptr && m_instructions[type] == nullptr,
      "type < NPCF_INSTRUCTION_MAX && instruction != nullptr && m_instructions[static_cast<DWORD>(type)] == nullptr");
  m_instructions[type] = instruction;
}

const NPCF_INSTRUCTION* FBGEN_DBLOCK::get_instruction(NPCF_INSTRUCTION_TYPE type) const {
  FBGEN_ASSERT(type < NPCF_INSTRUCTION_MAX, "type < NPCF_INSTRUCTION_MAX");
  return m_instructions[type];
}

std::uint32_t FBGEN_DBLOCK::set_data(FBGEN_BLOCK_DATA_TYPE kind, const std::uint8_t* data, std::uint32_t bits,
                                     const std::uint8_t* aux) {
  return msg_guard([&] {
    msg_require(kind < FBGEN_BLOCK_DATA_MAX, "Block %s has no user data of kind %d", type_name(), kind);
    m_user_data[kind] = {.data = data, .aux = aux, .bits = bits};
    return bits;
  });
}

void FBGEN_DBLOCK::set_custom_frame_sizes(const std::uint32_t* sizes, std::uint32_t count) {
  m_custom_frame_sizes = std::vector(sizes, sizes == nullptr ? sizes : sizes + count);
}

std::uint32_t FBGEN_DBLOCK::eram_row_frames() const {
  const std::uint32_t columns_per_block = get_param_value(NPCF_PARAMETER_ERAM_COLS_PER_BLOCK, 0);
  FBGEN_ASSERT(columns_per_block > 0, "NPCF_PARAMETER_ERAM_COLS_PER_BLOCK must be larger than 0");
  const std::uint32_t blocks = get_param_value(NPCF_PARAMETER_ERAM_COL_COUNT, 0) / columns_per_block;
  FBGEN_ASSERT(blocks > 0, "eram_cols > 0");
  return blocks;
}

FBGEN_FRAME_RANGE fbgen_whole_rows(FBGEN_FRAME_RANGE range, std::uint32_t row_frames) {
  FBGEN_ASSERT(row_frames > 0 && range.first <= range.last, "row_frames > 0 && range.first <= range.last");
  return {.first = range.first / row_frames * row_frames, .last = (range.last / row_frames + 1) * row_frames - 1};
}

// The manager

std::unique_ptr<FBGEN_FRAME_MGR> FBGEN_DBLOCK::get_a_frame_manager(NPCF_FRAME_TYPE type) {
  // The host made a block that has no frame format, but the family file one whose format has no manager.
  msg_require(m_frame_info.has_value(), "Unsupported Dynamic Block");
  std::unique_ptr<FBGEN_FRAME_MGR> manager = fbgen_make_frame_mgr(type);
  FBGEN_ASSERT(manager != nullptr, "Unsupported Dynamic Block");
  manager->set_parent(this);
  return manager;
}

bool FBGEN_DBLOCK::init_frame_mgr() {
  std::unique_ptr<FBGEN_FRAME_MGR> manager = get_a_frame_manager(frame_type());
  if (!manager->init()) {
    return false;
  }
  m_frame_mgr = std::move(manager);
  return true;
}

FBGEN_FRAME_MGR& FBGEN_DBLOCK::frame_mgr() {
  if (m_frame_mgr == nullptr && !init_frame_mgr()) {
    msg_fail("The frame manager of block %s cannot work with its parameters", type_name());
  }
  return *m_frame_mgr;
}

bool FBGEN_DBLOCK::process(bool defer_2d) {
  return msg_guard([&] {
    if (m_skip_processing || m_processed) {
      return true;
    }
    const bool made = frame_mgr().create_frames(*this, config());
    if (!defer_2d) {
      m_frame_mgr->register_2d_engine(*this);
    }
    if (made && m_2d_engine != nullptr) {
      m_2d_engine->run();
    }
    m_processed = defer_2d && made;
    return made;
  });
}

bool FBGEN_DBLOCK::partial_process(std::uint32_t first, std::uint32_t last) {
  return frame_mgr().create_partial_frames(*this, config(), first, last);
}

void FBGEN_DBLOCK::register_2d_engine() {
  if (m_2d_engine != nullptr && m_frame_mgr != nullptr) {
    FBGEN_ASSERT(m_processed, "m_processed");
    m_frame_mgr->register_2d_engine(*this);
  }
}

bool FBGEN_DBLOCK::set_random_filler(std::uint16_t filler) {
  return msg_guard([&] { frame_mgr().set_random_filler(filler); });
}

void FBGEN_DBLOCK::overwrite_frame_count(std::uint32_t count) {
  if (m_frame_mgr != nullptr) {
    m_frame_mgr->set_user_frame_count(count);
  }
}

std::uint32_t FBGEN_DBLOCK::get_number_of_potential_frames() const {
  return m_frame_mgr == nullptr ? 0 : m_frame_mgr->potential_frames();
}

std::uint32_t FBGEN_DBLOCK::get_user_data_lfsr(std::uint32_t first_frame, std::uint32_t last_frame, std::uint64_t seed,
                                               std::uint32_t width) {
  return m_frame_mgr == nullptr ? 0 : m_frame_mgr->get_lfsr(*this, first_frame, last_frame, seed, width);
}

bool FBGEN_DBLOCK::get_frames_of_bits(const std::uint8_t* mask, std::uint64_t bits, std::uint8_t* frames,
                                      std::uint32_t frame_bytes) const {
  return msg_guard([&] {
    FBGEN_ASSERT(mask != nullptr && frames != nullptr, "mask != nullptr && frames != nullptr");
    msg_require(m_frame_mgr != nullptr, "The block %s has not been processed", type_name());
    const std::optional<std::vector<bool>> sent = m_frame_mgr->frames_of_bits(mask, bits);
    msg_require(sent.has_value(), "The frames of block %s cannot say which bits they send", type_name());
    msg_require(frame_bytes >= cvtl_bytes_for_bits(sent->size()), "%u bytes cannot hold the %u frames of block %s",
                frame_bytes, static_cast<std::uint32_t>(sent->size()), type_name());
    for (std::size_t frame = 0; frame < sent->size(); ++frame) {
      cvtl_set_bit(frames, frame, (*sent)[frame]);
    }
  });
}

bool FBGEN_DBLOCK::set_region_frames(const std::uint8_t* frames, std::uint32_t count) {
  return msg_guard([&] {
    FBGEN_ASSERT(frames != nullptr, "frames != nullptr");
    msg_require(m_frames.empty(), "The frames of block %s are made already, and cannot take a region", type_name());
    msg_require(count == get_number_of_potential_frames(), "A region of %u frames for block %s, which has %u", count,
                type_name(), get_number_of_potential_frames());
    m_region_frames.assign(count, false);
    for (std::uint32_t frame = 0; frame < count; ++frame) {
      m_region_frames[frame] = cvtl_get_bit(frames, frame);
    }
  });
}

void FBGEN_DBLOCK::dump_expected_data(const std::string& path) {
  FBGEN_ASSERT(m_frame_mgr != nullptr, "m_frame_mgr != nullptr");
  m_frame_mgr->dump_expected_data(path);
}

// Changing the frames

void FBGEN_DBLOCK::reset_2d_engine() {
  if (m_2d_engine != nullptr) {
    m_2d_engine->reset();
  }
}

void FBGEN_DBLOCK::clear_frames() {
  m_frames.clear();
  reset_2d_engine();
}

void FBGEN_DBLOCK::append_frames(std::vector<FBGEN_FRAME> frames) {
  if (frames.empty()) {
    return;
  }
  m_frames.insert(m_frames.end(), std::move_iterator(frames.begin()), std::move_iterator(frames.end()));
  reset_2d_engine();
}

bool FBGEN_DBLOCK::insert_frame_at_end(FBGEN_FRAME&& frame, std::uint32_t from_end) {
  if (from_end > m_frames.size()) {
    return false;
  }
  m_frames.insert(m_frames.end() - from_end, std::move(frame));
  reset_2d_engine();
  return true;
}

bool FBGEN_DBLOCK::update_frame_data(std::uint32_t frame, std::uint32_t byte, std::uint8_t value) {
  return frame < m_frames.size() && m_frames[frame].write_segment_data(FBGEN_FRAME_SEGMENT_CORE, &value, 1, byte) > 0;
}

bool FBGEN_DBLOCK::invert_byte_data(std::uint32_t byte, int& header_bytes) {
  return msg_guard([&] {
    const std::uint32_t frame_size = get_frame_size(0);
    msg_require(frame_size > 0, "frame_size > 0");
    const std::uint32_t frame = byte / frame_size;
    const std::uint32_t offset = byte % frame_size;
    std::uint8_t value = 0;
    msg_require(get_frame_single_byte(frame, offset, value),
                "get_frame_single_byte(frame_index, offset_in_frame, value)");
    update_frame_data(frame, offset, value ^ 0xFF);
    header_bytes = static_cast<int>(frame_info().header_words * get_config_data_width() / 8);
  });
}

// Reading the frames

std::uint32_t FBGEN_DBLOCK::get_frame_size(std::uint32_t frame) const {
  return frame < m_frames.size() ? m_frames[frame].get_frame_size() : 0;
}

std::uint32_t FBGEN_DBLOCK::get_frame_data(std::uint32_t frame, std::uint8_t* out) const {
  const std::uint32_t size = get_frame_size(frame);
  return size == 0 ? 0 : m_frames[frame].get_frame_data(out, size);
}

const std::uint8_t* FBGEN_DBLOCK::get_frame_data_ptr(std::uint32_t frame) const {
  return frame < m_frames.size() ? m_frames[frame].get_frame_data_ptr() : nullptr;
}

bool FBGEN_DBLOCK::get_frame_single_byte(std::uint32_t frame, std::uint32_t byte, std::uint8_t& value) const {
  if (byte >= get_frame_size(frame)) {
    return false;
  }
  FBGEN_ASSERT(m_frames[frame].get_segment(FBGEN_FRAME_SEGMENT_CORE) != nullptr, "seg != nullptr");
  return m_frames[frame].get_segment_data(FBGEN_FRAME_SEGMENT_CORE, &value, 1, byte) > 0;
}

std::uint32_t FBGEN_DBLOCK::get_frame_2d_segments(std::uint32_t frame, std::uint8_t* out) const {
  if (m_2d_engine == nullptr) {
    return 0;
  }
  const auto segments = m_2d_engine->get_frame_segments(frame);
  if (frame >= m_frames.size()) {
    return 0;
  }
  std::uint32_t copied = 0;
  for (const auto& [start, end] : segments) {
    copied += m_frames[frame].get_segment_data(FBGEN_FRAME_SEGMENT_CORE, out, end - start, start);
    out += end - start;
  }
  return copied;
}

std::uint32_t FBGEN_DBLOCK::get_block_size() const {
  std::uint32_t size = 0;
  for (const FBGEN_FRAME& frame : m_frames) {
    size += frame.get_frame_size();
  }
  return size;
}

void FBGEN_DBLOCK::read_block_data(std::uint8_t* out) const {
  for (const FBGEN_FRAME& frame : m_frames) {
    out += frame.get_frame_data(out, frame.get_frame_size());
  }
}

void FBGEN_DBLOCK::dump(std::ofstream& out, FBGEN_OUTPUT_FORMAT format) const {
  for (std::size_t i = 0; i < m_frames.size(); ++i) {
    const FBGEN_FRAME& frame = m_frames[i];
    frame.dump(out, format, MORVIK::fmt_sprintf("%s - Index %d - %d Bytes", type_name(), i, frame.get_frame_size()));
  }
}

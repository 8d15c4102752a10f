#include "blocks/fbgen_frame.h"

#include <algorithm>
#include <array>
#include <utility>

#include "util/fbgen_module.h"
#include "util/fbgen_util.h"

FBGEN_MODULE("fbgen_frame");

namespace {

// As much of the `count` bytes from `offset` on as there is.
template <typename BYTE>
std::span<BYTE> window(std::span<BYTE> bytes, std::size_t offset, std::size_t count) {
  const std::span<BYTE> rest = bytes.subspan(std::min(offset, bytes.size()));
  return rest.first(std::min(count, rest.size()));
}

template <typename VALUE>
std::uint32_t write_value(FBGEN_FRAME& frame, FBGEN_FRAME_SEGMENT_TYPE type, VALUE value, std::uint32_t offset) {
  std::array<std::uint8_t, sizeof value> bytes;
  cvtl_store<VALUE>(bytes.data(), value);
  return frame.write_segment_data(type, bytes.data(), sizeof value, offset);
}

std::uint32_t total_size(const std::vector<FBGEN_FRAME>& frames) {
  std::uint32_t size = 0;
  for (const FBGEN_FRAME& frame : frames) {
    size += frame.get_frame_size();
  }
  return size;
}

}  // namespace

std::span<std::uint8_t> FBGEN_FRAME::add_frame_segment(FBGEN_FRAME_SEGMENT segment) {
  return m_segments.emplace_back(std::move(segment)).m_data;
}

void FBGEN_FRAME::add_instruction(FBGEN_FRAME instruction, bool pre) {
  (pre ? m_pre_instructions : m_post_instructions).push_back(std::move(instruction));
}

const FBGEN_FRAME_SEGMENT* FBGEN_FRAME::get_segment(FBGEN_FRAME_SEGMENT_TYPE type) const {
  const auto segment = std::ranges::find(m_segments, type, &FBGEN_FRAME_SEGMENT::m_type);
  return segment == m_segments.end() ? nullptr : &*segment;
}

std::span<const std::uint8_t> FBGEN_FRAME::segment_bytes(FBGEN_FRAME_SEGMENT_TYPE type) const {
  const FBGEN_FRAME_SEGMENT* segment = get_segment(type);
  return segment == nullptr ? std::span<const std::uint8_t>() : segment->m_data;
}

std::span<std::uint8_t> FBGEN_FRAME::segment_bytes(FBGEN_FRAME_SEGMENT_TYPE type) {
  const auto segment = std::ranges::find(m_segments, type, &FBGEN_FRAME_SEGMENT::m_type);
  return segment == m_segments.end() ? std::span<std::uint8_t>() : segment->m_data;
}

std::uint32_t FBGEN_FRAME::get_segment_size(FBGEN_FRAME_SEGMENT_TYPE type) const {
  return static_cast<std::uint32_t>(segment_bytes(type).size());
}

std::uint32_t FBGEN_FRAME::get_segment_data(FBGEN_FRAME_SEGMENT_TYPE type, std::uint8_t* out, std::uint32_t count,
                                            std::uint32_t offset) const {
  const auto bytes = window(segment_bytes(type), offset, count);
  std::ranges::copy(bytes, out);
  return static_cast<std::uint32_t>(bytes.size());
}

std::uint32_t FBGEN_FRAME::write_segment_data(FBGEN_FRAME_SEGMENT_TYPE type, const std::uint8_t* in,
                                              std::uint32_t count, std::uint32_t offset) {
  const auto bytes = window(segment_bytes(type), offset, count);
  std::copy_n(in, bytes.size(), bytes.begin());
  return static_cast<std::uint32_t>(bytes.size());
}

std::uint32_t FBGEN_FRAME::write_dword_to_segment(FBGEN_FRAME_SEGMENT_TYPE type, std::uint32_t value,
                                                  std::uint32_t offset) {
  return write_value(*this, type, value, offset);
}

std::uint32_t FBGEN_FRAME::write_word_to_segment(FBGEN_FRAME_SEGMENT_TYPE type, std::uint16_t value,
                                                 std::uint32_t offset) {
  return write_value(*this, type, value, offset);
}

void FBGEN_FRAME::add_trailer(std::uint32_t word_bytes, std::uint16_t filler, std::uint16_t crc) {
  add_frame_segment({FBGEN_FRAME_SEGMENT_TRAILER, word_bytes});
  write_dword_to_segment(FBGEN_FRAME_SEGMENT_TRAILER, FBGEN_UTIL::trailer_word(filler, crc), 0);
}

const std::uint8_t* FBGEN_FRAME::get_frame_data_ptr() const {
  return m_segments.empty() ? nullptr : m_segments.front().m_data.data();
}

std::uint32_t FBGEN_FRAME::get_frame_size() const {
  std::uint32_t size = get_total_instr_size();
  for (const FBGEN_FRAME_SEGMENT& segment : m_segments) {
    size += static_cast<std::uint32_t>(segment.m_data.size());
  }
  return size;
}

std::uint32_t FBGEN_FRAME::get_total_instr_size() const {
  return total_size(m_pre_instructions) + total_size(m_post_instructions);
}

std::uint32_t FBGEN_FRAME::get_frame_data(std::uint8_t* out, std::uint32_t capacity) const {
  const std::uint32_t size = get_frame_size();
  if (capacity < size) {
    return 0;
  }
  const std::uint8_t* end = write_image(out);
  FBGEN_ASSERT(end == out + size, "current_index == frame_size");
  return size;
}

std::uint8_t* FBGEN_FRAME::write_image(std::uint8_t* out) const {
  for (const FBGEN_FRAME& instruction : m_pre_instructions) {
    out = instruction.write_image(out);
  }
  for (const FBGEN_FRAME_SEGMENT& segment : m_segments) {
    out = std::copy(segment.m_data.begin(), segment.m_data.end(), out);
  }
  for (const FBGEN_FRAME& instruction : m_post_instructions) {
    out = instruction.write_image(out);
  }
  return out;
}

void FBGEN_FRAME::dump(std::ostream& out, FBGEN_OUTPUT_FORMAT format, std::string_view label) const {
  for (const FBGEN_FRAME& instruction : m_pre_instructions) {
    instruction.dump(out, format, std::exchange(label, {}));
  }
  for (const FBGEN_FRAME_SEGMENT& segment : m_segments) {
    FBGEN_UTIL::dump_piece(out, format, segment.m_data, std::exchange(label, {}));
  }
  for (const FBGEN_FRAME& instruction : m_post_instructions) {
    instruction.dump(out, format, label);
  }
}

#pragma once

#include <cstdint>
#include <iosfwd>
#include <span>
#include <string_view>
#include <vector>

#include "fbgen_iblock.h"

enum FBGEN_FRAME_SEGMENT_TYPE : std::uint32_t {
  FBGEN_FRAME_SEGMENT_HEADER,   // instruction and length words, packet headers, or a bus address
  FBGEN_FRAME_SEGMENT_CORE,     // the configuration data; all of a frame that has one segment
  FBGEN_FRAME_SEGMENT_EDCRC,    // error-detection words
  FBGEN_FRAME_SEGMENT_TRAILER,  // a 16-bit filler, then a CRC-16
  FBGEN_FRAME_SEGMENT_PAD,
};

// A typed run of bytes in a frame. The bytes stay where they are when the segment or its frame is moved.
struct FBGEN_FRAME_SEGMENT {
  // Filled with zeros, or else with ones.
  FBGEN_FRAME_SEGMENT(FBGEN_FRAME_SEGMENT_TYPE type, std::size_t size, bool zero = true)
      : m_type(type), m_data(size, zero ? 0x00 : 0xFF) {}
  FBGEN_FRAME_SEGMENT(FBGEN_FRAME_SEGMENT_TYPE type, std::vector<std::uint8_t> data)
      : m_type(type), m_data(std::move(data)) {}

  FBGEN_FRAME_SEGMENT_TYPE m_type;
  std::vector<std::uint8_t> m_data;
};

// What the configuration engine writes in one go. Its image is its pre instructions, its segments and its post
// instructions, in that order; an instruction is a frame itself.
//
// An operation that names a type of segment means the first of that type, and takes a missing one for an empty one.
class FBGEN_FRAME {
 public:
  // Answers the segment's bytes, to be filled in.
  std::span<std::uint8_t> add_frame_segment(FBGEN_FRAME_SEGMENT segment);
  void add_instruction(FBGEN_FRAME instruction, bool pre);

  // Null when there is none. Adding a segment invalidates the pointer.
  const FBGEN_FRAME_SEGMENT* get_segment(FBGEN_FRAME_SEGMENT_TYPE type) const;
  std::span<const std::uint8_t> segment_bytes(FBGEN_FRAME_SEGMENT_TYPE type) const;
  std::span<std::uint8_t> segment_bytes(FBGEN_FRAME_SEGMENT_TYPE type);
  std::uint32_t get_segment_size(FBGEN_FRAME_SEGMENT_TYPE type) const;

  // These stop at the segment's end, and answer the number of bytes copied. Values are stored little-endian.
  std::uint32_t get_segment_data(FBGEN_FRAME_SEGMENT_TYPE type, std::uint8_t* out, std::uint32_t count,
                                 std::uint32_t offset) const;
  std::uint32_t write_segment_data(FBGEN_FRAME_SEGMENT_TYPE type, const std::uint8_t* in, std::uint32_t count,
                                   std::uint32_t offset);
  std::uint32_t write_dword_to_segment(FBGEN_FRAME_SEGMENT_TYPE type, std::uint32_t value, std::uint32_t offset);
  std::uint32_t write_word_to_segment(FBGEN_FRAME_SEGMENT_TYPE type, std::uint16_t value, std::uint32_t offset);

  // Appends a trailer of one configuration word: the filler, then the CRC-16 that goes on from `crc` over the filler.
  void add_trailer(std::uint32_t word_bytes, std::uint16_t filler, std::uint16_t crc);

  // The bytes of the first segment, whatever its type; null without segments.
  const std::uint8_t* get_frame_data_ptr() const;

  std::uint32_t get_frame_size() const;
  std::uint32_t get_total_instr_size() const;
  // Writes the image and answers its size, or writes nothing and answers 0 when it does not fit.
  std::uint32_t get_frame_data(std::uint8_t* out, std::uint32_t capacity) const;
  // Prints the image piece by piece, with the label on the first.
  void dump(std::ostream& out, FBGEN_OUTPUT_FORMAT format, std::string_view label) const;

  // A CNOC command message, and among those the one that waits for an interrupt. Threads send them with other delays.
  bool is_cmd_msg() const { return m_is_cmd_msg; }
  bool is_intr_wait() const { return m_is_intr_wait; }
  void mark_cmd_msg(bool intr_wait = false) {
    m_is_cmd_msg = true;
    m_is_intr_wait = intr_wait;
  }

 private:
  std::uint8_t* write_image(std::uint8_t* out) const;

  std::vector<FBGEN_FRAME_SEGMENT> m_segments;
  std::vector<FBGEN_FRAME> m_pre_instructions;
  std::vector<FBGEN_FRAME> m_post_instructions;
  bool m_is_cmd_msg = false;
  bool m_is_intr_wait = false;
};

// The undoing of 2D prediction, as the device does it: from the 2D records of a thread, which give each IP of a CRAM
// row and each ERAM frame a 4-bit code, the libraries and what the stream carried of a frame, the frame as it was
// before prediction. Written from the stream formats alone, as the rest of the decoder is.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "stream_decoder.h"

// The codes of a 2D bit map.
inline constexpr std::uint32_t CODE_SENT = 0;
inline constexpr std::uint32_t CODE_ZERO = 1;
inline constexpr std::uint32_t CODE_LIBRARY_0 = 2;
inline constexpr std::uint32_t CODE_LIBRARY_1 = 3;
inline constexpr std::uint32_t CODE_ROW_HISTORY_1 = 8;
inline constexpr std::uint32_t CODE_ROW_HISTORY_2 = 9;
inline constexpr std::uint32_t CODE_TARGETED_0 = 10;
inline constexpr std::uint32_t CODE_TARGETED_1 = 11;

// The codes whose bytes the stream carries: sent, row history and targeted library rows.
bool is_sent_code(std::uint32_t code);

// The IP types that have CRAM libraries; ERAM's library follows theirs.
inline constexpr std::uint32_t LIBRARY_AREAS = 4;

// Row history: frame j of a row is predicted from frame j - d, outside a window of frames; a byte pair's 2-bit mode
// comes from its IP type's row mask.
struct ROW_HISTORY {
  std::uint32_t distance;
  std::uint32_t window_first;
  std::uint32_t window_last;
  std::array<std::uint32_t, LIBRARY_AREAS> masks;

  std::uint32_t mode(std::uint32_t type, std::uint32_t byte) const {
    return type < masks.size() ? masks[type] >> (byte & ~1U) % 32 & 3 : 0;
  }
  bool is_predicted(std::uint32_t in_row) const {
    return in_row >= distance && (in_row < window_first || in_row > window_last);
  }
};

inline constexpr ROW_HISTORY PLAIN_ROW_HISTORY{4, 40, 59, {0x1, 0x1, 0x0, 0x0}};
inline constexpr ROW_HISTORY FOUR_CNOC_ROW_HISTORY{18, 0, 25, {0x60, 0x9, 0x900, 0x90}};

// The 2D records of a block of a thread, in a thread's records one block after the other: its type description,
// then for CRAM the frame layout and a bit map row for each row of frames, for ERAM a code for each frame.
inline constexpr std::size_t BLOCK_DESCRIPTION_BYTES = 64;
std::size_t cram_bit_map_row_bytes(std::size_t ips);
std::size_t cram_block_records_bytes(std::size_t ips, std::uint32_t rows);
std::size_t eram_block_records_bytes(std::uint32_t frames);

// Code `index` of a table of 4-bit codes that starts at byte `at`: two codes a byte, the lower first.
std::uint32_t code_at(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t index);

// The codes of the IPs of row `row` of block `block`, and the code of ERAM frame `frame` of block `block`.
std::vector<std::uint32_t> cram_row_codes(std::span<const std::uint8_t> records, std::size_t ips, std::uint32_t rows,
                                          std::uint32_t block, std::uint32_t row);
std::uint32_t eram_frame_code(std::span<const std::uint8_t> records, std::uint32_t frames, std::uint32_t block,
                              std::uint32_t frame);

// What the device knows of the libraries and the CRAM rows when it undoes a frame's prediction.
struct PREDICTION_KEY {
  std::vector<std::uint32_t> m_ip_types;  // of a CRAM row's IPs, in order
  std::vector<std::uint32_t> m_ip_bytes;  // their widths
  std::uint32_t m_frames_per_row = 0;
  ROW_HISTORY m_history = PLAIN_ROW_HISTORY;
  bool m_padded_library_rows = false;  // with targeted prediction
  std::span<const std::uint8_t> m_libraries;
  // Where the libraries of each IP type with libraries, then ERAM's, start, in units of 8 bytes.
  std::array<std::uint32_t, LIBRARY_AREAS + 1> m_library_offsets{};
  std::size_t m_eram_frame_bytes = 0;

  // What the stream carries of a CRAM frame whose row has the codes `row_codes`: the bytes of the IPs that are sent.
  std::size_t sent_cram_bytes(const std::vector<std::uint32_t>& row_codes) const;

  // CRAM frame `frame` as it was before prediction, undone IP by IP by the codes of its row: zero; sent; sent and, in
  // the bytes whose row history mode is the code's, XORed with the frame at the history distance; or the library's
  // row for the frame's place in its row, XORed with what was sent when targeted. `sent` is what the stream carried
  // of the frame, `earlier` the frames of its block undone before it. A fault fails the current test.
  void undo_cram_prediction(std::uint32_t frame, const std::vector<std::uint32_t>& row_codes, const BYTES& sent,
                            const std::map<std::uint32_t, BYTES>& earlier, BYTES& rebuilt) const;

  // ERAM frame `frame` as it was before prediction, undone by its code: zero; sent; the library's one frame, XORed
  // with what was sent when targeted; or what was sent, XORed with the frame before it.
  void undo_eram_prediction(std::uint32_t frame, std::uint32_t how, const BYTES& sent,
                            const std::map<std::uint32_t, BYTES>& earlier, BYTES& rebuilt) const;

 private:
  std::size_t library_row_at(std::uint32_t type, std::uint32_t index, std::uint32_t in_row, std::uint32_t width) const;
};

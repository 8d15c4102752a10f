/*
 * Rebuilds CRAM and ERAM frames as they were before prediction, from the bytes that were sent, the
 * 2D records and the libraries. The size functions find a block's part of the records, and from
 * there a 4-bit code is read for each IP of a CRAM row or for each ERAM frame. The code decides
 * two things: whether the stream carries bytes at all, and what is XORed onto them or onto zeros,
 * be it nothing, an earlier frame or a library row. Row history reads frames that are already
 * rebuilt, so a block's frames must be undone in the order in which they depend on each other.
 */
#include "predicted_frames.h"

#include <gtest/gtest.h>

namespace {

// The library offsets count units of this many bytes.
constexpr std::size_t OFFSET_UNIT = 8;

std::size_t round_up(std::size_t value, std::size_t unit) { return (value + unit - 1) / unit * unit; }

}  // namespace

// Relies on the numeric order of the codes: the row history codes and those above them come with
// bytes in the stream, which still need their XOR.
bool is_sent_code(std::uint32_t code) { return code == CODE_SENT || code >= CODE_ROW_HISTORY_1; }

// A bit map row holds a 4-bit code for each IP, and the frame layout is one row more.
std::size_t cram_bit_map_row_bytes(std::size_t ips) { return (ips * 4 + 67) >> 6 << 3; }

// The description comes first, then the frame layout row, then the bit map rows.
std::size_t cram_block_records_bytes(std::size_t ips, std::uint32_t rows) {
  return BLOCK_DESCRIPTION_BYTES + cram_bit_map_row_bytes(ips) * (std::size_t{rows} + 1);
}

// Codes are padded to 8 bytes, without the spare code of a CRAM row: 16 frames take 8 bytes, 17
// take 16.
std::size_t eram_block_records_bytes(std::uint32_t frames) {
  return BLOCK_DESCRIPTION_BYTES + ((std::size_t{frames} * 4 + 63) >> 6 << 3);
}

// The low half of a byte is the even code: 0x52 holds 2 at index 0 and 5 at index 1. Past the end
// the test fails, but a code is still returned so that the caller can go on.
std::uint32_t code_at(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t index) {
  if (at + index / 2 >= bytes.size()) {
    ADD_FAILURE() << "a code past the end of the 2D records";
    return CODE_ZERO;
  }
  const std::uint8_t byte = bytes[at + index / 2];
  return (index % 2 == 0 ? byte : byte >> 4) & 0xFU;
}

// The row must be below rows: code_at checks only the end of all the records, so a larger one
// would read the next block's.
std::vector<std::uint32_t> cram_row_codes(std::span<const std::uint8_t> records, std::size_t ips, std::uint32_t rows,
                                          std::uint32_t block, std::uint32_t row) {
  const std::size_t row_bytes = cram_bit_map_row_bytes(ips);
  // The single row_bytes skips the frame layout. With 15 IPs a row is 8 bytes, so row 2 starts 24
  // bytes after the description.
  const std::size_t at =
      block * cram_block_records_bytes(ips, rows) + BLOCK_DESCRIPTION_BYTES + row_bytes + std::size_t{row} * row_bytes;
  std::vector<std::uint32_t> codes;
  for (std::size_t ip = 0; ip < ips; ++ip) {
    codes.push_back(code_at(records, at, ip));
  }
  return codes;
}

std::uint32_t eram_frame_code(std::span<const std::uint8_t> records, std::uint32_t frames, std::uint32_t block,
                              std::uint32_t frame) {
  return code_at(records, block * eram_block_records_bytes(frames) + BLOCK_DESCRIPTION_BYTES, frame);
}

// Gives the length that undo_cram_prediction insists on. Widths 4, 12 and 8 with codes sent, zero
// and row history 1 make 12 bytes.
std::size_t PREDICTION_KEY::sent_cram_bytes(const std::vector<std::uint32_t>& row_codes) const {
  std::size_t bytes = 0;
  for (std::size_t ip = 0; ip < m_ip_bytes.size() && ip < row_codes.size(); ++ip) {
    bytes += is_sent_code(row_codes[ip]) ? m_ip_bytes[ip] : 0;
  }
  return bytes;
}

// Where the row for frame `in_row` of a row of library `index` of IP type `type` lies in the libraries. Padded rows
// take whole words, or whole double words from 12 bytes up.
std::size_t PREDICTION_KEY::library_row_at(std::uint32_t type, std::uint32_t index, std::uint32_t in_row,
                                           std::uint32_t width) const {
  // Padded, a width of 10 takes 12 bytes and one of 12 takes 16.
  const std::size_t row_bytes = !m_padded_library_rows ? width : round_up(width, width < 12 ? 4 : 8);
  // A library has a row for each frame of a CRAM row and is padded as a whole to 8 bytes. With
  // padded rows of 12 bytes and 5 frames it takes 64, so row 2 of library 1 lies 64 + 24 = 88
  // bytes into its area.
  return m_library_offsets[type] * OFFSET_UNIT + index * round_up(row_bytes * m_frames_per_row, 8) + in_row * row_bytes;
}

// The frame is appended to rebuilt, which must come in empty, since the same positions index the
// history frame. A failed ASSERT returns early and leaves it partly built.
void PREDICTION_KEY::undo_cram_prediction(std::uint32_t frame, const std::vector<std::uint32_t>& row_codes,
                                          const BYTES& sent, const std::map<std::uint32_t, BYTES>& earlier,
                                          BYTES& rebuilt) const {
  ASSERT_EQ(row_codes.size(), m_ip_types.size());
  // Keeps from_stream within the sent bytes in the loop below.
  ASSERT_EQ(sent.size(), sent_cram_bytes(row_codes));
  const std::uint32_t in_row = frame % m_frames_per_row;
  auto from_stream = sent.begin();
  for (std::size_t ip = 0; ip < m_ip_types.size(); ++ip) {
    const std::uint32_t type = m_ip_types[ip];
    const std::uint32_t width = m_ip_bytes[ip];
    const auto start = static_cast<std::uint32_t>(rebuilt.size());
    const std::uint32_t how = row_codes[ip];
    if (is_sent_code(how)) {
      rebuilt.insert(rebuilt.end(), from_stream, from_stream + width);
      from_stream += width;
    } else {
      // Nothing was sent for this IP, so from_stream stays put and the XOR onto zeros yields the
      // prediction itself.
      rebuilt.resize(rebuilt.size() + width);
    }
    if (how == CODE_ZERO || how == CODE_SENT) {
      continue;
    }
    if (how == CODE_ROW_HISTORY_1 || how == CODE_ROW_HISTORY_2) {
      // A missing frame matters only once a byte needs it; in rows without prediction the sent
      // bytes stand as they are.
      const auto history = earlier.find(frame - m_history.distance);
      for (std::uint32_t byte = 0; byte < width && m_history.is_predicted(in_row); ++byte) {
        // CODE_ROW_HISTORY_1 undoes the bytes of mode 1, the code after it those of mode 2; the
        // others are left as sent.
        if (m_history.mode(type, byte) == how - CODE_ROW_HISTORY_1 + 1) {
          ASSERT_NE(history, earlier.end()) << "row history from a frame that was not sent";
          rebuilt[start + byte] ^= history->second[start + byte];
        }
      }
      continue;
    }
    ASSERT_TRUE(how == CODE_LIBRARY_0 || how == CODE_LIBRARY_1 || how == CODE_TARGETED_0 || how == CODE_TARGETED_1)
        << how;
    // The offset at LIBRARY_AREAS itself belongs to ERAM.
    ASSERT_LT(type, LIBRARY_AREAS);
    // Library and targeted codes both count from 0 into the same area of the type.
    const std::size_t library =
        library_row_at(type, how >= CODE_TARGETED_0 ? how - CODE_TARGETED_0 : how - CODE_LIBRARY_0, in_row, width);
    ASSERT_LE(library + width, m_libraries.size());
    for (std::uint32_t k = 0; k < width; ++k) {
      rebuilt[start + k] ^= m_libraries[library + k];
    }
  }
}

void PREDICTION_KEY::undo_eram_prediction(std::uint32_t frame, std::uint32_t how, const BYTES& sent,
                                          const std::map<std::uint32_t, BYTES>& earlier, BYTES& rebuilt) const {
  // One code covers the whole frame, which replaces what rebuilt held instead of being appended.
  rebuilt = is_sent_code(how) ? sent : BYTES(m_eram_frame_bytes);
  ASSERT_EQ(rebuilt.size(), m_eram_frame_bytes);
  if (how == CODE_LIBRARY_0 || how == CODE_TARGETED_0) {
    // ERAM has a single library frame, behind the areas of the IP types, and it serves every frame
    // number.
    const std::size_t library = m_library_offsets[LIBRARY_AREAS] * OFFSET_UNIT;
    ASSERT_LE(library + m_eram_frame_bytes, m_libraries.size());
    for (std::size_t b = 0; b < m_eram_frame_bytes; ++b) {
      rebuilt[b] ^= m_libraries[library + b];
    }
  } else if (how == CODE_ROW_HISTORY_1) {
    // For frame 0 the subtraction wraps to the largest number, which the next check reports as
    // missing.
    const auto before = earlier.find(frame - 1);
    ASSERT_NE(before, earlier.end()) << "row history from a frame that was not sent";
    for (std::size_t b = 0; b < m_eram_frame_bytes; ++b) {
      rebuilt[b] ^= before->second[b];
    }
  } else {
    // Codes that only CRAM uses, such as CODE_LIBRARY_1, end here and fail with their number.
    ASSERT_TRUE(how == CODE_SENT || how == CODE_ZERO) << how;
  }
}

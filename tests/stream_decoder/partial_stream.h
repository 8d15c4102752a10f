// The oracle of a partial bitstream's threads, written from the stream formats and the rules of partial
// reconfiguration alone, like the decoder beside it: which frames and commands each sector must receive, and what a
// thread of a written stream sends to each of its sectors, with the waits around each command checked.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <span>
#include <utility>
#include <vector>

#include "fbgen_mgr_param.h"
#include "predicted_frames.h"
#include "stream_decoder.h"

// The first word of a partial-reconfiguration command of CRAM and of ERAM, and the flag of the third word of a CRAM
// command that serves a rectangle of ranges.
inline constexpr std::uint32_t CRAM_PR_WRITE = 0x1013;
inline constexpr std::uint32_t ERAM_PR_WRITE = 0x1014;
inline constexpr std::uint32_t PR_RECTANGLE = 0x40000000;

// Up to `count` little-endian words of `bytes` from byte `at`, as many as it holds.
std::vector<std::uint32_t> words_of(const BYTES& bytes, std::size_t at, std::size_t count);

// A CORE sector's place in its array.
using SECTOR_PLACE = std::pair<std::uint32_t, std::uint32_t>;
// The place of the samples' CORE sector that has a CNOC address: (x, y) has (x + 1, y + 3).
SECTOR_PLACE place_of(const CNOC_ADDRESS& address);

// What the device needs to read a thread's frames back: the codebook that its bytes go through, and for a predicted
// group the 2D records, the frames that each of its blocks sends and what undoes their prediction.
struct THREAD_KEY {
  bool m_cram = true;
  FBGEN_LAYOUT m_layout = FBGEN_LAYOUT::PLAIN;
  // The sector that each item is sent to is the one that its template names.
  const TEMPLATE_ADDRESSES* m_templates = nullptr;
  const std::vector<SECTOR_PLACE>* m_sectors = nullptr;
  std::size_t m_frame_bytes = 0;
  const BYTES* m_codebook = nullptr;
  const PREDICTION_KEY* m_prediction = nullptr;
  std::span<const std::uint8_t> m_records;
  std::uint32_t m_cram_rows = 0;    // without the spare ones
  std::uint32_t m_eram_frames = 0;  // of a sector
  std::uint32_t m_flush_words = 0;  // of the second data register, which a later CRAM command flushes
  std::vector<std::vector<std::uint32_t>> m_frames_of_block;
};

// A command's words, and how many of its sector's frames come before it: it comes in front of those that it
// announces.
struct SENT_COMMAND {
  std::vector<std::uint32_t> words;
  std::size_t frames_before = 0;
  bool operator==(const SENT_COMMAND&) const = default;
};

void PrintTo(const SENT_COMMAND& command, std::ostream* out);

// The frames that the thread sends to each of its blocks' sectors, as they were before prediction; and the commands,
// in order.
struct SENT {
  std::map<std::uint32_t, std::vector<BYTES>> m_frames;
  std::map<std::uint32_t, std::vector<SENT_COMMAND>> m_commands;
};

// Ranges of consecutive frames.
std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges_of(const std::vector<std::uint32_t>& frames);

// A rectangle of the four-CNOC layout's CRAM ranges: the same column and length in consecutive rows.
struct RECTANGLE {
  std::uint32_t start;
  std::uint32_t length;
  std::uint32_t rows;
};

// The rectangles of a sector's frames, in the order in which they are sent: by column, then by length, then by their
// first frame.
std::vector<RECTANGLE> rectangles_of(const std::vector<std::uint32_t>& frames, std::uint32_t row_frames);

// A sector's frames in the order of the stream: in the four-CNOC layout a CRAM's rectangle by rectangle, else in
// their own order.
std::vector<std::uint32_t> sent_order(bool cram, FBGEN_LAYOUT layout, std::uint32_t row_frames,
                                      const std::vector<std::uint32_t>& frames);

// The commands that a sector of `frames` must receive. In the plain layout a CRAM range is whole rows, announced ahead
// of the group by a packet to the sector's CNT; in the four-CNOC layout each rectangle of ranges comes behind its
// command. An ERAM command names the rows (of `row_frames` frames) of a chain of ranges, each starting in the row of
// the one before or the next.
std::vector<SENT_COMMAND> expected_commands(bool cram, FBGEN_LAYOUT layout, std::uint32_t row_frames,
                                            const std::vector<std::uint32_t>& frames);

// What a compressed thread sends to each of its blocks, its commands' waits checked in passing (a fault fails the
// current test).
SENT sent_by(const BYTES& thread, const THREAD_KEY& key);

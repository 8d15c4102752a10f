#include "partial_stream.h"

#include <algorithm>
#include <optional>
#include <tuple>

#include <gtest/gtest.h>

namespace {

constexpr std::uint32_t CNOC_X_OF_SECTOR_0 = 1;
constexpr std::uint32_t CNOC_Y_OF_SECTOR_0 = 3;

// The block of the thread whose sector the item's template names; past the last when it names none of them.
std::uint32_t block_of(const STREAM_RECORD& record, const THREAD_KEY& key) {
  const auto found = key.m_templates->find(template_key(record, key.m_layout == FBGEN_LAYOUT::FOUR_CNOC));
  if (found == key.m_templates->end()) {
    ADD_FAILURE() << "an item of sector thread " << record.m_slot << ", channel " << record.m_channel
                  << " without a template";
    return static_cast<std::uint32_t>(key.m_sectors->size());
  }
  const auto place = std::ranges::find(*key.m_sectors, place_of(found->second));
  EXPECT_NE(place, key.m_sectors->end()) << "a template for a sector without frame templates";
  return static_cast<std::uint32_t>(place - key.m_sectors->begin());
}

constexpr std::uint32_t COMMAND_WORDS = 3;
constexpr std::uint32_t CRAM_COMMAND_CHANNEL = 2;
constexpr std::uint32_t ERAM_COMMAND_CHANNEL = 3;
constexpr std::uint32_t PLAIN_ERAM_COMMAND_THREAD = 1;
constexpr std::uint32_t FLUSH_CHANNEL = 1;
constexpr std::uint32_t CRAM_COMMAND_WAIT = 500;
constexpr std::uint32_t ERAM_COMMAND_WAIT = 0x100;
constexpr std::uint32_t LATER_SECTOR_WAIT = 100;
constexpr std::uint32_t SECOND_BUS_THREADS = 2;

bool is_command(const STREAM_RECORD& record) {
  const std::vector<std::uint32_t> words = words_of(record.m_bytes, 0, 1);
  return record.m_type != STREAM_WAIT && record.m_words == COMMAND_WORDS && !words.empty() &&
         (words[0] == CRAM_PR_WRITE || words[0] == ERAM_PR_WRITE);
}

// The header of each command of a thread and the waits around it. A CRAM command is on channel 2 of its sector's
// thread, led after the sector's first by the flush of the data register and its wait, and followed by a wait of 500
// cycles on channel 0. An ERAM command is on channel 3 of sector thread 1 in the plain layout and of its sector's in
// the four-CNOC layout, led (but the first of the thread) by a wait of 0x100 cycles on channel 1 of sector thread 0,
// the first of a later sector also by one of 100 on channel 0 of sector thread 1, and followed by a wait of 0x100 on
// channel 1 of its bus's first sector thread.
void expect_command_items(const std::vector<STREAM_RECORD>& records, const THREAD_KEY& key) {
  // Each block's sector thread, as its frames carry it; the ERAM frames of the plain layout carry their column.
  std::map<std::uint32_t, std::uint32_t> thread_of;
  for (const STREAM_RECORD& record : records) {
    if (record.m_type != STREAM_WAIT && record.m_words * std::size_t{4} >= key.m_frame_bytes) {
      thread_of.emplace(block_of(record, key), record.m_slot);
    }
  }
  const auto record_at = [&](std::size_t at, std::ptrdiff_t offset) -> const STREAM_RECORD* {
    const std::ptrdiff_t place = static_cast<std::ptrdiff_t>(at) + offset;
    return place >= 0 && place < std::ssize(records) ? &records[static_cast<std::size_t>(place)] : nullptr;
  };
  const auto wait_at = [&](std::size_t at, std::ptrdiff_t offset) -> std::optional<STREAM_RECORD> {
    const STREAM_RECORD* record = record_at(at, offset);
    if (record == nullptr || record->m_type != STREAM_WAIT) {
      return std::nullopt;
    }
    return stream_wait(record->m_channel, record->m_slot, record->m_words);
  };
  std::map<std::uint32_t, std::size_t> seen;
  for (std::size_t at = 0; at < records.size(); ++at) {
    const STREAM_RECORD& command = records[at];
    if (!is_command(command)) {
      continue;
    }
    const std::uint32_t block = block_of(command, key);
    const bool first = seen[block]++ == 0;
    const std::uint32_t thread = thread_of[block];
    EXPECT_EQ(command.m_type, 0U);
    if (words_of(command.m_bytes, 0, 1)[0] == CRAM_PR_WRITE) {
      EXPECT_EQ(std::pair(command.m_channel, command.m_slot), std::pair(CRAM_COMMAND_CHANNEL, thread));
      EXPECT_EQ(wait_at(at, 1), stream_wait(0, thread, CRAM_COMMAND_WAIT)) << "after a CRAM command";
      if (first) {
        continue;
      }
      const STREAM_RECORD* flush = record_at(at, -2);
      ASSERT_NE(flush, nullptr) << "a later CRAM command without the flush";
      EXPECT_EQ(std::tuple(flush->m_type, flush->m_channel, flush->m_slot, flush->m_words),
                std::tuple(0U, FLUSH_CHANNEL, thread, key.m_flush_words));
      EXPECT_EQ(std::ranges::count(flush->m_bytes, 0), std::ssize(flush->m_bytes)) << "the flush is zeros";
      EXPECT_EQ(wait_at(at, -1), stream_wait(0, thread, CRAM_COMMAND_WAIT)) << "after the flush";
      continue;
    }
    const std::uint32_t eram_thread = key.m_layout == FBGEN_LAYOUT::FOUR_CNOC ? thread : PLAIN_ERAM_COMMAND_THREAD;
    EXPECT_EQ(std::pair(command.m_channel, command.m_slot), std::pair(ERAM_COMMAND_CHANNEL, eram_thread));
    const std::uint32_t bus_thread =
        key.m_layout == FBGEN_LAYOUT::FOUR_CNOC ? thread / SECOND_BUS_THREADS * SECOND_BUS_THREADS : 0;
    EXPECT_EQ(wait_at(at, 1), stream_wait(1, bus_thread, ERAM_COMMAND_WAIT)) << "after an ERAM command";
    const STREAM_RECORD lead = stream_wait(1, 0, ERAM_COMMAND_WAIT);
    if (!first) {
      EXPECT_EQ(wait_at(at, -1), lead) << "before a later ERAM command";
    } else if (block > 0) {
      EXPECT_EQ(wait_at(at, -2), lead) << "before a later sector's first ERAM command";
      EXPECT_EQ(wait_at(at, -1), stream_wait(0, 1, LATER_SECTOR_WAIT)) << "before a later sector's first";
    } else {
      EXPECT_NE(wait_at(at, -1), lead) << "before the thread's first ERAM command";
    }
  }
}

}  // namespace

std::vector<std::uint32_t> words_of(const BYTES& bytes, std::size_t at, std::size_t count) {
  std::vector<std::uint32_t> words;
  for (std::size_t k = 0; k < count && at + 4 * k + 4 <= bytes.size(); ++k) {
    const std::size_t first = at + 4 * k;
    words.push_back(std::uint32_t{bytes[first]} | std::uint32_t{bytes[first + 1]} << 8 |
                    std::uint32_t{bytes[first + 2]} << 16 | std::uint32_t{bytes[first + 3]} << 24);
  }
  return words;
}

SECTOR_PLACE place_of(const CNOC_ADDRESS& address) {
  return {address.first - CNOC_X_OF_SECTOR_0, address.second - CNOC_Y_OF_SECTOR_0};
}

void PrintTo(const SENT_COMMAND& command, std::ostream* out) {
  *out << ::testing::PrintToString(command.words) << " before frame " << command.frames_before;
}

SENT sent_by(const BYTES& thread, const THREAD_KEY& key) {
  BYTES raw = inflate_raw(thread);
  if (key.m_codebook != nullptr) {
    undo_codebook(raw, *key.m_codebook);
  }
  const auto code_of_frame = [&](std::uint32_t block, std::uint32_t frame) {
    return eram_frame_code(key.m_records, key.m_eram_frames, block, frame);
  };
  const auto row_codes = [&](std::uint32_t block, std::uint32_t frame) {
    return cram_row_codes(key.m_records, key.m_prediction->m_ip_types.size(), key.m_cram_rows, block,
                          frame / key.m_prediction->m_frames_per_row);
  };
  // A frame's header gives its full length, which no command has. The frames of a block are counted over every slot.
  std::map<std::uint32_t, std::size_t> read_of_block;
  const auto frame_at = [&](std::uint32_t block, std::size_t ordinal) -> std::optional<std::uint32_t> {
    if (block >= key.m_frames_of_block.size() || ordinal >= key.m_frames_of_block[block].size()) {
      return std::nullopt;
    }
    return key.m_frames_of_block[block][ordinal];
  };
  PREDICTED_BYTES predicted;
  if (key.m_prediction != nullptr) {
    predicted = [&](const STREAM_RECORD& header, std::size_t) -> std::optional<std::size_t> {
      if (header.m_words * std::size_t{4} < key.m_frame_bytes) {
        return std::nullopt;
      }
      const std::uint32_t block = block_of(header, key);
      const std::optional<std::uint32_t> frame = frame_at(block, read_of_block[block]);
      if (!frame) {
        return std::nullopt;
      }
      ++read_of_block[block];
      return key.m_cram                                   ? key.m_prediction->sent_cram_bytes(row_codes(block, *frame))
             : is_sent_code(code_of_frame(block, *frame)) ? key.m_frame_bytes
                                                          : 0;
    };
  }
  SENT sent;
  std::map<std::uint32_t, std::map<std::uint32_t, BYTES>> undone;
  const std::vector<STREAM_RECORD> records = read_thread_stream(raw, predicted);
  expect_command_items(records, key);
  for (const STREAM_RECORD& record : records) {
    if (record.m_type == STREAM_WAIT) {
      continue;
    }
    if (is_command(record)) {
      const std::uint32_t block = block_of(record, key);
      sent.m_commands[block].push_back({words_of(record.m_bytes, 0, COMMAND_WORDS), sent.m_frames[block].size()});
    } else if (record.m_words * std::size_t{4} >= key.m_frame_bytes) {
      // The register flush before a later CRAM command is shorter than a frame.
      const std::uint32_t block = block_of(record, key);
      std::vector<BYTES>& frames = sent.m_frames[block];
      const std::optional<std::uint32_t> frame = frame_at(block, frames.size());
      if (key.m_prediction == nullptr || !frame) {
        frames.emplace_back(
            record.m_bytes.begin(),
            record.m_bytes.begin() + static_cast<std::ptrdiff_t>(std::min(key.m_frame_bytes, record.m_bytes.size())));
        continue;
      }
      BYTES& rebuilt = undone[block][*frame];
      if (key.m_cram) {
        key.m_prediction->undo_cram_prediction(*frame, row_codes(block, *frame), record.m_bytes, undone[block],
                                               rebuilt);
      } else {
        key.m_prediction->undo_eram_prediction(*frame, code_of_frame(block, *frame), record.m_bytes, undone[block],
                                               rebuilt);
      }
      frames.push_back(rebuilt);
    }
  }
  return sent;
}

// Ranges of consecutive frames.
std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges_of(const std::vector<std::uint32_t>& frames) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
  for (const std::uint32_t frame : frames) {
    if (!ranges.empty() && ranges.back().second + 1 == frame) {
      ranges.back().second = frame;
    } else {
      ranges.emplace_back(frame, frame);
    }
  }
  return ranges;
}

// The rectangles of a sector's frames, in the order in which they are sent: by column, then by length, then by their
// first frame.
std::vector<RECTANGLE> rectangles_of(const std::vector<std::uint32_t>& frames, std::uint32_t row_frames) {
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::vector<RECTANGLE>> of_shape;
  for (const auto& [first, last] : ranges_of(frames)) {
    std::vector<RECTANGLE>& same = of_shape[{first % row_frames, last - first + 1}];
    if (!same.empty() && same.back().start + same.back().rows * row_frames == first) {
      ++same.back().rows;
    } else {
      same.push_back({first, last - first + 1, 1});
    }
  }
  std::vector<RECTANGLE> rectangles;
  for (const auto& [shape, same] : of_shape) {
    rectangles.insert(rectangles.end(), same.begin(), same.end());
  }
  return rectangles;
}

// A sector's frames in the order of the stream: in the four-CNOC layout a CRAM's rectangle by rectangle, else in
// their own order.
std::vector<std::uint32_t> sent_order(bool cram, FBGEN_LAYOUT layout, std::uint32_t row_frames,
                                      const std::vector<std::uint32_t>& frames) {
  if (!cram || layout == FBGEN_LAYOUT::PLAIN) {
    return frames;
  }
  std::vector<std::uint32_t> order;
  for (const RECTANGLE& rectangle : rectangles_of(frames, row_frames)) {
    for (std::uint32_t row = 0; row < rectangle.rows; ++row) {
      for (std::uint32_t k = 0; k < rectangle.length; ++k) {
        order.push_back(rectangle.start + row * row_frames + k);
      }
    }
  }
  return order;
}

// In the plain layout a CRAM range is whole rows, announced ahead of the group by a packet to the sector's CNT;
// in the four-CNOC layout each rectangle of ranges comes behind its command. An ERAM command names the rows of a
// chain of ranges, each starting in the row of the one before or the next.
std::vector<SENT_COMMAND> expected_commands(bool cram, FBGEN_LAYOUT layout, std::uint32_t row_frames,
                                            const std::vector<std::uint32_t>& frames) {
  std::vector<SENT_COMMAND> commands;
  if (!cram) {
    std::optional<std::pair<std::uint32_t, std::uint32_t>> chain;
    std::size_t before = 0;
    std::size_t in_chain = 0;
    const auto close = [&] {
      const std::uint32_t first_row = chain->first / row_frames;
      commands.push_back(
          {{ERAM_PR_WRITE, (chain->second / row_frames - first_row + 1) << 16 | (first_row + 1), 0}, before});
      before += in_chain;
    };
    for (const auto& range : ranges_of(frames)) {
      if (chain && range.first / row_frames <= chain->second / row_frames + 1) {
        chain->second = range.second;
        in_chain += range.second - range.first + 1;
        continue;
      }
      if (chain) {
        close();
      }
      chain = range;
      in_chain = range.second - range.first + 1;
    }
    close();
    return commands;
  }
  if (layout == FBGEN_LAYOUT::PLAIN) {
    return {};
  }
  std::size_t before = 0;
  for (const auto& [start, length, rows] : rectangles_of(frames, row_frames)) {
    commands.push_back({{CRAM_PR_WRITE, (start / row_frames + 1) | (start % row_frames) << 8 | (length * rows) << 16,
                         rows << 8 | length << 16 | PR_RECTANGLE},
                        before});
    before += std::size_t{length} * rows;
  }
  return commands;
}

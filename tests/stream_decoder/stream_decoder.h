// A decoder of what the device receives, written from the stream formats alone: it shares no code with ostrel, so
// that a fault there cannot hide itself here. It knows hash blocks, the paging of group data, raw deflate, the
// exported codebook, the page map of a descriptor, the CNOC addresses of its templates and the thread stream's frame
// headers, and (predicted_frames.h) the undoing of 2D prediction; not the rest of descriptors.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

using BYTES = std::vector<std::uint8_t>;

struct ROUTED_BLOCK {
  std::uint32_t m_route = 0;
  BYTES m_bytes;
};

// Checks the hash chain of a written stream of `block_size` blocks from the first hash block, whose digest is `root`,
// and gives every block after the first with its route. A broken link fails the current test and gives nothing.
std::vector<ROUTED_BLOCK> decode_hash_chain(std::span<const std::uint8_t> stream, const BYTES& root,
                                            std::size_t block_size);

// Where the sector-group action of a descriptor, which describes the group, starts: after the actions before it, each
// led by its code and its length. Nothing, and a failure of the current test, when it has none.
std::optional<std::size_t> sector_group_action(std::span<const std::uint8_t> descriptor);

// The group's data cut back into its two threads, by the page count and the page map of the descriptor's sector-group
// action, which follows the actions before it, each led by its code and its length. Each thread keeps the zeros that
// end its last page.
std::vector<BYTES> split_group_pages(std::span<const std::uint8_t> descriptor, std::span<const std::uint8_t> data);

// Raw deflate. Anything after the end of the deflate stream must be zeros.
BYTES inflate_raw(std::span<const std::uint8_t> compressed);

// `table` is a codebook as the generator exports it: 8 bytes for each code, the literal in the lowest.
void undo_codebook(BYTES& raw, std::span<const std::uint8_t> table);

// The record type of a wait in a thread stream.
inline constexpr std::uint32_t STREAM_WAIT = 3;

// One record of a thread stream.
struct STREAM_RECORD {
  std::uint32_t m_type = 0;  // STREAM_WAIT for a wait
  std::uint32_t m_channel = 0;
  std::uint32_t m_slot = 0;
  std::uint32_t m_ch_ext = 0;  // the column of an ERAM frame in the four-CNOC layout
  bool m_s4 = false;           // a CRAM item of targeted prediction
  std::uint32_t m_words = 0;   // of a frame; the length of a wait
  BYTES m_bytes;               // the frame's words

  bool operator==(const STREAM_RECORD&) const = default;
};

// Shows a record in a failed check, with its words when it has at most four, as a command has.
std::ostream& operator<<(std::ostream& out, const STREAM_RECORD& record);

// A wait of `cycles` on a channel and sector thread, as read_thread_stream gives it.
STREAM_RECORD stream_wait(std::uint32_t channel, std::uint32_t slot, std::uint32_t cycles);

// The fields of a record that a test compares besides its type, channel and length, which every test compares.
struct STREAM_FIELDS {
  bool m_slot = false;
  bool m_ch_ext = false;
  bool m_bytes = false;
};

// The records with the fields that `fields` leaves out cleared, and the S4 flag, so that they compare equal.
std::vector<STREAM_RECORD> compared_fields(std::vector<STREAM_RECORD> records, STREAM_FIELDS fields);

// Splits a decompressed thread into its records. A record's bytes are followed by zeros up to 8 bytes. A predicted
// frame, for which `predicted_bytes` gives its length from its header and the count of earlier predicted frames of
// that slot, is its sent bytes alone; a record for which it gives nothing, such as a command, is whole words.
using PREDICTED_BYTES = std::function<std::optional<std::size_t>(const STREAM_RECORD& header, std::size_t earlier)>;
std::vector<STREAM_RECORD> read_thread_stream(std::span<const std::uint8_t> raw,
                                              const PREDICTED_BYTES& predicted_bytes = {});

// A sector's place on the CNOC, as a template's CNOC header names it.
using CNOC_ADDRESS = std::pair<std::uint32_t, std::uint32_t>;

// The CNOC address that each template of a thread names, by the template's key: its slot (bits 0 to 4 of its command
// word) and the second bus (bit 8). The samples' CNOC header holds x in bits 20 to 25 and y in bits 26 to 31.
using TEMPLATE_ADDRESSES = std::map<std::uint32_t, CNOC_ADDRESS>;
std::array<TEMPLATE_ADDRESSES, 2> template_addresses(std::span<const std::uint8_t> descriptor);

// The key of the template that an item of a thread stream (not a wait) takes, as the device picks it: channel c of
// sector thread t takes slot 4 t + c, with bit 3 set for an item of targeted prediction (S4); where the group uses both
// buses (the four-CNOC layout, or sectors on the second bus by multi_dc) the sector threads 2 and 3 are 0 and 1 of the
// second bus.
std::uint32_t template_key(const STREAM_RECORD& record, bool two_buses);

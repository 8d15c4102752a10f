/*
 * Takes a written stream apart and checks it on the way. decode_hash_chain yields the routed
 * blocks, split_group_pages cuts group data into two threads, inflate_raw and undo_codebook bring
 * a thread back to raw bytes, and read_thread_stream cuts those into records. template_addresses
 * and template_key build the same key from two sides, a descriptor's template and a stream record,
 * so one can be looked up with the other. A fault is recorded as a GoogleTest failure, not thrown,
 * so callers go on with an empty or shortened result.
 */
#include "stream_decoder.h"

#include <algorithm>

#include <gtest/gtest.h>
#include <zlib.h>

#include "ziz_digest.h"

namespace {

constexpr std::uint32_t HASH_BLOCK_TAG = 1;
constexpr std::uint32_t HASH_ROUTE = 2;
constexpr std::size_t HASH_HEADER_BYTES = 16;
constexpr std::size_t HEADER_BYTES = 8;
constexpr std::size_t PAGE_BYTES = 4096;
constexpr std::uint32_t SECTOR_GROUP_ACTION = 0x17;
constexpr std::size_t ACTION_HEADER_BYTES = 8;
// Of a sector-group action: its words before the first thread's, and each thread's three words.
constexpr std::size_t SECTOR_GROUP_WORDS_BYTES = 24;
constexpr std::size_t THREAD_WORDS_BYTES = 12;
constexpr std::size_t THREAD_PARAMS_BYTES = 40;
constexpr std::size_t TEMPLATE_BYTES = 24;
constexpr std::uint32_t TEMPLATE_KEY_MASK = 0x11F;
constexpr std::uint32_t SECOND_BUS = 0x100;
constexpr std::uint32_t CHANNELS_PER_SECTOR_THREAD = 4;
constexpr std::uint32_t TARGETED_SLOT = 8;

// Little-endian, put together byte by byte, so `at` needs no alignment. The top byte is cast first
// because a plain byte promotes to int, where 0x80 shifted by 24 reaches the sign bit. The caller
// makes sure that 4 bytes are there.
std::uint32_t word_at(std::span<const std::uint8_t> bytes, std::size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

std::uint32_t field(std::uint64_t header, int first, int width) {
  return static_cast<std::uint32_t>(header >> first) & ((1U << width) - 1);
}

BYTES digest_of(std::span<const std::uint8_t> block, std::size_t length) {
  ZIZ_DIGEST digest(length);
  digest.update(block);
  return digest.finish();
}

// The digests of one hash block, the routes of its table, and whether its last digest is that of the next.
struct HASH_BLOCK {
  std::vector<BYTES> digests;
  std::vector<std::uint32_t> routes;
};

// The block starts with four words: tag, used length, digest count and route count; the digests
// and then the route table follow. A wrong tag is reported and reading goes on, but a length
// beyond the block gives an empty result, whose zero digests stop decode_hash_chain.
HASH_BLOCK read_hash_block(std::span<const std::uint8_t> block, std::size_t digest_size) {
  HASH_BLOCK read;
  EXPECT_EQ(word_at(block, 0), HASH_BLOCK_TAG);
  const std::uint32_t digests = word_at(block, 8);
  const std::uint32_t routes = word_at(block, 12);
  const std::size_t table = HASH_HEADER_BYTES + digests * digest_size;
  // Routes take 2 bits, 16 to a word, and the table is rounded up to whole words: 20 routes take
  // (20 + 15) / 16 * 4 = 8 bytes.
  EXPECT_EQ(word_at(block, 4), table + (routes + 15) / 16 * 4);
  if (word_at(block, 4) > block.size()) {
    ADD_FAILURE() << "a hash block longer than a block";
    return {};
  }
  for (std::uint32_t k = 0; k < digests; ++k) {
    const auto first = block.begin() + static_cast<std::ptrdiff_t>(HASH_HEADER_BYTES + k * digest_size);
    read.digests.emplace_back(first, first + static_cast<std::ptrdiff_t>(digest_size));
  }
  for (std::uint32_t j = 0; j < routes; ++j) {
    read.routes.push_back(block[table + j / 4] >> (2 * (j % 4)) & 3);
  }
  return read;
}

}  // namespace

std::vector<ROUTED_BLOCK> decode_hash_chain(std::span<const std::uint8_t> stream, const BYTES& root,
                                            std::size_t block_size) {
  const std::size_t count = stream.size() / block_size;
  if (stream.size() % block_size != 0 || count == 0) {
    ADD_FAILURE() << "the stream is not made of whole blocks";
    return {};
  }
  const auto block = [&](std::size_t index) { return stream.subspan(index * block_size, block_size); };
  // The routes, from the tables in chain order, name the blocks after the first, hash blocks included.
  std::vector<std::uint32_t> routes;
  std::vector<std::size_t> hash_blocks;
  BYTES expected = root;
  for (std::size_t hash = 0;;) {
    if (digest_of(block(hash), root.size()) != expected) {
      ADD_FAILURE() << "block " << hash << " does not match the digest that vouches for it";
      return {};
    }
    hash_blocks.push_back(hash);
    const HASH_BLOCK read = read_hash_block(block(hash), root.size());
    routes.insert(routes.end(), read.routes.begin(), read.routes.end());
    const std::size_t digests = read.digests.size();
    // A block that ends the stream has a digest for each block after it; else its last digest is the next one's.
    const bool chained = hash + digests != count - 1;
    // With 10 blocks, a hash block at 0 with 9 digests ends the chain; with 4 it vouches for
    // blocks 1 to 4, and block 4 is the next hash block. Zero digests would leave `hash` where it
    // is, and a sum past the last block would index outside the stream.
    if (digests == 0 || hash + digests >= count + (chained ? 0 : 1)) {
      ADD_FAILURE() << "hash block " << hash << " has " << digests << " digests for " << count - hash - 1 << " blocks";
      return {};
    }
    // In a chained block the last digest is left out here, since it becomes `expected` and is
    // compared at the top of the next round.
    for (std::size_t k = 0; k + (chained ? 1 : 0) < digests; ++k) {
      if (digest_of(block(hash + 1 + k), root.size()) != read.digests[k]) {
        ADD_FAILURE() << "block " << hash + 1 + k << " does not match its digest";
        return {};
      }
    }
    if (!chained) {
      break;
    }
    expected = read.digests.back();
    hash += digests;
  }
  if (routes.size() != count - 1) {
    ADD_FAILURE() << "the route tables name " << routes.size() << " of " << count - 1 << " blocks";
    return {};
  }
  std::vector<ROUTED_BLOCK> routed;
  for (std::size_t index = 1; index < count; ++index) {
    // The route code and the walk must agree on which blocks are hash blocks. These are left out
    // of the result, so a position in it is not a block index.
    const bool is_hash_block = std::ranges::count(hash_blocks, index) != 0;
    EXPECT_EQ(routes[index - 1] == HASH_ROUTE, is_hash_block) << "block " << index;
    if (!is_hash_block) {
      routed.push_back({routes[index - 1], BYTES(block(index).begin(), block(index).end())});
    }
  }
  return routed;
}

std::optional<std::size_t> sector_group_action(std::span<const std::uint8_t> descriptor) {
  std::size_t at = 0;
  while (at + ACTION_HEADER_BYTES <= descriptor.size() && word_at(descriptor, at) != SECTOR_GROUP_ACTION) {
    const std::uint32_t length = word_at(descriptor, at + 4);
    // A length below the header's own 8 bytes would step into the same action again, and 0 would
    // loop forever.
    if (length < ACTION_HEADER_BYTES) {
      ADD_FAILURE() << "an action of " << length << " bytes at " << at;
      return std::nullopt;
    }
    at += length;
  }
  if (at + ACTION_HEADER_BYTES > descriptor.size() || at + word_at(descriptor, at + 4) > descriptor.size()) {
    ADD_FAILURE() << "the descriptor has no sector-group action";
    return std::nullopt;
  }
  return at;
}

std::vector<BYTES> split_group_pages(std::span<const std::uint8_t> descriptor, std::span<const std::uint8_t> data) {
  const std::optional<std::size_t> action = sector_group_action(descriptor);
  if (!action) {
    return {};
  }
  if (word_at(descriptor, *action + 4) < 12) {
    ADD_FAILURE() << "a sector-group action without its page count";
    return {};
  }
  const std::size_t at = *action;
  const std::uint32_t pages = word_at(descriptor, at + 8);
  // The map closes the action, so it is found back from the action's end, in whole words: 40 pages
  // take (40 + 31) / 32 * 4 = 8 bytes. A map longer than everything before that end wraps the
  // subtraction to a huge value, which the next check refuses.
  const std::size_t map_at = at + word_at(descriptor, at + 4) - (pages + 31) / 32 * 4;
  if (map_at > descriptor.size() || pages * PAGE_BYTES > data.size()) {
    ADD_FAILURE() << "a page map of " << pages << " pages that does not fit";
    return {};
  }
  std::vector<BYTES> threads(2);
  for (std::size_t page = 0; page < pages; ++page) {
    const bool second = (descriptor[map_at + page / 8] >> (page % 8) & 1) != 0;
    const auto first = data.begin() + static_cast<std::ptrdiff_t>(page * PAGE_BYTES);
    threads[second ? 1 : 0].insert(threads[second ? 1 : 0].end(), first, first + PAGE_BYTES);
  }
  return threads;
}

BYTES inflate_raw(std::span<const std::uint8_t> compressed) {
  z_stream stream{};
  EXPECT_EQ(inflateInit2(&stream, -MAX_WBITS), Z_OK);
  BYTES out(1 << 16);
  stream.next_in = const_cast<std::uint8_t*>(compressed.data());
  stream.avail_in = static_cast<uInt>(compressed.size());
  int status = Z_OK;
  while (status == Z_OK) {
    // Without output space inflate would answer Z_BUF_ERROR and end the loop, so the buffer
    // doubles first. A resize can move the buffer, which is why next_out is worked out anew in
    // each pass. Input cut short also ends in an error status, reported after the loop.
    if (stream.total_out == out.size()) {
      out.resize(out.size() * 2);
    }
    stream.next_out = out.data() + stream.total_out;
    stream.avail_out = static_cast<uInt>(out.size() - stream.total_out);
    status = inflate(&stream, Z_NO_FLUSH);
  }
  EXPECT_EQ(status, Z_STREAM_END) << "the thread does not inflate";
  for (std::size_t rest = compressed.size() - stream.avail_in; rest < compressed.size(); ++rest) {
    EXPECT_EQ(compressed[rest], 0) << "a byte after the deflate stream";
  }
  out.resize(stream.total_out);
  inflateEnd(&stream);
  return out;
}

void undo_codebook(BYTES& raw, std::span<const std::uint8_t> table) {
  for (std::uint8_t& byte : raw) {
    // The table must reach past 8 times the largest byte of `raw`: byte 3 is replaced by
    // table[24].
    byte = table[byte * 8U];
  }
}

std::vector<STREAM_RECORD> read_thread_stream(std::span<const std::uint8_t> raw,
                                              const PREDICTED_BYTES& predicted_bytes) {
  std::vector<STREAM_RECORD> records;
  std::map<std::uint32_t, std::size_t> frames_of_slot;
  for (std::size_t at = 0; at + HEADER_BYTES <= raw.size();) {
    const std::uint64_t header = word_at(raw, at) | std::uint64_t{word_at(raw, at + 4)} << 32;
    STREAM_RECORD& record = records.emplace_back(STREAM_RECORD{.m_type = field(header, 14, 2),
                                                               .m_channel = field(header, 16, 5),
                                                               .m_slot = field(header, 21, 3),
                                                               .m_ch_ext = field(header, 25, 4),
                                                               .m_s4 = field(header, 24, 1) != 0,
                                                               .m_words = field(header, 0, 14)});
    at += HEADER_BYTES;
    // A wait has no bytes after its header: its m_words is a duration and must not be taken for a
    // length.
    if (record.m_type == STREAM_WAIT) {
      continue;
    }
    const std::optional<std::size_t> predicted =
        predicted_bytes ? predicted_bytes(record, frames_of_slot[record.m_slot]) : std::nullopt;
    // Counted after the call, so the first predicted frame of a slot is told of 0 earlier ones.
    frames_of_slot[record.m_slot] += predicted ? 1 : 0;
    const std::size_t bytes = predicted.value_or(record.m_words * 4U);
    // A command of 3 words has 12 bytes and takes 16. A predicted frame of 13 bytes takes just 13,
    // so the next header can start at an odd byte; its m_words keeps the header's count and need
    // not match m_bytes.
    const std::size_t padded = predicted ? bytes : (bytes + 7) / 8 * 8;
    // The record is already in the list, so the last one returned then has its header's fields but
    // no bytes.
    if (at + padded > raw.size()) {
      ADD_FAILURE() << "a frame runs past the end of its thread";
      break;
    }
    record.m_bytes.assign(raw.begin() + at, raw.begin() + at + bytes);
    for (std::size_t pad = bytes; pad < padded; ++pad) {
      EXPECT_EQ(raw[at + pad], 0) << "padding that is not zero";
    }
    at += padded;
  }
  return records;
}

std::ostream& operator<<(std::ostream& out, const STREAM_RECORD& record) {
  out << "{type " << record.m_type << ", ch " << record.m_channel << ", ext " << record.m_ch_ext << ", slot "
      << record.m_slot << (record.m_s4 ? ", S4" : "") << ", " << record.m_words << " words";
  if (record.m_bytes.size() > 16) {
    return out << ", " << record.m_bytes.size() << " bytes}";
  }
  for (std::size_t at = 0; at + 4 <= record.m_bytes.size(); at += 4) {
    out << ", 0x" << std::hex << word_at(record.m_bytes, at) << std::dec;
  }
  return out << "}";
}

STREAM_RECORD stream_wait(std::uint32_t channel, std::uint32_t slot, std::uint32_t cycles) {
  return {.m_type = STREAM_WAIT, .m_channel = channel, .m_slot = slot, .m_words = cycles};
}

// Both sides of a comparison have to pass through here with the same `fields`, since S4 is cleared
// whatever they say.
std::vector<STREAM_RECORD> compared_fields(std::vector<STREAM_RECORD> records, STREAM_FIELDS fields) {
  for (STREAM_RECORD& record : records) {
    record.m_slot = fields.m_slot ? record.m_slot : 0;
    record.m_ch_ext = fields.m_ch_ext ? record.m_ch_ext : 0;
    record.m_s4 = false;
    if (!fields.m_bytes) {
      record.m_bytes.clear();
    }
  }
  return records;
}

std::array<TEMPLATE_ADDRESSES, 2> template_addresses(std::span<const std::uint8_t> descriptor) {
  std::array<TEMPLATE_ADDRESSES, 2> addresses;
  const std::optional<std::size_t> action = sector_group_action(descriptor);
  if (!action) {
    return {};
  }
  // The threads' parts follow each other directly, so the first has to be measured to find the
  // second. With 2 parameter entries and a counts word of 0x0103, which means 3 + 1 templates, a
  // part takes 12 + 2 * 40 + 4 * 24 = 188 bytes.
  std::size_t at = *action + SECTOR_GROUP_WORDS_BYTES;
  for (TEMPLATE_ADDRESSES& of_thread : addresses) {
    if (at + THREAD_WORDS_BYTES > descriptor.size()) {
      ADD_FAILURE() << "a descriptor cut short in the words of a thread";
      return {};
    }
    const std::uint32_t counts = word_at(descriptor, at + 4);
    const std::uint32_t templates = (counts & 0xFF) + (counts >> 8 & 0xFF);
    at += THREAD_WORDS_BYTES + std::size_t{word_at(descriptor, at)} * THREAD_PARAMS_BYTES;
    if (at + templates * TEMPLATE_BYTES > descriptor.size()) {
      ADD_FAILURE() << "templates that run past the descriptor";
      return {};
    }
    for (std::uint32_t k = 0; k < templates; ++k, at += TEMPLATE_BYTES) {
      const std::uint32_t cnoc = word_at(descriptor, at + 4);
      // emplace keeps the first address when a key comes twice, and the check below reports the
      // second.
      const bool added =
          of_thread.emplace(word_at(descriptor, at) & TEMPLATE_KEY_MASK, CNOC_ADDRESS{cnoc >> 20 & 0x3F, cnoc >> 26})
              .second;
      EXPECT_TRUE(added) << "two templates of one thread with the key "
                         << (word_at(descriptor, at) & TEMPLATE_KEY_MASK);
    }
  }
  return addresses;
}

// With two buses, slot 3 and channel 1 give bus 0x100 and thread 1, so 0x105, or 0x10D with S4;
// with one bus they give 13. S4 sets bit 3, which threads 0 and 1 leave free with channels 0 to 3.
std::uint32_t template_key(const STREAM_RECORD& record, bool two_buses) {
  const std::uint32_t bus = two_buses && (record.m_slot & 2) != 0 ? SECOND_BUS : 0;
  const std::uint32_t thread = two_buses ? record.m_slot & 1 : record.m_slot;
  return bus | (thread * CHANNELS_PER_SECTOR_THREAD + record.m_channel) | (record.m_s4 ? TARGETED_SLOT : 0);
}

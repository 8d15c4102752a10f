// Packing into blocks, hash blocks, digests and files of the top bitstream.
#include <deque>
#include <filesystem>

#include "fbgen_itop_bitstream.h"
#include "gen_string.h"
#include "groups/fbgen_group_factory.h"
#include "msg_check.h"
#include "stream_decoder.h"
#include "test_support.h"
#include "ziz_digest.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Size in bytes of the blocks that bitfields are packed into, and of each hash block.
constexpr std::uint32_t BLOCK = 4096;

// Reads a little-endian word; four bytes must be readable from `at`. The top byte is made unsigned
// before its shift, because as an int a value of 0x80 or more would run into the sign bit.
std::uint32_t word_at(const std::uint8_t* bytes, std::size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

// Bitfields are added from m_buffers and then merged, digested or written through m_top. The tests
// compare the result with the buffers, which therefore must stay unchanged.
class TopBitstream : public ::testing::Test {
 protected:
  // A bitfield of `size` bytes, each its index plus `seed`.
  std::uint32_t add(std::uint32_t size, FBGEN_OV_BLOCK_ROUTING route, bool hashed = true) {
    // A deque does not move its elements when it grows at the end, so the pointers of earlier
    // bitfields stay valid.
    BYTES& bytes = m_buffers.emplace_back(size);
    for (std::uint32_t k = 0; k < size; ++k) {
      // The size already counts the new buffer: the first bitfield starts 01 02 03, the second 02
      // 03. Values wrap past 255.
      bytes[k] = static_cast<std::uint8_t>(k + m_buffers.size());
    }
    return m_top->add_bitfield(bytes.data(), size, route, true, hashed);
  }

  std::vector<const std::uint8_t*> list() const {
    std::vector<const std::uint8_t*> data;
    for (std::uint32_t k = 0; k < m_top->get_bitfield_count(); ++k) {
      data.push_back(m_top->get_bitfield_data(k));
    }
    return data;
  }

  const std::unique_ptr<FBGEN_ITOP_BITSTREAM> m_top = fbgen_make_top_bitstream();
  std::deque<BYTES> m_buffers;
  TEMP_FOLDER m_folder;
};

// Three times 1000 bytes share a block; 3000 and 2000 exceed 4096 and take two; the full block and
// the unhashed 10 bytes take one each. That makes five.
TEST_F(TopBitstream, PacksNeighboursOfOneRouteIntoZeroPaddedBlocks) {
  for (int k = 0; k < 3; ++k) {
    add(1000, FBGEN_OV_ROUTE_DATA);
  }
  add(3000, FBGEN_OV_ROUTE_ACTION);
  add(2000, FBGEN_OV_ROUTE_ACTION);
  add(BLOCK, FBGEN_OV_ROUTE_DATA);
  // Taken before the next add, after which back() would be another buffer.
  const std::uint8_t* whole = m_buffers.back().data();
  add(10, FBGEN_OV_ROUTE_DATA, false);
  // Hashing is off here, so there are no hash blocks whose indexes could be returned.
  EXPECT_THAT(m_top->merge_by_routing(BLOCK, 0, m_top->get_bitfield_count() - 1, false, FBGEN_SHA_256),
              ::testing::IsEmpty());

  ASSERT_EQ(m_top->get_bitfield_count(), 5U);
  EXPECT_THAT(m_top->get_bitfiled_routings(0, 4), ElementsAre(1, 0, 0, 1, 1));
  const std::uint8_t* first = m_top->get_bitfield_data(0);
  EXPECT_TRUE(std::equal(first + 1000, first + 2000, m_buffers[1].begin()));
  EXPECT_TRUE(std::all_of(first + 3000, first + BLOCK, [](std::uint8_t b) { return b == 0; }));
  EXPECT_TRUE(std::equal(m_top->get_bitfield_data(2), m_top->get_bitfield_data(2) + 2000, m_buffers[4].begin()));
  // A bitfield that already fills a block is kept as it is, by the same pointer, and not copied.
  EXPECT_EQ(m_top->get_bitfield_data(3), whole);
  EXPECT_EQ(m_top->get_bitfield_size(4), BLOCK);
}

TEST_F(TopBitstream, PutsAHashBlockInFrontOfTheBlocksThatItCovers) {
  // Lies in front of the merged range 1 to 10, to show that the hash block goes to the start of
  // the range and not of the list.
  add(BLOCK, FBGEN_OV_ROUTE_ACTION);
  const FBGEN_OV_BLOCK_ROUTING routes[]{FBGEN_OV_ROUTE_DATA, FBGEN_OV_ROUTE_SPARE, FBGEN_OV_ROUTE_ACTION,
                                        FBGEN_OV_ROUTE_HASH};
  for (int k = 0; k < 10; ++k) {
    add(BLOCK, routes[k % 4]);
  }
  EXPECT_THAT(m_top->merge_by_routing(BLOCK, 1, 10, true, FBGEN_SHA_256), ElementsAre(1));
  ASSERT_EQ(m_top->get_bitfield_count(), 12U);
  const std::uint8_t* hash = m_top->get_bitfield_data(1);
  // The second word is the length: 16 bytes of header, 10 digests of 32 bytes, and 4 for the
  // routes, since 10 codes of 2 bits need 20 bits and are rounded up to a word.
  EXPECT_THAT((std::array{word_at(hash, 0), word_at(hash, 4), word_at(hash, 8), word_at(hash, 12)}),
              ElementsAre(1, 16 + 320 + 4, 10, 10));
  for (std::uint32_t k = 0; k < 10; ++k) {
    // Digest k belongs to buffer k + 1, because buffer 0 is outside the range.
    EXPECT_EQ(gen_to_hex(std::span(hash + 16 + 32 * k, 32)),
              gen_to_hex(ZIZ_COMMON::get_block_sha(m_buffers[k + 1].data(), BLOCK, 32)));
  }
  // Codes 1, 3, 0, 2 share a byte.
  EXPECT_EQ(hash[16 + 320], 0x8D);
  EXPECT_EQ(m_top->get_bitfiled_routings(1, 1), std::vector<std::uint32_t>{FBGEN_OV_ROUTE_HASH});
}

// 126 digests fit a hash block. With 126 hashed blocks the last of them needs a second one.
TEST_F(TopBitstream, ChainsOnlyWhileHashedBlocksRemain) {
  // The limit follows from the layout: 16 + 126 * 32 + 32 bytes of route codes is 4080 and fits
  // 4096, while 127 digests would need 4112.
  for (int k = 0; k < 126; ++k) {
    add(BLOCK, FBGEN_OV_ROUTE_DATA);
  }
  EXPECT_EQ(m_top->merge_by_routing(BLOCK, 0, 125, true, FBGEN_SHA_256).size(), 2U);
  BYTES stream;
  for (std::uint32_t k = 0; k < m_top->get_bitfield_count(); ++k) {
    stream.insert(stream.end(), m_top->get_bitfield_data(k), m_top->get_bitfield_data(k) + BLOCK);
  }
  // Decoding starts from the digest of the first block alone; the blocks after it are checked
  // through the digests in the chain. The result holds the data blocks without the hash blocks.
  const std::vector<ROUTED_BLOCK> blocks =
      decode_hash_chain(stream, ZIZ_COMMON::get_block_sha(stream.data(), BLOCK, 32), BLOCK);
  ASSERT_EQ(blocks.size(), 126U);
  for (std::uint32_t k = 0; k < blocks.size(); ++k) {
    EXPECT_EQ(blocks[k].m_route, FBGEN_OV_ROUTE_DATA);
    EXPECT_EQ(blocks[k].m_bytes, m_buffers[k]) << k;
  }

  const std::unique_ptr<FBGEN_ITOP_BITSTREAM> unchained = fbgen_make_top_bitstream();
  std::deque<BYTES> buffers;
  for (int k = 0; k < 128; ++k) {
    BYTES& bytes = buffers.emplace_back(BLOCK, static_cast<std::uint8_t>(k));
    // Here 128 blocks are more than one hash block covers, but the last three are not hashed. With
    // 125 digests written nothing hashed remains, so no second hash block follows.
    unchained->add_bitfield(bytes.data(), BLOCK, FBGEN_OV_ROUTE_DATA, true, k < 125);
  }
  const std::vector<std::uint32_t> hashes = unchained->merge_by_routing(BLOCK, 0, 127, true, FBGEN_SHA_256);
  EXPECT_EQ(hashes.size(), 1U) << msg_last_error();
  EXPECT_EQ(word_at(unchained->get_bitfield_data(0), 8), 125U);
}

TEST_F(TopBitstream, AFailedMergeLeavesTheListAsItWas) {
  struct CASE {
    std::uint32_t block_size;
    std::vector<std::uint32_t> sizes;
    const char* error;
  };
  // The first case has a bitfield one byte longer than a block. In the second the bitfields fit,
  // but their hash block does not: 64 + 4 is 68 bytes even without its header.
  const CASE cases[]{
      {BLOCK, {100, BLOCK + 1}, "4097"},
      // Two digests of 32 bytes and a route word do not fit 64 bytes.
      {64, {64, 64}, "action_size <= block_size"},
  };
  for (const CASE& failing : cases) {
    const std::unique_ptr<FBGEN_ITOP_BITSTREAM> top = fbgen_make_top_bitstream();
    for (const std::uint32_t size : failing.sizes) {
      top->add_bitfield(m_buffers.emplace_back(size).data(), size, FBGEN_OV_ROUTE_DATA, true, true);
    }
    // The pointers are compared, not the bytes, so a bitfield replaced by an equal copy would be
    // noticed too.
    const std::vector<std::uint8_t*> before{top->get_bitfield_data(0), top->get_bitfield_data(1)};
    EXPECT_THAT(top->merge_by_routing(failing.block_size, 0, 1, true, FBGEN_SHA_256), ::testing::IsEmpty());
    EXPECT_THAT(msg_last_error(), HasSubstr(failing.error));
    EXPECT_EQ(top->get_bitfield_count(), 2U);
    EXPECT_EQ((std::vector{top->get_bitfield_data(0), top->get_bitfield_data(1)}), before);
  }
}

TEST_F(TopBitstream, DigestsAShortBitfieldAsIfZerosFollowed) {
  add(100, FBGEN_OV_ROUTE_DATA);
  BYTES padded = m_buffers.back();
  // The added bytes are zero, which gives the padded block that the digest must match.
  padded.resize(BLOCK);
  for (const auto& [mode, length] : {std::pair{FBGEN_SHA_256, 32}, {FBGEN_SHA_384, 48}}) {
    BYTES digest(length);
    ASSERT_TRUE(m_top->insert_block_hash_to_address(0, BLOCK, mode, digest.data()));
    EXPECT_EQ(digest, ZIZ_COMMON::get_block_sha(padded.data(), BLOCK, length));
  }
  BYTES digest(32);
  // Index 1 is one past the single bitfield.
  EXPECT_FALSE(m_top->insert_block_hash_to_address(1, BLOCK, FBGEN_SHA_256, digest.data()));
  EXPECT_EQ(msg_last_error(), "block_idx < m_BitFieldList.size()");
}

TEST_F(TopBitstream, WritesRawBytesOrDatTextAndLeavesTheFileAloneOnFailure) {
  add(3, FBGEN_OV_ROUTE_DATA);
  add(2, FBGEN_OV_ROUTE_DATA);
  const std::string path = m_folder.write("stream", "before");
  // The list ends at index 1, so a range up to 2 fails. The failing calls also ask to overwrite,
  // and the old content must survive that.
  EXPECT_EQ(m_top->write_to_file(path, FBGEN_OUTPUT_RBF, 0, 2, false), 0U);
  EXPECT_EQ(m_top->write_to_file(path, FBGEN_OUTPUT_BITS, 0, 1, false), 0U);
  EXPECT_EQ(read_file(path), "before");
  EXPECT_EQ(m_top->write_to_file(m_folder.path("none"), FBGEN_OUTPUT_BITS, 0, 1, false), 0U);
  EXPECT_FALSE(std::filesystem::exists(m_folder.path("none")));
  EXPECT_EQ(m_top->write_to_file(m_folder.path("no/such/folder"), FBGEN_OUTPUT_RBF, 0, 1, false), 0U);

  // The last argument chooses appending, so "before" stays in front of the raw bytes.
  ASSERT_EQ(m_top->write_to_file(path, FBGEN_OUTPUT_RBF, 0, 1, true), 1U);
  const BYTES& a = m_buffers[0];
  const BYTES& b = m_buffers[1];
  EXPECT_EQ(read_file(path), "before" + std::string(a.begin(), a.end()) + std::string(b.begin(), b.end()));
  // The bytes 01 02 03 | 02 03: two bytes a line, the second byte first, across the bitfields.
  ASSERT_EQ(m_top->write_to_file(path, FBGEN_OUTPUT_DAT, 0, 1, false), 1U);
  ASSERT_EQ(m_top->write_to_file(path, FBGEN_OUTPUT_DAT, 1, 1, true), 1U);
  // The fifth byte has no partner and stands alone on its line. The appended bitfield then starts
  // a line of its own with 0302.
  EXPECT_EQ(read_file(path), "0201\n0203\n03\n0302\n");
}

TEST_F(TopBitstream, AFailedAppendLeavesTheFileAtItsOldLength) {
  add(BLOCK, FBGEN_OV_ROUTE_DATA);
  const std::string path = m_folder.write("stream", std::string(100, 'x'));
  {
    // Appending 4096 bytes to the 100 already there passes this limit partway. The inner scope
    // ends the limit before the file is read again.
    const SCOPED_FILE_SIZE_LIMIT limit(1000);
    for (const FBGEN_OUTPUT_FORMAT format : {FBGEN_OUTPUT_RBF, FBGEN_OUTPUT_DAT}) {
      EXPECT_EQ(m_top->write_to_file(path, format, 0, 0, true), 0U) << format;
      EXPECT_THAT(msg_last_error(), HasSubstr(path));
    }
  }
  // After two failed appends, raw and text, whatever part had been written must be gone.
  EXPECT_EQ(read_file(path), std::string(100, 'x'));
}

}  // namespace

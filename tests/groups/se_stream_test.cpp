// The stream of a thread that carries one block memory of a transceiver tile: commands that announce the chunks, the
// frames of each chunk behind the addresses of the tile's two buffers, and the waits while a buffer empties.
#include "blocks/fbgen_dblock.h"
#include "fbgen_imblock_group.h"
#include "stream_decoder.h"
#include "test_generator.h"

namespace {

// One sector with two block memories of the same frame type: BRAM, which has a chunk delay, and
// XCVR56, which the last test uses as the one without.
SAMPLE_PCF_SET se_device() {
  SAMPLE_PCF_SET pcfs(NPCF_FAMILY_ORVIK, NPCF_DEVICE_OV7);
  pcfs.family().top_level_headers();
  pcfs.add_array(1, 1)
      .sector_family()
      .sector_headers()
      .data_block(NPCF_BLOCK_BRAM, {.frame_type = NPCF_FRAME_BRAM_XCVR})
      .data_block(NPCF_BLOCK_XCVR56, {.frame_type = NPCF_FRAME_BRAM_XCVR});
  // Every group reads the CRAM grid of the sectors.
  pcfs.device()
      .argument(NPCF_BLOCK_SECTOR_ARRAY, NPCF_ARGUMENT_BROW_SIZE, 1, {4})
      .argument(NPCF_BLOCK_SECTOR_ARRAY, NPCF_ARGUMENT_BROW_FRAME_SIZE, 1, {4});
  return pcfs;
}

// Puts an address word in front of its data in the expected records. The left operand is a copy,
// so the caller's bytes stay unchanged.
BYTES operator+(BYTES a, const BYTES& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The range must lie within the bytes, as nothing checks it. The last one used, 0x400 bytes from
// 0x1800, ends exactly at the 0x1C00 bytes of m_data.
BYTES slice(const BYTES& bytes, std::size_t from, std::size_t count) {
  return {bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.begin() + static_cast<std::ptrdiff_t>(from + count)};
}

// Every record here is on sector thread 0, as stream_of checks, so a wait names its channel alone.
STREAM_RECORD wait(std::uint32_t channel, std::uint32_t cycles) { return stream_wait(channel, 0, cycles); }

// A test calls give_chunks to process a block and then stream_of, which puts the block into a new
// group and decodes what it collects. The generator is shared within a test, so a block can be
// read again under another setting.
class SeStream : public testing::Test {
 protected:
  FBGEN_DBLOCK& block(NPCF_BLOCK_TYPE type) const { return *m_gen.sector(0, 0).find_block_as<FBGEN_DBLOCK>(type); }

  // Chunks of these sizes in words, and the first `bytes` of the data.
  void give_chunks(NPCF_BLOCK_TYPE type, std::initializer_list<std::uint32_t> chunk_words, std::size_t bytes) const {
    const std::vector<std::uint32_t> sizes(chunk_words);
    // The sizes are in words, the data length in bits: 0x600 words are 0x1800 bytes, and 0x1C00
    // bytes are passed as 0xE000 bits.
    block(type).set_custom_frame_sizes(sizes.data(), sizes.size());
    block(type).set_data(FBGEN_BLOCK_DATA_BRAM, m_data.data(), 8 * bytes, nullptr);
    ASSERT_TRUE(block(type).process(false)) << msg_last_error();
  }

  // Leaves the collecting to the caller, so that a test can also expect it to fail.
  std::unique_ptr<FBGEN_IMBLOCK_GROUP> group_of(NPCF_BLOCK_TYPE type) const {
    std::unique_ptr<FBGEN_IMBLOCK_GROUP> group(m_gen->create_group());
    group->set_group_type(std::string(NPCF_BLOCK_TYPE_NAMES[type]), "");
    EXPECT_TRUE(group->add_dblock(&block(type), 0));
    return group;
  }

  std::vector<STREAM_RECORD> stream_of(NPCF_BLOCK_TYPE type) const {
    const std::unique_ptr<FBGEN_IMBLOCK_GROUP> group = group_of(type);
    EXPECT_TRUE(group->collect_data(false)) << msg_last_error();
    // The size of the thread is asked for after collecting, which is what produces the stream.
    BYTES compressed(group->get_thread_size(0));
    EXPECT_TRUE(group->get_thread_data(compressed.data(), static_cast<std::uint32_t>(compressed.size()), 0));
    const std::vector<STREAM_RECORD> records = read_thread_stream(inflate_raw(compressed));
    for (const STREAM_RECORD& r : records) {
      EXPECT_EQ(r.m_slot, 0U);
    }
    return compared_fields(records, {.m_bytes = true});
  }

  // The frames of two chunks of 0x1800 and 0x3800 bytes, of which the data fills the first and 0x400 bytes of the
  // second, with `chunk_waits` between them.
  std::vector<STREAM_RECORD> chunk_frames(const std::vector<STREAM_RECORD>& chunk_waits) const {
    std::vector<STREAM_RECORD> records;
    // Three frames of 0x800 bytes make up the first chunk, at addresses 0, 0x800 and 0x1000. Each
    // has 0x201 words, one of address and 0x200 of data; the last goes on channel 3 and the others
    // on channel 2.
    for (std::uint32_t i = 0; i < 3; ++i) {
      records.push_back({.m_channel = i == 2 ? 3U : 2U,
                         .m_words = 0x201,
                         .m_bytes = little_endian_words({i * 0x800}) + slice(m_data, i * 0x800, 0x800)});
    }
    records.insert(records.end(), chunk_waits.begin(), chunk_waits.end());
    // The data end 0x400 bytes into the second chunk, so its one frame is short, 1 + 0x100 words,
    // and being the last it is on channel 3.
    records.push_back(
        {.m_channel = 3, .m_words = 0x101, .m_bytes = little_endian_words({0x3800}) + slice(m_data, 0x1800, 0x400)});
    records.push_back(wait(0, 2));
    return records;
  }

  const BYTES m_data = random_bytes(0x1C00);
  const TEST_GENERATOR m_gen{se_device(), {.compress = 1}};
};

TEST_F(SeStream, AnnouncesTheChunksAndWaitsForEachBufferToEmpty) {
  give_chunks(NPCF_BLOCK_BRAM, {0x600, 0xE00}, 0x1C00);
  // The second word of the 0xA012 command is 2 for the two chunks given; in the test of one chunk
  // the corresponding word is 1.
  std::vector<STREAM_RECORD> expected{
      {.m_channel = 0, .m_words = 1, .m_bytes = little_endian_words({0xA014})},    wait(1, 200),  wait(0, 2),
      {.m_channel = 0, .m_words = 2, .m_bytes = little_endian_words({0xA012, 2})}, wait(1, 4096),
  };
  // 10000 cycles is the wait between chunks when the delay setting is left alone.
  const std::vector<STREAM_RECORD> frames = chunk_frames({wait(1, 10000)});
  expected.insert(expected.end(), frames.begin(), frames.end());
  EXPECT_EQ(stream_of(NPCF_BLOCK_BRAM), expected);
}

TEST_F(SeStream, SplitsALongChunkDelayIntoWaitsThatFitTheirField) {
  give_chunks(NPCF_BLOCK_BRAM, {0x600, 0xE00}, 0x1C00);
  // One wait holds at most 16383 cycles. A delay of 16384 thus becomes 16383 + 1, and 32767
  // becomes 16383 + 16383 + 1.
  const struct {
    const char* delay;
    std::vector<STREAM_RECORD> waits;
  } cases[] = {
      {"16382", {wait(1, 16382)}},
      {"16383", {wait(1, 16383)}},
      {"16384", {wait(1, 16383), wait(1, 1)}},
      {"32767", {wait(1, 16383), wait(1, 16383), wait(1, 1)}},
  };
  for (const auto& [delay, waits] : cases) {
    // Has to be in force before stream_of collects the group, since the waits are made there.
    const SCOPED_SETTING setting("fbgen_usr_bram_chunk_dly", delay);
    const std::vector<STREAM_RECORD> stream = stream_of(NPCF_BLOCK_BRAM);
    const std::vector<STREAM_RECORD> frames = chunk_frames(waits);
    // Without this check a stream that is too short would put the start of the tail below before
    // its beginning.
    ASSERT_GE(stream.size(), frames.size()) << delay;
    // Just the tail is compared: the commands in front of the frames are checked in the test above
    // and are not the subject here.
    EXPECT_EQ(std::vector<STREAM_RECORD>(stream.end() - static_cast<std::ptrdiff_t>(frames.size()), stream.end()),
              frames)
        << delay;
  }
}

TEST_F(SeStream, OfAMemoryWithoutAChunkDelayTakesOneChunkOnly) {
  // The 0x1800 bytes fill the single chunk exactly, so no wait on channel 1 stands between the
  // frames.
  give_chunks(NPCF_BLOCK_XCVR56, {0x600}, 0x1800);
  EXPECT_EQ(
      stream_of(NPCF_BLOCK_XCVR56),
      (std::vector<STREAM_RECORD>{
          {.m_channel = 0, .m_words = 2, .m_bytes = little_endian_words({0xA01E, 1})},
          wait(1, 4096),
          {.m_channel = 2, .m_words = 0x201, .m_bytes = little_endian_words({0}) + slice(m_data, 0, 0x800)},
          {.m_channel = 2, .m_words = 0x201, .m_bytes = little_endian_words({0x800}) + slice(m_data, 0x800, 0x800)},
          {.m_channel = 3, .m_words = 0x201, .m_bytes = little_endian_words({0x1000}) + slice(m_data, 0x1000, 0x800)},
          wait(0, 2)}));

  // The same block now gets two chunks. Processing still succeeds; it is collecting the group that
  // refuses, as a wait between chunks would be needed.
  give_chunks(NPCF_BLOCK_XCVR56, {0x600, 0xE00}, 0x1C00);
  EXPECT_FALSE(group_of(NPCF_BLOCK_XCVR56)->collect_data(false));
  EXPECT_EQ(msg_last_error(), "Unsupported SE NPCF Block Type");
}

}  // namespace

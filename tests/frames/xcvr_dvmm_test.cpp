// The registers of transceiver quads, which the sector manager writes in DVMM2 packets.
#include <google/protobuf/text_format.h>

#include "dvmm_fixture.h"
#include "programming_sequence.pb.h"

namespace {

using testing::ElementsAreArray;

constexpr std::uint32_t FRAME_BYTES = 0x1000;

// Two sectors: the first has one quad, the second two.
SAMPLE_PCF_SET xcvr_device(std::uint32_t quad_size) {
  SAMPLE_PCF_SET pcfs(NPCF_FAMILY_ORVIK, NPCF_DEVICE_OV7);
  pcfs.family().sector_headers();
  pcfs.add_array(2, 1, NPCF_BLOCK_CSSM_ARRAY)
      .sector_family(NPCF_BLOCK_CSSM_ARRAY)
      .data_block(NPCF_BLOCK_XCVR_DVMM, {.frame_type = NPCF_FRAME_OV_XCVR_DVMM, .frame_words = FRAME_BYTES / 4});
  // QUAD_COUNT has an entry for each sector, in order of x, while QUAD_SIZE is one value for both.
  pcfs.device()
      .parameter(NPCF_BLOCK_CSSM_ARRAY, NPCF_PARAMETER_QUAD_COUNT, {1, 2})
      .parameter(NPCF_BLOCK_CSSM_ARRAY, NPCF_PARAMETER_QUAD_SIZE, {quad_size});
  return pcfs;
}

// The data defaults to two quads, which is what the larger sector takes. run() hands over just the
// first `bytes` of it, so the sector with one quad can use the same data.
class TransceiverQuads : public testing::Test {
 protected:
  explicit TransceiverQuads(std::uint32_t quad_size = 0x210000, std::size_t data_bytes = 2 * 0x210000)
      : m_data(random_bytes(data_bytes)), m_gen(xcvr_device(quad_size)) {}

  FBGEN_DBLOCK& block(std::uint32_t x) const {
    return *m_gen.sector(x, 0, NPCF_BLOCK_CSSM_ARRAY).find_block_as<FBGEN_DBLOCK>(NPCF_BLOCK_XCVR_DVMM);
  }
  FRAMES run(std::uint32_t x, std::size_t bytes) const {
    block(x).set_data(FBGEN_BLOCK_DATA_DVMM, m_data.data(), 8 * bytes, nullptr);
    EXPECT_TRUE(block(x).process(false)) << msg_last_error();
    return frames_of(block(x));
  }

  const BYTES m_data;
  const TEST_GENERATOR m_gen;
};

TEST_F(TransceiverQuads, WithoutASequenceWriteTheBuiltInRangesOfEachQuad) {
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges{
      {0x0, 0x2000},      {0x2040, 0x2140},    {0x5080, 0x6000},     {0x6200, 0x17200},
      {0x1D000, 0x1D800}, {0x1F000, 0x123000}, {0x20F000, 0x210000},
  };
  // Sector x has x + 1 quads, which is also why the data grows with x below.
  for (const std::uint32_t x : {0, 1}) {
    std::vector<RECORD> expected;
    for (std::uint32_t quad = 0; quad <= x; ++quad) {
      for (const auto& [start, end] : ranges) {
        // The last range of a quad and the first of the next one meet, and are seen as one.
        const std::uint32_t address = quad * 0x210000 + start;
        // In sector 1 the range at 0x20F000 grows from 0x1000 to 0x3000 bytes this way, which
        // gives 13 records instead of 14.
        if (!expected.empty() && expected.back().address + expected.back().length == address) {
          expected.back().length += end - start;
        } else {
          expected.push_back({address, address, end - start});
        }
      }
    }
    const FRAMES frames = run(x, (x + 1) * 0x210000);
    std::vector<RECORD> records;
    for (const BYTES& frame : frames) {
      EXPECT_LE(frame.size(), FRAME_BYTES - SAMPLE_PACKET_HEADER_BYTES);
      // The range from 0x1F000 has 0x104000 bytes and cannot fit into one frame, so the records
      // are gathered over all frames before they are compared.
      add_records(frame, 0, m_data, records);
    }
    EXPECT_THAT(records, ElementsAreArray(expected)) << x;
    EXPECT_EQ(block(x).get_number_of_potential_frames(), frames.size());
  }
}

// Works on sector 1, whose two quads of 64 bytes take exactly the 128 bytes of data.
class TransceiverQuadsInSequence : public TransceiverQuads {
 protected:
  TransceiverQuadsInSequence() : TransceiverQuads(64, 128) {}

  // The block is given the address of m_sequence, and parsing clears the message first, so each
  // call replaces the sequence before it. ASSERT_TRUE needs a function that returns void, which
  // failure() is not.
  void set_sequence(const std::string& text) {
    ASSERT_TRUE(google::protobuf::TextFormat::ParseFromString(text, &m_sequence));
    block(1).set_programming_seq_vdata(&m_sequence);
  }
  std::string failure(const std::string& text) {
    set_sequence(text);
    block(1).set_data(FBGEN_BLOCK_DATA_DVMM, m_data.data(), 8 * m_data.size(), nullptr);
    EXPECT_FALSE(m_gen.sector(1, 0, NPCF_BLOCK_CSSM_ARRAY).do_block("XCVR_DVMM"));
    return msg_last_error();
  }

  PB::BLOCKS_PROGRAMMING_SEQUENCE m_sequence;
};

TEST_F(TransceiverQuadsInSequence, PackUpToEachMarkerAcrossQuadsAndWaitForItsCommand) {
  // Offsets and lengths count words of 4 bytes from the start of a quad. The whole sequence runs
  // for quad 0 and then for quad 1, and packets go on across blocks and quads until a marker. The
  // second packet therefore holds words 4, 8 and 9 of quad 0 and the first two words of quad 1, at
  // byte 64.
  set_sequence(R"(
    blocks { name: "a" sections { type: "DVMM"
      offsets { first: 0 second: 2 } offsets { first: 0xFFFFFFFF second: 0xFFFFFFFF marker: -100 }
      offsets { first: 4 second: 1 } } }
    blocks { name: "b" sections { type: "DVMM" offsets { first: 8 second: 2 } } })");
  const BYTES command = little_endian_words({0x300E, 1});
  EXPECT_THAT(run(1, 128), ElementsAreArray({
                               packet(m_data, {{0, 0, 8}}),
                               command,
                               packet(m_data, {{16, 16, 4}, {32, 32, 8}, {64, 64, 8}}),
                               command,
                               packet(m_data, {{80, 80, 4}, {96, 96, 8}}),
                           }));
  // The five frames are three packets and two commands, and the commands are left out of this
  // count.
  EXPECT_EQ(block(1).get_number_of_potential_frames(), 3U);
  EXPECT_TRUE(block(1).frames()[1].is_cmd_msg() && block(1).frames()[1].is_intr_wait());

  // A run without data makes nothing, and the count stays.
  block(1).set_data(FBGEN_BLOCK_DATA_DVMM, nullptr, 0, nullptr);
  EXPECT_TRUE(block(1).process(false));
  EXPECT_EQ(block(1).get_number_of_frames(), 0U);
  EXPECT_EQ(block(1).get_number_of_potential_frames(), 3U);
}

TEST_F(TransceiverQuadsInSequence, RefuseOtherSectionsAndRangesBeyondTheData) {
  const std::string dvmm = R"(sections { type: "DVMM" offsets { first: 0 second: 1 } })";
  const std::string locate = "Fail to locate the expected programming sequence for DVMM";
  // Two DVMM sections in a block, a section of another type and no section at all fail with the
  // same text.
  EXPECT_EQ(failure("blocks { name: 'a' " + dvmm + dvmm + " }"), locate);
  EXPECT_EQ(failure("blocks { name: 'a' sections { type: 'AXI4LITE' } }"), locate);
  EXPECT_EQ(failure("blocks { name: 'a' }"), locate);
  // The second quad's slice reaches 4 bytes beyond the data.
  EXPECT_EQ(failure("blocks { name: 'a' sections { type: 'DVMM' offsets { first: 15 second: 2 } } }"),
            "(seg_size + start_offset) <= user_data_size");
  EXPECT_EQ(block(1).get_number_of_frames(), 0U);

  // The sequence that failed above is still set, yet 126 bytes give the message about the size, so
  // the size is judged before the ranges.
  block(1).set_data(FBGEN_BLOCK_DATA_DVMM, m_data.data(), 8 * 128 - 16, nullptr);
  EXPECT_FALSE(m_gen.sector(1, 0, NPCF_BLOCK_CSSM_ARRAY).do_block("XCVR_DVMM"));
  EXPECT_EQ(msg_last_error(), "Mismatch in user data size");
}

}  // namespace

// The registers of a hard NoC, which the programming sequence picks out of the block's data.
#include <google/protobuf/text_format.h>

#include "dvmm_fixture.h"
#include "programming_sequence.pb.h"

namespace {

using testing::ElementsAreArray;

// Two sectors in a column: the top one has the CNOC row 0, the bottom one row 1.
SAMPLE_PCF_SET hnoc_device() {
  SAMPLE_PCF_SET pcfs(NPCF_FAMILY_ORVIK, NPCF_DEVICE_OV7);
  pcfs.family().sector_headers();
  pcfs.add_array(1, 2, NPCF_BLOCK_HNOC_ARRAY)
      .sector_family(NPCF_BLOCK_HNOC_ARRAY)
      .data_block(NPCF_BLOCK_HNOC_DVMM, {.frame_type = NPCF_FRAME_OV_HNOC_DVMM, .frame_words = 16})
      .data_block(NPCF_BLOCK_HNOC_AXI4LITE, {.frame_type = NPCF_FRAME_OV_HNOC_AXI4LITE, .frame_words = 16});
  pcfs.device().argument(NPCF_BLOCK_HNOC_ARRAY, NPCF_ARGUMENT_CNOC_ADDRESSES, 4, {7, 0, 0, 0, 7, 1, 0, 0});
  return pcfs;
}

// A block of the sequence with one section, in text form: the bases at the top and the bottom, then the ranges.
std::string section(const std::string& name, const std::string& type, const std::string& base,
                    const std::string& ranges = "") {
  return "blocks { name: '" + name + "' sections { type: '" + type + "' base { " + base + " } " + ranges + " } }\n";
}

const std::vector<std::string> TOP_DVMM_SECTIONS{"noctw8_io96b1_fn", "noctw8_uib0_fn",   "noctw8_uib1_fn",
                                                 "noctw8_uib2_fn",   "noctw8_io96b3_fn", "noctw8_hps_fn"};

PB::BLOCKS_PROGRAMMING_SEQUENCE parse(const std::string& text) {
  PB::BLOCKS_PROGRAMMING_SEQUENCE sequence;
  EXPECT_TRUE(google::protobuf::TextFormat::ParseFromString(text, &sequence));
  return sequence;
}

// Every section of the top edge's DVMM bus: the first two with ranges, the others with none.
std::string top_dvmm_sequence() {
  std::string text = section("nocssmpll", "DVMM", "first: 0 second: 4",
                             "offsets { first: 0 second: 2 } offsets { first: 3 second: 1 }") +
                     section("noctw8_io96b0_pln", "AXI4LITE", "first: 0") +
                     section("noctw8_io96b0_pln", "DVMM", "first: 8", "offsets { first: 1 second: 8 }");
  for (const std::string& name : TOP_DVMM_SECTIONS) {
    text += section(name, "DVMM", "first: 0");
  }
  return text;
}

class HardNoc : public testing::Test {
 protected:
  FBGEN_DBLOCK& block(std::uint32_t y, NPCF_BLOCK_TYPE type = NPCF_BLOCK_HNOC_DVMM) const {
    FBGEN_DBLOCK& found = *m_gen.sector(0, y, NPCF_BLOCK_HNOC_ARRAY).find_block_as<FBGEN_DBLOCK>(type);
    found.set_data(FBGEN_BLOCK_DATA_HNOC, m_data.data(), 8 * m_data.size(), nullptr);
    return found;
  }
  // The error of a run of the block with that sequence.
  std::string failure(const std::string& text, std::uint32_t y = 0) {
    m_sequence = parse(text);
    block(y).set_programming_seq_vdata(&m_sequence);
    EXPECT_FALSE(m_gen.sector(0, y, NPCF_BLOCK_HNOC_ARRAY).do_block("HNOC_DVMM"));
    std::string error = msg_last_error();
    EXPECT_EQ(block(y).get_number_of_frames(), 0U);
    return error;
  }

  const BYTES m_data = random_bytes(128);
  const TEST_GENERATOR m_gen{hnoc_device()};
  PB::BLOCKS_PROGRAMMING_SEQUENCE m_sequence;
};

TEST_F(HardNoc, WritesTheSequencesRangesAtTheAddressesOfTheirSections) {
  m_sequence = parse(top_dvmm_sequence());
  block(0).set_programming_seq_vdata(&m_sequence);
  // Frames of 64 bytes: the records of several sections share a packet, and the last range goes on in a second one.
  const FRAMES expected{
      packet(m_data, {{0x4010000, 0, 8}, {0x401000C, 12, 4}, {0x4020004, 36, 20}}),
      packet(m_data, {{0x4020018, 56, 12}}),
  };
  for (int run = 0; run < 2; ++run) {
    ASSERT_TRUE(block(0).process(false)) << msg_last_error();
    EXPECT_THAT(frames_of(block(0)), ElementsAreArray(expected));
  }
}

TEST_F(HardNoc, AtTheBottomTakesTheBottomBasesAndSections) {
  // The first nocssmpll block has no place at the bottom, so the search goes on to the next one.
  std::string text = section("nocssmpll", "DVMM", "first: 0") +
                     section("nocssmpll", "DVMM", "second: 2", "offsets { first: 1 second: 1 }");
  for (const std::string name : {"noctw8_sdm_pln", "noctw8_io96b1_fn", "noctw8_io96b2_fn", "noctw8_uib0_fn",
                                 "noctw8_uib1_fn", "noctw8_uib2_fn", "noctw8_io96b3_fn"}) {
    text += section(name, "DVMM", "second: 0");
  }
  text += section("noctw8_io96b4_pln", "DVMM", "second: 30", "offsets { first: 0 second: 2 }");
  m_sequence = parse(text);
  block(1).set_programming_seq_vdata(&m_sequence);
  ASSERT_TRUE(block(1).process(false)) << msg_last_error();
  EXPECT_THAT(frames_of(block(1)), ElementsAreArray({packet(m_data, {{0x4010004, 12, 4}, {0x402E000, 120, 8}})}));

  // The top sector finds no place for itself.
  EXPECT_THAT(failure(text, 0), testing::HasSubstr("SOF do not contains HNOC programming sequence"));
}

TEST_F(HardNoc, OnTheAxiBusTakesTheAxiSections) {
  std::string text = section("noctw8_io96b0_pln", "DVMM", "first: 0", "offsets { first: 0 second: 1 }") +
                     section("noctw8_io96b0_pln", "AXI4LITE", "first: 1", "offsets { first: 2 second: 1 }");
  for (const std::string& name : TOP_DVMM_SECTIONS) {
    text += section(name, "AXI4LITE", "first: 0");
  }
  m_sequence = parse(text);
  FBGEN_DBLOCK& axi = block(0, NPCF_BLOCK_HNOC_AXI4LITE);
  axi.set_programming_seq_vdata(&m_sequence);
  ASSERT_TRUE(axi.process(false)) << msg_last_error();
  EXPECT_THAT(frames_of(axi), ElementsAreArray({packet(m_data, {{0x5001008, 12, 4}})}));
}

TEST_F(HardNoc, RefusesMissingSectionsRangesBeyondTheDataAndPartWords) {
  const std::string missing = "SOF do not contains HNOC programming sequence, please regenerate SOF";
  EXPECT_THAT(failure(""), testing::HasSubstr(missing));
  EXPECT_THAT(failure(section("nocssmpll", "DVMM", "first: 0")),
              testing::AllOf(testing::HasSubstr(missing),
                             testing::EndsWith(": its programming sequence has no DVMM section of block "
                                               "noctw8_io96b0_pln with a base for the top edge")));
  // The last range of a section whose base is word 31 ends 4 bytes beyond the data.
  EXPECT_EQ(failure(section("nocssmpll", "DVMM", "first: 31", "offsets { first: 0 second: 2 }") + top_dvmm_sequence()),
            "(seg_size + start_offset) <= user_data_size");

  // Without a sequence at all, and with data that is not whole words.
  FBGEN_DBLOCK& no_sequence = block(0);
  no_sequence.set_programming_seq_vdata(nullptr);
  EXPECT_FALSE(m_gen.sector(0, 0, NPCF_BLOCK_HNOC_ARRAY).do_block("HNOC_DVMM"));
  EXPECT_THAT(msg_last_error(), testing::HasSubstr(missing));
  no_sequence.set_data(FBGEN_BLOCK_DATA_HNOC, m_data.data(), 8 * m_data.size() - 8, nullptr);
  EXPECT_FALSE(m_gen.sector(0, 0, NPCF_BLOCK_HNOC_ARRAY).do_block("HNOC_DVMM"));
  EXPECT_EQ(msg_last_error(), "Mismatch in user data size");
  no_sequence.set_data(FBGEN_BLOCK_DATA_HNOC, nullptr, 0, nullptr);
  EXPECT_TRUE(no_sequence.process(false));
  EXPECT_EQ(no_sequence.get_number_of_frames(), 0U);
}

}  // namespace


/*
 * Checks the data that the generator hands to a host for setting up a device: the S4 setup, the
 * decompressor's setup record, the Morvik codebooks and the 2D prediction settings. The sample
 * builders put the source values into a device's parameters and arguments, and the tests compare
 * the copied words with them. Buffers are filled with a known byte first, so that a write beyond
 * the promised size shows up. Bad requests by the host are refused with a message, while device
 * data that does not fit together raises an internal error.
 */
#include "cvtl_bits.h"
#include "fbgen_iblock.h"
#include "test_generator.h"

namespace {

using testing::ElementsAre;

constexpr NPCF_BLOCK_TYPE ARRAY = NPCF_BLOCK_SECTOR_ARRAY;
// Four of the bytes that BUFFER is filled with, so a word that was not written compares equal to
// this.
constexpr std::uint32_t UNTOUCHED = 0xEEEEEEEE;

// A host's buffer, at an odd address.
class BUFFER {
 public:
  // The extra byte in front lets data() start at offset 1, so the copying code has to cope with
  // unaligned words.
  explicit BUFFER(std::size_t words) : m_bytes(1 + 4 * words, 0xEE) {}

  std::uint8_t* data() { return m_bytes.data() + 1; }
  std::vector<std::uint32_t> words() const {
    std::vector<std::uint32_t> words;
    for (std::size_t at = 1; at < m_bytes.size(); at += 4) {
      words.push_back(cvtl_load<std::uint32_t>(&m_bytes[at]));
    }
    return words;
  }

 private:
  std::vector<std::uint8_t> m_bytes;
};

// This expands to two statements, so it needs braces as the body of an if. EXPECT_FALSE also
// accepts 0, which covers the calls that return a byte count.
#define EXPECT_REFUSED(call, text) \
  EXPECT_FALSE(call);              \
  EXPECT_EQ(msg_last_error(), text)

// Literal i has the code 255 - i, under bits that must be ignored.
std::vector<std::uint32_t> codebook(std::uint32_t entries = 256) {
  std::vector<std::uint32_t> values;
  for (std::uint32_t literal = 0; literal < entries; ++literal) {
    // Literal 3 gives 0x7FC: its low byte is 252, the code, and the bits above it are the ones to
    // ignore.
    values.push_back(0x7FF - literal);
  }
  return values;
}

// At 8 bytes a literal, the CRAM codebook takes 2048 bytes, while the 513 entries for CRAM_HIPI
// take 4104, too many for a buffer of 2048. BBUS has no codebook of its own here.
SAMPLE_PCF_SET orvik() {
  SAMPLE_PCF_SET pcfs(NPCF_FAMILY_ORVIK, NPCF_DEVICE_OV7);
  pcfs.add_array(1, 1).family().data_block(NPCF_BLOCK_BBUS, {NPCF_FRAME_BK_ESRAM_BBUS});
  pcfs.device()
      .parameter(ARRAY, NPCF_PARAMETER_GZIP_MORVIK_LITERALS_CRAM_HIPI, codebook(513))
      .parameter(ARRAY, NPCF_PARAMETER_GZIP_MORVIK_LITERALS_CRAM, codebook());
  return pcfs;
}

// Of the two CORE_IP_LENGTH values only the first, 11, may reach the setup. The masks are given in
// pairs.
SAMPLE_PCF_SET brismark(std::vector<std::uint32_t> masks) {
  SAMPLE_PCF_SET pcfs(NPCF_FAMILY_BRISMARK, NPCF_DEVICE_BK1);
  pcfs.add_array(1, 1)
      .device()
      .argument(ARRAY, NPCF_ARGUMENT_CORE_IP_LENGTH, 1, {11, 99})
      .argument(ARRAY, NPCF_ARGUMENT_CORE_IP_START, 1, {22})
      .argument(ARRAY, NPCF_ARGUMENT_S4_HW_MASK, 2, std::move(masks));
  return pcfs;
}

TEST(S4Setup, OfOrvikIsFixedAndMayBeCopiedInPart) {
  const TEST_GENERATOR gen(orvik());
  EXPECT_EQ(gen->get_s4_setup_size(), 48U);
  BUFFER part(2);
  ASSERT_TRUE(gen->copy_s4_setup(part.data(), 4));
  EXPECT_THAT(part.words(), ElementsAre(0x1EF01EF0, UNTOUCHED));

  BUFFER whole(12);
  // One byte more than the setup holds is refused, not cut down to the size.
  EXPECT_REFUSED(gen->copy_s4_setup(whole.data(), 49), "bytes <= m_s4_setup_size");
  ASSERT_TRUE(gen->copy_s4_setup(whole.data(), 48));
  EXPECT_THAT(whole.words(), ElementsAre(0x1EF01EF0, 0x03DEF00F, 0x03DEF1E0, 0xFFFF0FFF, 0xFFFFFFFF, 0x03DE00FF, 0, 0,
                                         0x30303030, 0x20283030, 0x30302020, 0x20181010));
}

TEST(S4Setup, OfBrismarkComesFromTheSectorArray) {
  const TEST_GENERATOR gen(brismark({0xF1234, 0x5678, 1, 2}));
  ASSERT_EQ(gen->get_s4_setup_size(), 136U);
  BUFFER setup(34);
  ASSERT_TRUE(gen->copy_s4_setup(setup.data(), 136));
  // Each pair of masks makes one word, the low 16 bits of the second above those of the first:
  // 0xF1234 and 0x5678 give 0x56781234. The words after the last pair are zero.
  std::vector<std::uint32_t> expected{11, 22, 0x56781234, 0x00020001};
  expected.resize(34);
  EXPECT_EQ(setup.words(), expected);

  // Two words and 32 pairs fill the 34 words exactly. A 33rd pair overflows the setup, and this
  // fails even when only 4 bytes are asked for, as the limit applies to the whole setup.
  EXPECT_TRUE(TEST_GENERATOR(brismark(std::vector<std::uint32_t>(2 * 32)))->copy_s4_setup(setup.data(), 136));
  const TEST_GENERATOR too_many(brismark(std::vector<std::uint32_t>(2 * 33)));
  EXPECT_INTERNAL_ERROR(too_many->copy_s4_setup(setup.data(), 4), "bytes_written <= m_s4_setup_size");
  SAMPLE_PCF_SET pcfs = brismark({});
  // An argument without values counts as missing.
  pcfs.device().argument(ARRAY, NPCF_ARGUMENT_CORE_IP_START, 1, {});
  const TEST_GENERATOR no_start(pcfs);
  EXPECT_INTERNAL_ERROR(no_start->copy_s4_setup(setup.data(), 4), "arg != nullptr");
}

TEST(S4Setup, OfOtherFamiliesDoesNotExist) {
  const TEST_GENERATOR gen(SAMPLE_PCF_SET(NPCF_FAMILY_SELVANE, NPCF_DEVICE_SE1));
  EXPECT_EQ(gen->get_s4_setup_size(), 0U);
  EXPECT_REFUSED(gen->copy_s4_setup(BUFFER(1).data(), 4), "m_s4_setup_size > 0");
}

TEST(DecompSetup, AnnouncesACodebookInPages) {
  const TEST_GENERATOR gen(orvik());
  BUFFER record(11);
  EXPECT_EQ(gen->copy_decomp_setup(record.data(), 44, 1, nullptr, NPCF_BLOCK_CRAM, false), 24U);
  // The second word is the record's length in bytes and the third the number of 4096-byte pages:
  // the 2048 bytes for CRAM fit in one, the 4104 for CRAM_HIPI need two. The fourth is the thread
  // index. The last flag sets the sixth word and adds four zero words, which makes 40 bytes.
  EXPECT_THAT(record.words(), ElementsAre(0x15, 24, 1, 1, 2, 0, UNTOUCHED, UNTOUCHED, UNTOUCHED, UNTOUCHED, UNTOUCHED));
  EXPECT_EQ(gen->copy_decomp_setup(record.data(), 44, 0, nullptr, NPCF_BLOCK_CRAM_HIPI, true), 24U);
  EXPECT_THAT(record.words(), ElementsAre(0x15, 40, 2, 0, 2, 1, 0, 0, 0, 0, UNTOUCHED));

  EXPECT_REFUSED(gen->copy_decomp_setup(record.data(), 44, 2, nullptr, 0, false), "DC thread index (2) must be < 2");
  // One byte short of the 40 that the longer record needs.
  EXPECT_REFUSED(gen->copy_decomp_setup(record.data(), 39, 0, nullptr, NPCF_BLOCK_CRAM, true), "bytes >= data_size");
  EXPECT_REFUSED(gen->copy_decomp_setup(record.data(), 44, 0, nullptr, 0, false), "data_size > 0");
}

TEST(Codebook, HasEachCodeInTheLowestOrHighestByteOfItsWord) {
  const TEST_GENERATOR gen(orvik());
  EXPECT_EQ(gen->get_morvik_codebook_size(NPCF_BLOCK_CRAM), 2048U);
  for (const bool low_byte : {true, false}) {
    std::vector<std::uint8_t> expected(2048);
    for (std::size_t literal = 0; literal < 256; ++literal) {
      // Literal 3 has the code 252, at offset 24 for the low byte or 31 for the high one. The
      // other seven bytes must be written as zero, which the 0xEE fill of the copy brings out.
      expected[8 * literal + (low_byte ? 0 : 7)] = static_cast<std::uint8_t>(255 - literal);
    }
    std::vector<std::uint8_t> copied(2048, 0xEE);
    EXPECT_EQ(gen->copy_morvik_codebook(copied.data(), 2048, NPCF_BLOCK_CRAM, low_byte), 2048U);
    EXPECT_EQ(copied, expected);
  }
}

TEST(Codebook, ThatIsMissingOrDoesNotFitIsNotCopied) {
  const TEST_GENERATOR gen(orvik());
  BUFFER buffer(512);
  const auto copy = [&](std::uint32_t bytes, std::uint32_t type) {
    return gen->copy_morvik_codebook(buffer.data(), bytes, type, true);
  };
  EXPECT_REFUSED(copy(2047, NPCF_BLOCK_CRAM), "bytes >= BK_GZIP_MORVIK_CODEBOOK_SIZE");
  EXPECT_REFUSED(copy(2048, NPCF_BLOCK_ERAM), "p != nullptr");
  EXPECT_REFUSED(copy(2048, NPCF_BLOCK_CRAM_HIPI),
                 "GZIP_MORVIK_LITERALS_CRAM_HIPI codebook size (4104) can't be greater than buffer size (2048)");

  gen->set_util_debug_level(1);
  testing::internal::CaptureStderr();
  // An unknown block type, a block that the device lacks and a block without the parameter all
  // give 0, and at this debug level the reason goes to stderr.
  EXPECT_EQ(copy(2048, 114), 0U);
  EXPECT_EQ(gen->get_morvik_codebook_size(NPCF_BLOCK_PAD1), 0U);
  EXPECT_EQ(gen->get_morvik_codebook_size(NPCF_BLOCK_BBUS), 0U);
  EXPECT_THAT(
      testing::internal::GetCapturedStderr(),
      testing::AllOf(testing::HasSubstr("block type (114) not found"), testing::HasSubstr("block type (22) not found"),
                     testing::HasSubstr("param size is zero for param type (GZIP_MORVIK_LITERALS)")));
  gen->set_util_debug_level(0);
  // Covers each copy above: one that fails must not write even a part.
  EXPECT_THAT(buffer.words(), testing::Each(UNTOUCHED));
}

TEST(Codebook, TypesAreThoseOfTheDataBlocksOrElseOfTheSectorArray) {
  SAMPLE_PCF_SET pcfs = orvik();
  // The 1 shows whether the call touches the list: without a loaded device it stays, with one it
  // is replaced.
  std::vector<std::uint32_t> types{1};
  EXPECT_TRUE(UNLOADED_GENERATOR(pcfs)->get_morvik_codebook_types(types));
  EXPECT_THAT(types, ElementsAre(1));
  EXPECT_TRUE(TEST_GENERATOR(pcfs)->get_morvik_codebook_types(types));
  EXPECT_THAT(types, ElementsAre(37, 65));

  // A codebook on a data block hides those of the sector array. Its 255 entries make 2040 bytes,
  // which the list of types lets pass but the size check does not.
  pcfs.device().parameter(NPCF_BLOCK_BBUS, NPCF_PARAMETER_GZIP_MORVIK_LITERALS, codebook(255));
  const TEST_GENERATOR gen(pcfs);
  EXPECT_TRUE(gen->get_morvik_codebook_types(types));
  EXPECT_THAT(types, ElementsAre(46));
  EXPECT_INTERNAL_ERROR(gen->get_morvik_codebook_size(46), "codebook_size >= BK_GZIP_MORVIK_CODEBOOK_SIZE");

  // This device has neither a data block nor a sector array to take the types from.
  SAMPLE_PCF_SET flat(NPCF_FAMILY_VELSHAR, NPCF_DEVICE_VELSHAR1);
  flat.family().static_block(NPCF_BLOCK_PAD1, 1);
  EXPECT_REFUSED(TEST_GENERATOR(flat)->get_morvik_codebook_types(types), "eblock != nullptr");
}

TEST(PredictionSettings, FollowTheLayout) {
  const TEST_GENERATOR gen(orvik());
  // Asks anew on each call, as the settings follow the mode that is set at that moment.
  const auto words = [&] { return std::vector{gen->get_2d_pred_settings(0), gen->get_2d_pred_settings(1)}; };
  EXPECT_THAT(words(), ElementsAre(56 << 12 | 644, 0));
  gen->get_mgr_param()->four_cnoc_mode = 1;
  EXPECT_THAT(words(), ElementsAre(8 << 16 | 18, 0x32651034));
  EXPECT_REFUSED(gen->get_2d_pred_settings(2), "wrd_idx == 0 || wrd_idx == 1");
}

}  // namespace

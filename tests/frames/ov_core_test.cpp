// The CRAM and ERAM frames of the sectors of the two layouts.
#include "frames_fixture.h"
#include "pcf/sample_core_pcf.h"

namespace {

using ::testing::HasSubstr;

// With these switches a frame is the bare payload, and CRAM bits go out in the plain form.
const FBGEN_MGR_PARAM NO_HEADERS{.skip_sector_headers = 1, .cram_dr_mode = 0};

// Bit 0 is the lowest bit of byte 0, so bit 10 is bit 2 of byte 1. The 64-bit index leaves room
// for a row times its columns.
bool bit_of(const BYTES& bytes, std::uint64_t bit) { return (bytes[bit / 8] >> (bit % 8) & 1) != 0; }

// A four-CNOC sector whose ERAM has a spare block row between its rows.
struct FOUR_CNOC_ERAM {
  // The order of the members matters: gen is built from cram and eram, image takes its size from
  // eram, and block refers into gen.
  const SAMPLE_CRAM_GEOMETRY cram;
  const SAMPLE_ERAM_GEOMETRY eram{.block_rows = 3, .spare_rows = {1}};
  TEST_GENERATOR gen{sample_core_pcfs(NPCF_FAMILY_BRISMARK, NPCF_DEVICE_BK6, 1, 1, cram, eram),
                     {.skip_sector_headers = 1, .four_cnoc_mode = 1, .cram_dr_mode = 0}};
  BYTES image = random_bytes(eram.image_bits() / 8, 5, 0.3);
  FBGEN_DBLOCK& block = *gen.sector(0, 0).find_block_as<FBGEN_DBLOCK>(NPCF_BLOCK_ERAM);

  FOUR_CNOC_ERAM() { block.set_data(FBGEN_BLOCK_DATA_ERAM, image.data(), eram.image_bits(), nullptr); }

  // A frame is one memory block, its last row first; the spare block row is skipped.
  BYTES expected_frame(std::uint32_t frame) const {
    // The three block rows that are sent lie at 0, 2 and 3 in the image, since the spare one at 1
    // takes up space there too. Frames of the second and third therefore read one block row
    // further on.
    const std::uint32_t block_row = frame / eram.blocks_across;
    const std::uint32_t first_row = (block_row + (block_row >= 1 ? 1 : 0)) * eram.rows_per_block;
    const std::uint32_t first_col = frame % eram.blocks_across * eram.cols_per_block;
    BYTES bytes(eram.rows_per_block * eram.cols_per_block / 8);
    std::uint64_t out = 0;
    // The test comes before the decrement, so the rows go down to first_row itself and the loop
    // also ends properly when first_row is 0.
    for (std::uint32_t row = first_row + eram.rows_per_block; row-- > first_row;) {
      for (std::uint32_t col = 0; col < eram.cols_per_block; ++col, ++out) {
        cvtl_set_bit(bytes.data(), out, bit_of(image, std::uint64_t{row} * eram.col_count() + first_col + col));
      }
    }
    return bytes;
  }
};

TEST(OvEramFrames, SkipTheSpareRowsOnEveryRunAndInEveryRange) {
  FOUR_CNOC_ERAM f;
  FRAMES expected;
  for (std::uint32_t frame = 0; frame < f.eram.block_rows * f.eram.blocks_across; ++frame) {
    expected.push_back(f.expected_frame(frame));
  }
  // The second run shows that the spare row is skipped afresh each time, and not on the first pass
  // alone.
  for (int run = 0; run < 2; ++run) {
    ASSERT_TRUE(f.gen->do_all_blocks()) << msg_last_error();
    EXPECT_TRUE(frames_of(f.block) == expected) << "run " << run;
    f.gen->reset_all_blocks();
  }
  // A range that starts after the spare row.
  f.block.clear_frames();
  // The range includes its end, so this makes two frames.
  ASSERT_TRUE(f.gen.sector(0, 0).do_partial_block("ERAM", 3, 4)) << msg_last_error();
  EXPECT_TRUE(frames_of(f.block) == (FRAMES{expected[3], expected[4]}));
}

struct PLAIN_CRAM {
  const SAMPLE_CRAM_GEOMETRY cram{};
  TEST_GENERATOR gen{sample_core_pcfs(NPCF_FAMILY_ORVIK, NPCF_DEVICE_OV7, 1, 1, cram, {}), NO_HEADERS};
  FBGEN_DBLOCK& block = *gen.sector(0, 0).find_block_as<FBGEN_DBLOCK>(NPCF_BLOCK_CRAM);
};

TEST(OvCramFrames, NeedAnImageOfTheRightSizeOrNone) {
  PLAIN_CRAM f;
  // One byte longer than needed, so that the size with 8 bits too many still lies within the
  // buffer.
  const BYTES image(f.cram.image_bits() / 8 + 1, 0xFF);
  // Size 0 counts as no image here, even with a real pointer: the run succeeds and makes no frame.
  f.block.set_data(FBGEN_BLOCK_DATA_CRAM, image.data(), 0, nullptr);
  EXPECT_TRUE(f.gen->do_all_blocks()) << msg_last_error();
  EXPECT_EQ(f.block.get_number_of_frames(), 0U);

  // One byte too few and one too many. The full run, the partial run and the dump must each refuse
  // both.
  for (const std::uint32_t bits : {f.cram.image_bits() - 8, f.cram.image_bits() + 8}) {
    f.block.set_data(FBGEN_BLOCK_DATA_CRAM, image.data(), bits, nullptr);
    f.gen->reset_all_blocks();
    EXPECT_FALSE(f.gen->do_all_blocks()) << bits;
    EXPECT_THAT(msg_last_error(), HasSubstr("Mismatch in user data size")) << bits;
    EXPECT_FALSE(f.gen.sector(0, 0).do_partial_block("CRAM", 0, 0)) << bits;
    EXPECT_THAT(msg_last_error(), HasSubstr("Mismatch in user data size")) << bits;
    EXPECT_FALSE(f.gen->dump_expected_data(f.gen.folder().path("dump"))) << bits;
  }
}

TEST(OvCramFrames, ThatCannotBeDumpedAreAnInputError) {
  PLAIN_CRAM f;
  const BYTES image(f.cram.image_bits() / 8, 0x5A);
  f.block.set_data(FBGEN_BLOCK_DATA_CRAM, image.data(), f.cram.image_bits(), nullptr);
  // A regular file cannot hold a directory, so no dump can be written below it. Only the presence
  // of a message is checked, not its wording.
  const std::string file = f.gen.folder().write("file", "");
  EXPECT_FALSE(f.gen->dump_expected_data(file + "/below"));
  EXPECT_NE(msg_last_error(), "");
}

// 0xFFFFFFFE and 0xFFFFFFFF in a bit map name no SOF bit.
TEST(OvCramFrames, LeaveTheBitsOfUnmappedEntriesClear) {
  const SAMPLE_CRAM_GEOMETRY cram;
  SAMPLE_PCF_SET pcfs = sample_core_pcfs(NPCF_FAMILY_ORVIK, NPCF_DEVICE_OV7, 1, 1, cram, {});
  std::vector<std::uint32_t> map = cram.bit_map(false);
  map[0] = 0xFFFFFFFE;
  map[3] = 0xFFFFFFFF;
  pcfs.sector_device().row_argument(NPCF_BLOCK_CRAM, NPCF_ARGUMENT_RBF_TO_SOF_MAP, map);
  TEST_GENERATOR gen(pcfs, NO_HEADERS);
  FBGEN_DBLOCK& block = *gen.sector(0, 0).find_block_as<FBGEN_DBLOCK>(NPCF_BLOCK_CRAM);
  // With every image bit set, a clear bit in a frame can only come from an entry without a source,
  // wherever the rest of the map points.
  const BYTES image(cram.image_bits() / 8, 0xFF);
  block.set_data(FBGEN_BLOCK_DATA_CRAM, image.data(), cram.image_bits(), nullptr);
  ASSERT_TRUE(gen->do_all_blocks()) << msg_last_error();
  for (const BYTES& frame : frames_of(block)) {
    // Entries 0 and 3 are the unmapped ones, so the first byte loses bits 0 and 3: 0xFF - 1 - 8 =
    // 0xF6.
    EXPECT_EQ(frame[0], 0xF6);
    EXPECT_EQ(frame[1], 0xFF);
  }
}

// A sector's CRAM frame read bit by bit from the rules: the plain and header forms place the bits of the SOF frame by
// the bit map, the S4 forms code them four bits at a time, by pairs of the map or by the 4-bit mask, and the S4 lists
// change the code of a pair with one bit set when a bit that they name is set.
struct OV_CRAM_ORACLE {
  // The oracle keeps references and a plain pointer, so the geometry, the image and the generator
  // that owns the lists must outlive it.
  const SAMPLE_CRAM_GEOMETRY& cram;
  const BYTES& image;
  const S4_SII_LIST* lists = nullptr;

  std::uint32_t cols() const { return cram.frame_bits(); }
  bool sof_bit(std::uint32_t sof, std::uint64_t bit) const { return bit_of(image, std::uint64_t{sof} * cols() + bit); }

  // Codes bits p and p + 1 of a SOF frame, with p as the low bit of the code. Pairs with none or
  // both set keep their codes 0 and 3, as does any pair of a frame without a list.
  std::uint32_t pair_code(std::uint32_t sof, std::uint32_t p) const {
    const std::uint32_t v = (sof_bit(sof, p) ? 1 : 0) | (sof_bit(sof, p + 1) ? 2 : 0);
    if ((v != 1 && v != 2) || lists == nullptr || sof >= lists->size() || !(*lists)[sof].has_value()) {
      return v;
    }
    const S4_BIT_LIST& list = *(*lists)[sof]->get_data_list().front();
    // A listed bit is named by its SOF frame and its column, so it may lie in another frame than
    // the pair it affects.
    const auto is_set = [&](const S4_SI& si) { return bit_of(image, std::uint64_t{cols()} * si.m_row + si.m_column); };
    // The list is searched by the bit that is set: p for code 1, p + 1 for code 2. A pair that has
    // no listed code keeps its own.
    return s4_listed_code(list, p + (v == 2 ? 1 : 0), is_set).value_or(v);
  }

  // DR0, then DR1 `gap` bytes further on; behind `headers` bytes of packet headers in front of each.
  BYTES plain(std::uint32_t sof, std::uint32_t headers, std::uint32_t gap) const {
    const std::vector<std::uint32_t> dras = cram.dras();
    const std::vector<std::uint32_t> map = cram.bit_map(false);
    BYTES core((dras[0] + dras[1]) / 8 + 2 * headers + gap);
    for (std::uint32_t b = 0; b < cols(); ++b) {
      // DR1 bits move past a second set of headers and the gap. With no headers, a DR0 of 288 bits
      // and a gap of 4 bytes, bit 288 goes to 320.
      const std::uint64_t at = 8 * std::uint64_t{headers} + (b < dras[0] ? b : 8 * (headers + gap) + b);
      cvtl_set_bit(core.data(), at, sof_bit(sof, map[b]));
    }
    if (headers > 0) {
      const std::uint32_t words[] = {dras[0] / 32, dras[1] / 32};
      const std::uint32_t operations[] = {3, 5};
      const std::uint32_t offsets[] = {0x24000, 0x25000};
      std::size_t at = 0;
      for (int dr = 0; dr < 2; ++dr) {
        // Each DR gets its own packet, whose total length counts the header words as well as the
        // data words. DR0 and DR1 differ in operation and offset.
        BYTES packet(SAMPLE_PACKET_HEADER_BYTES);
        // The sector at array position (0, 0) has CNOC address (1, 3).
        put_packet_headers(packet, headers / 4 + words[dr], 1, 3, operations[dr], words[dr], 0, offsets[dr]);
        std::ranges::copy(packet, core.begin() + static_cast<std::ptrdiff_t>(at));
        // The second packet follows the words of DR0 directly, so it meets the DR1 bits placed
        // above only when gap is 0.
        at += headers + 4 * words[dr];
      }
    }
    return core;
  }

  BYTES s4_pairs(std::uint32_t sof) const {
    const std::vector<std::uint32_t> map = cram.bit_map(false);
    // Two bits become a code of four, so the frame is twice as long as the SOF frame.
    BYTES core(2 * (cols() / 8));
    for (std::uint32_t e = 0; e < cols() / 2; ++e) {
      // Only the even entries of the map are read. The other bit of a pair is taken to be the next
      // one in the SOF frame.
      put_bits(core, 4 * e, 4, pair_code(sof, map[2 * e]));
    }
    return core;
  }

  BYTES s4_mask(std::uint32_t sof) const {
    const std::vector<std::uint32_t> mask = cram.s4_mask();
    BYTES core(mask.size() / 2);
    for (std::uint32_t e = 0; e < mask.size(); ++e) {
      std::uint32_t code = 0;
      // This value has its top bit set as well, so it must be caught before the test for pairs.
      if (mask[e] == 0xFFFFFFFF) {
        code = 0;
      } else if ((mask[e] & 0x80000000) == 0) {
        for (std::uint32_t k = 0; k < 4; ++k) {
          // Four bits copied uncoded, downwards from the one named: an entry of 7 puts bits 7, 6,
          // 5 and 4 into bits 0 to 3 of the code.
          code |= (sof_bit(sof, mask[e] - k) ? 1U : 0U) << k;
        }
      } else {
        // The entry names the upper bit of a pair, and flipping its lowest bit gives the lower
        // one: 0x80000005 stands for bits 4 and 5.
        code = pair_code(sof, (mask[e] & 0x7FFFFFFF) ^ 1);
      }
      put_bits(core, 4 * e, 4, code);
    }
    return core;
  }
};

struct OV_CRAM_FORM_CASE {
  const char* name;
  FBGEN_MGR_PARAM switches;
  std::uint32_t dr0_bits;  // 0 for the sample's own
  bool s4_bit_lists;
};

// Runs one random image through each form. The oracle picks its form by the name of the case, so a
// renamed S4 case would be checked as plain.
TEST(OvCramFrames, PlaceTheBitsOfEachSofFrameInTheFormOfTheRun) {
  const OV_CRAM_FORM_CASE cases[] = {
      {"headers", {.skip_sector_headers = 0, .cram_dr_mode = 0}, 0, false},
      {"gap", NO_HEADERS, 288, false},
      {"S4 pairs", {.skip_sector_headers = 1, .cram_dr_mode = 2}, 0, true},
      {"S4 mask", {.skip_sector_headers = 1, .cram_dr_mode = 3}, 0, true},
  };
  for (const OV_CRAM_FORM_CASE& c : cases) {
    const SAMPLE_CRAM_GEOMETRY cram{.dr0_bits = c.dr0_bits, .s4_bit_lists = c.s4_bit_lists};
    const TEST_GENERATOR gen(sample_core_pcfs(NPCF_FAMILY_ORVIK, NPCF_DEVICE_OV7, 1, 1, cram, {}), c.switches);
    FBGEN_DBLOCK& block = *gen.sector(0, 0).find_block_as<FBGEN_DBLOCK>(NPCF_BLOCK_CRAM);
    const BYTES image = random_bytes(cram.image_bits() / 8, 11, 0.4);
    block.set_data(FBGEN_BLOCK_DATA_CRAM, image.data(), cram.image_bits(), nullptr);
    ASSERT_TRUE(gen->do_all_blocks()) << c.name << ": " << msg_last_error();

    const OV_CRAM_ORACLE oracle{cram, image, gen.sector(0, 0).get_device_info()->get_s4_list()};
    // Makes sure that the S4 cases really have lists; without them the changed codes would go
    // untested.
    ASSERT_EQ(oracle.lists != nullptr, c.s4_bit_lists) << c.name;
    // A DR0 that does not fill whole 64-bit units is padded by 4 bytes: 288 leaves 32 bits over.
    const bool gap = cram.dras()[0] % 64 != 0;
    FRAMES expected;
    // The frames go out in the order of the frame map, not in that of the SOF frames.
    for (const std::uint32_t sof : cram.frame_map()) {
      const std::string form = c.name;
      expected.push_back(
          form == "S4 pairs" ? oracle.s4_pairs(sof)
          : form == "S4 mask"
              ? oracle.s4_mask(sof)
              : oracle.plain(sof, c.switches.skip_sector_headers == 0 ? SAMPLE_PACKET_HEADER_BYTES : 0, gap ? 4 : 0));
    }
    EXPECT_TRUE(frames_of(block) == expected) << c.name;
  }
}

// Takes the S4 pairs switches but leaves the headers on. The generator can still be built; it is
// the run that fails.
TEST(OvCramFrames, InS4WithHeadersAreAnInputError) {
  const SAMPLE_CRAM_GEOMETRY cram;
  const TEST_GENERATOR gen(sample_core_pcfs(NPCF_FAMILY_ORVIK, NPCF_DEVICE_OV7, 1, 1, cram, {}),
                           {.skip_sector_headers = 0, .cram_dr_mode = 2});
  FBGEN_DBLOCK& block = *gen.sector(0, 0).find_block_as<FBGEN_DBLOCK>(NPCF_BLOCK_CRAM);
  const BYTES image(cram.image_bits() / 8, 0x3C);
  block.set_data(FBGEN_BLOCK_DATA_CRAM, image.data(), cram.image_bits(), nullptr);
  EXPECT_FALSE(gen->do_all_blocks());
  EXPECT_EQ(msg_last_error(), "S4 and LSM mode not supported");
}

// With headers, each memory block follows the packet headers and its ERAM_HEADER, and the last block of a row of the
// grid ends in 40 zero bytes for each block of the row. In the four-CNOC layout the addresses of a row end below 5.
TEST(OvEramFrames, CarryEachMemoryBlockBehindThePacketHeadersAndItsEramHeader) {
  // first_address is the address of the first block in each row. From 5 - 2 = 3, a row of two
  // blocks has addresses 3 and 4.
  struct CASE {
    NPCF_FAMILY_TYPE family;
    NPCF_DEVICE_TYPE device;
    FBGEN_MGR_PARAM switches;
    SAMPLE_ERAM_GEOMETRY eram;
    std::uint32_t first_address;
  };
  const CASE cases[] = {
      {NPCF_FAMILY_ORVIK, NPCF_DEVICE_OV7, {.skip_sector_headers = 0, .cram_dr_mode = 0}, {}, 0},
      {NPCF_FAMILY_BRISMARK,
       NPCF_DEVICE_BK6,
       {.skip_sector_headers = 0, .four_cnoc_mode = 1, .cram_dr_mode = 0},
       {.block_rows = 2, .spare_rows = {1}},
       5 - 2},
  };
  for (const CASE& c : cases) {
    const SAMPLE_ERAM_GEOMETRY& eram = c.eram;
    const TEST_GENERATOR gen(sample_core_pcfs(c.family, c.device, 1, 1, {}, eram), c.switches);
    FBGEN_DBLOCK& block = *gen.sector(0, 0).find_block_as<FBGEN_DBLOCK>(NPCF_BLOCK_ERAM);
    const BYTES image = random_bytes(eram.image_bits() / 8, 7, 0.4);
    block.set_data(FBGEN_BLOCK_DATA_ERAM, image.data(), eram.image_bits(), nullptr);
    ASSERT_TRUE(gen->do_all_blocks()) << msg_last_error();

    // Block rows of the image that carry data. With two of them and a spare one at 1, these are 0
    // and 2.
    std::vector<std::uint32_t> sent_block_rows;
    for (std::uint32_t row = 0; row < eram.block_rows + eram.spare_rows.size(); ++row) {
      if (std::ranges::count(eram.spare_rows, row) == 0) {
        sent_block_rows.push_back(row);
      }
    }
    // The ERAM_HEADER takes 8 bytes behind the packet headers.
    constexpr std::uint32_t HEADERS = SAMPLE_PACKET_HEADER_BYTES + 8;
    const std::uint32_t across = eram.blocks_across;
    FRAMES expected;
    for (std::uint32_t frame = 0; frame < eram.block_rows * across; ++frame) {
      const std::uint32_t column = frame % across;
      const bool ends_row = column + 1 == across;
      // The bytes start as zero, so the 40 for each block at the end of a row need no further
      // writing.
      BYTES bytes(HEADERS + eram.rows_per_block * eram.cols_per_block / 8 + (ends_row ? 40 * across : 0));
      // The length in words covers the whole frame, trailing zeros included. The last block of a
      // row has operation 6 in place of 4.
      put_packet_headers(bytes, static_cast<std::uint32_t>(bytes.size() / 4), 1, 3, ends_row ? 6 : 4, 0, 0, 0x26000);
      // The first byte of the ERAM_HEADER is the address of the block, and its upper half word the
      // number of rows. The rest stays 0.
      put_bits(bytes, 8 * SAMPLE_PACKET_HEADER_BYTES, 8, c.first_address + column);
      put_bits(bytes, 8 * SAMPLE_PACKET_HEADER_BYTES + 16, 16, eram.rows_per_block);
      const std::uint32_t first_row = sent_block_rows[frame / across] * eram.rows_per_block;
      std::uint64_t out = 8 * HEADERS;
      for (std::uint32_t row = first_row + eram.rows_per_block; row-- > first_row;) {
        for (std::uint32_t col = 0; col < eram.cols_per_block; ++col, ++out) {
          cvtl_set_bit(bytes.data(), out,
                       bit_of(image, std::uint64_t{row} * eram.col_count() + column * eram.cols_per_block + col));
        }
      }
      expected.push_back(std::move(bytes));
    }
    EXPECT_TRUE(frames_of(block) == expected) << c.family;
  }
}

// Each SOF frame is dumped as a line, last bit first, after the device's swaps of its bits.
TEST(OvCramFrames, DumpEachSofFrameWithItsBitsSwappedAsTheDeviceReadsThem) {
  const SAMPLE_CRAM_GEOMETRY cram;
  // Position and kind. Kind 3 does nothing.
  const std::vector<std::uint32_t> swaps{0, 0, 8, 1, 100, 2, 200, 4, 300, 5, 400, 3};
  SAMPLE_PCF_SET pcfs = sample_core_pcfs(NPCF_FAMILY_ORVIK, NPCF_DEVICE_OV7, 1, 1, cram, {});
  pcfs.sector_device().argument(NPCF_BLOCK_CRAM, NPCF_ARGUMENT_CRAM_BIT_SWAP_IDX, 2, swaps);
  const BYTES image = random_bytes(cram.image_bits() / 8, 3, 0.5);

  using SWAP = std::pair<std::uint32_t, std::uint32_t>;
  // Indexed by kind, with offsets from the swap's position. Kinds 1 and 2 are empty because they
  // copy bits instead, and kind 3 because it changes nothing.
  const std::vector<std::vector<SWAP>> exchanges{{{1, 2}, {2, 4}, {3, 6}, {5, 6}},
                                                 {},
                                                 {},
                                                 {},
                                                 {{0, 56}, {1, 57}},
                                                 {{0, 4}, {1, 6}, {2, 4}, {3, 4}, {4, 5}, {5, 7}}};
  // Source and target of the copies of kinds 1 and 2; the first entry only fills the place of kind
  // 0.
  const std::vector<SWAP> copies{{}, {3, 32}, {0, 60}};
  for (const bool forward : {true, false}) {
    FBGEN_MGR_PARAM switches = NO_HEADERS;
    switches.dr_swap_forward = forward ? 1 : 0;
    const TEST_GENERATOR gen(pcfs, switches);
    FBGEN_DBLOCK& block = *gen.sector(0, 0).find_block_as<FBGEN_DBLOCK>(NPCF_BLOCK_CRAM);
    block.set_data(FBGEN_BLOCK_DATA_CRAM, image.data(), cram.image_bits(), nullptr);
    const std::string path = gen.folder().path("cram.img");
    // The dump reads the image set above, with no run of the block before it.
    block.dump_expected_data(path);

    std::string expected;
    const std::uint32_t cols = cram.frame_bits();
    for (std::uint32_t frame = 0; frame < cram.frame_count(); ++frame) {
      std::vector<bool> row(cols);
      for (std::uint32_t bit = 0; bit < cols; ++bit) {
        row[bit] = bit_of(image, std::uint64_t{frame} * cols + bit);
      }
      // The swaps work on the same row one after another, so a later one sees what the earlier
      // ones left.
      for (std::size_t i = 0; i < swaps.size(); i += 2) {
        const std::uint32_t p = swaps[i];
        const std::uint32_t kind = swaps[i + 1];
        if (kind == 1 || kind == 2) {
          // Two neighbouring bits are copied, not exchanged, so those at the target are lost. Kind
          // 1 at position 8 copies bits 11 and 12 onto 40 and 41 going forward, and the other way
          // round going back.
          const auto [a, b] = forward ? copies[kind] : SWAP{copies[kind].second, copies[kind].first};
          row[p + b] = row[p + a];
          row[p + b + 1] = row[p + a + 1];
          continue;
        }
        std::vector<SWAP> steps = exchanges[kind];
        if (!forward) {
          // The exchanges share bits, so their order counts. Kind 0 at position 0 takes bit 1 to 2
          // and then to 4; only the reversed order brings it back from 4 to 1.
          std::ranges::reverse(steps);
        }
        for (const auto& [a, b] : steps) {
          // The elements of a vector of bool are proxies, which this static swap accepts as they
          // are.
          std::vector<bool>::swap(row[p + a], row[p + b]);
        }
      }
      for (std::uint32_t bit = cols; bit-- > 0;) {
        expected += row[bit] ? '1' : '0';
      }
      expected += '\n';
    }
    EXPECT_EQ(read_file(path), expected) << forward;
  }
}

}  // namespace

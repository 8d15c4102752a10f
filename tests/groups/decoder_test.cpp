// The strongest test of a group's stream: what a device would receive, decoded by the test's own decoder, must give
// back the frames that the blocks made.
#include <fstream>
#include <set>

#include <gtest/gtest-spi.h>

#include "fbgen_imblock_group.h"
#include "fbgen_itop_bitstream.h"
#include "pcf/sample_core_pcf.h"
#include "stream_decoder.h"
#include "test_generator.h"
#include "written_stream.h"

namespace {

constexpr std::uint32_t BLOCK_BYTES = STREAM_BLOCK_BYTES;
// 256 literals of 8 bytes each.
constexpr std::uint32_t CODEBOOK_BYTES = 2048;
constexpr double DENSITY = 0.1;

using SEQUENCE = std::vector<BYTES>;

// The modes are built by position, so a new field belongs at the end, with a default. The type
// doubles as the name under which the tests look up the block.
struct MODE {
  FBGEN_LAYOUT layout;
  const char* type;
  bool codebook;
  bool interleave;
  bool level0;
  bool odd = false;  // threads of one and of three sectors
  std::uint32_t pr_mode = 0;
  bool one_thread = false;  // of all four sectors
};

// Leaves out pr_mode and one_thread. GoogleTest needs unique names within a suite, so modes that
// differ only in those two cannot both be named by this.
std::string name_of(const MODE& mode) {
  return std::string(mode.layout == FBGEN_LAYOUT::FOUR_CNOC ? "four-CNOC " : "plain ") + mode.type +
         (mode.codebook ? " codebook" : "") + (mode.interleave ? " interleaved" : "") +
         (mode.level0 ? " level 0" : "") + (mode.odd ? " odd" : "");
}

// The sectors of each thread, by array position. In the four-CNOC layout a thread takes one column.
std::vector<std::vector<std::pair<std::uint32_t, std::uint32_t>>> threads_of(const MODE& mode) {
  // Each branch returns a list for both threads, an empty one where a thread has no sectors,
  // because the tests index the result by thread.
  if (mode.one_thread) {
    return {{{0, 0}, {0, 1}, {1, 0}, {1, 1}}, {}};
  }
  if (mode.layout == FBGEN_LAYOUT::FOUR_CNOC) {
    // Only the four-CNOC layout looks at `odd`: thread 0 then takes three sectors, and sector (1,
    // 1) is in no group. The types are spelled out because a braced list cannot be an operand of
    // the conditional operator.
    return mode.odd
               ? std::vector<std::vector<std::pair<std::uint32_t, std::uint32_t>>>{{{0, 0}, {0, 1}, {1, 0}}, {}}
               : std::vector<std::vector<std::pair<std::uint32_t, std::uint32_t>>>{{{0, 0}, {0, 1}}, {{1, 0}, {1, 1}}};
  }
  return {{{0, 0}, {1, 0}, {0, 1}}, {{1, 1}}};
}

class DecodedGroup : public ::testing::TestWithParam<MODE> {
 protected:
  DecodedGroup()
      : m_gen(sample_core_pcfs(GetParam().layout == FBGEN_LAYOUT::FOUR_CNOC ? NPCF_FAMILY_BRISMARK : NPCF_FAMILY_ORVIK,
                               GetParam().layout == FBGEN_LAYOUT::FOUR_CNOC ? NPCF_DEVICE_BK6 : NPCF_DEVICE_OV7, 2, 2,
                               m_cram, m_eram),
              {.skip_sector_headers = 1,
               .compress = 1,
               .comp_level0 = GetParam().level0 ? std::uint8_t{1} : std::uint8_t{0},
               .codebook_enable = GetParam().codebook ? std::uint8_t{1} : std::uint8_t{0},
               .pr_mode = GetParam().pr_mode,
               .four_cnoc_mode = fbgen_four_cnoc_mode(GetParam().layout),
               .cram_dr_mode = 0}) {
    // Each image gets its own seed, 1 to 8. The tests compare sets of frames, in which two equal
    // blocks would merge into one.
    unsigned seed = 1;
    for (std::uint32_t x = 0; x < 2; ++x) {
      for (std::uint32_t y = 0; y < 2; ++y) {
        // The images go in as CRAM, then ERAM, for each sector with y running fastest, so the CRAM
        // image of sector (x, y) is at 4 * x + 2 * y. CramFrames relies on this order.
        BYTES& cram = m_images.emplace_back(random_bytes(m_cram.image_bits() / 8, seed++, DENSITY));
        block(x, y, "CRAM").set_data(FBGEN_BLOCK_DATA_CRAM, cram.data(), m_cram.image_bits(), nullptr);
        // Growing m_images can invalidate the reference `cram`, which is therefore not used below.
        // The image bytes themselves stay where they are, as the inner vectors are moved.
        BYTES& eram = m_images.emplace_back(random_bytes(m_eram.image_bits() / 8, seed++, DENSITY));
        block(x, y, "ERAM").set_data(FBGEN_BLOCK_DATA_ERAM, eram.data(), m_eram.image_bits(), nullptr);
      }
    }
  }

  // With false this is the generator's own block, not a copy, so the image set here is the one
  // that do_all_blocks() processes.
  FBGEN_IBLOCK& block(std::uint32_t x, std::uint32_t y, const std::string& name) {
    return *m_gen.sector(x, y).get_block(name, false);
  }

  // A block's frames as a thread sends them: whole words.
  SEQUENCE frames_of(const FBGEN_IBLOCK& data_block) const {
    SEQUENCE frames;
    for (std::uint32_t frame = 0; frame < data_block.get_number_of_frames(); ++frame) {
      BYTES& bytes = frames.emplace_back(data_block.get_frame_size(frame));
      data_block.get_frame_data(frame, bytes.data());
      // Rounds up with zero bytes: a frame of 5 bytes becomes 8.
      bytes.resize((bytes.size() + 3) / 4 * 4);
    }
    return frames;
  }

  // The stream as a host writes it: the codebook, then the group's descriptor and data.
  BYTES write_stream(BYTES& root) {
    // The pieces point to the members, so decode() has to fill these before it calls this. The
    // codebook and the data share a route, which is why decode() finds them joined in one run of
    // bytes.
    std::vector<ROUTED_PIECE> pieces;
    if (GetParam().codebook) {
      pieces.push_back({&m_codebook, FBGEN_OV_ROUTE_DATA});
    }
    pieces.push_back({&m_descriptor, FBGEN_OV_ROUTE_ACTION});
    pieces.push_back({&m_data, FBGEN_OV_ROUTE_DATA});
    return write_hashed_stream(m_gen, pieces, root);
  }

  // A group of the mode's threads, and the frames that each of them holds, by sector.
  std::unique_ptr<FBGEN_IMBLOCK_GROUP> make_group(std::vector<std::set<SEQUENCE>>& frames) {
    std::unique_ptr<FBGEN_IMBLOCK_GROUP> group(m_gen->create_group());
    group->set_group_type(GetParam().type, "");
    group->enable_interleaving(GetParam().interleave);
    for (std::uint32_t thread = 0; const auto& sectors : threads_of(GetParam())) {
      // A thread without sectors still gets its empty set, which keeps the index of `frames` equal
      // to the thread number.
      std::set<SEQUENCE>& held = frames.emplace_back();
      for (const auto& [x, y] : sectors) {
        EXPECT_TRUE(group->add_mblock(m_gen->get_meta_block("SECTOR_ARRAY", x, y), thread));
        // Reads the frames as they are now, so the blocks must have been processed before the
        // group is made.
        held.insert(frames_of(block(x, y, GetParam().type)));
      }
      ++thread;
    }
    return group;
  }

  // The group as a host writes it, decoded: for each thread, the records that are not waits, by slot.
  std::vector<std::map<std::uint32_t, SEQUENCE>> decode(FBGEN_IMBLOCK_GROUP& group) {
    // Needs a group whose data has been collected, since the sizes and the contents are taken from
    // it.
    const MODE& mode = GetParam();
    m_descriptor.resize(group.get_group_descriptor_size());
    EXPECT_TRUE(group.get_group_descriptor_data(m_descriptor.data(), m_descriptor.size()));
    m_data.resize(group.get_group_full_size() - m_descriptor.size());
    group.get_group_data(m_data.data(), m_data.size());
    if (mode.codebook) {
      m_codebook.resize(CODEBOOK_BYTES);
      const std::uint32_t block_type = block(0, 0, mode.type).block_type();
      EXPECT_EQ(m_gen->copy_morvik_codebook(m_codebook.data(), CODEBOOK_BYTES, block_type, true), CODEBOOK_BYTES);
    }

    BYTES root;
    const BYTES stream = write_stream(root);
    const std::vector<ROUTED_BLOCK> blocks = decode_hash_chain(stream, root, BLOCK_BYTES);
    EXPECT_FALSE(blocks.empty());
    // One flipped bit in the first, middle or last byte must break the hash chain. The macro
    // expects exactly one failure that mentions the digest, so the decoder has to report a broken
    // chain just once.
    for (const std::size_t at : {std::size_t{0}, stream.size() / 2, stream.size() - 1}) {
      BYTES tampered = stream;
      tampered[at] ^= 0x20;
      EXPECT_NONFATAL_FAILURE(decode_hash_chain(tampered, root, BLOCK_BYTES), "digest");
    }
    BYTES data;
    std::size_t descriptor_blocks = 0;
    for (const ROUTED_BLOCK& routed : blocks) {
      // The route tells the two kinds of block apart. Data blocks are joined in the order of the
      // stream, while descriptor blocks are only counted.
      if (routed.m_route == FBGEN_OV_ROUTE_DATA) {
        data.insert(data.end(), routed.m_bytes.begin(), routed.m_bytes.end());
      } else {
        EXPECT_EQ(routed.m_route, FBGEN_OV_ROUTE_ACTION);
        ++descriptor_blocks;
      }
    }
    // Rounded up, as the descriptor's last block may be partly filled.
    EXPECT_EQ(descriptor_blocks, (m_descriptor.size() + BLOCK_BYTES - 1) / BLOCK_BYTES);
    const std::span<const std::uint8_t> table = std::span(data).first(mode.codebook ? CODEBOOK_BYTES : 0);
    // The codebook has the first stream block to itself, though it fills only CODEBOOK_BYTES of
    // it, so the pages begin at the next block. Without a codebook they begin at 0 and the table
    // is empty.
    const std::span<const std::uint8_t> pages = std::span(data).subspan(mode.codebook ? BLOCK_BYTES : 0);

    std::vector<std::map<std::uint32_t, SEQUENCE>> slots(OV_MAX_DC_THREADS);
    const std::vector<BYTES> threads = split_group_pages(m_descriptor, pages);
    for (std::uint32_t thread = 0; thread < threads.size(); ++thread) {
      // A thread that sent nothing has no compressed stream to inflate, and its map of slots stays
      // empty.
      if (threads[thread].empty()) {
        continue;
      }
      // The layers come off in a fixed order: first the compression, then the codebook's
      // replacement of literals, and only then can the records be read.
      BYTES raw = inflate_raw(threads[thread]);
      if (mode.codebook) {
        undo_codebook(raw, table);
      }
      for (STREAM_RECORD& record : read_thread_stream(raw)) {
        if (record.m_type != STREAM_WAIT) {
          // Records keep their order within a slot, so interleaved blocks come apart into whole
          // sequences that compare directly with frames_of().
          slots[thread][record.m_slot].push_back(std::move(record.m_bytes));
        }
      }
    }
    return slots;
  }

  // Both geometries must stay declared before m_gen: members are initialised in this order, and
  // m_gen is built from them.
  const SAMPLE_CRAM_GEOMETRY m_cram;
  const SAMPLE_ERAM_GEOMETRY m_eram;
  TEST_GENERATOR m_gen;
  std::vector<BYTES> m_images;
  BYTES m_codebook;
  BYTES m_descriptor;
  BYTES m_data;
};

TEST_P(DecodedGroup, GivesBackEachBlocksFrames) {
  ASSERT_TRUE(m_gen->do_all_blocks()) << msg_last_error();
  std::vector<std::set<SEQUENCE>> expected;
  const std::unique_ptr<FBGEN_IMBLOCK_GROUP> group = make_group(expected);
  ASSERT_TRUE(group->collect_data(false)) << msg_last_error();
  const std::vector<std::map<std::uint32_t, SEQUENCE>> slots = decode(*group);
  ASSERT_EQ(slots.size(), OV_MAX_DC_THREADS);
  for (std::uint32_t thread = 0; thread < OV_MAX_DC_THREADS; ++thread) {
    // The sets leave the slot numbers out of the comparison. What counts is that each thread sends
    // the frames of its own sectors, whichever slot they use.
    std::set<SEQUENCE> decoded;
    for (const auto& [slot, frames] : slots[thread]) {
      decoded.insert(frames);
    }
    // A set hides duplicates, so the sizes are compared too. Otherwise a block sent twice would go
    // unnoticed.
    EXPECT_EQ(decoded.size(), slots[thread].size()) << "two blocks sent the same frames";
    EXPECT_TRUE(decoded == expected[thread]) << "thread " << thread << ": " << slots[thread].size() << " slots";
  }
}

// Each sector of an interleaved four-CNOC ERAM thread sends the frame of its own range, though the thread deals its
// blocks out to the buses.
class PartialEram : public DecodedGroup {};

TEST_P(PartialEram, SendsTheFramesOfEachSectorsOwnRange) {
  ASSERT_TRUE(m_gen->do_all_blocks()) << msg_last_error();
  std::vector<std::set<SEQUENCE>> all_frames;
  const std::unique_ptr<FBGEN_IMBLOCK_GROUP> group = make_group(all_frames);
  std::set<SEQUENCE> expected;
  const auto threads = threads_of(GetParam());
  // Sector i of the thread sends only its frame i, so sector 2 sends frame 2 and a mix-up of
  // sectors changes the result. The counter matches the order in which make_group() added them, as
  // both walk through threads_of().
  for (std::uint32_t sector = 0; const auto& [x, y] : threads.front()) {
    ASSERT_TRUE(group->set_sector_frame_range(sector, sector, 0, sector, 1, "ERAM", false)) << msg_last_error();
    expected.insert({frames_of(block(x, y, "ERAM")).at(sector)});
    ++sector;
  }
  ASSERT_TRUE(group->collect_data(false)) << msg_last_error();
  const std::size_t frame_bytes = m_eram.rows_per_block * m_eram.cols_per_block / 8;
  std::set<SEQUENCE> decoded;
  const std::vector<std::map<std::uint32_t, SEQUENCE>> slots = decode(*group);
  for (const auto& [slot, records] : slots.at(0)) {
    SEQUENCE frames;
    // Only records as long as a frame count as frames. A slot without any adds an empty sequence,
    // which is not among the expected ones and fails the comparison.
    std::ranges::copy_if(records, std::back_inserter(frames), [&](const BYTES& r) { return r.size() == frame_bytes; });
    decoded.insert(frames);
  }
  EXPECT_TRUE(decoded == expected);
}

// Through the sample's maps, each CRAM frame holds the bits of its SOF frame: DR1 follows DR0 directly, as the
// sample's DR0 leaves no gap.
class CramFrames : public DecodedGroup {};

// Looks at the blocks' frames directly and makes no group, so a failure here lies in the mapping
// and not in the stream.
TEST_P(CramFrames, HoldTheSofBitsThroughTheMaps) {
  ASSERT_TRUE(m_gen->do_all_blocks()) << msg_last_error();
  // The bit map used below has no padding between DR0 and DR1, which holds only while DR0 is a
  // multiple of 64 bits.
  ASSERT_EQ(m_cram.dras()[0] % 64, 0U);
  const std::vector<std::uint32_t> frame_map = m_cram.frame_map();
  const std::vector<std::uint32_t> bit_map = m_cram.bit_map(false);
  const std::uint32_t cols = m_cram.frame_bits();
  for (std::uint32_t x = 0, image = 0; x < 2; ++x) {
    // Steps over the ERAM image that follows each CRAM image in m_images, which makes sector (1,
    // 0) use image 4.
    for (std::uint32_t y = 0; y < 2; ++y, image += 2) {
      const SEQUENCE frames = frames_of(block(x, y, "CRAM"));
      ASSERT_EQ(frames.size(), frame_map.size());
      std::uint32_t wrong = 0;
      for (std::size_t frame = 0; frame < frames.size(); ++frame) {
        for (std::uint32_t bit = 0; bit < cols; ++bit) {
          // The frame map picks the frame in the SOF image and the bit map the position inside it.
          // Bits count from the lowest of each byte: bit 13 is bit 5 of byte 1.
          const std::uint32_t sof_bit = frame_map[frame] * cols + bit_map[bit];
          const bool expected = (m_images[image][sof_bit / 8] >> (sof_bit % 8) & 1) != 0;
          // Wrong bits are counted, so that a bad map gives one failure for each sector instead of
          // one for each bit.
          wrong += expected != ((frames[frame][bit / 8] >> (bit % 8) & 1) != 0) ? 1 : 0;
        }
      }
      EXPECT_EQ(wrong, 0U) << "sector " << x << ", " << y;
    }
  }
}

// Each layout and type gets the four combinations of codebook and interleaving and one level 0
// mode with both on, 20 in all. The two odd ERAM modes bring it to 22.
std::vector<MODE> all_modes() {
  std::vector<MODE> modes;
  for (const FBGEN_LAYOUT layout : {FBGEN_LAYOUT::PLAIN, FBGEN_LAYOUT::FOUR_CNOC}) {
    for (const char* type : {"CRAM", "ERAM"}) {
      for (const bool codebook : {false, true}) {
        for (const bool interleave : {false, true}) {
          modes.push_back({layout, type, codebook, interleave, false});
        }
      }
      modes.push_back({layout, type, true, true, true});
    }
  }
  for (const bool interleave : {false, true}) {
    modes.push_back({FBGEN_LAYOUT::FOUR_CNOC, "ERAM", false, interleave, false, true});
  }
  return modes;
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, CramFrames,
                         ::testing::Values(MODE{FBGEN_LAYOUT::PLAIN, "CRAM", false, false, false},
                                           MODE{FBGEN_LAYOUT::FOUR_CNOC, "CRAM", false, false, false}),
                         [](const ::testing::TestParamInfo<MODE>& info) {
                           // The name holds only the layout, so this suite can have just one mode
                           // for each.
                           return info.param.layout == FBGEN_LAYOUT::FOUR_CNOC ? "FourCnoc" : "Plain";
                         });

// By position: no codebook, interleaved, neither level 0 nor odd, sparse partial mode, and all
// four sectors on one thread.
INSTANTIATE_TEST_SUITE_P(FourCnoc, PartialEram,
                         ::testing::Values(MODE{FBGEN_LAYOUT::FOUR_CNOC, "ERAM", false, true, false, false,
                                                FBGEN_OV_PR_SPARSE, true}));

INSTANTIATE_TEST_SUITE_P(AllLayouts, DecodedGroup, ::testing::ValuesIn(all_modes()),
                         [](const ::testing::TestParamInfo<MODE>& info) {
                           std::string name = name_of(info.param);
                           // GoogleTest allows only letters, digits and underscores in these
                           // names: "four-CNOC ERAM odd" becomes "four_CNOC_ERAM_odd".
                           std::ranges::replace_if(
                               name, [](char c) { return !std::isalnum(c); }, '_');
                           return name;
                         });

}  // namespace

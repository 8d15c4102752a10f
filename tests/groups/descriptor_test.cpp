// The descriptor of a CRAM group in full configuration, word by word: its actions, halves, parameter records, command
// templates and page map. The expected words are built from the descriptor's layout and the sample's header fields,
// not by the group's own writers.
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fbgen_imblock_group.h"
#include "pcf/sample_core_pcf.h"
#include "test_generator.h"

namespace {

using WORDS = std::vector<std::uint32_t>;

constexpr std::uint32_t COLUMNS = 2;
constexpr std::uint32_t PAGE_BYTES = 4096;
constexpr std::uint32_t RECORD_WORDS = 10;  // DC_THREAD_PARAMS

// The sample's CNOC header: LEN 0/14, SRC 14/2, MSG_TYPE 16/4, X 20/6, Y 26/6.
std::uint32_t cnoc(std::uint32_t x, std::uint32_t y, std::uint32_t words = 0) { return words | x << 20 | y << 26; }

// The sample's CNT header: WRITE_OP 0/4, LEN 4/12, AREG 16/4, RSVD 20/12, then OFFSET as the second word.
WORDS cnt(std::uint32_t op, std::uint32_t area, std::uint32_t offset) { return {op | area << 16, offset}; }

void append(WORDS& to, const WORDS& words) { to.insert(to.end(), words.begin(), words.end()); }

struct SECTOR {
  std::uint32_t cnoc_x;
  std::uint32_t cnoc_y;
  std::uint32_t frame_bytes;
  std::uint32_t dr0_bits;
  std::uint32_t dr1_bits;
};

// Sectors of the first array row, each thread with its own.
struct LAYOUT {
  const char* name;
  SAMPLE_CRAM_GEOMETRY cram;
  std::vector<std::vector<std::uint32_t>> threads;  // array columns
};

class EXPECTED_DESCRIPTOR {
 public:
  EXPECTED_DESCRIPTOR(const SAMPLE_CRAM_GEOMETRY& cram, const FBGEN_IBLOCK& array, const FBGEN_IBLOCK& sector_cram)
      : m_cram(cram), m_array(array), m_block(sector_cram) {}

  WORDS build(const std::vector<std::vector<SECTOR>>& threads, const std::array<std::uint32_t, 2>& pages) const {
    WORDS words;
    pre_actions(words, threads);
    sector_group_action(words, threads, pages);
    post_actions(words, threads);
    return words;
  }

 private:
  static void send(WORDS& to, std::uint32_t thread, const SECTOR& sector, const WORDS& header, const WORDS& payload) {
    to.insert(to.end(), {22, 28 + 4 * static_cast<std::uint32_t>(payload.size()), thread + 1, 0,
                         cnoc(sector.cnoc_x, sector.cnoc_y)});
    append(to, header);
    append(to, payload);
  }

  static void pre_actions(WORDS& to, const std::vector<std::vector<SECTOR>>& threads) {
    for (std::uint32_t thread = 0; thread < threads.size(); ++thread) {
      for (const SECTOR& sector : threads[thread]) {
        send(to, thread, sector, cnt(6, 1, 0), {0x1008});
      }
    }
    append(to, {24, 12, 0x5000});
  }

  static void post_actions(WORDS& to, const std::vector<std::vector<SECTOR>>& threads) {
    for (std::uint32_t thread = 0; thread < threads.size(); ++thread) {
      for (const SECTOR& sector : threads[thread]) {
        send(to, thread, sector, cnt(6, 4, 0x1000), WORDS(sector.dr1_bits / 32));
      }
    }
  }

  void sector_group_action(WORDS& to, std::vector<std::vector<SECTOR>> threads,
                           const std::array<std::uint32_t, 2>& pages) const {
    threads.resize(2);
    WORDS body{pages[0] + pages[1], 0, 1, 0};
    for (std::uint32_t thread = 0; thread < 2; ++thread) {
      const WORDS templates = templates_of(thread, threads[thread]);
      append(body, {static_cast<std::uint32_t>(threads[thread].size()),
                    static_cast<std::uint32_t>(templates.size() / 6), m_cram.rows << 8 | m_cram.frames_per_row});
      for (const SECTOR& sector : threads[thread]) {
        append(body, record_of(sector));
      }
      append(body, templates);
    }
    append(body, page_map(pages));
    append(to, {23, 8 + 4 * static_cast<std::uint32_t>(body.size())});
    append(to, body);
  }

  WORDS record_of(const SECTOR& sector) const {
    WORDS record(RECORD_WORDS);
    record[0] = (sector.dr1_bits >> 5) << 16 | sector.dr0_bits >> 5;
    if (m_cram.spare_rows.size() == 2) {
      record[7] = m_cram.spare_rows[1] << 8 | m_cram.spare_rows[0];
    }
    return record;
  }

  // Two waits, then two packets for each block on the one bus. Blocks that share the bus take its longest delays.
  WORDS templates_of(std::uint32_t thread, const std::vector<SECTOR>& sectors) const {
    if (sectors.empty()) {
      return {};
    }
    const std::string postfix = "_ov";
    const bool single = sectors.size() == 1;
    const auto delay = [&](const char* kind) {
      const std::string name = std::string("CRAM_INTER_") + kind + (single ? "_DELAY_SINGLE" : "_DELAY_CONFIG");
      const std::uint32_t cycles = m_block.get_param_value("LSM_DELAY_WRITE", name + postfix);
      EXPECT_GT(cycles, 0U) << name;
      return cycles;
    };
    const std::uint32_t idle = cnoc(m_array.get_arg_value("NOP_CNOC_ADDRESSES", thread + 1, 0),
                                    m_array.get_arg_value("NOP_CNOC_ADDRESSES", thread + 1, 1));
    WORDS words{0x2F010, idle, 0x0F, 0, 0, delay("FRAME"), 0x2F011, idle, 0x0F, 0, 0, delay("ROW")};
    for (std::uint32_t j = 0; j < sectors.size(); ++j) {
      const SECTOR& sector = sectors[j];
      const std::uint32_t header = cnoc(sector.cnoc_x, sector.cnoc_y, (sector.frame_bytes + 12) / 4);
      const std::uint32_t closing = j == 0 ? 0x38001 : ((m_cram.frames_per_row - 1) << 24 | 0x39000 | (4 * j + 1));
      append(words, {0x30000 | 4 * j, header});
      append(words, cnt(4, 4, 0));
      append(words, {0, 0, closing, header});
      append(words, cnt(6, 4, 0x1000));
      append(words, {0, 0});
    }
    return words;
  }

  // Pages alternate between the threads while both have some. A set bit is a page of thread 1.
  static WORDS page_map(const std::array<std::uint32_t, 2>& pages) {
    WORDS map((pages[0] + pages[1] + 31) / 32);
    for (std::uint32_t i = 1; i <= pages[1]; ++i) {
      const std::uint32_t bit = i <= pages[0] ? 2 * i - 1 : pages[0] + i - 1;
      map[bit / 32] |= 1U << bit % 32;
    }
    return map;
  }

  const SAMPLE_CRAM_GEOMETRY& m_cram;
  const FBGEN_IBLOCK& m_array;
  const FBGEN_IBLOCK& m_block;
};

WORDS words_of(const std::vector<std::uint8_t>& bytes) {
  WORDS words(bytes.size() / 4);
  std::memcpy(words.data(), bytes.data(), 4 * words.size());
  return words;
}

TEST(Descriptor, OfACramGroupHoldsItsActionsRecordsTemplatesAndPageMap) {
  const LAYOUT layouts[]{
      {"two sectors share a bus", {}, {{0, 1}}},
      {"a sector on each thread, two spare rows", {.rows = 4, .spare_rows = {0, 3}}, {{0}, {1}}},
  };
  for (const LAYOUT& layout : layouts) {
    SCOPED_TRACE(layout.name);
    TEST_GENERATOR gen(sample_core_pcfs(NPCF_FAMILY_ORVIK, NPCF_DEVICE_OV7, COLUMNS, 1, layout.cram, {}),
                       {.skip_sector_headers = 1, .compress = 1, .cram_dr_mode = 0});
    const std::vector<std::uint8_t> image = random_bytes(layout.cram.image_bits() / 8, 5, 0.1);
    for (std::uint32_t x = 0; x < COLUMNS; ++x) {
      gen.sector(x, 0)
          .get_block("CRAM", false)
          ->set_data(FBGEN_BLOCK_DATA_CRAM, image.data(), layout.cram.image_bits(), nullptr);
    }
    ASSERT_TRUE(gen->do_all_blocks()) << msg_last_error();

    const FBGEN_IBLOCK& array = *gen->get_block("SECTOR_ARRAY", false);
    const std::unique_ptr<FBGEN_IMBLOCK_GROUP> group(gen->create_group());
    group->set_group_type("CRAM", "");
    std::vector<std::vector<SECTOR>> threads;
    for (std::uint32_t thread = 0; thread < layout.threads.size(); ++thread) {
      threads.emplace_back();
      for (const std::uint32_t x : layout.threads[thread]) {
        ASSERT_TRUE(group->add_mblock(gen->get_meta_block("SECTOR_ARRAY", x, 0), thread));
        const FBGEN_IBLOCK& cram = *gen.sector(x, 0).get_block("CRAM", false);
        threads.back().push_back({array.get_arg_value("CNOC_ADDRESSES", x, 0),
                                  array.get_arg_value("CNOC_ADDRESSES", x, 1), cram.get_frame_size(0),
                                  cram.get_param_value("DRAS", 0), cram.get_param_value("DRAS", 1)});
      }
    }
    ASSERT_TRUE(group->collect_data(false)) << msg_last_error();

    std::array<std::uint32_t, 2> pages{};
    for (std::uint32_t thread = 0; thread < 2; ++thread) {
      pages[thread] = (group->get_thread_size(thread) + PAGE_BYTES - 1) / PAGE_BYTES;
    }
    EXPECT_GT(pages[0], 0U);
    EXPECT_EQ(pages[1] > 0, layout.threads.size() == 2);

    std::vector<std::uint8_t> descriptor(group->get_group_descriptor_size());
    ASSERT_TRUE(group->get_group_descriptor_data(descriptor.data(), group->get_group_descriptor_size()));
    const EXPECTED_DESCRIPTOR expected(layout.cram, array, *gen.sector(0, 0).get_block("CRAM", false));
    EXPECT_EQ(words_of(descriptor), expected.build(threads, pages));
    EXPECT_EQ(group->get_group_full_size(), descriptor.size() + PAGE_BYTES * (pages[0] + pages[1]));
  }
}

}  // namespace

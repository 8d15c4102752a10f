// The descriptor of a group of sectors in the plain layout, word by word: its actions, halves, parameter records,
// command templates and page map. The expected words are built from the descriptor's layout and the sample's header
// fields, not by the group's own writers.
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fbgen_imblock_group.h"
#include "partial_stream.h"
#include "pcf/sample_core_pcf.h"
#include "test_generator.h"

namespace {

using WORDS = std::vector<std::uint32_t>;

constexpr std::uint32_t COLUMNS = 2;
constexpr std::uint32_t PAGE_BYTES = 4096;
constexpr std::uint32_t RECORD_WORDS = 10;  // DC_THREAD_PARAMS
constexpr std::uint32_t WHOLE_ROWS = 1;     // pr_mode

// The sample's CNOC header: LEN 0/14, SRC 14/2, MSG_TYPE 16/4, X 20/6, Y 26/6.
std::uint32_t cnoc(std::uint32_t x, std::uint32_t y, std::uint32_t words = 0) { return words | x << 20 | y << 26; }

// The sample's CNT header: WRITE_OP 0/4, LEN 4/12, AREG 16/4, RSVD 20/12, then OFFSET as the second word.
WORDS cnt(std::uint32_t op, std::uint32_t area, std::uint32_t offset) { return {op | area << 16, offset}; }

// The sample's ERAM header: ADDR 0/8, CMD 8/8, SIZE 16/16, then RESERVED as the second word.
WORDS eram_header(std::uint32_t column) { return {column | 1 << 8 | 0x200 << 16, 0}; }

void append(WORDS& to, const WORDS& words) { to.insert(to.end(), words.begin(), words.end()); }

// A frame range that the host gives a sector, by its first frame, its frame count and its opcode.
struct RANGE {
  std::uint32_t first;
  std::uint32_t count;
  std::uint32_t opcode;
};

struct SECTOR {
  std::uint32_t cnoc_x;
  std::uint32_t cnoc_y;
  const FBGEN_IBLOCK* block;
  std::optional<RANGE> range;
};

// Sectors of the first array row, by column, on each thread.
struct LAYOUT {
  const char* name;
  const char* type;
  std::uint32_t pr_mode;
  SAMPLE_CRAM_GEOMETRY cram;
  std::vector<std::vector<std::uint32_t>> threads;
  std::optional<RANGE> first_range;  // of the first sector of thread 0
  bool interleaved = false;
};

class EXPECTED_DESCRIPTOR {
 public:
  EXPECTED_DESCRIPTOR(const LAYOUT& layout, const FBGEN_IBLOCK& array)
      : m_layout(layout), m_cram(layout.type == std::string("CRAM")), m_array(array) {}

  WORDS build(const std::vector<std::vector<SECTOR>>& threads, const std::array<std::uint32_t, 2>& pages) const {
    WORDS words;
    pre_actions(words, threads);
    sector_group_action(words, threads, pages);
    if (m_cram) {
      post_actions(words, threads);
    }
    return words;
  }

 private:
  static void send(WORDS& to, std::uint32_t thread, const SECTOR& sector, const WORDS& header, const WORDS& payload) {
    to.insert(to.end(), {22, 28 + 4 * static_cast<std::uint32_t>(payload.size()), thread + 1, 0,
                         cnoc(sector.cnoc_x, sector.cnoc_y)});
    append(to, header);
    append(to, payload);
  }

  // A range in whole rows: from the start of its first row to the end of its last.
  RANGE whole_rows(RANGE range) const {
    const std::uint32_t frames_per_row = m_layout.cram.frames_per_row;
    const std::uint32_t first = range.first / frames_per_row * frames_per_row;
    const std::uint32_t end = ((range.first + range.count - 1) / frames_per_row + 1) * frames_per_row;
    return {first, end - first, range.opcode};
  }

  // Whole rows are opened by a command to each sector, full writes by one more and a delay.
  void pre_actions(WORDS& to, const std::vector<std::vector<SECTOR>>& threads) const {
    const std::uint32_t frames_per_row = m_layout.cram.frames_per_row;
    for (std::uint32_t thread = 0; thread < threads.size(); ++thread) {
      for (const SECTOR& sector : threads[thread]) {
        if (m_layout.pr_mode == WHOLE_ROWS) {
          // A sector without a range is sent its first frame.
          const RANGE range = sector.range ? whole_rows(*sector.range) : RANGE{0, 1, 0};
          const std::uint32_t window =
              (range.first / frames_per_row + 1) | range.first % frames_per_row << 8 | range.count << 16;
          send(to, thread, sector, cnt(6, 1, 0), {CRAM_PR_WRITE, window, range.opcode});
        } else {
          send(to, thread, sector, cnt(6, 1, 0), {m_cram ? 0x1008U : 0x1009U});
        }
      }
    }
    if (m_layout.pr_mode == 0) {
      append(to, {24, 12, m_cram ? 0x5000U : 0x2000U});
    }
  }

  static void post_actions(WORDS& to, const std::vector<std::vector<SECTOR>>& threads) {
    for (std::uint32_t thread = 0; thread < threads.size(); ++thread) {
      for (const SECTOR& sector : threads[thread]) {
        send(to, thread, sector, cnt(6, 4, 0x1000), WORDS(sector.block->get_param_value("DRAS", 1) / 32));
      }
    }
  }

  void sector_group_action(WORDS& to, std::vector<std::vector<SECTOR>> threads,
                           const std::array<std::uint32_t, 2>& pages) const {
    threads.resize(2);
    WORDS body{pages[0] + pages[1], 0, m_cram ? 1U : 2U, 0};
    for (std::uint32_t thread = 0; thread < 2; ++thread) {
      const WORDS templates = templates_of(thread, threads[thread]);
      append(body,
             {static_cast<std::uint32_t>(threads[thread].size()), static_cast<std::uint32_t>(templates.size() / 6),
              m_layout.cram.rows << 8 | m_layout.cram.frames_per_row});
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
    if (m_cram) {
      record[0] = (sector.block->get_param_value("DRAS", 1) >> 5) << 16 | sector.block->get_param_value("DRAS", 0) >> 5;
      const std::vector<std::uint32_t>& spare_rows = m_layout.cram.spare_rows;
      if (spare_rows.size() == 2) {
        record[7] = spare_rows[1] << 8 | spare_rows[0];
      }
    } else {
      record[4] =
          sector.block->get_param_value("ERAM_COL_COUNT", 0) / sector.block->get_param_value("ERAM_COLS_PER_BLOCK", 0);
    }
    return record;
  }

  static void wait(WORDS& to, std::uint32_t command, std::uint32_t idle, std::uint32_t cycles) {
    append(to, {command, idle, 0x0F, 0, 0, cycles});
  }

  static void packet(WORDS& to, std::uint32_t command, std::uint32_t cnoc_word, const WORDS& cnt_words,
                     const WORDS& tail = {0, 0}) {
    append(to, {command, cnoc_word});
    append(to, cnt_words);
    append(to, tail);
  }

  WORDS templates_of(std::uint32_t thread, const std::vector<SECTOR>& sectors) const {
    if (sectors.empty()) {
      return {};
    }
    const std::uint32_t idle = cnoc(m_array.get_arg_value("NOP_CNOC_ADDRESSES", thread + 1, 0),
                                    m_array.get_arg_value("NOP_CNOC_ADDRESSES", thread + 1, 1));
    return m_cram ? cram_templates(idle, sectors) : eram_templates(idle, sectors);
  }

  // Two waits, then two packets for each block on the one bus. Blocks that share the bus take its longest delays. In
  // partial reconfiguration both waits take the inter-frame delay of that mode.
  WORDS cram_templates(std::uint32_t idle, const std::vector<SECTOR>& sectors) const {
    const bool single = sectors.size() == 1;
    const auto delay = [&](const char* kind) {
      const std::string name = std::string("CRAM_INTER_") + (m_layout.pr_mode == 0 ? kind : "FRAME") +
                               (m_layout.pr_mode == 0 ? (single ? "_DELAY_SINGLE" : "_DELAY_CONFIG")
                                                      : (single ? "_DELAY_PR_SINGLE" : "_DELAY_PR"));
      const std::uint32_t cycles = sectors[0].block->get_param_value("LSM_DELAY_WRITE", name + "_ov");
      EXPECT_GT(cycles, 0U) << name;
      return cycles;
    };
    WORDS words;
    wait(words, 0x2F010, idle, delay("FRAME"));
    wait(words, 0x2F011, idle, delay("ROW"));
    // Interleaved blocks of a full write take turns, led by the first, which names the last block's channel.
    const std::uint32_t frames_per_row = m_layout.cram.frames_per_row;
    const auto count = static_cast<std::uint32_t>(sectors.size());
    const bool lead = m_layout.interleaved && count > 1 && m_layout.pr_mode == 0;
    for (std::uint32_t j = 0; j < count; ++j) {
      const SECTOR& sector = sectors[j];
      const std::uint32_t header = cnoc(sector.cnoc_x, sector.cnoc_y, (sector.block->get_frame_size(0) + 12) / 4);
      if (j == 0 && lead) {
        packet(words, 0x1034000, header, cnt(4, 4, 0), {0, (frames_per_row - 1) << 24 | (4 * count - 3)});
      } else {
        packet(words, 0x30000 | 4 * j, header, cnt(4, 4, 0));
      }
      const std::uint32_t row_frames = frames_per_row - (lead && j + 1 == count ? 0 : 1);
      packet(words, j == 0 ? 0x38001 : (row_frames << 24 | 0x39000 | (4 * j + 1)), header, cnt(6, 4, 0x1000));
    }
    return words;
  }

  // A wait of 200 cycles and, on this device, a plain one; then a packet for each column of memory blocks.
  static WORDS eram_templates(std::uint32_t idle, const std::vector<SECTOR>& sectors) {
    WORDS words;
    wait(words, 0x2F010, idle, 200);
    wait(words, 0x20014, idle, 0);
    for (std::uint32_t j = 0; j < sectors.size(); ++j) {
      const SECTOR& sector = sectors[j];
      const std::uint32_t columns =
          sector.block->get_param_value("ERAM_COL_COUNT", 0) / sector.block->get_param_value("ERAM_COLS_PER_BLOCK", 0);
      for (std::uint32_t column = 0; column < columns; ++column) {
        const bool last = column + 1 == columns;
        packet(words, (4 * j + column) | (last ? 0x48000 : 0x40000), cnoc(sector.cnoc_x, sector.cnoc_y),
               cnt(last ? 6 : 4, 4, 0x2000), eram_header(column));
      }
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

  const LAYOUT& m_layout;
  bool m_cram;
  const FBGEN_IBLOCK& m_array;
};

WORDS words_of(const std::vector<std::uint8_t>& bytes) {
  WORDS words(bytes.size() / 4);
  std::memcpy(words.data(), bytes.data(), 4 * words.size());
  return words;
}

TEST(Descriptor, HoldsTheActionsRecordsTemplatesAndPageMapOfItsGroup) {
  const LAYOUT layouts[]{
      {"CRAM, two sectors share a bus", "CRAM", 0, {}, {{0, 1}}, std::nullopt},
      {"CRAM, a sector on each thread, two spare rows", "CRAM", 0, {.spare_rows = {0, 3}}, {{0}, {1}}, std::nullopt},
      {"CRAM in whole rows, one sector without a range", "CRAM", WHOLE_ROWS, {}, {{0, 1}}, RANGE{11, 10, 5}},
      {"CRAM in whole rows, a sector on each thread", "CRAM", WHOLE_ROWS, {}, {{0}, {1}}, RANGE{8, 16, 3}},
      {"CRAM, two interleaved sectors", "CRAM", 0, {}, {{0, 1}}, std::nullopt, true},
      {"ERAM, two sectors share a bus", "ERAM", 0, {}, {{0, 1}}, std::nullopt},
  };
  const SAMPLE_ERAM_GEOMETRY eram;
  for (const LAYOUT& layout : layouts) {
    SCOPED_TRACE(layout.name);
    TEST_GENERATOR gen(sample_core_pcfs(NPCF_FAMILY_ORVIK, NPCF_DEVICE_OV7, COLUMNS, 1, layout.cram, eram),
                       {.skip_sector_headers = 1, .compress = 1, .pr_mode = layout.pr_mode, .cram_dr_mode = 0});
    const bool cram = layout.type == std::string("CRAM");
    const std::uint32_t bits = cram ? layout.cram.image_bits() : eram.image_bits();
    const std::vector<std::uint8_t> image = random_bytes(bits / 8, 5, 0.1);
    for (std::uint32_t x = 0; x < COLUMNS; ++x) {
      gen.sector(x, 0)
          .get_block(layout.type, false)
          ->set_data(cram ? FBGEN_BLOCK_DATA_CRAM : FBGEN_BLOCK_DATA_ERAM, image.data(), bits, nullptr);
    }
    ASSERT_TRUE(gen->do_all_blocks()) << msg_last_error();

    const FBGEN_IBLOCK& array = *gen->get_block("SECTOR_ARRAY", false);
    const std::unique_ptr<FBGEN_IMBLOCK_GROUP> group(gen->create_group());
    group->set_group_type(layout.type, "");
    group->enable_interleaving(layout.interleaved);
    std::vector<std::vector<SECTOR>> threads;
    for (std::uint32_t thread = 0; thread < layout.threads.size(); ++thread) {
      threads.emplace_back();
      for (const std::uint32_t x : layout.threads[thread]) {
        ASSERT_TRUE(group->add_mblock(gen->get_meta_block("SECTOR_ARRAY", x, 0), thread));
        threads.back().push_back({array.get_arg_value("CNOC_ADDRESSES", x, 0),
                                  array.get_arg_value("CNOC_ADDRESSES", x, 1),
                                  gen.sector(x, 0).get_block(layout.type, false), std::nullopt});
      }
    }
    if (const std::optional<RANGE> range = layout.first_range) {
      threads[0][0].range = range;
      ASSERT_TRUE(group->set_sector_frame_range(range->first, range->first + range->count - 1, 0, 0, range->opcode,
                                                layout.type, false))
          << msg_last_error();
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
    EXPECT_EQ(words_of(descriptor), EXPECTED_DESCRIPTOR(layout, array).build(threads, pages));
    EXPECT_EQ(group->get_group_full_size(), descriptor.size() + PAGE_BYTES * (pages[0] + pages[1]));
  }
}

}  // namespace

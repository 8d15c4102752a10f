// A predicted group's stream, decoded with the codebook, the set-up records and the libraries, gives back the frames as
// they were before prediction.
#include "blocks/fbgen_dblock.h"
#include "fbgen_imblock_group.h"
#include "pcf/sample_core_pcf.h"
#include "predicted_frames.h"
#include "stream_decoder.h"
#include "test_generator.h"
#include "written_stream.h"

namespace {

constexpr std::uint32_t SECTORS = 4;
constexpr std::uint32_t CODEBOOK_BYTES = 2048;
constexpr std::uint32_t REPEATING_ROW = 1;

struct PREDICTION_MODE {
  bool targeted;  // and library rows padded
  FBGEN_LAYOUT layout;
  std::uint32_t pr_mode = FBGEN_OV_PR_NONE;
  bool pair = false;        // four-CNOC: one thread of two columns
  bool interleave = false;  // of a four-CNOC thread's ERAM blocks
};

using RANGES = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

FBGEN_MGR_PARAM switches(bool predicted, const PREDICTION_MODE& mode) {
  return {.skip_sector_headers = 1,
          .compress = 1,
          .two_d_enables = predicted ? FBGEN_2D_CRAM | FBGEN_2D_ERAM | (mode.targeted ? FBGEN_2D_TARGETED : 0U) : 0U,
          .codebook_enable = predicted ? std::uint8_t{1} : std::uint8_t{0},
          .pr_mode = mode.pr_mode,
          .four_cnoc_mode = fbgen_four_cnoc_mode(mode.layout),
          .cram_bbm_mode = mode.targeted ? std::uint8_t{1} : std::uint8_t{0},
          .cram_dr_mode = 0};
}

std::uint32_t round_up(std::uint32_t value, std::uint32_t unit) { return (value + unit - 1) / unit * unit; }

// With targeted prediction, and then library rows padded.
class PredictedGroup : public ::testing::TestWithParam<PREDICTION_MODE> {
 protected:
  PredictedGroup() {
    for (std::uint32_t k = 0; k < SECTORS; ++k) {
      m_images.push_back(image(k));
      m_eram_images.push_back(eram_image(k));
    }
    for (TEST_GENERATOR* gen : {&m_predicted, &m_plain}) {
      for (std::uint32_t k = 0; k < SECTORS; ++k) {
        FBGEN_IGEN& sector = gen->sector(k % 2, k / 2);
        sector.get_block("CRAM", false)
            ->set_data(FBGEN_BLOCK_DATA_CRAM, m_images[k].data(), m_cram.image_bits(), nullptr);
        sector.get_block("ERAM", false)
            ->set_data(FBGEN_BLOCK_DATA_ERAM, m_eram_images[k].data(), m_eram.image_bits(), nullptr);
      }
      EXPECT_TRUE((*gen)->do_all_blocks()) << msg_last_error();
    }
  }

  // The IPs of the types that have libraries hold one dense pattern for each frame of a row, here and there with a
  // bit flipped; the others are zero. In the four-CNOC layout the second row repeats dense patterns of the sector's
  // own at the history distance, which no library holds and which row history predicts. Laid into the SOF image
  // through the maps.
  BYTES image(unsigned seed) const {
    const std::uint32_t cols = m_cram.frame_bits();
    const BYTES pattern = random_bytes(std::size_t{m_cram.frames_per_row} * cols / 8, 11, 0.4);
    const BYTES noise = random_bytes(std::size_t{m_cram.frame_count()} * cols / 8, seed, 0.004);
    const BYTES repeated = random_bytes(std::size_t{m_history.distance} * cols / 8, seed + 50, 0.4);
    const std::vector<std::uint32_t> frame_map = m_cram.frame_map();
    const std::vector<std::uint32_t> bit_map = m_cram.bit_map(GetParam().targeted);
    BYTES sof(m_cram.image_bits() / 8);
    for (std::uint32_t frame = 0; frame < frame_map.size(); ++frame) {
      std::uint32_t ip_start = 0;
      for (const std::uint32_t type : m_cram.ip_types) {
        const std::uint32_t bits = SAMPLE_IP_BITS[type];
        for (std::uint32_t bit = ip_start; type < LIBRARY_AREAS && bit < ip_start + bits; ++bit) {
          const std::uint64_t at = std::uint64_t{frame % m_cram.frames_per_row} * cols + bit;
          const std::uint64_t flip = std::uint64_t{frame} * cols + bit;
          const std::uint64_t repeat_at =
              std::uint64_t{frame % m_cram.frames_per_row % m_history.distance} * cols + bit;
          const bool value =
              GetParam().layout == FBGEN_LAYOUT::FOUR_CNOC && frame / m_cram.frames_per_row == REPEATING_ROW
                  ? (repeated[repeat_at / 8] >> (repeat_at % 8) & 1) != 0
                  : ((pattern[at / 8] >> (at % 8) ^ noise[flip / 8] >> (flip % 8)) & 1) != 0;
          const std::uint64_t sof_bit = std::uint64_t{frame_map[frame]} * cols + bit_map[bit];
          sof[sof_bit / 8] = static_cast<std::uint8_t>(sof[sof_bit / 8] | (value ? 1U : 0U) << (sof_bit % 8));
        }
        ip_start += bits;
      }
    }
    return sof;
  }

  // Each memory block holds one dense pattern, here and there with a bit flipped; the last block of the last row is
  // zero, and so are the spare rows.
  BYTES eram_image(unsigned seed) const {
    const std::uint32_t cols = m_eram.col_count();
    const BYTES pattern = random_bytes(std::size_t{m_eram.rows_per_block} * m_eram.cols_per_block / 8, 12, 0.4);
    const BYTES noise = random_bytes(m_eram.image_bits() / 8, seed + 100, 0.0005);
    BYTES image(m_eram.image_bits() / 8);
    const std::uint32_t block_rows = m_eram.row_count() / m_eram.rows_per_block;
    for (std::uint64_t row = 0; row < m_eram.row_count(); ++row) {
      const std::uint64_t block_row = row / m_eram.rows_per_block;
      for (std::uint32_t col = 0; col < cols; ++col) {
        const bool spare = std::ranges::count(m_eram.spare_rows, block_row) != 0;
        const bool empty = block_row == block_rows - 1 && col >= cols - m_eram.cols_per_block;
        const std::uint64_t at = row % m_eram.rows_per_block * m_eram.cols_per_block + col % m_eram.cols_per_block;
        const std::uint64_t bit = row * cols + col;
        const bool value = !spare && !empty && ((pattern[at / 8] >> (at % 8) ^ noise[bit / 8] >> (bit % 8)) & 1) != 0;
        image[bit / 8] = static_cast<std::uint8_t>(image[bit / 8] | (value ? 1U : 0U) << (bit % 8));
      }
    }
    return image;
  }

  // The sectors of each thread; sector k lies at (k mod 2, k / 2). In the four-CNOC layout a thread takes a column,
  // or, in pair mode, one sector of each; the other thread then has none, as a column belongs to one thread.
  std::vector<std::vector<std::uint32_t>> threads() const {
    if (GetParam().pair) {
      return {{2, 3}, {}};
    }
    if (GetParam().layout == FBGEN_LAYOUT::FOUR_CNOC) {
      return {{0, 2}, {1, 3}};
    }
    // Under targeted prediction a bus of a CRAM thread reaches two sectors.
    return GetParam().targeted ? std::vector<std::vector<std::uint32_t>>{{0, 1}, {2, 3}}
                               : std::vector<std::vector<std::uint32_t>>{{0, 1, 2, 3}};
  }

  // The group's threads as the device receives them: the descriptor and the data written into a hashed stream, whose
  // chain must hold, and cut into threads by the descriptor that came through.
  std::vector<BYTES> received_threads(BYTES& descriptor, BYTES& data) {
    BYTES root;
    const BYTES stream =
        write_hashed_stream(m_predicted, {{&descriptor, FBGEN_OV_ROUTE_ACTION}, {&data, FBGEN_OV_ROUTE_DATA}}, root);
    const std::vector<ROUTED_BLOCK> blocks = decode_hash_chain(stream, root, STREAM_BLOCK_BYTES);
    BYTES received = route_bytes(blocks, FBGEN_OV_ROUTE_ACTION);
    EXPECT_EQ(received.size(), round_up(static_cast<std::uint32_t>(descriptor.size()), STREAM_BLOCK_BYTES));
    received.resize(descriptor.size());
    EXPECT_EQ(received, descriptor);
    return split_group_pages(received, route_bytes(blocks, FBGEN_OV_ROUTE_DATA));
  }

  // The group of `type` over the sectors of each thread, block b of thread t sending the frames of `ranges[t][b]`
  // (all of them where it has none), collected and received through a hashed stream: the threads in m_pages, and the
  // engine's libraries in m_libraries.
  void send_group(const char* type, const std::vector<std::vector<std::uint32_t>>& thread_sectors,
                  const std::vector<std::vector<RANGES>>& ranges) {
    m_group.reset(m_predicted->create_group());
    m_group->set_group_type(type, "");
    m_group->enable_interleaving(GetParam().interleave);
    for (std::uint32_t thread = 0; thread < thread_sectors.size(); ++thread) {
      for (const std::uint32_t k : thread_sectors[thread]) {
        ASSERT_TRUE(m_group->add_mblock(m_predicted->get_meta_block("SECTOR_ARRAY", k % 2, k / 2), thread));
      }
      for (std::uint32_t b = 0; b < ranges[thread].size(); ++b) {
        for (const auto& [first, last] : ranges[thread][b]) {
          ASSERT_TRUE(m_group->set_sector_frame_range(first, last, thread, b, 1, type, false)) << msg_last_error();
        }
      }
    }
    ASSERT_TRUE(m_group->collect_data(false)) << msg_last_error();
    BYTES descriptor(m_group->get_group_descriptor_size());
    ASSERT_TRUE(m_group->get_group_descriptor_data(descriptor.data(), descriptor.size()));
    BYTES data(m_group->get_group_full_size() - descriptor.size());
    m_group->get_group_data(data.data(), data.size());
    m_libraries.resize(m_predicted->get_2d_libs_size());
    ASSERT_TRUE(m_predicted->copy_2d_libs(m_libraries.data(), m_libraries.size()));
    m_pages = received_threads(descriptor, data);
    ASSERT_EQ(m_pages.size(), 2U);
  }

  // A thread's stream as the device reads it: inflated, and the block type's codebook undone.
  BYTES raw_thread(const BYTES& page, const char* type) {
    const std::uint32_t block_type = m_predicted.sector(0, 0).get_block(type, false)->block_type();
    BYTES table(CODEBOOK_BYTES);
    EXPECT_EQ(m_predicted->copy_morvik_codebook(table.data(), CODEBOOK_BYTES, block_type, true), CODEBOOK_BYTES);
    BYTES raw = inflate_raw(page);
    undo_codebook(raw, table);
    return raw;
  }

  // The frames of a thread's stream, by the block that `block_of` gives for their slot: its records of `frame_words`
  // words that are not waits, each as `sent_bytes` tells its length.
  std::map<std::uint32_t, std::vector<BYTES>> sent_frames_by_block(
      const BYTES& page, const char* type, std::size_t frame_words, const PREDICTED_BYTES& sent_bytes,
      const std::function<std::uint32_t(std::uint32_t slot)>& block_of) {
    std::map<std::uint32_t, std::vector<BYTES>> sent;
    for (STREAM_RECORD& record : read_thread_stream(raw_thread(page, type), sent_bytes)) {
      if (record.m_type != STREAM_WAIT && record.m_words == frame_words) {
        sent[block_of(record.m_slot)].push_back(std::move(record.m_bytes));
      }
    }
    return sent;
  }

  // A frame's record slot names its block; pair mode doubles it.
  std::uint32_t block_of_slot(std::uint32_t slot) const { return GetParam().pair ? slot / 2 : slot; }

  // In a partial reconfiguration, the CRAM frame ranges of block b of a thread: they differ from block to block, whole
  // rows make them span two, and in the four-CNOC layout they take rows that hold library instances.
  RANGES cram_ranges(std::uint32_t b) const {
    const std::uint32_t row = m_cram.frames_per_row;
    if (GetParam().pr_mode == FBGEN_OV_PR_NONE) {
      return {};
    }
    return b == 0 ? RANGES{{2 * row + 3, 2 * row + 4}} : RANGES{{row + b, row + b + 1}};
  }

  // The frames that block b of `ranges` sends, ascending: those of its ranges, and with whole rows those of every row
  // from the first to the last frame of all blocks of the thread.
  std::vector<std::uint32_t> sent_frames(const std::vector<RANGES>& ranges, std::uint32_t b, std::uint32_t frames,
                                         std::uint32_t frames_per_row) const {
    std::vector<std::uint32_t> sent;
    if (GetParam().pr_mode == FBGEN_OV_PR_NONE) {
      for (std::uint32_t frame = 0; frame < frames; ++frame) {
        sent.push_back(frame);
      }
    } else if (GetParam().pr_mode == FBGEN_OV_PR_ROWS) {
      std::uint32_t first = frames;
      std::uint32_t last = 0;
      for (const RANGES& of_block : ranges) {
        for (const auto& [from, to] : of_block) {
          first = std::min(first, from);
          last = std::max(last, to);
        }
      }
      for (std::uint32_t frame = first / frames_per_row * frames_per_row;
           frame < std::min(frames, (last / frames_per_row + 1) * frames_per_row); ++frame) {
        sent.push_back(frame);
      }
    } else {
      for (const auto& [from, to] : ranges[b]) {
        for (std::uint32_t frame = from; frame <= to; ++frame) {
          sent.push_back(frame);
        }
      }
    }
    return sent;
  }

  // The frames that each block of `ranges` sends.
  std::vector<std::vector<std::uint32_t>> frames_of_blocks(const std::vector<RANGES>& ranges, std::uint32_t frames,
                                                           std::uint32_t frames_per_row) const {
    std::vector<std::vector<std::uint32_t>> frames_of_block;
    for (std::uint32_t block = 0; block < ranges.size(); ++block) {
      frames_of_block.push_back(sent_frames(ranges, block, frames, frames_per_row));
    }
    return frames_of_block;
  }

  // What the device knows of the libraries that send_group received, and of the CRAM rows.
  PREDICTION_KEY key() const {
    PREDICTION_KEY key{.m_ip_types = m_cram.ip_types,
                       .m_frames_per_row = m_cram.frames_per_row,
                       .m_history = m_history,
                       .m_padded_library_rows = GetParam().targeted,
                       .m_libraries = m_libraries,
                       .m_eram_frame_bytes = std::size_t{m_eram.rows_per_block} * m_eram.cols_per_block / 8};
    for (const std::uint32_t type : m_cram.ip_types) {
      key.m_ip_bytes.push_back(SAMPLE_IP_BITS[type] / 8);
    }
    for (std::uint32_t area = 0; area < key.m_library_offsets.size(); ++area) {
      key.m_library_offsets[area] = m_predicted->get_ip_offset(area);
    }
    return key;
  }

  // Row history in the four-CNOC layout needs more than 26 frames a row.
  const SAMPLE_CRAM_GEOMETRY m_cram = GetParam().layout == FBGEN_LAYOUT::FOUR_CNOC
                                          ? SAMPLE_CRAM_GEOMETRY{.frames_per_row = 30}
                                          : SAMPLE_CRAM_GEOMETRY{};
  const SAMPLE_ERAM_GEOMETRY m_eram;
  const ROW_HISTORY m_history =
      GetParam().layout == FBGEN_LAYOUT::FOUR_CNOC ? FOUR_CNOC_ROW_HISTORY : PLAIN_ROW_HISTORY;
  const SAMPLE_PCF_SET m_pcfs = sample_core_pcfs(
      GetParam().layout == FBGEN_LAYOUT::FOUR_CNOC ? NPCF_FAMILY_BRISMARK : NPCF_FAMILY_ORVIK,
      GetParam().layout == FBGEN_LAYOUT::FOUR_CNOC ? NPCF_DEVICE_BK6 : NPCF_DEVICE_OV7, 2, 2, m_cram, m_eram);
  TEST_GENERATOR m_predicted{m_pcfs, switches(true, GetParam())};
  // The same form of frames (padded libraries also turn the words of the bit map round), without prediction.
  TEST_GENERATOR m_plain{m_pcfs, switches(false, GetParam())};
  std::vector<BYTES> m_images;
  std::vector<BYTES> m_eram_images;
  std::unique_ptr<FBGEN_IMBLOCK_GROUP> m_group;
  std::vector<BYTES> m_pages;
  BYTES m_libraries;
};

TEST_P(PredictedGroup, DecodesBackToTheFramesBeforePrediction) {
  const std::vector<std::vector<std::uint32_t>> thread_sectors = threads();
  std::vector<std::vector<RANGES>> ranges(thread_sectors.size());
  for (std::uint32_t thread = 0; thread < thread_sectors.size(); ++thread) {
    for (std::uint32_t b = 0; b < thread_sectors[thread].size(); ++b) {
      ranges[thread].push_back(cram_ranges(b));
    }
  }
  ASSERT_NO_FATAL_FAILURE(send_group("CRAM", thread_sectors, ranges));

  std::map<std::uint32_t, std::uint32_t> codes;
  for (std::uint32_t thread = 0; thread < thread_sectors.size(); ++thread) {
    const std::vector<std::uint32_t>& sectors = thread_sectors[thread];
    if (sectors.empty()) {
      EXPECT_EQ(m_group->get_2d_setup_size(thread), 0U);
      EXPECT_TRUE(m_pages[thread].empty());
      continue;
    }
    BYTES setup(m_group->get_2d_setup_size(thread));
    ASSERT_EQ(m_group->get_2d_setup_data(setup.data(), thread), setup.size());
    const std::size_t ips = m_cram.ip_types.size();
    ASSERT_EQ(setup.size(), sectors.size() * cram_block_records_bytes(ips, m_cram.rows));
    const auto codes_of_row = [&](std::uint32_t block, std::uint32_t row) {
      return cram_row_codes(setup, ips, m_cram.rows, block, row);
    };
    // The frame layout names each IP's type, counted from 1.
    for (std::uint32_t ip = 0; ip < ips; ++ip) {
      EXPECT_EQ(code_at(setup, BLOCK_DESCRIPTION_BYTES, ip), m_cram.ip_types[ip] + 1) << ip;
    }
    const PREDICTION_KEY prediction = key();
    // A frame's header gives its full length, which no command has.
    const std::uint32_t frame_count = m_cram.rows * m_cram.frames_per_row;
    const std::uint32_t frame_words = m_cram.frame_bits() / 32;
    const std::vector<std::vector<std::uint32_t>> frames_of_block =
        frames_of_blocks(ranges[thread], frame_count, m_cram.frames_per_row);
    const auto sent_bytes = [&](const STREAM_RECORD& header, std::size_t earlier) -> std::optional<std::size_t> {
      const std::uint32_t block = block_of_slot(header.m_slot);
      if (header.m_words != frame_words || block >= sectors.size() || earlier >= frames_of_block[block].size()) {
        return std::nullopt;
      }
      return prediction.sent_cram_bytes(codes_of_row(block, frames_of_block[block][earlier] / m_cram.frames_per_row));
    };
    std::map<std::uint32_t, std::vector<BYTES>> sent = sent_frames_by_block(
        m_pages[thread], "CRAM", frame_words, sent_bytes, [&](std::uint32_t slot) { return block_of_slot(slot); });
    ASSERT_EQ(sent.size(), sectors.size());

    for (std::uint32_t block = 0; block < sectors.size(); ++block) {
      const std::uint32_t k = sectors[block];
      const FBGEN_IBLOCK& plain = *m_plain.sector(k % 2, k / 2).get_block("CRAM", false);
      ASSERT_EQ(plain.get_number_of_frames(), frame_count);
      ASSERT_EQ(sent[block].size(), frames_of_block[block].size());
      std::map<std::uint32_t, BYTES> rebuilt_frames;
      for (std::uint32_t ordinal = 0; ordinal < sent[block].size(); ++ordinal) {
        const std::uint32_t frame = frames_of_block[block][ordinal];
        const std::vector<std::uint32_t> row_codes = codes_of_row(block, frame / m_cram.frames_per_row);
        for (const std::uint32_t how : row_codes) {
          ++codes[how];
        }
        BYTES& rebuilt = rebuilt_frames[frame];
        ASSERT_NO_FATAL_FAILURE(
            prediction.undo_cram_prediction(frame, row_codes, sent[block][ordinal], rebuilt_frames, rebuilt));
        BYTES before(plain.get_frame_size(frame));
        plain.get_frame_data(frame, before.data());
        EXPECT_EQ(rebuilt, before) << "sector " << k << ", frame " << frame;
      }
    }
  }
  // Each way of sending occurs.
  EXPECT_GT(codes[CODE_SENT], 0U);
  EXPECT_GT(codes[CODE_ZERO], 0U);
  EXPECT_GT(codes[CODE_LIBRARY_0], 0U);
  if (GetParam().targeted) {
    EXPECT_GT(codes[CODE_TARGETED_0] + codes[CODE_TARGETED_1], 0U);
  }
  // Row history takes part in targeted prediction in the four-CNOC layout alone.
  if (GetParam().targeted && GetParam().layout == FBGEN_LAYOUT::FOUR_CNOC) {
    EXPECT_GT(codes[CODE_ROW_HISTORY_1] + codes[CODE_ROW_HISTORY_2], 0U);
  }
}

// An ERAM frame is one memory block and one IP; its bit map has a code for each frame. Row history predicts a frame
// from the one before it.
class PredictedEramGroup : public PredictedGroup {};

TEST_P(PredictedEramGroup, DecodesBackToTheFramesBeforePrediction) {
  // A partial ERAM reconfiguration in the plain layout names only a thread's first sector: one sector a thread.
  const bool one_sector = GetParam().pr_mode != FBGEN_OV_PR_NONE && GetParam().layout == FBGEN_LAYOUT::PLAIN;
  const std::vector<std::vector<std::uint32_t>> thread_sectors =
      one_sector ? std::vector<std::vector<std::uint32_t>>{{2}, {3}} : threads();
  const std::uint32_t frames = m_eram.block_rows * m_eram.blocks_across;
  // In a partial reconfiguration, the ERAM frame ranges of each thread's blocks; only the first frame of sector 2 is a
  // library instance.
  std::vector<std::vector<RANGES>> ranges(thread_sectors.size());
  for (std::uint32_t thread = 0; thread < thread_sectors.size(); ++thread) {
    for (const std::uint32_t k : thread_sectors[thread]) {
      const std::uint32_t first = k == 2 ? 0 : k % 2 + 1;
      ranges[thread].push_back(GetParam().pr_mode == FBGEN_OV_PR_NONE ? RANGES{} : RANGES{{first, first + 1}});
    }
  }
  ASSERT_NO_FATAL_FAILURE(send_group("ERAM", thread_sectors, ranges));

  const PREDICTION_KEY prediction = key();
  const std::size_t frame_bytes = prediction.m_eram_frame_bytes;
  ASSERT_EQ(frame_bytes % 4, 0U) << "an ERAM frame is whole words";
  std::map<std::uint32_t, std::uint32_t> codes;
  for (std::uint32_t thread = 0; thread < thread_sectors.size(); ++thread) {
    const std::vector<std::uint32_t>& sectors = thread_sectors[thread];
    if (sectors.empty()) {
      EXPECT_TRUE(m_pages[thread].empty());
      continue;
    }
    BYTES setup(m_group->get_2d_setup_size(thread));
    ASSERT_EQ(m_group->get_2d_setup_data(setup.data(), thread), setup.size());
    ASSERT_EQ(setup.size(), sectors.size() * eram_block_records_bytes(frames));
    const auto code = [&](std::uint32_t block, std::uint32_t frame) {
      return eram_frame_code(setup, frames, block, frame);
    };
    // ERAM ranges are rounded to whole rows of memory blocks.
    const std::vector<std::vector<std::uint32_t>> frames_of_block =
        frames_of_blocks(ranges[thread], frames, m_eram.blocks_across);
    // A frame's header gives its full length, which no command has. A thread of one sector may carry the frame's
    // column in the selector, so its frames are counted over every slot.
    const auto block_of = [&](std::uint32_t slot) { return one_sector ? 0 : block_of_slot(slot); };
    std::size_t frames_read = 0;
    const auto sent_bytes = [&](const STREAM_RECORD& header, std::size_t earlier) -> std::optional<std::size_t> {
      const std::uint32_t block = block_of(header.m_slot);
      const std::size_t ordinal = one_sector ? frames_read : earlier;
      if (header.m_words * std::size_t{4} != frame_bytes || block >= sectors.size() ||
          ordinal >= frames_of_block[block].size()) {
        return std::nullopt;
      }
      ++frames_read;
      return is_sent_code(code(block, frames_of_block[block][ordinal])) ? frame_bytes : 0;
    };
    std::map<std::uint32_t, std::vector<BYTES>> sent =
        sent_frames_by_block(m_pages[thread], "ERAM", frame_bytes / 4, sent_bytes, block_of);
    ASSERT_EQ(sent.size(), sectors.size());

    for (std::uint32_t block = 0; block < sectors.size(); ++block) {
      const std::uint32_t k = sectors[block];
      const FBGEN_IBLOCK& plain = *m_plain.sector(k % 2, k / 2).get_block("ERAM", false);
      ASSERT_EQ(plain.get_number_of_frames(), frames);
      ASSERT_EQ(sent[block].size(), frames_of_block[block].size());
      std::map<std::uint32_t, BYTES> rebuilt;
      for (std::uint32_t ordinal = 0; ordinal < sent[block].size(); ++ordinal) {
        const std::uint32_t frame = frames_of_block[block][ordinal];
        const std::uint32_t how = code(block, frame);
        ++codes[how];
        BYTES& bytes = rebuilt[frame];
        ASSERT_NO_FATAL_FAILURE(prediction.undo_eram_prediction(frame, how, sent[block][ordinal], rebuilt, bytes));
        BYTES before(plain.get_frame_size(frame));
        plain.get_frame_data(frame, before.data());
        EXPECT_EQ(bytes, before) << "sector " << k << ", frame " << frame;
      }
    }
  }
  EXPECT_GT(codes[CODE_LIBRARY_0], 0U);
  if (GetParam().pr_mode == FBGEN_OV_PR_NONE) {
    EXPECT_GT(codes[CODE_ZERO], 0U);
  }
  if (GetParam().targeted) {
    EXPECT_GT(codes[CODE_TARGETED_0] + codes[CODE_ROW_HISTORY_1], 0U);
  }
}

std::string name_of(const ::testing::TestParamInfo<PREDICTION_MODE>& info) {
  const char* const pr[] = {"", "WholeRows", "Sparse"};
  return std::string(info.param.layout == FBGEN_LAYOUT::FOUR_CNOC ? "FourCnoc" : "Plain") +
         (info.param.targeted ? "Targeted" : "Rows") + pr[info.param.pr_mode] + (info.param.pair ? "Pair" : "") +
         (info.param.interleave ? "Interleaved" : "");
}

// Row history can refer to frames that a sparse partial reconfiguration does not send, so that one runs without
// targeted prediction.
INSTANTIATE_TEST_SUITE_P(, PredictedGroup,
                         ::testing::Values(PREDICTION_MODE{false, FBGEN_LAYOUT::PLAIN},
                                           PREDICTION_MODE{true, FBGEN_LAYOUT::PLAIN},
                                           PREDICTION_MODE{false, FBGEN_LAYOUT::FOUR_CNOC},
                                           PREDICTION_MODE{true, FBGEN_LAYOUT::FOUR_CNOC},
                                           PREDICTION_MODE{false, FBGEN_LAYOUT::PLAIN, FBGEN_OV_PR_ROWS},
                                           PREDICTION_MODE{true, FBGEN_LAYOUT::PLAIN, FBGEN_OV_PR_ROWS},
                                           PREDICTION_MODE{true, FBGEN_LAYOUT::FOUR_CNOC, FBGEN_OV_PR_ROWS},
                                           PREDICTION_MODE{false, FBGEN_LAYOUT::FOUR_CNOC, FBGEN_OV_PR_SPARSE},
                                           PREDICTION_MODE{false, FBGEN_LAYOUT::FOUR_CNOC, FBGEN_OV_PR_NONE, true},
                                           PREDICTION_MODE{true, FBGEN_LAYOUT::FOUR_CNOC, FBGEN_OV_PR_NONE, true}),
                         name_of);
INSTANTIATE_TEST_SUITE_P(
    , PredictedEramGroup,
    ::testing::Values(PREDICTION_MODE{false, FBGEN_LAYOUT::PLAIN}, PREDICTION_MODE{true, FBGEN_LAYOUT::PLAIN},
                      PREDICTION_MODE{false, FBGEN_LAYOUT::FOUR_CNOC}, PREDICTION_MODE{true, FBGEN_LAYOUT::FOUR_CNOC},
                      PREDICTION_MODE{false, FBGEN_LAYOUT::FOUR_CNOC, FBGEN_OV_PR_NONE, true},
                      PREDICTION_MODE{false, FBGEN_LAYOUT::FOUR_CNOC, FBGEN_OV_PR_NONE, false, true},
                      PREDICTION_MODE{true, FBGEN_LAYOUT::FOUR_CNOC, FBGEN_OV_PR_NONE, false, true},
                      PREDICTION_MODE{false, FBGEN_LAYOUT::FOUR_CNOC, FBGEN_OV_PR_ROWS},
                      PREDICTION_MODE{false, FBGEN_LAYOUT::FOUR_CNOC, FBGEN_OV_PR_SPARSE},
                      PREDICTION_MODE{false, FBGEN_LAYOUT::PLAIN, FBGEN_OV_PR_ROWS},
                      PREDICTION_MODE{false, FBGEN_LAYOUT::PLAIN, FBGEN_OV_PR_SPARSE}),
    name_of);

}  // namespace

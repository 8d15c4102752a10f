// A predicted group's stream, decoded with the set-up records and the libraries, gives back the frames as they were
// before prediction.
#include "fbgen_imblock_group.h"
#include "pcf/sample_core_pcf.h"
#include "stream_decoder.h"
#include "test_generator.h"

namespace {

constexpr std::uint32_t SECTORS = 4;
constexpr std::size_t BSTRUCT_BYTES = 64;
constexpr std::uint32_t LIBRARY_AREAS = 4;
constexpr std::uint32_t OFFSET_UNIT = 8;
constexpr std::uint32_t SENT = 0;
constexpr std::uint32_t ZERO = 1;
constexpr std::uint32_t LIBRARY_0 = 2;
constexpr std::uint32_t LIBRARY_1 = 3;

FBGEN_MGR_PARAM switches(std::uint32_t two_d_enables) {
  return {.skip_sector_headers = 1, .compress = 1, .two_d_enables = two_d_enables, .cram_dr_mode = 0};
}

std::uint32_t round_up(std::uint32_t value, std::uint32_t unit) { return (value + unit - 1) / unit * unit; }

class PredictedGroup : public ::testing::Test {
 protected:
  PredictedGroup() {
    // Two images, each in two sectors, so that IPs repeat across the device; sparse, so that many are zero.
    const BYTES images[]{random_bytes(m_cram.image_bits() / 8, 7, 0.003),
                         random_bytes(m_cram.image_bits() / 8, 8, 0.003)};
    for (TEST_GENERATOR* gen : {&m_predicted, &m_plain}) {
      for (std::uint32_t k = 0; k < SECTORS; ++k) {
        m_images.push_back(images[k % 2]);
        gen->sector(k % 2, k / 2)
            .get_block("CRAM", false)
            ->set_data(FBGEN_BLOCK_DATA_CRAM, m_images.back().data(), m_cram.image_bits(), nullptr);
      }
      EXPECT_TRUE((*gen)->do_all_blocks()) << msg_last_error();
    }
  }

  std::uint32_t ip_bytes(std::uint32_t ip) const { return SAMPLE_IP_BITS[m_cram.ip_types[ip]] / 8; }

  // What the device reads of the engine's records: a bit map row holds a 4-bit code for each IP.
  std::uint32_t bbm_row_bytes() const {
    return (static_cast<std::uint32_t>(m_cram.ip_types.size()) * 4 + 67) >> 6 << 3;
  }

  const SAMPLE_CRAM_GEOMETRY m_cram;
  const SAMPLE_PCF_SET m_pcfs = sample_core_pcfs(NPCF_FAMILY_ORVIK, NPCF_DEVICE_OV7, 2, 2, m_cram, {});
  TEST_GENERATOR m_predicted{m_pcfs, switches(FBGEN_2D_CRAM | FBGEN_2D_ERAM)};
  TEST_GENERATOR m_plain{m_pcfs, switches(0)};
  std::vector<BYTES> m_images;
};

TEST_F(PredictedGroup, DecodesBackToTheFramesBeforePrediction) {
  const std::unique_ptr<FBGEN_IMBLOCK_GROUP> group(m_predicted->create_group());
  group->set_group_type("CRAM", "");
  for (std::uint32_t k = 0; k < SECTORS; ++k) {
    ASSERT_TRUE(group->add_mblock(m_predicted->get_meta_block("SECTOR_ARRAY", k % 2, k / 2), 0));
  }
  ASSERT_TRUE(group->collect_data(false)) << msg_last_error();
  BYTES descriptor(group->get_group_descriptor_size());
  ASSERT_TRUE(group->get_group_descriptor_data(descriptor.data(), descriptor.size()));
  BYTES data(group->get_group_full_size() - descriptor.size());
  group->get_group_data(data.data(), data.size());
  BYTES setup(group->get_2d_setup_size(0));
  ASSERT_EQ(group->get_2d_setup_data(setup.data(), 0), setup.size());
  BYTES libraries(m_predicted->get_2d_libs_size());
  ASSERT_TRUE(m_predicted->copy_2d_libs(libraries.data(), libraries.size()));

  // Each block's records: the type description, the frame layout, and a bit map row for each row.
  const std::uint32_t row_bytes = bbm_row_bytes();
  const std::size_t per_block = BSTRUCT_BYTES + row_bytes + std::size_t{row_bytes} * m_cram.rows;
  ASSERT_EQ(setup.size(), SECTORS * per_block);
  const auto code = [&](std::uint32_t block, std::uint32_t row, std::uint32_t ip) {
    const std::uint8_t byte = setup[block * per_block + BSTRUCT_BYTES + row_bytes + row * row_bytes + ip / 2];
    return (ip % 2 == 0 ? byte : byte >> 4) & 0xFU;
  };
  for (std::uint32_t ip = 0; ip < m_cram.ip_types.size(); ++ip) {
    const std::uint8_t layout = setup[BSTRUCT_BYTES + ip / 2];
    EXPECT_EQ((ip % 2 == 0 ? layout : layout >> 4) & 0xFU, m_cram.ip_types[ip] + 1) << ip;
  }
  const auto sent_bytes = [&](std::uint32_t block, std::size_t frame) -> std::optional<std::size_t> {
    std::size_t bytes = 0;
    for (std::uint32_t ip = 0; ip < m_cram.ip_types.size(); ++ip) {
      bytes += code(block, static_cast<std::uint32_t>(frame / m_cram.frames_per_row), ip) == SENT ? ip_bytes(ip) : 0;
    }
    return bytes;
  };

  const std::vector<BYTES> threads = split_group_pages(descriptor, data);
  ASSERT_EQ(threads.size(), 2U);
  std::map<std::uint32_t, std::vector<BYTES>> sent;
  for (STREAM_RECORD& record : read_thread_stream(inflate_raw(threads[0]), sent_bytes)) {
    if (record.m_type != 3) {
      sent[record.m_slot].push_back(std::move(record.m_bytes));
    }
  }
  ASSERT_EQ(sent.size(), SECTORS);

  std::map<std::uint32_t, std::uint32_t> codes;
  for (std::uint32_t block = 0; block < SECTORS; ++block) {
    const FBGEN_IBLOCK& plain = *m_plain.sector(block % 2, block / 2).get_block("CRAM", false);
    ASSERT_EQ(sent[block].size(), plain.get_number_of_frames());
    for (std::uint32_t frame = 0; frame < sent[block].size(); ++frame) {
      const std::uint32_t row = frame / m_cram.frames_per_row;
      const std::uint32_t in_row = frame % m_cram.frames_per_row;
      BYTES rebuilt;
      auto from_stream = sent[block][frame].begin();
      for (std::uint32_t ip = 0; ip < m_cram.ip_types.size(); ++ip) {
        const std::uint32_t type = m_cram.ip_types[ip];
        const std::uint32_t width = ip_bytes(ip);
        const std::uint32_t how = code(block, row, ip);
        ++codes[how];
        if (how == SENT) {
          rebuilt.insert(rebuilt.end(), from_stream, from_stream + width);
          from_stream += width;
        } else if (how == ZERO) {
          rebuilt.resize(rebuilt.size() + width);
        } else {
          ASSERT_TRUE(how == LIBRARY_0 || how == LIBRARY_1) << how;
          ASSERT_LT(type, LIBRARY_AREAS);
          const std::size_t library = std::size_t{m_predicted->get_ip_offset(type)} * OFFSET_UNIT +
                                      (how - LIBRARY_0) * round_up(width * m_cram.frames_per_row, 8) + in_row * width;
          ASSERT_LE(library + width, libraries.size());
          rebuilt.insert(rebuilt.end(), libraries.begin() + library, libraries.begin() + library + width);
        }
      }
      BYTES before(plain.get_frame_size(frame));
      plain.get_frame_data(frame, before.data());
      EXPECT_EQ(rebuilt, before) << "block " << block << ", frame " << frame;
    }
  }
  // Each way of sending occurs.
  EXPECT_GT(codes[SENT], 0U);
  EXPECT_GT(codes[ZERO], 0U);
  EXPECT_GT(codes[LIBRARY_0], 0U);
}

}  // namespace

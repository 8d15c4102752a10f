// The register images of hard-IP tiles: DVMM2 packets in three orders, and plain frames.
#include <google/protobuf/text_format.h>

#include "dvmm_fixture.h"
#include "frames/dvmm/fbgen_ov_hipdvmm_frame_mgr.h"
#include "programming_sequence.pb.h"

namespace {

using testing::ElementsAreArray;

SAMPLE_PCF_SET hip_device(std::uint32_t frame_words, std::uint32_t fenra,
                          const std::vector<std::uint32_t>& sof_offsets) {
  SAMPLE_PCF_SET pcfs(NPCF_FAMILY_ORVIK, NPCF_DEVICE_OV7);
  pcfs.family().sector_headers();
  pcfs.add_array(1, 1).sector_family().data_block(
      NPCF_BLOCK_HIP_DVMM, {.frame_type = NPCF_FRAME_OV_HIP_DVMM, .frame_words = frame_words, .variant = fenra});
  pcfs.sector_device().argument(NPCF_BLOCK_HIP_DVMM, NPCF_ARGUMENT_SOF_OFFSETS, 4, sof_offsets);
  return pcfs;
}

// The control word, CNOC header and CNT header (write, register 4) in front of a hard IP's packet.
BYTES hip_packet(const BYTES& data, std::uint32_t sequence, std::initializer_list<RECORD> records) {
  const BYTES bare = packet(data, records);
  return little_endian_words({static_cast<std::uint32_t>((bare.size() + 12) / 4 << 8 | sequence), 0, 6 | 4 << 16, 0}) +
         bare;
}

BYTES end_frame(std::uint32_t count) { return little_endian_words({count, 0, 0, 0}); }

class HardIp : public testing::Test {
 protected:
  void load(std::uint32_t frame_words, std::uint32_t fenra, const std::vector<std::uint32_t>& sof_offsets,
            const FBGEN_MGR_PARAM& switches = {}) {
    m_gen = std::make_unique<TEST_GENERATOR>(hip_device(frame_words, fenra, sof_offsets), switches);
  }
  FBGEN_DBLOCK& block() const { return *m_gen->sector(0, 0).find_block_as<FBGEN_DBLOCK>(NPCF_BLOCK_HIP_DVMM); }
  void set_sequence(const std::string& text) {
    ASSERT_TRUE(google::protobuf::TextFormat::ParseFromString(text, &m_sequence));
    block().set_programming_seq_vdata(&m_sequence);
  }
  // A run of the tile of that type on the data.
  FRAMES run(const std::string& tile_type, const BYTES& data) const {
    block().set_fenra_variant(tile_type);
    block().set_data(FBGEN_BLOCK_DATA_DVMM, data.data(), 8 * data.size(), nullptr);
    EXPECT_TRUE(block().process(false)) << msg_last_error();
    return frames_of(block());
  }
  std::string failure(const std::string& tile_type, const BYTES& data) const {
    block().set_fenra_variant(tile_type);
    block().set_data(FBGEN_BLOCK_DATA_DVMM, data.data(), 8 * data.size(), nullptr);
    EXPECT_FALSE(m_gen->sector(0, 0).do_block("HIP_DVMM"));
    return msg_last_error();
  }

  const BYTES m_data = random_bytes(256);
  std::unique_ptr<TEST_GENERATOR> m_gen;
  PB::BLOCKS_PROGRAMMING_SEQUENCE m_sequence;
};

TEST_F(HardIp, OfKbrWithoutSequenceWritesTheSofOffsetsRows) {
  // Registers 0 to 3 from word 0, and 10 to 11 from word 8: 12 and 4 bytes.
  load(16, 0, {0, 3, 0, 0, 10, 11, 8, 0});
  const FRAMES expected{hip_packet(m_data, 1, {{0, 0, 12}, {32, 32, 4}}), end_frame(2)};
  for (int run_number = 0; run_number < 2; ++run_number) {
    EXPECT_THAT(run("15650", m_data), ElementsAreArray(expected));
  }
  // A frame size of its own.
  const SCOPED_SETTING size("fbgen_kbr_dvmm2_frame_size", "44");
  EXPECT_THAT(run("15650", m_data), ElementsAreArray({hip_packet(m_data, 1, {{0, 0, 12}}),
                                                      hip_packet(m_data, 2, {{32, 32, 4}}), end_frame(3)}));
  const SCOPED_SETTING tiny("fbgen_kbr_dvmm2_frame_size", "32");
  EXPECT_EQ(failure("15650", m_data),
            "The DVMM2 frame size 32 set for block HIP_DVMM leaves no room for a record: it must exceed 32");
}

TEST_F(HardIp, OfJvlNeedsItsSequenceAndWaitsAfterEachPacket) {
  load(16, 0, {0, 0, 0, 0});
  EXPECT_EQ(failure("15780", m_data), "Fail to locate the expected JVL programming sequence for DVMM in SOF");
  set_sequence(R"(
    blocks { name: "t4477a" sections { type: "DVMM" offsets { first: 0 second: 1 } } }
    blocks { name: "t4478a" sections { type: "DVMM" offsets { first: 2 second: 9 } offsets { first: 20 second: 1 } } })");
  const BYTES wait = little_endian_words({0x202B, 0, 0});
  // 64 bytes a frame leave 32 for the first record.
  EXPECT_THAT(run("15780", m_data),
              ElementsAreArray({hip_packet(m_data, 1, {{8, 8, 32}}), wait,
                                hip_packet(m_data, 2, {{40, 40, 4}, {80, 80, 4}}), wait, end_frame(3)}));
  const SCOPED_SETTING no_wait("fbgen_enable_jvl_dvmm2_interrupt_wait", "0");
  EXPECT_EQ(run("15780", m_data).size(), 3U);

  set_sequence("blocks { name: 't4478a' sections { type: 'DVMM' } sections { type: 'DVMM' } }");
  EXPECT_EQ(failure("15780", m_data), "Fail to locate the expected programming sequence for DVMM");
  set_sequence("blocks { name: 't4478a' sections { type: 'DVMM' offsets { first: 63 second: 2 } } }");
  EXPECT_EQ(failure("15780", m_data), "(seg_size + start_offset) <= user_data_size");
}

TEST_F(HardIp, OfPxnCommandsTheFirmwareAtTheMarkersOfItsSequence) {
  load(64, 0, {0, 0, 0, 0});
  const std::string marker = "offsets { first: 0xFFFFFFFF second: 0xFFFFFFFF marker: ";
  const BYTES wait = little_endian_words({0x202B, 0, 0});
  const auto command = [](std::uint32_t argument) {
    return little_endian_words({0x2020, 0, 6 | 1 << 16, 0, argument, 1});
  };
  set_sequence("blocks { name: 't4477a' sections { type: 'DVMM' offsets { first: 0 second: 1 } " + marker +
               "-100 } offsets { first: 1 second: 1 } " + marker + "-50 } offsets { first: 2 second: 1 } } }");
  EXPECT_THAT(run("15770", m_data), ElementsAreArray({hip_packet(m_data, 1, {{0, 0, 4}}), wait, command(0x3035),
                                                      hip_packet(m_data, 2, {{4, 4, 4}}), wait, command(0x3037),
                                                      hip_packet(m_data, 3, {{8, 8, 4}}), wait, end_frame(4)}));

  set_sequence("blocks { name: 't4477b' sections { type: 'DVMM' offsets { first: 0 second: 1 } " + marker +
               "-100 } } }");
  EXPECT_THAT(run("15771", m_data), ElementsAreArray({hip_packet(m_data, 1, {{0, 0, 4}}), wait, command(0x3035),
                                                      command(0x3037), end_frame(2)}));

  set_sequence("blocks { name: 't4477a' sections { type: 'DVMM' " + marker + "-7 } } }");
  EXPECT_EQ(failure("15770", m_data), "Mismatch in user data size");
}

// The built-in order, from its rule: each group of ranges cut at the SOF's segments.
std::vector<RECORD> pxn_order(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& segments) {
  using RANGES = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
  const RANGES quads{{0x2C72000, 0x2C85028}, {0x2D72000, 0x2D85028}, {0x2E72000, 0x2E85028}, {0x2F72000, 0x2F85028}};
  const RANGES quad_words{
      {0x2CF0004, 0x2CF0008}, {0x2DF0004, 0x2DF0008}, {0x2EF0004, 0x2EF0008}, {0x2FF0004, 0x2FF0008}};
  RANGES order{{0x200000, 0x2000E4}, {0x2000E8, 0x2000F0}, {0x200114, 0x20FFFC}};
  order.insert(order.end(), quads.begin(), quads.end());
  order.insert(order.end(), quad_words.begin(), quad_words.end());
  order.emplace_back(0x2AC0004, 0x2AC0008);
  // Then everything from 0x2000000 to 0x3100000 that is not yet written, but for a few windows.
  RANGES skips{{0x2AC0004, 0x2AC0008}, {0x2C70054, 0x2C7008C}, {0x2D70054, 0x2D7008C}, {0x2E70054, 0x2E7008C},
               {0x2F70054, 0x2F7008C}, {0x306196C, 0x30619AC}, {0x30F0400, 0x30F0404}};
  skips.insert(skips.end(), quads.begin(), quads.end());
  skips.insert(skips.end(), quad_words.begin(), quad_words.end());
  std::sort(skips.begin(), skips.end());
  std::uint32_t from = 0x2000000;
  for (const auto& [start, end] : skips) {
    order.emplace_back(from, start);
    from = end;
  }
  order.emplace_back(from, 0x3100000);

  std::vector<RECORD> records;
  for (const auto& [start, end] : order) {
    for (const auto& [seg_start, seg_end] : segments) {
      const std::uint32_t a = std::max(start, seg_start);
      const std::uint32_t b = std::min(end, seg_end);
      if (a < b) {
        if (!records.empty() && records.back().address + records.back().length == a) {
          records.back().length += b - a;
        } else {
          records.push_back({a, a, b - a});
        }
      }
    }
  }
  return records;
}

TEST_F(HardIp, OfPxnWithoutSequenceWritesTheBuiltInOrderWithinTheSofSegments) {
  // Two segments, whose data lies at their addresses, with a gap that cuts the first quad's range.
  load(0x4000, 0, {0, 0xB20000, 0, 9, 0, 0x11C000, 0xB24000, 9});
  BYTES data(0x3100000);
  for (std::size_t i = 0; i < data.size(); ++i) {
    data[i] = static_cast<std::uint8_t>(i * 2654435761U >> 13);
  }
  const FRAMES frames = run("15770", data);
  std::vector<RECORD> records;
  std::size_t command_at = 0;
  for (const BYTES& frame : frames) {
    if (word_at(frame, 0) == 0x2020) {
      command_at = records.size();
      EXPECT_EQ(word_at(frame, 16), 0x3035U);
    } else if (frame.size() > 16) {
      add_records(frame, 16, data, records);
    }
  }
  const std::vector<RECORD> expected = pxn_order({{0, 0x2C80000}, {0x2C90000, 0x3100000}});
  EXPECT_THAT(records, ElementsAreArray(expected));
  EXPECT_EQ(command_at, 12U);  // after the four groups
}

TEST_F(HardIp, OfOldTilesSendsAListOfAddressesAndValues) {
  // Registers 0x10 to 0x13, the first at word 0x40: 48 bytes of list in frames of 32.
  load(8, 0, {0x10, 0x13, 0x40, 0});
  const BYTES data = random_bytes(16);
  const BYTES list = little_endian_words({4, 0, 0, 0, 0x100, word_at(data, 0), 0x104, word_at(data, 4), 0x108,
                                          word_at(data, 8), 0x10C, word_at(data, 12)});
  const auto frame = [&](std::uint32_t n, std::uint32_t bytes, std::uint32_t op) {
    BYTES result(12);
    put_packet_headers(result, 12 + 12 + bytes + 4, 1, 3, 3, 8, 0, 0);
    return result + little_endian_words({(12 + bytes) / 4 << 8 | (n + 1), 0, op | bytes << 4 | 5 << 16, 32 * n}) +
           slice(list, 32 * n, bytes);
  };
  for (const std::string tile : {"15000", "15021"}) {
    EXPECT_THAT(run(tile, data), ElementsAreArray({frame(0, 32, 4), frame(1, 16, 6), end_frame(3)})) << tile;
  }

  // A list that fills its frames exactly never writes the last operation.
  load(12, 0, {0x10, 0x13, 0x40, 0}, {.skip_sector_headers = 1});
  const FRAMES frames = run("15000", data);
  ASSERT_EQ(frames.size(), 2U);
  EXPECT_EQ(frames[0], little_endian_words({(12 + 48) / 4 << 8 | 1, 0, 4 | 48 << 4 | 5 << 16, 0}) + list);

  EXPECT_EQ(failure("15000", random_bytes(12)), "config_regs_cnt <= user_data_wrds");
}

TEST_F(HardIp, OfFenraTilesFramesWithChannelHeadersOrCommands) {
  load(0x200, 1, {0, 0, 0, 0}, {.skip_sector_headers = 1});
  const BYTES data = random_bytes(0x1005);
  const FRAMES frames = run("15000", BYTES(data.begin(), data.begin() + 0x1004));
  ASSERT_EQ(frames.size(), 3U);  // the last 4 bytes are not a whole 0x800
  for (std::uint32_t n = 0; n < 2; ++n) {
    const std::uint32_t size = 12 + 0x800 + 52;
    EXPECT_EQ(frames[n], little_endian_words({(12 + 0x800) / 4 << 8 | (n + 1), 0, 6 | 0x800 << 4 | 4 << 16, 0, 1, size,
                                              1, 0, 0, 0, 0, 0, 1, 1U << n, 0x800, 0}) +
                             slice(data, 0x800 * n, 0x800));
  }
  EXPECT_EQ(frames[2], end_frame(3));
  EXPECT_EQ(run("15000", BYTES(0x7FC)), FRAMES{end_frame(1)});
  EXPECT_EQ(failure("15000", BYTES(35 * 0x800)), "frame_no < FENRA3_MAX_CH_COUNT");

  load(0x10, 2, {0, 0, 0, 0}, {.skip_sector_headers = 1});
  const BYTES small = random_bytes(0x50);
  const FRAMES commands = run("15000", small);
  ASSERT_EQ(commands.size(), 2U);  // and no end frame
  EXPECT_EQ(commands[1], little_endian_words({0x2020, 0, 6 | 1 << 16, 0x40, 0x3300}) + slice(small, 0x40, 0x10));
}

TEST_F(HardIp, WithoutDataMakesNoFramesAtAll) {
  load(16, 0, {0, 3, 0, 0});
  EXPECT_TRUE(run("15650", {}).empty());
  EXPECT_EQ(failure("15650", random_bytes(6)), "Mismatch in user data size");
  // A partial run checks the size too, and adds nothing.
  EXPECT_FALSE(m_gen->sector(0, 0).do_partial_block("HIP_DVMM", 0, 0));
  EXPECT_EQ(msg_last_error(), "Mismatch in user data size");
  EXPECT_TRUE(frames_of(block()).empty());
}

TEST(HardIpRanges, LoseWhatIsSkippedAndKeepEmptyPieces) {
  const auto range = [](std::uint32_t start, std::uint32_t end) {
    return FBGEN_DVMM_SEG_INFO{.start_offset = start, .end_offset = end, .address = start};
  };
  const auto pairs = [](const FBGEN_DVMM_RANGES& ranges) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> result;
    for (const FBGEN_DVMM_SEG_INFO& r : ranges) {
      result.emplace_back(r.start_offset, r.end_offset);
    }
    return result;
  };
  using PAIRS = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
  EXPECT_EQ(pairs(fbgen_skip_addr_ranges({range(50, 60), range(0, 20)}, {range(0, 4), range(10, 12), range(55, 60)})),
            (PAIRS{{0, 0}, {4, 10}, {12, 20}, {50, 55}, {60, 60}}));
  EXPECT_INTERNAL_ERROR(fbgen_skip_addr_ranges({range(0, 20)}, {range(15, 25)}), "does not match the actual number");
}

}  // namespace

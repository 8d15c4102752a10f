// DVMM2 packets, and the hard-NoC registers that go out in them.
#include "dvmm_fixture.h"
#include "frames/dvmm/fbgen_dvmm2.h"

namespace {

using testing::ElementsAreArray;

// Cuts address ranges of user data into DVMM2 packets for three layouts and compares each frame
// with a packet built independently by packet(). The fixture supplies the data, the packet headers
// taken from a small device, and a common set of ranges, while each test makes its own packer with
// a frame size chosen so that the cuts can be worked out by hand. The layouts differ in how many
// bytes they reserve before the first record. The last test covers the command and wait messages
// and the frame count computed without packing.
SAMPLE_PCF_SET headers_device() {
  SAMPLE_PCF_SET pcfs(NPCF_FAMILY_ORVIK, NPCF_DEVICE_OV7);
  pcfs.family().sector_headers();
  return pcfs;
}

class Dvmm2Packets : public testing::Test {
 protected:
  // Flattens the frames to plain bytes so that they can be compared with packet(). The packer is
  // not const, since it keeps state such as the packet count that packets() reports.
  FRAMES pack(FBGEN_DVMM2_PACKER& packer, const std::vector<FBGEN_DVMM_SEG_INFO>& segments) const {
    std::vector<FBGEN_FRAME> frames;
    packer.pack(m_data, segments, frames);
    FRAMES bytes;
    for (const FBGEN_FRAME& frame : frames) {
      BYTES& image = bytes.emplace_back(frame.get_frame_size());
      frame.get_frame_data(image.data(), image.size());
    }
    return bytes;
  }

  // The data must reach offset 267 for the longest range packed below, and must end before 301 for
  // the range that is refused.
  const BYTES m_data = random_bytes(300);
  const TEST_GENERATOR m_gen{headers_device()};
  // Built from m_gen, so it must stay declared after it: members are initialised in declaration
  // order.
  const FBGEN_PACKET_HEADERS m_headers{*m_gen.get()};
  // 24 bytes, 60 bytes at another address, and 2.
  const std::vector<FBGEN_DVMM_SEG_INFO> m_segments{
      {.start_offset = 0, .end_offset = 24, .address = 0x1000},
      {.start_offset = 24, .end_offset = 84, .address = 0x2000},
      {.start_offset = 100, .end_offset = 102, .address = 0x3000},
  };
};

TEST_F(Dvmm2Packets, FillEachFrameAndCutARangeWhereTheRoomEnds) {
  // 40 bytes a frame leave 24 for the first record's data.
  FBGEN_DVMM2_PACKER packer(FBGEN_DVMM2_LAYOUT::HARD_NOC, m_headers, 40, {});
  // Marker, size and record header take 16 of the 40 bytes. The 60-byte range is cut into 24, 24
  // and 12, its address advancing with the data to 0x2018 and 0x2030. The last packet then holds 8
  // + 8 + 12 = 28 bytes, so the 2-byte record, 10 with its header, still fits.
  EXPECT_THAT(pack(packer, m_segments), ElementsAreArray({
                                            packet(m_data, {{0x1000, 0, 24}}),
                                            packet(m_data, {{0x2000, 24, 24}}),
                                            packet(m_data, {{0x2018, 48, 24}}),
                                            packet(m_data, {{0x2030, 72, 12}, {0x3000, 100, 2}}),
                                        }));
  EXPECT_EQ(packer.packets(), 4U);

  FBGEN_DVMM2_PACKER single(FBGEN_DVMM2_LAYOUT::HARD_NOC, m_headers, 400, {});
  // All three ranges would fit into one frame of 400 bytes; this setting gives each a packet of
  // its own.
  single.set_single_segment(true);
  EXPECT_THAT(pack(single, m_segments), ElementsAreArray({
                                            packet(m_data, {{0x1000, 0, 24}}),
                                            packet(m_data, {{0x2000, 24, 60}}),
                                            packet(m_data, {{0x3000, 100, 2}}),
                                        }));
}

TEST_F(Dvmm2Packets, OfTransceiversLeaveRoomForTheHeadersThatTheDeviceAdds) {
  // 52 bytes less 12 of headers: the same packets as above.
  FBGEN_DVMM2_PACKER packer(FBGEN_DVMM2_LAYOUT::TRANSCEIVER, m_headers, 52, {});
  const FRAMES frames = pack(packer, m_segments);
  ASSERT_EQ(frames.size(), 4U);
  // The 12 bytes are only reserved: the frame itself holds the bare packet, without headers.
  EXPECT_EQ(frames[0], packet(m_data, {{0x1000, 0, 24}}));
  EXPECT_EQ(frames[3], packet(m_data, {{0x2030, 72, 12}, {0x3000, 100, 2}}));
}

TEST_F(Dvmm2Packets, OfHardIpCarryAControlWordAndHeadersAndMayWaitAfterEach) {
  // A frame of 4 + 12 + 8 + 8 + 1 bytes carries one byte a packet, so 257 bytes make 257 packets.
  FBGEN_DVMM2_PACKER packer(FBGEN_DVMM2_LAYOUT::HARD_IP, m_headers, 33, {});
  packer.set_wait_after_packet(true);
  const FRAMES frames = pack(packer, {{.start_offset = 10, .end_offset = 267, .address = 10}});
  // Each packet is followed by a wait frame, so packet n is at index 2 * n and its wait at 2 * n +
  // 1.
  ASSERT_EQ(frames.size(), 2 * 257U);

  // Of the headers, only CNT's operation (6) and register (4) are set.
  EXPECT_EQ(frames[0], little_endian_words({7 << 8 | 1, 0, 6 | 4 << 16, 0}) + packet(m_data, {{10, 10, 1}}));
  EXPECT_EQ(frames[1], little_endian_words({0x202B, 0, 0}));
  // The sequence byte runs from 1 and wraps at 256.
  EXPECT_EQ(frames[2 * 254][0], 255);
  EXPECT_EQ(frames[2 * 255][0], 0);
  EXPECT_EQ(frames[2 * 256][0], 1);
}

TEST_F(Dvmm2Packets, KeepEmptyRangesAsRecordsOfNoBytes) {
  FBGEN_DVMM2_PACKER packer(FBGEN_DVMM2_LAYOUT::HARD_NOC, m_headers, 400, {});
  // The empty range still costs its 8-byte record header, and the next record may repeat its
  // address.
  EXPECT_THAT(pack(packer, {{.start_offset = 5, .end_offset = 5, .address = 5},
                            {.start_offset = 5, .end_offset = 7, .address = 5}}),
              ElementsAreArray({packet(m_data, {{5, 5, 0}, {5, 5, 2}})}));
}

TEST_F(Dvmm2Packets, NeedRoomForARecordAndRangesInTheData) {
  // The overhead of 4 + 12 + 8 + 8 bytes uses up all 32, so 33 is the smallest size accepted.
  EXPECT_INPUT_ERROR(FBGEN_DVMM2_PACKER(FBGEN_DVMM2_LAYOUT::HARD_IP, m_headers, 32, "HIP_DVMM"),
                     "The DVMM2 frame size 32 set for block HIP_DVMM leaves no room for a record: it must exceed 32");
  // Without control word and headers the overhead is 16, and again a frame of just that size is
  // refused.
  EXPECT_INTERNAL_ERROR(FBGEN_DVMM2_PACKER(FBGEN_DVMM2_LAYOUT::HARD_NOC, m_headers, 16, {}), "frame_size > base + 8");
  FBGEN_DVMM2_PACKER packer(FBGEN_DVMM2_LAYOUT::HARD_NOC, m_headers, 400, {});
  // The data has 300 bytes, and the end offset is exclusive, so 300 would be the last valid end.
  EXPECT_INTERNAL_ERROR(pack(packer, {{.start_offset = 290, .end_offset = 301}}), "end_offset <= user_data_size");
  // A control word counts at most 0xFFFF words.
  FBGEN_DVMM2_PACKER large(FBGEN_DVMM2_LAYOUT::HARD_IP, m_headers, 0x40004, {});
  // After the 4-byte control word a full frame holds 0x40000 bytes, or 0x10000 words, one too
  // many. The range must be longer than the 0x3FFE4 data bytes that fit, or the frame would not
  // fill up and reach the limit.
  const BYTES big(0x40000);
  std::vector<FBGEN_FRAME> frames;
  EXPECT_INPUT_ERROR(
      large.pack(big, std::vector<FBGEN_DVMM_SEG_INFO>{{.start_offset = 0, .end_offset = 0x40000}}, frames),
      "data_len_words < 0x10000");
}

TEST_F(Dvmm2Packets, HaveFirmwareMessagesBetweenThem) {
  const FBGEN_FRAME command = FBGEN_DVMM2_PACKER::hard_ip_command(m_headers, 0x3035);
  BYTES expected = little_endian_words({0x2020, 0, 0, 0, 0x3035, 1});
  // The first 32 skips the control word. The operation is again 6, but the register is 1 where
  // data packets have 4.
  put_bits(expected, 32 + 32, 4, 6);
  put_bits(expected, 32 + 48, 4, 1);
  EXPECT_THAT(command.segment_bytes(FBGEN_FRAME_SEGMENT_CORE), ElementsAreArray(expected));
  // The hard-IP command does not wait by itself, unlike the transceiver command below, which is
  // both command and wait.
  EXPECT_TRUE(command.is_cmd_msg() && !command.is_intr_wait());
  const FBGEN_FRAME wait = FBGEN_DVMM2_PACKER::hard_ip_wait();
  EXPECT_TRUE(wait.is_cmd_msg() && wait.is_intr_wait());
  const FBGEN_FRAME transceiver = FBGEN_DVMM2_PACKER::transceiver_command(0x300E);
  EXPECT_THAT(transceiver.segment_bytes(FBGEN_FRAME_SEGMENT_CORE), ElementsAreArray(little_endian_words({0x300E, 1})));
  EXPECT_TRUE(transceiver.is_cmd_msg() && transceiver.is_intr_wait());

  // The 52 bytes lose the full 32 of overhead here, and 100 / 20 gives 5 frames.
  EXPECT_EQ(fbgen_dvmm_segment(0, 100, 0, 52, m_headers).frame_count, 5U);  // 20 bytes a record
  // With no room for data the count is 0, where the packer's constructor reports an error.
  EXPECT_EQ(fbgen_dvmm_segment(0, 100, 0, 32, m_headers).frame_count, 0U);
}

}  // namespace

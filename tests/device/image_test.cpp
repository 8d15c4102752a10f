// What the images of both generations promise.
#include "device/asm2_device_base.h"
#include "device_fixture.h"
#include "pof_sys.h"

namespace {

using testing::ElementsAre;
using testing::StartsWith;
using enum IASMMDB_PARSE_SECTION_TYPE;

// The parameter is the family passed to tiny_device, so each TEST_P below runs once for "orvik"
// and once for "velshar". The constructor installs the device because an IMAGE can be created only
// for a part that is already known.
class Image : public DEVICE_TEST, public testing::WithParamInterface<const char*> {
 protected:
  Image() { install({tiny_device("tiny", GetParam())}); }
};

INSTANTIATE_TEST_SUITE_P(Both, Image, testing::Values("orvik", "velshar"), [](const auto& info) { return info.param; });

TEST_P(Image, TheModelWritesTheBytesOfTheSof) {
  IMAGE image("tiny_part");
  // Bits fill a byte from its lowest bit: CRAM bit 20 is bit 4 of byte 20 / 8 = 2, hence 0x10, and
  // CFF bit 8 is bit 0 of byte 1, hence 1.
  image.core().set_bit({CRAM, 20}, true);
  image.core().set_bit({CFF, 8}, true);
  image.core().set_bit({ERAM, 1}, false);
  EXPECT_EQ(&image.model(), &image.model());

  const POF_ISECTIONS& sector = image->get_sectors()->get_sector(0);
  EXPECT_THAT(sector.get_section(POF_SECTION_TYPE::CRAM)->bytes(), ElementsAre(0, 0, 0x10));
  EXPECT_THAT(sector.get_section(POF_SECTION_TYPE::CFF)->bytes(), ElementsAre(0, 1));
  // A bit set to false reads '0' and one that was not set reads '-'. The bytes above cannot tell
  // the two apart, since an undefined bit is a 0 there.
  EXPECT_EQ(image.bit(ERAM, 1), '0');
  EXPECT_EQ(image.bit(CRAM, 1), '-');
}

TEST_P(Image, ASofReadsBackWithEveryBitDefined) {
  IMAGE written("tiny_part");
  const std::uint32_t empty_checksum = written->get_checksum();
  written.core().set_bit({CRAM, 20}, true);
  written.core().set_bit({OPTION, 3}, false);
  written->set_project(m_project);
  ASSERT_TRUE(written->write_sof(m_sof));

  IMAGE read("tiny_part");
  read.model();
  // Bit 19 is 1 here and 0 in the file, so the '0' expected after the read shows that the file
  // replaces earlier values and is not merged with them.
  read->set_bit_routing(19, true);
  EXPECT_EQ(read->get_sectors()->get_project_hash(), "");
  ASSERT_TRUE(read->read_sof(m_sof)) << msg_last_error();
  EXPECT_EQ(read.bit(CRAM, 20), '1');
  EXPECT_EQ(read.bit(CRAM, 19), '0');
  // OPTION bit 3 was written as false, and its SHADOW_OPTION counterpart reads back as the
  // opposite value.
  EXPECT_EQ(read.bit(SHADOW_OPTION, 3), '1');
  // Nothing routed bit 0. It counts as set because a read defines the whole CRAM.
  EXPECT_TRUE(read->is_bit_set_routing(0));
  EXPECT_EQ(read->get_checksum(), written->get_checksum());
  EXPECT_NE(read->get_checksum(), empty_checksum);

  const POF_ISECTORS& sectors = *read->get_sectors();
  EXPECT_EQ(sectors.get_device(), "tiny_part");
  EXPECT_EQ(sectors.get_icd_device(), "tiny_icd");
  EXPECT_EQ(sectors.get_comment(), "Untitled");
  EXPECT_EQ(sectors.get_project_hash(), "hash");

  // The legacy options came along too.
  const FIO_PATH again(m_folder.path("again.sof"));
  ASSERT_TRUE(read->write_sof(again));
  EXPECT_EQ(read_file(again.fullpath()), read_file(m_sof.fullpath()));
}

TEST_P(Image, AFailedReadAnswersFalseAtAnyDepthAndChangesNothing) {
  IMAGE other("tiny_part");
  other.core().set_bit({CRAM, 0}, true);
  other->set_project(m_project);
  ASSERT_TRUE(other->write_sof(m_sof));
  std::string damaged = read_file(m_sof.fullpath());
  // Flipping one bit keeps the length, so the checksum has to find the damage.
  damaged.back() ^= 1;
  const std::string damaged_path = m_folder.write("damaged.sof", damaged);

  IMAGE image("tiny_part");
  image.core().set_bit({CRAM, 5}, true);
  ASSERT_TRUE(image->write_sof(m_sof));
  const std::string before = read_file(m_sof.fullpath());

  // The failures below happen inside an open message scope, and must still come back as a plain
  // false with their text in msg_last_error.
  const MSG_CALL_SCOPE inside_an_assembly;
  EXPECT_FALSE(image->read_sof(FIO_PATH(damaged_path)));
  EXPECT_EQ(msg_last_error(), read_line(damaged_path) + " The file is damaged: a checksum does not match.");
  for (const std::string& path : {m_folder.path("missing.sof"), m_folder.path()}) {
    EXPECT_FALSE(image->read_sof(FIO_PATH(path)));
    EXPECT_THAT(msg_last_error(), StartsWith(read_line(path)));
  }

  // Bit 0 is 1 in the damaged file, so '-' shows that nothing of it reached the image before the
  // checksum failed.
  EXPECT_EQ(image.bit(CRAM, 0), '-');
  ASSERT_TRUE(image->write_sof(m_sof));
  EXPECT_EQ(read_file(m_sof.fullpath()), before);
}

TEST_P(Image, AFullDiskIsReportedAndKeepsTheOldFile) {
  const MESSAGE_CAPTURE messages;
  const IMAGE image("tiny_part");
  m_folder.write("out.sof", "old");
  for (const char* compress : {"off", "on"}) {
    const SCOPED_SETTING setting("PGMIO_GZ_COMPRESS_FILES", compress);
    // The limit of 32 bytes makes the write fail part of the way, with and without compression.
    const SCOPED_FILE_SIZE_LIMIT limit(32);
    EXPECT_FALSE(image->write_sof(m_sof));
    EXPECT_EQ(msg_last_error(), write_text(m_sof.fullpath()) + " File too large");
  }
  EXPECT_EQ(read_file(m_sof.fullpath()), "old");
  // The listing also proves that the failed writes leave no partial file beside the old one.
  EXPECT_THAT(m_folder.list(), ElementsAre("devices", "out.sof"));
}

TEST_P(Image, RoutingBitsAreLinearCramOffsets) {
  IMAGE image("tiny_part");
  EXPECT_INTERNAL_ERROR(image->is_bit_set_routing(0), "m_asmm_device != NULL");
  image.model();
  ASM2_CRF_IROUTING_LISTENER& listener = image->get_crf_routing_listener();

  EXPECT_FALSE(listener.is_bit_set_routing(10));
  // "Set" here means that the bit has a value, not that it is 1: after this call bit 10 holds 0
  // and is_bit_set_routing answers true.
  listener.set_bit_routing(10, false);
  EXPECT_TRUE(image->is_bit_set_routing(10));
  // The result tells whether the bit had a value before the call. Bit 10 had one, so the answer is
  // true and its 0 stays; bit 20 had none, so the answer is false and it becomes 1.
  EXPECT_TRUE(listener.set_bit_routing(10, IASMMDB::BIT_STRONG_1));
  EXPECT_FALSE(listener.set_bit_routing(20, IASMMDB::BIT_STRONG_1));
  EXPECT_EQ(image.bit(CRAM, 10), '0');
  EXPECT_EQ(image.bit(CRAM, 20), '1');
  // The CRAM of the tiny device has 21 bits, so 20 is the last valid offset and 21 the first one
  // refused.
  EXPECT_INTERNAL_ERROR(listener.set_bit_routing(21, true), "Routing bit 21 lies outside the CRAM");
}

// Setting one option defines the whole set: another option can then be read and gives its default,
// where before any getter stopped on m_defined.
TEST(LegacyOptions, CanBeReadOnceOneIsSet) {
  MY_LEGACY legacy;
  EXPECT_EQ(legacy.if_defined(), nullptr);
  EXPECT_INTERNAL_ERROR(legacy.get_jtag_user_code(), "m_defined");
  legacy.set_jtag_user_code(5);
  EXPECT_FALSE(legacy.if_defined()->get_use_checksum_for_jtag_usercode());
}

}  // namespace

/*
 * Drives images of tiny velshar devices through writing, reading and viewing SOF data. The fixture
 * installs a device, and write_foreign_sof() makes files through the IO object rather than an
 * image, so tests can present wrong parts and sections to an image and check the bits, metadata
 * and errors that result. m_metadata is shared within a test: what is set on it goes into the next
 * foreign file.
 */
#include <functional>
#include <sstream>

#include "device/asm2_sectors.h"
#include "device_fixture.h"
#include "pgmio_pof2.h"
#include "pof_io.h"

namespace {

using testing::ElementsAre;
using enum PGMIO_IPOF2_BITSDESC::section_t;
using SECTION = POF_SECTION_TYPE;

class FirstGeneration : public DEVICE_TEST {
 protected:
  FirstGeneration() { install({tiny_device("tiny", "velshar")}); }

  // A SOF that no image wrote. Its OPTION section, which is the first, is all ones.
  void write_foreign_sof(const std::string& part, const std::function<void(PGMIO_IPOF2_DATA&)>& add_sections) const {
    const std::unique_ptr<PGMIO_IPOF2_DATA> data(m_io->create_data());
    data->add_1d_section(OPTION, 8, 1);
    data->get_section(OPTION)->get_data()[0] = 0xFF;
    add_sections(*data);
    m_metadata->set_device(part);
    // A failed ASSERT ends only this helper, and the calling test carries on.
    ASSERT_TRUE(m_io->write_sof(m_sof, *m_metadata, *data, nullptr));
  }

  std::unique_ptr<PGMIO_IPOF2_IO> m_io{pgmio_pof2_get_factory()->create_io()};
  std::unique_ptr<PGMIO_IPOF2_METADATA> m_metadata{m_io->create_metadata()};
};

TEST_F(FirstGeneration, TheProjectReachesTheSof) {
  const IMAGE image("tiny_part");
  image->set_project(m_project);
  ASSERT_TRUE(image->write_sof(m_sof));

  const std::unique_ptr<PGMIO_IPOF2_DATA> data(m_io->create_data());
  ASSERT_TRUE(m_io->read_sof(m_sof, *m_metadata, *data, nullptr));
  // The device has four sections, but the file also gets SHADOW_OPTION, next to OPTION.
  EXPECT_THAT(data->get_sections(), ElementsAre(OPTION, SHADOW_OPTION, CRAM, CFF, ERAM));
  EXPECT_EQ(data->get_section(CRAM)->get_flags(), 1);
  EXPECT_STREQ(m_metadata->get_tracelet_info().crc, "1234");
  EXPECT_EQ(m_metadata->get_encrypted_ip_code(), "code");
  EXPECT_EQ(m_metadata->get_icd_version(), "1.0");
  EXPECT_EQ(m_metadata->get_prpof_id(), 42U);
}

TEST_F(FirstGeneration, ThePofIdIsReadWithoutTheBits) {
  IMAGE image("tiny_part");
  EXPECT_INPUT_ERROR(image->get_pofid(m_sof), read_text(m_sof.fullpath()));
  m_metadata->set_pofid(77);
  write_foreign_sof("tiny_part", [](PGMIO_IPOF2_DATA&) {});
  EXPECT_EQ(image->get_pofid(m_sof), 77U);
  // The file's OPTION bits are all ones, so an undefined bit shows that the bits were not loaded
  // along with the id.
  EXPECT_EQ(image.bit(SAMPLE_KIND::OPTION, 0), '-');
}

TEST_F(FirstGeneration, AReadKeepsTheIcdVersionAndWhatTheFileLacks) {
  IMAGE image("tiny_part");
  m_metadata->set_icd_version("9.9");
  write_foreign_sof("tiny_part", [](PGMIO_IPOF2_DATA&) {});
  ASSERT_TRUE(image->read_sof(m_sof));
  EXPECT_EQ(image.bit(SAMPLE_KIND::OPTION, 0), '1');
  // A file without a CRAM section is accepted, and the CRAM bits stay undefined. Its version 9.9
  // does not replace the image's own 1.0.
  EXPECT_EQ(image.bit(SAMPLE_KIND::CRAM, 0), '-');
  EXPECT_EQ(image->get_sectors()->get_icd_version(), "1.0");
}

TEST_F(FirstGeneration, AnInconsistentSofIsRefusedBeforeAnyByteIsTaken) {
  struct CASE {
    const char* part;
    std::function<void(PGMIO_IPOF2_DATA&)> add_sections;
    const char* error;
  };
  // A section prints as (bits:flags), the flags in hexadecimal: 70 * 3 bits with 0x601 give
  // 210:601, where 7 * 3 = 21 bits are expected. In the second case part and section are both
  // wrong, and the last error is about the section. The third differs only in shape, one dimension
  // instead of two, so both sides print alike. BYPASS has no counterpart in the device, hence the
  // empty name and 0:0.
  const CASE cases[] = {
      {"other_part", [](auto&) {}, "Inconsistent Parts: Expected tiny_part, Read other_part"},
      {"other_part", [](auto& data) { data.add_2d_section(CRAM, 70, 3, 0x601); },
       "Inconsistent SOF section: Expected CRAM(21:1), Read CRAM(210:601)."},
      {"tiny_part", [](auto& data) { data.add_1d_section(CRAM, 21, 1); },
       "Inconsistent SOF section: Expected CRAM(21:1), Read CRAM(21:1)."},
      {"tiny_part", [](auto& data) { data.add_1d_section(BYPASS, 8, 1); },
       "Inconsistent SOF section: Expected (0:0), Read BYPASS(8:1)."},
  };
  // One image serves all cases. Each file starts with a fitting OPTION section of all ones, so a
  // reader that copied sections while checking them would leave bit 0 defined.
  IMAGE image("tiny_part");
  const std::uint32_t checksum = image->get_checksum();
  for (const CASE& test : cases) {
    write_foreign_sof(test.part, test.add_sections);
    EXPECT_FALSE(image->read_sof(m_sof));
    EXPECT_EQ(msg_last_error(), test.error);
  }
  EXPECT_EQ(image->get_checksum(), checksum);
  EXPECT_EQ(image.bit(SAMPLE_KIND::OPTION, 0), '-');
}

TEST_F(FirstGeneration, KnowsNoStreams) {
  const IMAGE image("tiny_part");
  std::stringstream stream;
  EXPECT_FALSE(image->write_sof(stream));
  EXPECT_FALSE(image->read_sof(stream, "<stream>"));
  EXPECT_EQ(msg_last_error(), "Not Yet Implemented");
  // Bytes taken whole from what is no regular file cannot be read again by its path.
  const POF_CONTAINER_INPUT device_file("/dev/null", "SOF");
  EXPECT_FALSE(image->read_sof(device_file, "/dev/null"));
  EXPECT_EQ(msg_last_error(), "Not Yet Implemented");
}

TEST_F(FirstGeneration, ASofTakenWholeIsReadAgainByItsPath) {
  write_foreign_sof("tiny_part", [](PGMIO_IPOF2_DATA&) {});
  // Unlike /dev/null above, this is a regular file that can be opened a second time, so it must
  // still be on disk when read_sof() runs.
  const POF_CONTAINER_INPUT file(m_sof.fullpath(), "SOF");
  IMAGE image("tiny_part");
  ASSERT_TRUE(image->read_sof(file, m_sof.fullpath())) << msg_last_error();
  EXPECT_EQ(image.bit(SAMPLE_KIND::OPTION, 0), '1');
}

TEST_F(FirstGeneration, TheViewShowsOneSectorOfFourSections) {
  const IMAGE image("tiny_part");
  const POF_ISECTORS& view = *image->get_sectors();
  const POF_ISECTIONS& sector = view.get_sector(0);
  // Even a type, position and name that the device does not have lead to its one sector.
  EXPECT_EQ(view.get_sector(POF_SECTOR_TYPE::IO, 4, 5, "any"), &sector);
  EXPECT_THAT(sector.get_sections(), ElementsAre(SECTION::OPTIONS, SECTION::CRAM, SECTION::CFF, SECTION::ERAM));
  EXPECT_EQ(sector.get_type().get_section_type(SECTION::CFF)->get_num_bits(), 9);
  EXPECT_EQ(sector.get_section(SECTION::ERAM)->get_data(), image->get_sof_data().get_section(ERAM)->get_data());
  EXPECT_EQ(view.get_type().get_sector_id(0).get_fenra_type(), "N/A");
  EXPECT_EQ(view.get_vsections().get_n_vsections(), 0U);
  EXPECT_EQ(view.get_bootloader(), "");
  // SHADOW_OPTION is in a written SOF but not in this view, and sections are found by kind, not by
  // index.
  EXPECT_INTERNAL_ERROR(sector.get_section(SECTION::SHADOW_OPTIONS), "comp/asm2/asm2_bits");
  EXPECT_INTERNAL_ERROR(sector.get_section_by_index(0), "h/pof_sys");
}

TEST_F(FirstGeneration, AViewNeedsAllFourSections) {
  const auto make_data = [&](std::initializer_list<PGMIO_IPOF2_BITSDESC::section_t> ids) {
    PGMIO_IPOF2_DATA* const data = m_io->create_data();
    for (const auto id : ids) {
      data->add_1d_section(id, 8, 1);
    }
    return data;
  };
  const std::unique_ptr<POF_ISECTORS> view(
      vantor_create_velshar_sectors(make_data({OPTION, CRAM, CFF, ERAM}), nullptr));
  // Without metadata the view answers with an empty device name and the id 0.
  EXPECT_EQ(view->get_device(), "");
  EXPECT_EQ(view->get_pofid(), 0U);
  EXPECT_INPUT_ERROR(vantor_create_velshar_sectors(make_data({OPTION, CRAM, ERAM}), m_io->create_metadata()),
                     "no CFF section");

  SAMPLE_DEVICE without_eram = tiny_device("tiny2", "velshar");
  without_eram.sector_type("default").m_sections.pop_back();
  install({without_eram});
  // The missing section comes from the installed device here, not from data passed in, and counts
  // as an internal error instead of an input error.
  EXPECT_INTERNAL_ERROR(IMAGE("tiny2_part")->get_sectors(), "no ERAM section");
}

TEST_F(FirstGeneration, HasNoRoomForTheLaterKinds) {
  SAMPLE_DEVICE device = tiny_device("tiny2", "velshar");
  device.sector_type("default").add_section(SAMPLE_KIND::BEADBUS, 8);
  install({device});
  // The error already comes from constructing the image, before any call on it.
  EXPECT_INTERNAL_ERROR(IMAGE("tiny2_part"), "Unknown nspace = 6");
}

}  // namespace

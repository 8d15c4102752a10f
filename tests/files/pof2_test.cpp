#include <algorithm>
#include <filesystem>

#include "files_fixture.h"
#include "fio_sys.h"
#include "pb_sys.h"
#include "pgmio_pof2.h"
#include "pof_manifest.pb.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using enum PGMIO_IPOF2_BITSDESC::section_t;

struct POF2_OBJECTS {
  std::unique_ptr<PGMIO_IPOF2_IO> io{pgmio_pof2_get_factory()->create_io()};
  std::unique_ptr<PGMIO_IPOF2_METADATA> metadata{io->create_metadata()};
  std::unique_ptr<PGMIO_IPOF2_DATA> data{io->create_data()};
  std::unique_ptr<PGMIO_IPOF2_MASK> mask{io->create_mask()};
};

// The bytes of the design's sections are "123456789".
class Pof2 : public testing::Test {
 protected:
  Pof2() {
    m_design.data->add_1d_section(OPTION, 8, 1);
    m_design.data->add_2d_section(CRAM, 7, 3, 0x201);
    m_design.data->add_1d_section(CFF, 9, 1);
    m_design.data->add_2d_section(ERAM, 8, 2, 1);
    m_design.data->add_1d_section(MCU, 8, 1);
    std::uint8_t next = '1';
    for (const auto id : m_design.data->get_sections()) {
      std::ranges::generate(m_design.data->get_section(id)->bytes(), [&] { return next++; });
    }
    m_design.metadata->set_device("part");
    m_design.mask->set_name("left");
    m_design.mask->add_section(CRAM, 21, gen_as_bytes("\x0F\xF0\x04").data());
    m_design.mask->add_section(BYPASS, 21, gen_as_bytes("abc").data());
    m_design.mask->add_section(BYPASS_HIGH, 21, gen_as_bytes("def").data());
  }

  POF_RESULT write_sof(const POF_ILEGACY* legacy = nullptr) const {
    return m_design.io->write_sof(m_path, *m_design.metadata, *m_design.data, legacy);
  }
  POF_RESULT read_sof(POF_ILEGACY* legacy = nullptr) const {
    return m_read.io->read_sof(m_path, *m_read.metadata, *m_read.data, legacy);
  }

  TEMP_FOLDER m_folder;
  FIO_PATH m_path{m_folder.path("file")};
  POF2_OBJECTS m_design;
  POF2_OBJECTS m_read;
};

TEST_F(Pof2, ASofKeepsSectionsFlagsMetadataAndLegacyOptions) {
  {
    const std::string crc = "a checksum that is too long to lie inside its string";
    const std::string debug_files = "files";
    m_design.metadata->set_tracelet_info({crc.c_str(), &debug_files});
  }
  m_design.metadata->set_icd_version("1.5");
  m_design.metadata->set_encrypted_ip_code("code");
  m_design.metadata->set_prpof_ids(std::vector<std::uint64_t>{0x100000002, 3});
  LEGACY legacy;
  legacy.m_code = 9;
  ASSERT_TRUE(write_sof(&legacy));
  legacy.m_code = 0;
  ASSERT_TRUE(read_sof(&legacy));

  EXPECT_EQ(legacy.m_code, 9U);
  EXPECT_EQ(m_read.io->get_checksum(*m_read.data), CRC_OF_DIGITS);
  EXPECT_THAT(m_read.data->get_sections(), ElementsAre(OPTION, CRAM, CFF, ERAM, MCU));
  const PGMIO_IPOF2_BITSDESC& cram = *m_read.data->get_section(CRAM);
  EXPECT_EQ(cram.get_type(), PGMIO_IPOF2_BITSDESC::TYPE::TWO_DIMENSIONAL);
  EXPECT_EQ(cram.get_num_bits(), 21U);
  EXPECT_EQ(cram.get_flags(), 0x201);
  EXPECT_THAT(m_read.metadata->get_tracelet_info().crc, testing::StartsWith("a checksum that"));
  EXPECT_THAT(m_read.metadata->get_tracelet_info().debug_files, testing::Pointee(std::string("files")));
  EXPECT_EQ(m_read.metadata->get_icd_version(), "1.5");
  EXPECT_EQ(m_read.metadata->get_encrypted_ip_code(), "code");
  EXPECT_THAT(m_read.metadata->get_prpof_ids(), ElementsAre(0x100000002, 3));
}

TEST_F(Pof2, AnMsfKeepsItsMasksInOrderAndIsNoOtherKind) {
  ASSERT_TRUE(m_design.io->write_msf(m_path, *m_design.metadata, *m_design.mask));
  ASSERT_TRUE(m_read.io->read_msf(m_path, *m_read.metadata, *m_read.mask));
  EXPECT_EQ(m_read.mask->get_name(), "left");
  EXPECT_THAT(m_read.mask->get_sections(), ElementsAre(CRAM, BYPASS, BYPASS_HIGH));
  EXPECT_EQ(gen_as_text(m_read.mask->get_section(BYPASS_HIGH)->bytes()), "def");
  EXPECT_THAT(m_read.metadata->get_tracelet_info(), testing::FieldsAre(nullptr, nullptr));
  EXPECT_THAT(m_read.io->read_pmsf(m_path, *m_read.metadata, *m_read.data, *m_read.mask).reason(),
              HasSubstr("expected first-generation PMSF, found first-generation MSF"));
}

TEST_F(Pof2, APmsfHoldsTheDesignUnderItsMasks) {
  ASSERT_TRUE(m_design.io->write_pmsf(m_path, *m_design.metadata, *m_design.data, *m_design.mask));
  ASSERT_TRUE(m_read.io->read_pmsf(m_path, *m_read.metadata, *m_read.data, *m_read.mask));
  EXPECT_THAT(m_read.data->get_sections(), ElementsAre(OPTION, CRAM, CFF, ERAM));
  EXPECT_THAT(m_read.data->get_section(CRAM)->bytes(), ElementsAre('2' & 0x0F, '3' & 0xF0, '4' & 0x04));
  EXPECT_EQ(gen_as_text(m_read.data->get_section(CFF)->bytes()), "56");
  EXPECT_EQ(gen_as_text(m_read.mask->get_section(BYPASS)->bytes()), "abc");
}

TEST_F(Pof2, AFailedReadChangesNothing) {
  // Read through the one door of a run's inputs, in its words.
  EXPECT_EQ(read_sof().reason(), m_path.fullpath() + ": cannot open the file: No such file or directory");
  std::filesystem::create_directory(m_path.fullpath());
  EXPECT_EQ(read_sof().reason(), m_path.fullpath() + " is a folder, not a first-generation SOF");
  std::filesystem::remove(m_path.fullpath());
  ASSERT_TRUE(write_sof());
  const std::string file = read_file(m_path.fullpath());
  for (std::size_t index = 0; index < file.size(); ++index) {
    m_folder.write("file", file.substr(0, index));
    EXPECT_FALSE(read_sof()) << index;
    m_folder.write("file", std::string(file).replace(index, 1, 1, static_cast<char>(~file[index])));
    EXPECT_FALSE(read_sof()) << index;
  }
  EXPECT_THAT(m_read.data->get_sections(), testing::IsEmpty());
  EXPECT_EQ(m_read.metadata->get_device(), "");
}

TEST_F(Pof2, RefusesSectionsThatCannotBe) {
  const std::pair<const char*, const char*> cases[] = {
      {"data { id: 8 }", "section 8"},
      {"data { id: 2 } data { id: 2 }", "section 2"},
      {"data { id: 2 data_width: 65536 address_count: 65536 }", "section 2"},
      {"masks { id: 4 flags: 65536 }", "section 4"},
      {"data { id: 2 data_width: 2147483647 }", "cut short"},
  };
  for (const auto& [text, reason] : cases) {
    PB::POF::POF2_MANIFEST manifest;
    pb_parse(text, "manifest", manifest);
    m_folder.write("file", make_container(POF_FILE_KIND::POF2_SOF, "part", pb_serialize(manifest), ""));
    EXPECT_THAT(read_sof().reason(), HasSubstr(reason)) << text;
  }
}

TEST_F(Pof2, AFailedWriteKeepsTheOldFile) {
  m_folder.write("file", "old");
  {
    const SCOPED_FILE_SIZE_LIMIT limit(16);
    EXPECT_FALSE(write_sof());
  }
  EXPECT_EQ(read_file(m_path.fullpath()), "old");
  EXPECT_THAT(m_folder.list(), ElementsAre("file"));
}

TEST_F(Pof2, TheMetadataReaderGivesThePartOfEitherGeneration) {
  for (const POF_FILE_KIND kind : {POF_FILE_KIND::SOF, POF_FILE_KIND::POF2_SOF}) {
    m_read.metadata->set_device("");
    m_folder.write("file", make_container(kind, "some_part", "not looked at", ""));
    EXPECT_TRUE(m_read.io->read_metadata(m_path, *m_read.metadata));
    EXPECT_EQ(m_read.metadata->get_device(), "some_part");
  }
  EXPECT_FALSE(m_read.io->read_metadata(FIO_PATH(m_folder.path()), *m_read.metadata));
}

TEST_F(Pof2, TheSensitivityIdDependsOnTheContentAlone) {
  const std::unique_ptr<PGMIO_IPOF2_SMH_WRITER> writer(pgmio_pof2_get_factory()->create_smh_writer());
  const std::unique_ptr<PGMIO_IPOF2_METADATA> header(writer->create_header());
  const auto write = [&](const std::string& name, std::uint32_t tag, const char* mask) {
    const PGMIO_SMH_ENTRY entry{CRAM, 7, 3, tag, gen_as_bytes(mask).data()};
    std::string failure;
    const std::uint32_t written =
        writer->write(FIO_PATH(m_folder.path(name)), *header, *m_design.data, {&entry, 1}, failure);
    EXPECT_EQ(failure, written == PGMIO_IPOF2_SMH_WRITER::NO_ID ? "No such file or directory" : "") << name;
    return written;
  };

  const std::uint32_t id = write("a.smh", 1, "xyz");
  EXPECT_THAT(read_file(m_folder.path("a.smh")), HasSubstr("xyz"));
  header->set_creator("another tool");
  EXPECT_EQ(write("b.smh", 1, "xyz"), id);
  EXPECT_NE(write("b.smh", 2, "xyz"), id);
  EXPECT_NE(write("b.smh", 1, "xyy"), id);
  m_design.data->get_section(CRAM)->get_data()[0] ^= 1;
  EXPECT_NE(write("b.smh", 1, "xyz"), id);
  EXPECT_EQ(write("missing/b.smh", 1, "xyz"), PGMIO_IPOF2_SMH_WRITER::NO_ID);

  ASSERT_TRUE(writer->write(m_path, gen_as_bytes("finished map")));
  EXPECT_EQ(read_file(m_path.fullpath()), "finished map");
  EXPECT_FALSE(writer->write(FIO_PATH(m_folder.path("missing/map")), gen_as_bytes("finished map")));
}

}  // namespace

/*
 * Exercises images whose layout comes from a format file in the device's folder, using a device
 * with a core and four periphery sectors. The fixture installs that device; a test then creates an
 * IMAGE for one of its parts, changes bits or attaches a project, writes a SOF to a file or
 * stream, and reads it into a second image to compare. The format file is loaded when the IMAGE is
 * created and checked against the database when its model is built, so tests that alter or remove
 * format files do so before creating the image. Settings, limits and message captures last for
 * their scope, while the current device is global.
 */
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "dev_format_files.h"
#include "dev_sys.h"
#include "device_fixture.h"
#include "pof_io.h"
#include "sample_files.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;
using enum IASMMDB_PARSE_SECTION_TYPE;
using SECTION = POF_SECTION_TYPE;

// The sectors are CORE, IO, two variants at HSSI (0, 0), and one at HSSI (0, 1).
SAMPLE_DEVICE device_with_periphery() {
  SAMPLE_DEVICE device = tiny_device("tiny", "orvik");
  // Each chain starts on a byte of its own: 5 bits take one byte and 11 bits take two, so the
  // section has three bytes although it holds 16 bits.
  device.add_sector_type("edge").add_section(SAMPLE_SECTION::of_chains(IOCSR, {5, 11}));
  device.add_sector(POF_SECTOR_TYPE::IO, 0, 0, "edge");
  device.add_sector(POF_SECTOR_TYPE::HSSI, 0, 0, "edge", "fast");
  device.add_sector(POF_SECTOR_TYPE::HSSI, 0, 0, "edge", "slow");
  device.add_sector(POF_SECTOR_TYPE::HSSI, 0, 1, "edge", "fast");
  // The part picks "slow" at HSSI (0, 0) and says nothing about HSSI (0, 1).
  device.m_parts.push_back({"slow_part", "", "", {{"HSSI_0_0", "slow"}}});
  // No sector has the variant "odd", so this part asks for something the layout cannot give, next
  // to a valid choice at HSSI (0, 1).
  device.m_parts.push_back({"odd_part", "", "", {{"HSSI_0_0", "odd"}, {"HSSI_0_1", "fast"}}});
  return device;
}

// Flattens each virtual section to "name type subtype tag data", so that a test can compare the
// whole list and its order at once.
std::vector<std::string> describe_vsections(const POF_ISECTORS& sectors) {
  std::vector<std::string> texts;
  for (std::size_t index = 0; index < sectors.get_vsections().get_n_vsections(); ++index) {
    const POF_IVSECTION& vsection = sectors.get_vsections().get_vsection(index);
    // The tag is printed in hexadecimal: "24" in an expected text is 36, and "ffff" is what a
    // section without a tag shows.
    texts.push_back(MORVIK::fmt_sprintf("%s %d %d %x %s", vsection.get_name(), static_cast<int>(vsection.get_type()),
                                        static_cast<int>(vsection.get_subtype()), vsection.get_tag(),
                                        vsection.get_data()));
  }
  return texts;
}

class SecondGeneration : public DEVICE_TEST {
 protected:
  SecondGeneration() { install({device_with_periphery()}); }

  // The format files of the orvik device lie here; tests overwrite or remove them to provoke
  // errors.
  std::string m_directory = m_folder.path("devices/14nm/tiny");
};

TEST_F(SecondGeneration, EachVariantHasItsOwnBytesAndIocsrTravelsAsCff) {
  IMAGE image("tiny_part");
  // The model tells variants apart by symbol and not by text, so the name is first looked up in
  // the database's symbol table.
  const ASMMDB_SYMBOL slow = image.model().get_type().get_type_factory().get_symbols().find("slow");
  image.model().get_sector(POF_SECTOR_TYPE::HSSI, 0, 0, slow).set_bit({IOCSR, 9}, true);

  const auto cff = [&](const char* variant) {
    return image->get_sectors()->get_sector(POF_SECTOR_TYPE::HSSI, 0, 0, variant)->get_section(SECTION::CFF);
  };
  // Bit 9 is bit 1 of byte 9 / 8 = 1, hence the 2. The "fast" variant at the same coordinates
  // stays all zero, so the two do not share storage.
  EXPECT_THAT(cff("slow")->bytes(), ElementsAre(0, 2, 0));
  EXPECT_THAT(cff("fast")->bytes(), ElementsAre(0, 0, 0));
  // The second chain starts at byte 1, after the byte of the first, and has 11 bits in 2 bytes.
  EXPECT_THAT(*cff("slow")->get_type().get_subsection(1), testing::FieldsAre(1, 11, 2));
}

TEST_F(SecondGeneration, TheProjectReachesTheSofWithoutAnAssembly) {
  const IMAGE written("tiny_part");
  written->set_project(m_project);
  // The code changes after set_project and still reaches the file: the image asks the project
  // while writing. The project must therefore outlive the image's last write.
  m_project.m_user_code = 0xBEEF;
  std::stringstream file;
  // model() is not called on either image, so all that is read back below comes from the project
  // and the container.
  ASSERT_TRUE(written->write_sof(file));

  const IMAGE read("tiny_part");
  ASSERT_TRUE(read->read_sof(file, "<stream>"));
  const POF_ISECTORS& sectors = *read->get_sectors();
  EXPECT_THAT(describe_vsections(sectors),
              ElementsAre("TRACELET_DEBUG_FILES 2 20 24 debug files", "ENCRYPTED_IP_CORE_STRINGS 3 30 ffff a,b,"));
  EXPECT_EQ(sectors.get_header(), "SOF_1");
  EXPECT_EQ(sectors.get_jtag_user_code(), 0xBEEFU);
  EXPECT_EQ(sectors.get_config_scheme(), 3U);
  EXPECT_EQ(sectors.get_tracelet_crc(), "1234");
  EXPECT_EQ(sectors.get_encrypted_ip_rilt_code(), "code");
  EXPECT_EQ(sectors.get_icd_version(), "");
  EXPECT_EQ(read->get_pofid(FIO_PATH("anything")), 999U);
  // The debug files were added by the first call, and a project is refused when the image already
  // holds some.
  EXPECT_INTERNAL_ERROR(written->set_project(m_project), "m_tracelet_debug_files.size() == 0");
}

TEST_F(SecondGeneration, AProjectMayHaveNothingToAdd) {
  const IMAGE image("tiny_part");
  // Without a SOF path the image takes nothing from the project, not even the hash. As nothing was
  // added, a second set_project is allowed below.
  m_project.m_sof_path = nullptr;
  image->set_project(m_project);
  EXPECT_EQ(image->get_sectors()->get_project_hash(), "");
  EXPECT_THAT(describe_vsections(*image->get_sectors()), IsEmpty());

  m_project.m_sof_path = "out.sof";
  // An empty list of debug files and a list of strings with nothing but a separator yield no
  // virtual section, although the hash is now taken.
  m_project.m_debug_files = "";
  m_project.m_core_strings = ",";
  image->set_project(m_project);
  EXPECT_EQ(image->get_sectors()->get_project_hash(), "hash");
  EXPECT_THAT(describe_vsections(*image->get_sectors()), IsEmpty());
}

TEST_F(SecondGeneration, VirtualSectionsAreAppendedWithoutTheirTags) {
  const IMAGE image("tiny_part");
  // Without encrypted IP the project contributes the TRACELET section alone, which keeps the
  // expected list short.
  m_project.m_has_encrypted_ip = false;
  image->set_project(m_project);
  POF_VSECTIONSD added;
  // The tag 5 given here is dropped on the way into the image, so the section shows ffff.
  added.add_vsection({"fw", POF_IVSECTION::TYPE::T_FIRMWARE, POF_IVSECTION::SUBTYPE::FIRMWARE_DATA, "code", 5});
  image->set_vsections(added);
  EXPECT_THAT(describe_vsections(*image->get_sectors()), ElementsAre(StartsWith("TRACELET"), "fw 0 1 ffff code"));

  // Clearing removes the project's own section too, and setting the sections again does not bring
  // it back.
  image->clear_vsections();
  EXPECT_THAT(describe_vsections(*image->get_sectors()), IsEmpty());
  image->set_vsections(added);
  EXPECT_THAT(describe_vsections(*image->get_sectors()), ElementsAre("fw 0 1 ffff code"));
}

TEST_F(SecondGeneration, ASofTakenWholeIsReadFromItsBytes) {
  IMAGE written("tiny_part");
  written.core().set_bit({CRAM, 5}, true);
  ASSERT_TRUE(written->write_sof(m_sof));
  // The input holds the file's bytes from here on; the path passed to read_sof later serves to
  // name the file in messages.
  const POF_CONTAINER_INPUT file(m_sof.fullpath(), "SOF");
  // What lies at the path now is not read.
  m_folder.write("out.sof", "not a SOF");

  IMAGE image("tiny_part");
  ASSERT_TRUE(image->read_sof(file, m_sof.fullpath())) << msg_last_error();
  EXPECT_EQ(image.bit(CRAM, 5), '1');
  EXPECT_EQ(image.bit(CRAM, 4), '0');

  const POF_CONTAINER_INPUT text(m_sof.fullpath(), "SOF");
  EXPECT_FALSE(image->read_sof(text, m_sof.fullpath()));
  EXPECT_EQ(msg_last_error(), read_line(m_sof.fullpath()) + " It is not a programming file.");
  // Bit 5 still has its value from the first read, so a refused file leaves an earlier good result
  // in place.
  EXPECT_EQ(image.bit(CRAM, 5), '1');
}

TEST_F(SecondGeneration, ASofThatCannotBeTakenIsToldInTheHostsWords) {
  const IMAGE image("tiny_part");
  const std::string missing = m_folder.path("missing.sof");
  EXPECT_FALSE(image->read_sof(FIO_PATH(missing)));
  // The path appears twice because the line that names the file is followed by the reason, which
  // starts with the path itself.
  EXPECT_EQ(msg_last_error(), read_line(missing) + " " + missing + ": cannot open the file: No such file or directory");
  EXPECT_FALSE(image->read_sof(FIO_PATH(m_folder.path())));
  EXPECT_EQ(msg_last_error(), read_line(m_folder.path()) + " " + m_folder.path() + " is a folder, not a SOF");
}

TEST_F(SecondGeneration, TheSettingOrTheProjectTurnsCompressionOn) {
  const IMAGE image("tiny_part");
  // Writes the SOF, makes sure that a fresh image can read it either way, and recognizes
  // compression by the two bytes that open a gzip file.
  const auto is_compressed = [&] {
    EXPECT_TRUE(image->write_sof(m_sof));
    EXPECT_TRUE(IMAGE("tiny_part")->read_sof(m_sof));
    return read_file(m_sof.fullpath()).starts_with("\x1F\x8B");
  };
  EXPECT_FALSE(is_compressed());
  {
    const SCOPED_SETTING setting("PGMIO_GZ_COMPRESS_FILES", "on");
    EXPECT_TRUE(is_compressed());
  }
  image->set_project(m_project);
  EXPECT_FALSE(is_compressed());
  // The change applies without another set_project, since the project is asked at each write. The
  // setting is off again by now, so the project alone turns compression on.
  m_project.m_compress = true;
  EXPECT_TRUE(is_compressed());
}

TEST_F(SecondGeneration, OnlyAFailedWriteOfAFileIsPosted) {
  const MESSAGE_CAPTURE messages;
  const IMAGE image("tiny_part");
  std::stringstream broken;
  // With badbit set, the stream refuses output and input alike, so one object serves for both
  // failures.
  broken.setstate(std::ios::badbit);
  EXPECT_FALSE(image->write_sof(broken));
  EXPECT_EQ(msg_last_error(), write_text("<stream>"));
  // A stream's failure names it as its reader does: the path that a pipe was read from.
  EXPECT_FALSE(image->read_sof(broken, "/dev/fd/63"));
  EXPECT_THAT(msg_last_error(), StartsWith(read_line("/dev/fd/63")));
  // The reasons are kept in msg_last_error, but nothing is posted: the caller who supplied the
  // stream is the one to report it.
  EXPECT_THAT(messages.texts(), IsEmpty());

  // A missing folder is told before the write, and is no failure of the write.
  const std::string nowhere = m_folder.path("missing/out.sof");
  EXPECT_FALSE(image->write_sof(FIO_PATH(nowhere)));
  EXPECT_THAT(msg_last_error(), StartsWith("The folder " + m_folder.path("missing") + " of the output "));
  const SCOPED_FILE_SIZE_LIMIT limit(32);
  EXPECT_FALSE(image->write_sof(m_sof));
  // The list covers the whole test, so it also proves that the missing folder above posted
  // nothing.
  EXPECT_THAT(messages.texts(), ElementsAre(write_text(m_sof.fullpath())));
}

TEST_F(SecondGeneration, HssiMarksFollowTheCurrentPart) {
  const IMAGE image("tiny_part");
  // Makes the part the current device, marks the sectors anew, and returns one digit for each
  // sector in layout order: CORE, IO, fast and slow at (0, 0), fast at (0, 1).
  const auto marks_for = [&](const char* part) {
    DMGR_UTILITY::set_current_device(dstr_get_dev_part_enum_by_string(part));
    image->mark_hssi_sectors();
    std::string marks;
    for (int index = 0; index < image->get_sectors()->get_n_sectors(); ++index) {
      marks += image->get_sectors()->get_sector(index).is_present() ? '1' : '0';
    }
    return marks;
  };
  // CORE and IO are present regardless of the part. Of the HSSI sectors only index 3, the "slow"
  // variant, is chosen; index 4 stays 0 because the part names nothing for HSSI_0_1.
  EXPECT_EQ(marks_for("slow_part"), "11010");
  EXPECT_INTERNAL_ERROR(marks_for("odd_part"), "Fail to enable HSSI_0_0 fenra in SOF layout as type odd");

  const SCOPED_SETTING setting("asm_enable_advanced_hssi_support", "on");
  const DEBUG_CAPTURE debug;
  // With the setting on, the unknown variant costs a debug line instead of an error, and the valid
  // choice at HSSI_0_1 is still marked. Index 3 is 0 again, so marks do not pile up from one part
  // to the next.
  EXPECT_EQ(marks_for("odd_part"), "11001");
  EXPECT_THAT(debug.text(), HasSubstr("The HSSI_0_0 fenra type odd is not supported yet"));
}

TEST_F(SecondGeneration, AnUnusableFormatFileGivesNoImage) {
  const std::string path = m_directory + "/sof_meta.pb";
  // The three contents are an empty file, text that does not parse, and a sound format of the
  // wrong kind.
  for (const std::string& content :
       {std::string(), std::string("no format"), read_file(m_directory + "/msf_meta.pb")}) {
    m_folder.write("devices/14nm/tiny/sof_meta.pb", content);
    EXPECT_THAT(input_error_of([] { IMAGE("tiny_part"); }), StartsWith(path + ':')) << content;
  }
  // A device's folder without the file tells that its family has none.
  std::remove(path.c_str());
  EXPECT_EQ(input_error_of([] { IMAGE("tiny_part"); }),
            "Invalid family orvik: " + path + ": cannot open the file: No such file or directory");
}

// A family has format files of a kind when one of its devices has: another device's missing or unreadable file is
// one that cannot be opened, for the image's format and the mask files' alike.
TEST_F(SecondGeneration, AMissingFormatFileOfAFamilyThatHasThemCannotBeOpened) {
  // The second device of the family matters: "tiny" keeps its files, so the family has formats and
  // the gap in "twin" is a file that cannot be opened, not an invalid family.
  install({device_with_periphery(), tiny_device("twin", "orvik")});
  const std::string twin = m_folder.path("devices/14nm/twin");
  std::remove((twin + "/sof_meta.pb").c_str());
  EXPECT_EQ(input_error_of([] { IMAGE("twin_part"); }),
            "Failed to open file: " + twin + "/sof_meta.pb: cannot open the file: No such file or directory");
  std::remove((twin + "/msf_meta.pb").c_str());
  // A folder under the file's name exists but cannot be read as a file, which gives a reason of
  // its own.
  std::filesystem::create_directory(twin + "/msf_meta.pb");
  EXPECT_EQ(input_error_of([] { dev_read_format_file("twin", POF_FILE_KIND::MSF); }),
            "Failed to open file: " + twin + "/msf_meta.pb is a folder, not a format file");
}

TEST_F(SecondGeneration, AFormatThatContradictsTheDatabaseStopsBeforeAnyAccess) {
  SAMPLE_DEVICE smaller = device_with_periphery();
  // Only the format file is rewritten from the changed copy; the installed database keeps the old
  // width. Creating the image succeeds, and the mismatch stops model() before a bit can be set
  // outside the section's bytes.
  smaller.sector_type("default").m_sections.back().m_data_width = 4;
  sample_write_formats(m_directory, smaller);
  EXPECT_INTERNAL_ERROR(IMAGE("tiny_part").model(), "Illegal size 1");

  SAMPLE_DEVICE more_sectors = device_with_periphery();
  // The format now has an IO sector at (1, 0) for which the database knows no type.
  more_sectors.add_sector(POF_SECTOR_TYPE::IO, 1, 0, "edge");
  sample_write_formats(m_directory, more_sectors);
  EXPECT_INTERNAL_ERROR(IMAGE("tiny_part").model(), "sector_type != NULL");

  SAMPLE_DEVICE unknown_variant = device_with_periphery();
  // Here the coordinates exist, but the variant's name does not.
  unknown_variant.m_sectors.back().m_fenra_type = "unheard_of";
  sample_write_formats(m_directory, unknown_variant);
  EXPECT_INTERNAL_ERROR(IMAGE("tiny_part").model(), "sector_type != NULL");
}

TEST_F(SecondGeneration, TheSamplesMaskFormatsHoldTheMasksOfTheirFamily) {
  SAMPLE_DEVICE orvik = tiny_device("a", "orvik");
  // A section of 8 by 8 bits takes 64 / 8 = 8 bytes, which makes this sector easy to tell from the
  // default one, whose CRAM takes 3 bytes.
  orvik.add_sector_type("logic").add_section(CRAM, 8, 8);
  orvik.add_sector(POF_SECTOR_TYPE::CORE, 1, 0, "logic");
  install({orvik, tiny_device("b", "brismark")});

  // Lists the sections of one sector as "type:bytes", each followed by a space, which is why the
  // expected texts end with one.
  const auto sections = [&](const std::string& file, POF_FILE_KIND kind, int sector) {
    const std::unique_ptr<POF_IPROTOBUF> format(
        pof_get_io_factory()->create_protobuf(read_file(m_folder.path("devices/" + file)), file, kind));
    const POF_ITYPE_SECTIONS& layout = format->get_type().get_sector(sector);
    std::string text;
    for (const SECTION type : layout.get_section_set()) {
      text += MORVIK::fmt_sprintf("%d:%d ", static_cast<int>(type), layout.get_section_type(type)->get_num_bytes());
    }
    return text;
  };
  EXPECT_EQ(sections("14nm/a/msf_meta.pb", POF_FILE_KIND::MSF, 0), "13:3 14:2 ");
  EXPECT_EQ(sections("14nm/a/smh_meta.pb", POF_FILE_KIND::SMH, 0), "2:3 ");
  // Sector 1 is the "logic" sector added above, so each of its masks has the 8 bytes of its CRAM.
  EXPECT_EQ(sections("14nm/a/pmsf_meta.pb", POF_FILE_KIND::PMSF, 1),
            "2:8 13:8 16:8 17:8 18:8 19:8 20:8 21:8 22:8 23:8 24:8 ");
  EXPECT_EQ(sections("10nm/b/pmsf_meta.pb", POF_FILE_KIND::PMSF, 0), "2:3 4:2 13:3 14:2 15:2 ");
}

}  // namespace

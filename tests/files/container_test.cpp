/*
 * Checks the container format in memory: sectors and optional legacy options are written to a
 * string, read back, and compared, or the string is cut, altered or built by hand and the
 * refusal's reason is examined. to_file and from_file wrap the transport and factory calls,
 * make_full_sectors gives each field a recognizable value, and fields_of gathers those values for
 * comparison. Further tests cover the running CRC of the transports, sensitivity maps, and the
 * input that takes a file whole before any pass over it. A read reports failure through its
 * POF_RESULT and leaves its targets as they were, a rule that several tests depend on.
 */
#include <fstream>
#include <thread>

#include <sys/stat.h>
#include <zlib.h>

#include "cvtl_zstream.h"
#include "files_fixture.h"
#include "pof_smh.h"

namespace {

using testing::HasSubstr;
using TYPE = POF_IVSECTION::TYPE;
using SUBTYPE = POF_IVSECTION::SUBTYPE;

// A null legacy pointer writes a file without legacy options. A failed write is recorded as a test
// failure, and the bytes written so far are returned.
std::string to_file(const POF_ISECTORS& sectors, const POF_ILEGACY* legacy = nullptr) {
  std::ostringstream out;
  const std::unique_ptr<POF_IOUTPUT_TRANSPORT> transport(pof_get_transport_factory()->create_output_transport(out));
  EXPECT_TRUE(pof_get_io_factory()->write(*transport, sectors, legacy));
  return out.str();
}

template <class... TARGETS>
POF_RESULT from_file(const std::string& file, TARGETS&&... targets) {
  std::istringstream in(file);
  const std::unique_ptr<POF_IINPUT_TRANSPORT> transport(pof_get_transport_factory()->create_input_transport(in));
  return pof_get_io_factory()->read(*transport, targets...);
}

std::string gzip(const std::string& bytes) {
  const TEMP_FOLDER folder;
  CVTL_ZOFSTREAM out(folder.path("file.gz"));
  out << bytes;
  // The stream has to be closed before the file is read back, since closing writes what is still
  // buffered and the end of the gzip data.
  EXPECT_TRUE(out.close());
  return read_file(folder.path("file.gz"));
}

// The numeric fields get the different values 1 to 5, so that two fields swapped by the writer or
// the reader would show up.
std::unique_ptr<POF_ISECTORS> make_full_sectors() {
  auto sectors = make_sectors();
  fill_sections(*sectors);
  sectors->mark_present_sector(POF_SECTOR_TYPE::HSSI, 0, 0, "slow");
  sectors->set_header("SOF_1");
  sectors->set_creator("tool");
  sectors->set_device("part");
  sectors->set_icd_device("icd");
  // The byte 0xFF is not valid in UTF-8 text, so this fails if the field is treated as text that
  // must be well formed.
  sectors->set_comment("not UTF-8 \xFF");
  sectors->set_pofid(1);
  sectors->set_region("left");
  // The length is given explicitly because the string starts with a null byte; without it the hash
  // would be empty.
  sectors->set_project_hash(std::string("\0\1", 2));
  sectors->set_tracelet_crc("crc");
  sectors->set_encrypted_ip_rilt_code("code");
  sectors->set_jtag_user_code(2);
  sectors->set_crc(3);
  sectors->set_has_keyed_hash(true);
  sectors->set_config_scheme(4);
  sectors->set_prpof_id(5);
  sectors->set_bootloader(gen_as_bytes("boot"));
  POF_VSECTIONSD vsections;
  // Both sections are called "twice" to show that names need not be unique. The raw numbers 99 and
  // 98 have to come back unchanged, and the second section has neither data nor a tag.
  vsections.add_vsection({"twice", TYPE{99}, SUBTYPE::FIRMWARE_DATA, "one", 7});
  vsections.add_vsection({"twice", TYPE::T_ACR, SUBTYPE{98}, ""});
  sectors->set_vsections(vsections);
  return sectors;
}

// Collects the header fields and virtual sections, but not the section bytes, the hash or the
// marks of present sectors; tests that need those compare them separately.
auto fields_of(const POF_ISECTORS& file) {
  std::vector<std::tuple<std::string, TYPE, SUBTYPE, std::string, int>> vsections;
  for (std::size_t index = 0; index < file.get_vsections().get_n_vsections(); ++index) {
    const POF_IVSECTION& vsection = file.get_vsections().get_vsection(index);
    vsections.emplace_back(vsection.get_name(), vsection.get_type(), vsection.get_subtype(), vsection.get_data(),
                           vsection.get_tag());
  }
  return std::tuple(file.get_header(), file.get_creator(), file.get_device(), file.get_icd_device(), file.get_comment(),
                    file.get_pofid(), file.get_region(), file.get_project_hash(), file.get_tracelet_crc(),
                    file.get_encrypted_ip_rilt_code(), file.get_jtag_user_code(), file.get_crc(), file.has_keyed_hash(),
                    file.get_config_scheme(), file.get_prpof_id(), file.get_bootloader(), vsections);
}

TEST(Container, ReadsBackEverythingPlainOrCompressed) {
  LEGACY written_legacy;
  written_legacy.m_code = 0x12345678;
  written_legacy.m_use_checksum = true;
  const std::string plain = to_file(*make_full_sectors(), &written_legacy);

  // The reader is not told which form it gets; it has to recognize compression by itself.
  for (const std::string& file : {plain, gzip(plain)}) {
    const auto sectors = make_sectors();
    LEGACY legacy;
    ASSERT_EQ(from_file(file, *sectors, &legacy).reason(), "");
    EXPECT_THAT(fields_of(*sectors),
                testing::FieldsAre("SOF_1", "tool", "part", "icd", "not UTF-8 \xFF", 1U, "left", std::string("\0\1", 2),
                                   "crc", "code", 2U, 3U, true, 4U, 5U, "boot",
                                   testing::ElementsAre(std::tuple("twice", TYPE{99}, SUBTYPE::FIRMWARE_DATA, "one", 7),
                                                        std::tuple("twice", TYPE::T_ACR, SUBTYPE{98}, "", 0xFFFF))));
    EXPECT_EQ(sectors->get_hash()->get_value(), CRC_OF_DIGITS);
    // Only the "slow" variant was marked, so the sector before it, at index 1, has to come back as
    // not present.
    EXPECT_FALSE(sectors->get_sector(1).is_present());
    EXPECT_TRUE(sectors->get_sector(2).is_present());
    EXPECT_EQ(legacy.m_code, 0x12345678U);
    EXPECT_TRUE(legacy.m_use_checksum);
    // Writing the result again must give the plain bytes exactly, which also covers whatever
    // fields_of leaves out.
    EXPECT_EQ(to_file(*sectors, &legacy), plain);
  }
}

TEST(Container, CarriesSectionsOfManyBlocks) {
  // 600001 bytes are 4800008 bits, an odd size that does not end on a round block boundary. The
  // ERAM section has no bytes and must survive beside the large one.
  const std::string format = R"(kind: SOF grids { kind: "CORE" width0: 1 width1: 1 }
      sectors { kind: "CORE" sections { type: "CRAM" name: "cram" bits: 4800008 bytes: 600001 }
                             sections { type: "ERAM" name: "empty" } })";
  const auto written = make_sectors(format);
  const std::vector<std::uint8_t> bytes = random_bytes(600001);
  std::copy(bytes.begin(), bytes.end(), written->get_sector(0).get_section_by_index(0).get_data());
  written->set_bootloader(bytes);

  const auto read = make_sectors(format);
  LEGACY legacy;
  legacy.m_code = 7;
  ASSERT_TRUE(from_file(to_file(*written), *read, &legacy));
  EXPECT_TRUE(*read == *written);
  EXPECT_TRUE(read->get_bootloader() == gen_as_text(bytes));
  // The 7 is still there: without legacy options in the file, the read leaves the caller's object
  // alone instead of resetting it.
  EXPECT_EQ(legacy.m_code, 7U) << "the file has no legacy options";
}

// Long runs of zeros, as mask files have them, against zlib's sum of the bytes as a whole.
TEST(Container, SumsRunsOfZerosAsOneCrcOfAllTheBytes) {
  // The extra 17 bytes keep the size from being a multiple of any large block, so the sum has to
  // include a short tail.
  constexpr std::size_t SIZE = 3 * 1024 * 1024 + 17;
  // SIZE stands for "no one at all", as it lies past the end. The others put a single 1 at the
  // start, at the last byte of the first 256 KiB, in the middle and at the very end, so that runs
  // of zeros begin and end in different places.
  for (const std::size_t one : {SIZE, std::size_t{0}, std::size_t{256 * 1024 - 1}, SIZE / 2, SIZE - 1}) {
    std::vector<std::uint8_t> bytes(SIZE);
    if (one < SIZE) {
      bytes[one] = 1;
    }
    const auto expected = static_cast<std::uint32_t>(crc32_z(0, bytes.data(), bytes.size()));

    std::ostringstream out;
    const std::unique_ptr<POF_IOUTPUT_TRANSPORT> writer(pof_get_transport_factory()->create_output_transport(out));
    writer->write(bytes);
    EXPECT_EQ(writer->get_crc(), expected) << one;

    std::istringstream in(out.str());
    const std::unique_ptr<POF_IINPUT_TRANSPORT> reader(pof_get_transport_factory()->create_input_transport(in));
    // The buffer is filled with 0xFF so that zeros which the reader skipped instead of storing
    // would be noticed.
    std::vector<std::uint8_t> back(SIZE, 0xFF);
    reader->read(back);
    EXPECT_EQ(reader->get_crc(), expected) << one;
    EXPECT_TRUE(back == bytes) << one;
  }
}

TEST(Container, RefusesEveryCutAndEveryAlteredByte) {
  const LEGACY written_legacy;
  const std::string plain = to_file(*make_full_sectors(), &written_legacy);
  const auto sectors = make_sectors();
  const auto fields = fields_of(*sectors);
  LEGACY legacy;
  // The value 7 differs from what the files carry, so it would reveal a failed read that had
  // already stored the legacy options.
  legacy.m_code = 7;

  for (const std::string& file : {plain, gzip(plain)}) {
    // Tries each shorter length from 0 up to one byte less than the file.
    for (std::size_t size = 0; size < file.size(); ++size) {
      EXPECT_FALSE(from_file(file.substr(0, size), *sectors, &legacy)) << size;
    }
    // A single extra byte after the end is refused as well, so a container must fill its file
    // exactly.
    EXPECT_FALSE(from_file(file + 'x', *sectors, &legacy));
  }
  for (std::size_t index = 0; index < plain.size(); ++index) {
    std::string altered = plain;
    // Flips one bit. The reason depends on the place: a changed length can look like a file cut
    // short, and a changed start like no programming file at all.
    altered[index] ^= 0x10;
    EXPECT_THAT(from_file(altered, *sectors, &legacy).reason(),
                testing::AnyOf(HasSubstr("damaged"), HasSubstr("cut short"), HasSubstr("not a programming file")))
        << index;
  }
  // The same targets served for all the refused reads, so one comparison at the end shows that
  // none of them left a trace.
  EXPECT_EQ(fields_of(*sectors), fields);
  EXPECT_EQ(legacy.m_code, 7U);
}

TEST(Container, RefusesAnotherKindOrLayout) {
  const std::string file = to_file(*make_full_sectors());
  // The layout is the same and the kind differs, so the reason can come only from the check of the
  // kind.
  const auto msf = make_sectors(std::string("kind: MSF") + SAMPLE_SECTORS_LAYOUT, POF_FILE_KIND::MSF);
  EXPECT_EQ(from_file(file, *msf, nullptr).reason(), "The file is of the wrong kind: expected MSF, found SOF.");

  // None of these changes the number of section bytes.
  const std::pair<std::string, std::string> changes[] = {
      {"\"slow\"", "\"slower\""},
      {"fenra_type: \"slow\"", "x1: 1 fenra_type: \"slow\""},
      {"\"OPTIONS\"", "\"SHADOW_OPTIONS\""},
      {"bits: 24", "bits: 23"},
  };
  for (const auto& [from, to] : changes) {
    std::string format = std::string("kind: SOF") + SAMPLE_SECTORS_LAYOUT;
    // If the text to replace were not found, replace would throw, so a case cannot pass by leaving
    // the layout as it was.
    format.replace(format.find(from), from.size(), to);
    EXPECT_THAT(from_file(file, *make_sectors(format), nullptr).reason(), HasSubstr("another device")) << to;
  }
}

TEST(Container, RefusesUnsoundContentsUnderSoundChecksums) {
  // Four zero bytes are a bootloader length of 0, the smallest payload that is accepted.
  const std::string no_bootloader(4, '\0');
  // make_container puts correct checksums around whatever it is given, so each refusal below comes
  // from the check of the contents and not from a checksum.
  const auto reason_for = [](std::string_view part, std::string_view manifest, std::string_view payload,
                             std::uint16_t version = 1) {
    return from_file(make_container(POF_FILE_KIND::SOF, part, manifest, payload, version), *make_sectors("kind: SOF"),
                     nullptr)
        .reason();
  };
  // The baseline must be accepted; otherwise the cases below could fail for a reason that they all
  // share.
  EXPECT_EQ(reason_for("part", "", no_bootloader), "");
  EXPECT_THAT(reason_for("part", "", no_bootloader, 2), HasSubstr("format version 2"));
  EXPECT_THAT(reason_for(std::string("a\0b", 3), "", no_bootloader), HasSubstr("null byte"));
  EXPECT_THAT(reason_for(std::string(1025, 'p'), "", no_bootloader), HasSubstr("length is out of range"));
  EXPECT_THAT(reason_for("part", "\xFF", no_bootloader), HasSubstr("does not parse"));
  EXPECT_THAT(reason_for("part", "", "\xFF\xFF\xFF\xFF"), HasSubstr("length is out of range"));
  // This payload differs from the previous one in its last byte: the length now passes the range
  // check, and the read fails because the bytes it announces are not there.
  EXPECT_THAT(reason_for("part", "", "\xFF\xFF\xFF\x3F"), HasSubstr("cut short"));
  // One virtual section, with the tag 0x10000.
  EXPECT_THAT(reason_for("part", "\x22\x04\x20\x80\x80\x04", no_bootloader + no_bootloader), HasSubstr("tag"));
}

TEST(Container, TheHeaderIsReadAndCheckedAlone) {
  // With the four letters of "part" this is 8 + 2 + 2 + 4 + 4 + 4 = 24 bytes. Cutting the file
  // there proves that reading the header needs nothing that follows.
  const std::size_t header_size = 8 + 2 + 2 + 4 + std::string("part").size() + 4;
  std::string header = to_file(*make_full_sectors()).substr(0, header_size);
  POF_PROGRAMMING_OBJECT object;
  ASSERT_TRUE(from_file(header, object));
  EXPECT_EQ(object.part_name, "part");
  EXPECT_EQ(object.kind, POF_FILE_KIND::SOF);

  // The new name has the same length, so all sizes still agree and only the header's checksum can
  // tell.
  header.replace(header.find("part"), 4, "port");
  EXPECT_THAT(from_file(header, object).reason(), HasSubstr("damaged"));
}

TEST(Container, ReportsAStreamThatFails) {
  // On Linux each write to this device fails as if the disk were full. The stream buffers its
  // output, so the writer has to flush and check the stream before it can report success.
  std::ofstream full("/dev/full");
  const std::unique_ptr<POF_IOUTPUT_TRANSPORT> transport(pof_get_transport_factory()->create_output_transport(full));
  EXPECT_EQ(pof_get_io_factory()->write(*transport, *make_sectors(), nullptr).reason(), "The file cannot be written.");
}

// Builds the sectors for n_images images over two CORE sectors, with 75 and 8 CRAM bits. The
// format is destroyed on return, so the sectors must not depend on it afterwards.
std::unique_ptr<POF_ISMH_SECTORS> make_smh_sectors(int n_images) {
  const auto format = make_format(R"(kind: SMH grids { kind: "CORE" width0: 2 width1: 1 }
      sectors { kind: "CORE" sections { type: "CRAM" name: "cram" bits: 75 bytes: 10 } }
      sectors { kind: "CORE" x0: 1 sections { type: "CRAM" name: "cram" bits: 8 bytes: 1 } })",
                                  POF_FILE_KIND::SMH);
  return std::unique_ptr<POF_ISMH_SECTORS>(pof_get_io_factory()->create_smh_sectors(*format, n_images));
}

TEST(SensitivityMap, CountsSharedBitsOnceAndHoldsTheImagesInOrder) {
  const auto sectors = make_smh_sectors(2);
  const auto cram = [&](int image, int sector) {
    return sectors->get_sector(image, sector).get_section(POF_SECTION_TYPE::CRAM)->get_data();
  };
  cram(0, 0)[0] = 0x0F;
  cram(1, 0)[0] = 0x3C;
  // The section ends at bit 75, and byte 9 starts at bit 72, so three of its bits count.
  cram(1, 0)[9] = 0xFF;  // three bits of the section, and five of padding
  cram(0, 1)[0] = 0x01;
  const std::unique_ptr<POF_ISMH> smh(sectors->create_smh("part"));
  // Image 0 has 4 bits from 0x0F and 1 from the second sector, together 5. Image 1 has 4 from 0x3C
  // and 3 from byte 9, together 7. Over both images 0x0F and 0x3C share two bits and make 0x3F, so
  // the total is 6 + 3 + 1 = 10 and not 12.
  EXPECT_EQ(smh->get_num_sensitive_bits(0), 5U);
  EXPECT_EQ(smh->get_num_sensitive_bits(1), 7U);
  EXPECT_EQ(smh->get_num_sensitive_bits(), 10U);
  EXPECT_EQ(smh->get_num_cram_bits(), 83U);

  const std::span<const std::uint8_t> file = smh->get_data();
  // Each image takes 10 + 1 = 11 bytes, sector after sector, so two images take 22, followed by 4
  // more bytes at the end of the file. The padding in byte 9 is stored as given, although it was
  // not counted.
  EXPECT_EQ(gen_to_hex(file.last(26).first(22)),
            "0f00000000000000000001"
            "3c0000000000000000ff00");
  POF_PROGRAMMING_OBJECT object;
  ASSERT_TRUE(from_file(std::string(gen_as_text(file)), object));
  EXPECT_THAT(object, testing::FieldsAre(POF_FILE_KIND::SMH, "part"));

  // The tag of an image is part of the file, so changing it alone has to change the data.
  sectors->set_tag(1, 9);
  EXPECT_NE(gen_as_text(std::unique_ptr<POF_ISMH>(sectors->create_smh("part"))->get_data()), gen_as_text(file));
}

TEST(SensitivityMap, NeedsNoImage) {
  // The number of CRAM bits comes from the layout, 75 + 8 = 83, and so does not depend on there
  // being an image. Access to image 0 throws because there is none.
  const auto sectors = make_smh_sectors(0);
  EXPECT_EQ(sectors->get_type().get_sector_index(POF_SECTOR_TYPE::CORE, 1, 0, "N/A"), 1);
  EXPECT_THROW(sectors->get_sector(0, 0), std::out_of_range);
  const std::unique_ptr<POF_ISMH> smh(sectors->create_smh("part"));
  EXPECT_EQ(smh->get_num_sensitive_bits(), 0U);
  EXPECT_EQ(smh->get_num_cram_bits(), 83U);
}

// A FIFO gives its bytes once: the reader takes them whole, and then reads the header and the body from memory.
TEST(ContainerInput, ReadsAFifoOnceForItsHeaderAndItsBody) {
  const TEMP_FOLDER folder;
  const std::string fifo = folder.path("top.sof");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string written = gzip(to_file(*make_full_sectors()));
  // Opening a FIFO for writing blocks until somebody opens it for reading, so the writer needs a
  // thread of its own.
  std::thread writer([&] { std::ofstream(fifo, std::ios::binary) << written; });
  const POF_CONTAINER_INPUT file(fifo, "SOF");
  writer.join();

  POF_PROGRAMMING_OBJECT header;
  // The writer has finished and the FIFO is empty by now, so both passes must be served from
  // memory. That also allows the repeated read in the failure message below.
  ASSERT_TRUE(file.read_header(header));
  EXPECT_EQ(header.kind, POF_FILE_KIND::SOF);
  EXPECT_EQ(header.part_name, "part");
  const auto sectors = make_sectors();
  ASSERT_TRUE(file.read(*sectors, nullptr)) << file.read(*sectors, nullptr).reason();
  EXPECT_EQ(fields_of(*sectors), fields_of(*make_full_sectors()));
}

// What the reader cannot take is an input error before any pass; a damaged file fails its pass, with the reason.
TEST(ContainerInput, RefusesWhatItCannotTake) {
  const TEMP_FOLDER folder;
  EXPECT_INPUT_ERROR(POF_CONTAINER_INPUT(folder.path("none.sof"), "SOF"),
                     folder.path("none.sof") + ": cannot open the file: No such file or directory");
  EXPECT_INPUT_ERROR(POF_CONTAINER_INPUT(folder.path(), "PMSF"), folder.path() + " is a folder, not a PMSF");

  std::string damaged = to_file(*make_full_sectors());
  // Dropping the last byte leaves the header whole, so the header pass succeeds and the missing
  // byte is noticed by the pass over the body.
  damaged.resize(damaged.size() - 1);
  const POF_CONTAINER_INPUT file(folder.write("damaged.sof", damaged), "SOF");
  POF_PROGRAMMING_OBJECT header;
  EXPECT_TRUE(file.read_header(header));
  EXPECT_EQ(file.read(*make_sectors(), nullptr).reason(), "The file is cut short.");

  // Any readable file can be taken; whether it is a container is decided by the first pass.
  const POF_CONTAINER_INPUT text(folder.write("text.sof", "not a SOF"), "SOF");
  EXPECT_EQ(text.read_header(header).reason(), "It is not a programming file.");
}

}  // namespace

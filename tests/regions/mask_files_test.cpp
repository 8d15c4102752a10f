/*
 * Assembles sample designs with a static region and a region "a", writes the regions' masks to
 * MSF, SMSF and PMSF files, and reads them back into reference regions to compare names, masks and
 * security vectors. The tests start from ASSEMBLED_REGIONS, which runs the assembly, creates a
 * listener and builds the regions from the listener's PR masks, in that order. Region 0 is the
 * static one and region 1 is "a". A test adds the revision, PR bits or security data that it needs
 * before it writes. Refused vectors, unusable references, paths that cannot be written and debug
 * dumps are tried as well.
 */
#include <fstream>

#include <fmt/format.h>

#include "asm2_ipartitions.h"
#include "assembly_fixture.h"
#include "design.pb.h"
#include "fio_sys.h"
#include "pb_sys.h"
#include "pgmio_pof2.h"
#include "pof_sys.h"
#include "prsec_sys.h"
#include "region_designs.h"
#include "regions/asm2_bit_listener.h"
#include "regions/asm2_mask_bytes.h"
#include "regions/asm2_pr_regions.h"
#include "regions/asm2_regions_vdebug.h"
#include "sample_designs.h"
#include "sample_devices.h"
#include "ziz_digest.h"

namespace {

using enum IASMMDB_PARSE_SECTION_TYPE;
using enum ASM2_PRMASK_KIND;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A random design whose first two blocks of CORE (0, 0) lie in the static region and in region "a".
std::string design_with_regions(const SAMPLE_DEVICE& device) {
  PB::DESIGN design = design_with_static_and(device, "a");
  // Partition 0 is the static region, so index 1 is "a". The texts set on it here are what the
  // tests find again in the written files.
  PB::DESIGN::PARTITION& region = *design.mutable_pr()->mutable_partition(1);
  region.mutable_revision()->set_pr_options("options");
  region.mutable_revision()->set_tracelet_debug_files("debug files");
  region.mutable_revision()->set_design_hash("hash");
  // The high half is all ones, which makes this a flat ID. A Velshar MSF keeps only its low half,
  // 5.
  region.mutable_revision()->add_pr_bitstream_id(0xFFFFFFFF00000005ULL);
  region.mutable_revision()->set_prpof_hash("prpof");
  return pb_serialize(design, PB_FORM::TEXT);
}

// The regions of an assembled design, with a few bits of their own.
struct ASSEMBLED_REGIONS {
  explicit ASSEMBLED_REGIONS(const SAMPLE_DEVICE& device) : assembly(design_with_regions(device)) {
    assembly.assemble();
    listener =
        vantor_create_bit_listener(assembly.image(), *assembly.instance().get_asmm_iinstance(),
                                   assembly.project().get_pr_partitions(), assembly.project().get_asd_partitions());
    regions = vantor_create_pr_regions(assembly.device(), *listener->get_pr_masks(), partitions());
    for (int region = 0; region < 2; ++region) {
      // Region 0 gets the offsets 0, 3, 6 and on to 63, region 1 gets 1, 4, 7 and on to 61, so the
      // two never share one. The vector tests lean on this: 1, 4 and 7 lie inside region 1, while
      // 2 is set here for neither region.
      for (std::uint32_t offset = static_cast<std::uint32_t>(region); offset < 64; offset += 3) {
        sector(region).set_bit(ASMMDB_TYPE_DPOS(CRAM, offset), true);
      }
    }
  }

  // The reference points into the project held by assembly, so it must not be kept longer than
  // this object.
  const ASM2_IPR_PARTITIONS& partitions() {
    return dynamic_cast<const ASM2_IPR_PARTITIONS&>(assembly.project().get_pr_partitions());
  }
  ASM2_IPR_REGION& region(int index) { return regions->get_pr_region(index); }
  ASM2_IPR_REGION_SECTOR& sector(int index) { return region(index).get_pr_sector(POF_SECTOR_TYPE::CORE, 0, 0); }
  FIO_PATH path(const std::string& name) { return FIO_PATH(assembly.folder().path(name)); }

  // Members are destroyed from the last to the first, so the regions go before the listener whose
  // masks they were created from, and both go before the assembly. Keep this order.
  TEST_ASSEMBLY assembly;
  std::unique_ptr<ASM2_IBIT_LISTENER> listener;
  std::unique_ptr<ASM2_IPR_REGIONS> regions;
};

// Copies the mask out, so that masks of different regions can be compared by value, byte for byte.
std::vector<std::uint8_t> mask_bytes(const ASM2_IREGION_SECTOR& sector, IASMMDB_PARSE_SECTION_TYPE nspace) {
  const ASM2_BYTES bytes = asm2_bytes_of(*sector.get_mask(nspace));
  return {bytes.begin(), bytes.end()};
}

// SHA-384 of every section in order, its bytes from the last to the first in upper-case hex.
std::string digest_text(const POF_ISECTORS& sectors) {
  // The sections are gathered into one buffer and hashed once, so a change in the order of sectors
  // or sections changes the digest as much as a changed byte does.
  std::vector<std::uint8_t> all;
  for (int index = 0; index < sectors.get_n_sectors(); ++index) {
    const POF_ISECTIONS& sector = sectors.get_sector(index);
    for (int section = 0; section < sector.get_n_sections(); ++section) {
      const auto bytes = sector.get_section_by_index(section).bytes();
      all.insert(all.end(), bytes.begin(), bytes.end());
    }
  }
  const std::vector<std::uint8_t> hash = ZIZ_COMMON::get_block_sha(all.data(), all.size(), ZIZ_SHA384_BYTES);
  std::string text;
  // The hash is printed backwards: one that ends in the bytes 0x0A 0xFF gives a text that starts
  // with "FF0A".
  for (auto byte = hash.rbegin(); byte != hash.rend(); ++byte) {
    text += fmt::format("{:02X}", *byte);
  }
  return text;
}

class MaskFiles : public ::testing::Test {
 protected:
  // All the sample devices are set up for each test, as one of the tests works with two of them at
  // once.
  SCOPED_DEVICES m_devices{{sample_orvik(), sample_velshar(), sample_brismark()}};
};

TEST_F(MaskFiles, APmsfHoldsTheDesignUnderTheRegionAndReadsBack) {
  ASSEMBLED_REGIONS assembled(sample_orvik());
  // The project hash, the PR options and the debug files expected below come from this record,
  // which design_with_regions filled.
  assembled.region(1).set_revision(assembled.partitions().get_revision_info(1));
  // FREEZE has a mask of its own beside the CRAM mask. One bit in it shows that the PR masks
  // travel with the file too.
  assembled.sector(1).set_pr_bit(FREEZE, ASMMDB_TYPE_DPOS(CRAM, 4), true);
  ASSERT_TRUE(assembled.region(1).write_pmsf(assembled.assembly.image(), assembled.path("a.pmsf")));

  const auto reference = assembled.regions->create_reference_region(assembled.assembly.device(), "", false);
  // The call has two results: the returned sectors are the file's content, while the reference
  // region takes the name, the masks and the PR bits. Both are checked below.
  const std::unique_ptr<POF_ISECTORS> read =
      reference->read_pmsf(assembled.assembly.image().get_asm2_itype_device(), assembled.path("a.pmsf"));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(reference->get_name(), "a");
  EXPECT_EQ(read->get_project_hash(), "hash");
  ASSERT_EQ(read->get_vsections().get_n_vsections(), 2U);
  EXPECT_EQ(read->get_vsections().get_vsection(0).get_name(), "PR_OPTIONS");
  EXPECT_EQ(read->get_vsections().get_vsection(1).get_data(), "debug files");

  const ASM2_IPR_REGION_SECTOR& sector = reference->get_pr_sector(POF_SECTOR_TYPE::CORE, 0, 0);
  EXPECT_EQ(mask_bytes(sector, CRAM), mask_bytes(assembled.sector(1), CRAM));
  EXPECT_EQ(mask_bytes(sector, ERAM), mask_bytes(assembled.sector(1), ERAM));
  EXPECT_TRUE(sector.get_pr_bit(FREEZE, ASMMDB_TYPE_DPOS(CRAM, 4)));

  // The file's CRAM is the design's, under the region's mask.
  const auto design = assembled.assembly.image().get_sectors()->get_sector(POF_SECTOR_TYPE::CORE, 0, 0, "N/A");
  const auto masked = read->get_sector(POF_SECTOR_TYPE::CORE, 0, 0, "N/A")->get_section(POF_SECTION_TYPE::CRAM);
  const std::vector<std::uint8_t> mask = mask_bytes(assembled.sector(1), CRAM);
  const auto bits = design->get_section(POF_SECTION_TYPE::CRAM)->bytes();
  // A bit of the design survives only where the region's mask has it. With a mask byte of 0x92
  // (bits 1, 4 and 7) and a design byte of 0x13, the file holds 0x12. The assertion stops at the
  // first byte that differs and prints its index.
  for (std::size_t byte = 0; byte < mask.size(); ++byte) {
    ASSERT_EQ(masked->bytes()[byte], mask[byte] & bits[byte]) << byte;
  }

  // Writing the file added a digest to the project's list, as its last entry. The text is worked
  // out again from the sections as they were read back, so it also shows that the digest covers
  // what is in the file.
  const std::vector<HOST_PROJECT::DIGEST>& digests = assembled.assembly.project().get_digests();
  ASSERT_FALSE(digests.empty());
  EXPECT_EQ(digests.back().name, "PMSF a");
  EXPECT_EQ(digests.back().text, digest_text(*read));
}

TEST_F(MaskFiles, OnlyTheStaticRegionAndRegionsWithSecurityDataWriteAnMsf) {
  ASSEMBLED_REGIONS assembled(sample_orvik());
  // Region 1 has no security data yet, so the answer is false and no file appears; the same call
  // succeeds further down, once security is allocated. This holds for Orvik: on Velshar region 1
  // writes its MSF without any.
  EXPECT_FALSE(assembled.region(1).write_msf(assembled.assembly.image(), assembled.path("a.smsf")));
  EXPECT_FALSE(FIO_FILE_SYSTEM::exists(assembled.path("a.smsf")));

  ASSERT_TRUE(assembled.region(0).write_msf(assembled.assembly.image(), assembled.path("top.static.msf")));
  const auto reference = assembled.regions->create_reference_region(assembled.assembly.device(), "", true);
  ASSERT_NE(reference->read_msf(assembled.assembly.image().get_asm2_itype_device(), assembled.path("top.static.msf")),
            nullptr);
  EXPECT_EQ(reference->get_name(), "static");
  EXPECT_EQ(mask_bytes(reference->get_pr_sector(0, 0), CRAM), mask_bytes(assembled.sector(0), CRAM));
  // The digest of the static region's file carries no region name, unlike the "PMSF a" of region
  // 1.
  EXPECT_EQ(assembled.assembly.project().get_digests().back().name, "MSF");

  // The security data travels in the SMSF, bound to the region's hash.
  assembled.region(1).allocate_security(nullptr);
  // Both offsets lie in region 1's CRAM mask, which add_vector demands. They come back below as
  // the entries for vectors of size 2.
  const ASMMDB_TYPE_DPOS pair[]{ASMMDB_TYPE_DPOS(CRAM, 1), ASMMDB_TYPE_DPOS(CRAM, 4)};
  assembled.sector(1).get_vector_listener()->add_vector(pair, 2);
  // Once security is allocated, set_revision accepts only a record with a prpof hash. Region 1 has
  // one from design_with_regions, and it must be in place before the write.
  assembled.region(1).set_revision(assembled.partitions().get_revision_info(1));
  ASSERT_TRUE(assembled.region(1).write_msf(assembled.assembly.image(), assembled.path("a.smsf")));
  const auto secured = assembled.regions->create_reference_region(assembled.assembly.device(), "", false);
  // The result is dropped, as the checks look only at what the read leaves in the reference
  // region.
  static_cast<void>(secured->read_msf(assembled.assembly.image().get_asm2_itype_device(), assembled.path("a.smsf")));
  const PRSEC_IVECTORS* vectors = secured->get_pr_sector(0, 0).get_vectors();
  ASSERT_NE(vectors, nullptr);
  EXPECT_THAT(vectors->get_entries(2), ::testing::ElementsAre(1, 4));

  // Without security support the SMSF's masks are read, and its security data is passed over.
  prsec_set_available(false);
  // Support is off both when the reference is created and when it reads. It is switched on again
  // right after, because the switch is tied to no scope and would stay off for the tests that
  // follow in the same process.
  const auto unsecured = assembled.regions->create_reference_region(assembled.assembly.device(), "", false);
  static_cast<void>(unsecured->read_msf(assembled.assembly.image().get_asm2_itype_device(), assembled.path("a.smsf")));
  prsec_set_available(true);
  EXPECT_EQ(unsecured->get_pr_sector(0, 0).get_vectors(), nullptr);
  // The reference has no vector listener either, so there is nothing to which a vector could be
  // added, while its masks are complete.
  EXPECT_EQ(unsecured->get_pr_sector(0, 0).get_vector_listener(), nullptr);
  EXPECT_EQ(mask_bytes(unsecured->get_pr_sector(0, 0), CRAM), mask_bytes(assembled.sector(1), CRAM));
}

TEST_F(MaskFiles, AVectorOutsideTheRegionIsRefused) {
  ASSEMBLED_REGIONS assembled(sample_orvik());
  assembled.region(1).allocate_security(nullptr);
  ASM2_REGIONS_IVECTOR_LISTENER* listener = assembled.sector(1).get_vector_listener();
  // Offset 2 is left out by the constructor's loop for region 1, which sets 1, 4, 7 and so on.
  const ASMMDB_TYPE_DPOS outside[]{ASMMDB_TYPE_DPOS(CRAM, 2)};
  EXPECT_INPUT_ERROR(listener->add_vector(outside, 1), "m_cram_mask->get_bit(dpos)");
  // All three offsets are inside the region, so the size alone is the reason for the refusal.
  const ASMMDB_TYPE_DPOS three[]{ASMMDB_TYPE_DPOS(CRAM, 1), ASMMDB_TYPE_DPOS(CRAM, 4), ASMMDB_TYPE_DPOS(CRAM, 7)};
  EXPECT_INPUT_ERROR(listener->add_vector(three, 3), "Unsupported vector size = 3");
  // The hole in the grid has a security sector, but no CRAM to hold a vector.
  ASM2_REGIONS_IVECTOR_LISTENER* hole = assembled.region(1).get_pr_sector(1, 1).get_vector_listener();
  ASSERT_NE(hole, nullptr);
  EXPECT_INPUT_ERROR(hole->add_vector(outside, 1), "m_cram_mask->get_bit(dpos)");
  // Sector (0, 0) takes this very pair, so the refusal here comes from the hole's missing CRAM and
  // not from the offsets.
  const ASMMDB_TYPE_DPOS pair[]{ASMMDB_TYPE_DPOS(CRAM, 1), ASMMDB_TYPE_DPOS(CRAM, 4)};
  EXPECT_INPUT_ERROR(hole->add_vector(pair, 2), "m_cram_mask->get_bit(dpos1) && m_cram_mask->get_bit(dpos2)");
  // The static region's record has no prpof hash. With security allocated that is refused, and the
  // message quotes the condition that failed.
  EXPECT_INPUT_ERROR(assembled.region(1).set_revision(assembled.partitions().get_revision_info(0)),
                     "m_revision_data->prpof_hash.length() > 0");
}

TEST_F(MaskFiles, AReferenceThatCannotBeUsedIsAnInputError) {
  ASSEMBLED_REGIONS assembled(sample_orvik());
  ASSERT_TRUE(assembled.region(0).write_msf(assembled.assembly.image(), assembled.path("top.static.msf")));
  // The whole file is kept as text, so that a shortened copy can be made from it below.
  const std::string good = read_file(assembled.path("top.static.msf").fullpath());
  const ASM2_ITYPE_DEVICE& type = assembled.assembly.image().get_asm2_itype_device();
  const auto reference = assembled.regions->create_reference_region(assembled.assembly.device(), "", true);

  // A file that cannot be taken at all is refused in the hosts' words, and posted.
  const MESSAGE_CAPTURE messages;
  const std::string missing = assembled.path("missing.msf").fullpath();
  const std::string failed = "Failed to open input file \"" + missing + "\" for reading. ";
  EXPECT_INPUT_ERROR(reference->read_msf(type, FIO_PATH(missing)),
                     failed + missing + ": cannot open the file: No such file or directory");
  const std::string folder = assembled.assembly.folder().path();
  EXPECT_INPUT_ERROR(reference->read_pmsf(type, FIO_PATH(folder)), folder + " is a folder, not a PMSF");
  // ElementsAre also fixes the number and the order of the messages. The check stands ahead of the
  // damaged files, so it counts just the two refusals above.
  EXPECT_THAT(messages.texts(), ::testing::ElementsAre(HasSubstr(missing), HasSubstr(folder)));

  // Half a file can still be opened, so this refusal comes from its content, and the error has to
  // name the file.
  assembled.assembly.folder().write("cut.msf", good.substr(0, good.size() / 2));
  EXPECT_INPUT_ERROR(reference->read_msf(type, assembled.path("cut.msf")), "cut.msf");

  // The other device's static MSF.
  ASSEMBLED_REGIONS other(sample_brismark());
  ASSERT_TRUE(other.region(0).write_msf(other.assembly.image(), other.path("top.static.msf")));
  // This file is whole, having just been written for the other device. It is refused because the
  // reference and the type belong to the first one.
  EXPECT_INPUT_ERROR(reference->read_msf(type, other.path("top.static.msf")), "top.static.msf");
}

TEST_F(MaskFiles, AGzipReferenceReadsAsAPlainOne) {
  ASSEMBLED_REGIONS assembled(sample_orvik());
  {
    // The inner scope keeps the setting to the write alone. The read has to recognise the
    // compression from the file itself.
    const SCOPED_SETTING compress("PGMIO_GZ_COMPRESS_FILES", "on");
    ASSERT_TRUE(assembled.region(0).write_msf(assembled.assembly.image(), assembled.path("top.static.msf")));
  }
  // 0x1F 0x8B are the first two bytes of a gzip file. Without this check an uncompressed file
  // would pass the rest of the test and prove nothing.
  ASSERT_TRUE(read_file(assembled.path("top.static.msf").fullpath()).starts_with("\x1F\x8B"));
  const auto reference = assembled.regions->create_reference_region(assembled.assembly.device(), "", true);
  ASSERT_NE(reference->read_msf(assembled.assembly.image().get_asm2_itype_device(), assembled.path("top.static.msf")),
            nullptr);
  EXPECT_EQ(reference->get_name(), "static");
  EXPECT_EQ(mask_bytes(reference->get_pr_sector(0, 0), CRAM), mask_bytes(assembled.sector(0), CRAM));
}

TEST_F(MaskFiles, AFileThatCannotBeWrittenIsPostedAndAnsweredWithFalse) {
  ASSEMBLED_REGIONS assembled(sample_orvik());
  // Taken before the failing writes, so that the last check can show that neither of them recorded
  // a digest.
  const std::size_t digests = assembled.assembly.project().get_digests().size();
  const MESSAGE_CAPTURE messages;
  EXPECT_FALSE(assembled.region(0).write_msf(assembled.assembly.image(), assembled.path("missing/top.static.msf")));
  EXPECT_FALSE(assembled.region(1).write_pmsf(assembled.assembly.image(), assembled.path("missing/a.pmsf")));
  // A cause that shows before the write is the message itself; the numbered one is for what only the write finds.
  const std::string msf = assembled.path("missing/top.static.msf").fullpath();
  const std::string pmsf = assembled.path("missing/a.pmsf").fullpath();
  // Fixes the beginning and the end of the message and leaves open the folder's name between them.
  const auto missing_folder = [](const std::string& file) {
    return ::testing::AllOf(::testing::StartsWith("The folder "),
                            ::testing::EndsWith(" of the output " + file + " does not exist; create it first"));
  };
  EXPECT_THAT(messages.texts(), ElementsAre(missing_folder(msf), missing_folder(pmsf)));
  EXPECT_EQ(assembled.assembly.project().get_digests().size(), digests);
}

// The CRAM of a debug dump, which a viewer of SOFs reads like any other.
std::vector<std::uint8_t> dumped_cram(ASSEMBLED_REGIONS& assembled, const std::string& name) {
  // The dump is read into a new device of the same type, which leaves the assembled image as it
  // was for the comparisons.
  const std::unique_ptr<ASM2_IDEVICE> image(assembled.assembly.image().get_asm2_itype_device().create_idevice());
  // An ASSERT would not compile here, as gtest's fatal assertions return without a value and need
  // a void function.
  EXPECT_TRUE(image->read_sof(assembled.path(name))) << name;
  const auto bytes = image->get_sectors()
                         ->get_sector(POF_SECTOR_TYPE::CORE, 0, 0, "N/A")
                         ->get_section(POF_SECTION_TYPE::CRAM)
                         ->bytes();
  // Copied into a vector, because the image that holds the sectors is destroyed on return.
  return {bytes.begin(), bytes.end()};
}

TEST_F(MaskFiles, DebugDumpsShowTheVectorsAndTheMasksInPlaceOfTheCram) {
  ASSEMBLED_REGIONS assembled(sample_orvik());
  const SCOPED_SETTING dump("asm2_pr_dump_masks", "on");
  // This test passes the device where the others pass null, and it is also the one that expects a
  // dump of the vectors.
  assembled.region(1).allocate_security(&assembled.assembly.device());
  const ASMMDB_TYPE_DPOS pair[]{ASMMDB_TYPE_DPOS(CRAM, 1), ASMMDB_TYPE_DPOS(CRAM, 4)};
  assembled.sector(1).get_vector_listener()->add_vector(pair, 2);
  ASSERT_TRUE(assembled.region(1).write_pmsf(assembled.assembly.image(), assembled.path("a.pmsf")));

  EXPECT_EQ(dumped_cram(assembled, "a.mask.sof"), mask_bytes(assembled.sector(1), CRAM));
  // As long as the mask and zero but for byte 0, where the offsets 1 and 4 give 0x02 | 0x10 =
  // 0x12. Offset 7 is in the mask but in no vector, so the two dumps cannot be mistaken for each
  // other.
  std::vector<std::uint8_t> vectors(mask_bytes(assembled.sector(1), CRAM).size());
  vectors[0] = 1 << 1 | 1 << 4;
  EXPECT_EQ(dumped_cram(assembled, "a.vectors.sof"), vectors);
}

TEST_F(MaskFiles, VelsharDumpsEachMaskOfTheRegion) {
  ASSEMBLED_REGIONS assembled(sample_velshar());
  const SCOPED_SETTING dump("asm2_pr_dump_masks", "on");
  assembled.region(1).set_revision(assembled.partitions().get_revision_info(1));
  assembled.sector(1).set_pr_bit(FREEZE, ASMMDB_TYPE_DPOS(CRAM, 7), true);
  ASSERT_TRUE(assembled.region(1).write_msf(assembled.assembly.image(), assembled.path("a.msf")));
  // Each PR mask gets a SOF of its own, whose name puts the mask's name between the stem and the
  // extension: a.msf brings a.freeze.sof, a.lutram.sof and so on.
  for (const char* name : {"freeze", "freeze_ram", "lutram", "lutram_prev", "bidir_up", "bidir_down", "init_ram"}) {
    EXPECT_TRUE(FIO_FILE_SYSTEM::exists(assembled.path(std::string("a.") + name + ".sof"))) << name;
  }
  EXPECT_EQ(dumped_cram(assembled, "a.mask.sof"), mask_bytes(assembled.sector(1), CRAM));
  // Bit 7 was set in this mask above, so the comparison is not one of two empty masks.
  const ASM2_BYTES freeze = asm2_bytes_of(*assembled.sector(1).get_pr_mask(FREEZE));
  EXPECT_EQ(dumped_cram(assembled, "a.freeze.sof"), std::vector<std::uint8_t>(freeze.begin(), freeze.end()));

  ASSERT_TRUE(assembled.region(0).write_msf(assembled.assembly.image(), assembled.path("top.static.msf")));
  EXPECT_TRUE(FIO_FILE_SYSTEM::exists(assembled.path("top.static.mask.sof")));
  // The static region dumps its CRAM mask but no FREEZE mask.
  EXPECT_FALSE(FIO_FILE_SYSTEM::exists(assembled.path("top.static.freeze.sof")));
}

TEST_F(MaskFiles, VelsharRegionsWriteAndReadMasksOfTheFirstGeneration) {
  ASSEMBLED_REGIONS assembled(sample_velshar());
  assembled.region(1).set_revision(assembled.partitions().get_revision_info(1));
  // Set in a mask other than CRAM, so that the check after the read shows this kind to come back
  // by itself.
  assembled.sector(1).set_pr_bit(LUTRAM_PREV, ASMMDB_TYPE_DPOS(CRAM, 7), true);
  ASSERT_TRUE(assembled.region(1).write_msf(assembled.assembly.image(), assembled.path("a.msf")));
  ASSERT_TRUE(assembled.region(1).write_pmsf(assembled.assembly.image(), assembled.path("a.pmsf")));

  const ASM2_ITYPE_DEVICE& type = assembled.assembly.image().get_asm2_itype_device();
  const auto reference = assembled.regions->create_reference_region(assembled.assembly.device(), "", false);
  // Null does not mean failure here: the name and the masks are taken over all the same, as the
  // next lines show. On Orvik the same call returns sectors, so a caller cannot tell success by
  // the pointer alone.
  EXPECT_EQ(reference->read_msf(type, assembled.path("a.msf")), nullptr);
  EXPECT_EQ(reference->get_name(), "a");
  EXPECT_EQ(mask_bytes(reference->get_pr_sector(0, 0), CRAM), mask_bytes(assembled.sector(1), CRAM));
  EXPECT_TRUE(reference->get_pr_sector(0, 0).get_pr_bit(LUTRAM_PREV, ASMMDB_TYPE_DPOS(CRAM, 7)));
  // Unlike the MSF, the PMSF gives sectors back on Velshar too.
  EXPECT_NE(reference->read_pmsf(type, assembled.path("a.pmsf")), nullptr);
}

// A Velshar MSF names its region's PR bitstream: a flat ID as its low half alone, nested IDs as the whole list. Its
// masks follow CRAM and ERAM in the order of their kinds, each in the file's own section.
TEST_F(MaskFiles, VelsharMsfsCarryTheBitstreamIdsAndTheMasksInTheOrderOfTheirKinds) {
  using SECTION = PGMIO_IPOF2_BITSDESC::section_t;
  ASSEMBLED_REGIONS assembled(sample_velshar());
  // Reads through the file layer and not through a region, so that the tests see what the file
  // holds and not what a region makes of it. The metadata and the mask live on in the returned
  // pair after the io object is gone.
  const auto read = [&](const std::string& name) {
    const std::unique_ptr<PGMIO_IPOF2_IO> io(pgmio_pof2_get_factory()->create_io());
    std::shared_ptr<PGMIO_IPOF2_METADATA> metadata(io->create_metadata());
    std::shared_ptr<PGMIO_IPOF2_MASK> mask(io->create_mask());
    EXPECT_TRUE(io->read_msf(assembled.path(name), *metadata, *mask)) << name;
    return std::pair(metadata, mask);
  };

  assembled.region(1).set_revision(assembled.partitions().get_revision_info(1));
  ASSERT_TRUE(assembled.region(1).write_msf(assembled.assembly.image(), assembled.path("a.msf")));
  const auto [flat, mask] = read("a.msf");
  // 0xFFFFFFFF00000005 without its high half is 5. A flat ID leaves the list of IDs empty.
  EXPECT_EQ(flat->get_prpof_id(), 5U);
  EXPECT_THAT(flat->get_prpof_ids(), ::testing::IsEmpty());
  EXPECT_EQ(flat->get_comment(), "Untitled");
  EXPECT_EQ(flat->get_device(), assembled.assembly.image().get_asm2_itype_device().get_part_name());
  EXPECT_EQ(*flat->get_tracelet_info().debug_files, "debug files");
  EXPECT_EQ(mask->get_name(), "a");
  // ElementsAre fixes the order as well as the set, so a mask written out of turn fails here.
  EXPECT_THAT(
      mask->get_sections(),
      ::testing::ElementsAre(SECTION::CRAM, SECTION::ERAM, SECTION::INIT_RAM, SECTION::FREEZE, SECTION::FREEZE_RAM,
                             SECTION::LUTRAM, SECTION::LUTRAM_PREV, SECTION::BYPASS, SECTION::BYPASS_HIGH));

  // A copy, so that the change of IDs does not reach the record held by the partitions.
  ASM2_IPROJECT_REVISION_INFO::REGION_REVISION nested = *assembled.partitions().get_revision_info(1);
  // The high half of the first ID is 1 and not all ones, so it is no flat ID. Both IDs are
  // expected whole and in this order.
  nested.pr_bitstream_ids = {0x100000002, 3};
  assembled.region(1).set_revision(&nested);
  ASSERT_TRUE(assembled.region(1).write_msf(assembled.assembly.image(), assembled.path("nested.msf")));
  EXPECT_THAT(read("nested.msf").first->get_prpof_ids(), ::testing::ElementsAre(0x100000002, 3));

  ASSERT_TRUE(assembled.region(0).write_msf(assembled.assembly.image(), assembled.path("top.static.msf")));
  // The static region writes no PR masks, so its file ends after ERAM.
  EXPECT_THAT(read("top.static.msf").second->get_sections(), ::testing::ElementsAre(SECTION::CRAM, SECTION::ERAM));
}

TEST_F(MaskFiles, AVelsharFileWithoutAMaskIsPostedAndKeepsThatMask) {
  ASSEMBLED_REGIONS assembled(sample_velshar());
  ASSERT_TRUE(assembled.region(0).write_msf(assembled.assembly.image(), assembled.path("top.static.msf")));
  const ASM2_ITYPE_DEVICE& type = assembled.assembly.image().get_asm2_itype_device();
  const auto reference = assembled.regions->create_reference_region(assembled.assembly.device(), "", false);
  // Set before the read, so that it shows whether a mask that the file lacks is cleared or left
  // alone.
  reference->get_pr_sector(0, 0).set_pr_bit(LUTRAM_PREV, ASMMDB_TYPE_DPOS(CRAM, 7), true);

  // The static region's file has no PR masks, as a file of an older version.
  const SCOPED_SETTING debug_regions("asm2_debug_msg", "on");
  const DEBUG_CAPTURE debug(MSG_D_MIN);
  // The stream has to be open before the read, as the debug text checked below is produced during
  // it. It is closed again once that text has been compared.
  ASM2_IREGIONS_VDEBUG::open_vdebug_stream(assembled.path("top.msf").fullpath().c_str());
  const MESSAGE_CAPTURE messages;
  EXPECT_EQ(reference->read_msf(type, assembled.path("top.static.msf")), nullptr);
  // The static region's file lacks every PR mask, so one message is expected for each mask of the
  // reference.
  EXPECT_EQ(messages.texts().size(), reference->get_pr_masks().size());
  EXPECT_THAT(messages.texts().at(0), HasSubstr("top.static.msf\" was generated in an older Corvane version"));
  EXPECT_THAT(debug.text(), HasSubstr("Missing 4 mask in reference PR mask file\n"));
  EXPECT_TRUE(reference->get_pr_sector(0, 0).get_pr_bit(LUTRAM_PREV, ASMMDB_TYPE_DPOS(CRAM, 7)));
  // The missing masks do not stop the read: the CRAM mask, which the file does have, is still
  // taken over.
  EXPECT_EQ(mask_bytes(reference->get_pr_sector(0, 0), CRAM), mask_bytes(assembled.sector(0), CRAM));
  ASM2_IREGIONS_VDEBUG::close_vdebug_stream();

  const std::string good = read_file(assembled.path("top.static.msf").fullpath());
  // Missing masks are tolerated, a file cut short is not: it ends in an input error that names the
  // file.
  assembled.assembly.folder().write("cut.msf", good.substr(0, good.size() / 2));
  EXPECT_INPUT_ERROR(reference->read_msf(type, assembled.path("cut.msf")), "cut.msf");
}

}  // namespace

/*
 * Checks how a generator turns a family file and a device file into blocks and sectors, and how it
 * refuses bad input. Each test describes the files in a SAMPLE_PCF_SET, often starting from
 * orvik(). TEST_GENERATOR loads them at once, while UNLOADED_GENERATOR leaves time to change
 * files, names or overrides before load(). An array block brings in a further pair of files, and
 * each of its positions becomes a sector with a generator of its own. Failures are judged by the
 * result code or an internal error, and by the text of the message.
 */
#include <filesystem>
#include <functional>

#include "blocks/fbgen_dblock.h"
#include "blocks/fbgen_eblock.h"
#include "blocks/fbgen_sblock.h"
#include "gen_paths.h"
#include "test_generator.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// For data blocks that are loaded here but not run, which need no more than a frame type.
constexpr NPCF_FRAME_DESCRIPTION NO_FRAMES{NPCF_FRAME_BK_ESRAM_BBUS};

// Sectors count row by row, so in the default array index 1 is at (1, 0) and index 2 at (0, 1).
SAMPLE_PCF_SET orvik(std::uint32_t columns = 2, std::uint32_t rows = 2) {
  SAMPLE_PCF_SET pcfs(NPCF_FAMILY_ORVIK, NPCF_DEVICE_OV7);
  pcfs.add_array(columns, rows).sector_family().data_block(NPCF_BLOCK_BBUS, NO_FRAMES);
  return pcfs;
}

// The options fill bits 0 to 7 and 8 to 15, so the family's own word is 0x2211. Returning the set
// lets a test go on to the device in the same expression.
SAMPLE_PCF_SET& add_option_bits(SAMPLE_PCF_SET& pcfs) {
  pcfs.family().static_block(NPCF_BLOCK_OPTION_BITS, 1,
                             {sample_dyn_data(NPCF_DYN_DATA_OPTION_BITS, 32,
                                              {sample_option(NPCF_OB_DATA_RESERVED, 0, 8, 0x11),
                                               sample_option(NPCF_OB_DATA_RESERVED, 8, 8, 0x22)})});
  return pcfs;
}

TEST(Load, MakesABlockOfTheRightKindForEachDescriptorThatIsNotSkipped) {
  SAMPLE_PCF_SET pcfs(NPCF_FAMILY_VELSHAR, NPCF_DEVICE_VELSHAR1, 8);
  pcfs.family()
      .static_block(NPCF_BLOCK_PAD1, 2)
      .data_block(NPCF_BLOCK_ERAM, NO_FRAMES)
      .data_block(NPCF_BLOCK_CRAM, {NPCF_FRAME_SE_ESRAM_BBUS, 3}, {{NPCF_INSTRUCTION_CLEAR_AR, 0x99}})
      .block({.type = NPCF_BLOCK_IO_ARRAY})
      .static_block(NPCF_BLOCK_PAD1, 5);
  pcfs.device()
      .parameter(NPCF_BLOCK_CRAM, NPCF_PARAMETER_DRAS, {64, 96})
      .parameter(NPCF_BLOCK_ERAM, NPCF_PARAMETER_DRAS, {1})
      .parameter(NPCF_BLOCK_PAD1, NPCF_PARAMETER_DRAS, {2})
      .argument(NPCF_BLOCK_IO_ARRAY, NPCF_ARGUMENT_IP_INFO, 1, {7});
  FBGEN_MGR_PARAM switches;
  // The skipped ERAM takes no index, so CRAM gets 1, IO_ARRAY 2 and the second PAD1 3.
  switches.block_skip_flags[NPCF_BLOCK_ERAM] = 1;
  const TEST_GENERATOR gen(pcfs, switches);

  ASSERT_EQ(gen->max_block_index(), 4U);
  EXPECT_EQ(gen->get_block_by_index(4), nullptr);
  // The PAD1 blocks of 2 and 5 words make up all of it: 4 * 7 = 28.
  EXPECT_EQ(gen->bt_size(), 28U);
  EXPECT_EQ(gen->get_block("PAD1", false), gen->get_block_by_index(0));
  EXPECT_THAT((std::vector{gen->block_index("PAD1"), gen->block_index("CRAM"), gen->block_index("ERAM"),
                           gen->block_index("nothing")}),
              ElementsAre(0, 1, FBGEN_INVALID_DWORD, FBGEN_INVALID_DWORD));
  EXPECT_THAT((std::vector{gen->get_block("ERAM", true), gen->get_block("nothing", false), gen->get_block(999, false)}),
              testing::Each(nullptr));

  const auto* cram = gen->find_block_as<FBGEN_DBLOCK>(NPCF_BLOCK_CRAM);
  ASSERT_NE(cram, nullptr);
  EXPECT_EQ(cram->get_config_data_width(), 8U);
  EXPECT_EQ(cram->frame_info().header_words, 3U);
  EXPECT_EQ(cram->get_instruction(NPCF_INSTRUCTION_CLEAR_AR)->word, 0x99U);
  EXPECT_EQ(cram->get_param_value("DRAS", 1), 96U);
  EXPECT_EQ(gen->get_block("IO_ARRAY", false)->get_arg_value("IP_INFO", 0, 0), 7U);
  EXPECT_EQ(gen->get_meta_block("IO_ARRAY", 0, 0), nullptr) << "an array without ARRAY_COUNT has no sectors";
}

TEST(Load, GivesPad5ItsOwnSizeOnlyWhenBothPathsSayVelshar5) {
  // With 31 words the size below is 4 * (31 + 1) = 128 bytes, otherwise 4 * (2 + 1) = 12. The file
  // velshar5revb counts as Velshar 5, so the name need not match as a whole.
  const std::vector<std::tuple<std::string, std::string, std::uint32_t>> cases{
      {"velshar_family", "velshar5revb", 31}, {"velshar_family", "velshar4", 2}, {"family", "velshar5", 2}};
  for (const auto& [family, device, words] : cases) {
    SAMPLE_PCF_SET pcfs(NPCF_FAMILY_VELSHAR, NPCF_DEVICE_VELSHAR5);
    pcfs.family_file(family)
        .device_file(device)
        .family()
        .static_block(NPCF_BLOCK_PAD5, 2)
        .static_block(NPCF_BLOCK_PAD4, 1);
    EXPECT_EQ(TEST_GENERATOR(pcfs)->bt_size(), 4 * (words + 1)) << family << ' ' << device;
  }
}

TEST(Load, PutsTheDevicesOptionValuesOverTheFamilysDefaults) {
  SAMPLE_PCF_SET pcfs = orvik();
  // 0xAB replaces the 0x22 in bits 8 to 15, and the 0x11 below it stays, as the device gives no
  // value for it.
  add_option_bits(pcfs).device().option_override(sample_option(NPCF_OB_DATA_RESERVED, 8, 8, 0xAB));
  const TEST_GENERATOR gen(pcfs);
  ASSERT_TRUE(gen->do_block("OPTION_BITS"));
  EXPECT_EQ(gen->find_block_as<FBGEN_SBLOCK>(NPCF_BLOCK_OPTION_BITS)->get_dword_data(0), 0xAB11U);
}

TEST(Sectors, AreFoundByPositionAndKnowTheirCnocAddress) {
  SAMPLE_PCF_SET pcfs = orvik(3, 2);
  // Each row of addresses gives x, y and a flag for one sector, in index order. A 1 sets the flag,
  // while the 2 at index 2 leaves it unset. The array type 2 at index 3 picks the f1 file for
  // sector (0, 1).
  pcfs.device()
      .argument(NPCF_BLOCK_SECTOR_ARRAY, NPCF_ARGUMENT_CNOC_ADDRESSES, 3,
                {10, 20, 0, 11, 21, 1, 12, 22, 2, 13, 23, 0, 14, 24, 1, 15, 25, 0})
      .parameter(NPCF_BLOCK_SECTOR_ARRAY, NPCF_PARAMETER_ARRAY_TYPE, {1, 1, 1, 2, 1, 1});
  pcfs.sector_device("f1");
  UNLOADED_GENERATOR gen(pcfs, {.compress = 1});
  ASSERT_EQ(gen.load(), 0U) << msg_last_error();

  for (std::uint32_t index = 0; index < 6; ++index) {
    const FBGEN_MBLOCK& sector = *gen->find_sector(NPCF_BLOCK_SECTOR_ARRAY, index % 3, index / 3);
    EXPECT_EQ(gen->get_meta_block("SECTOR_ARRAY", index % 3, index / 3), &sector);
    EXPECT_EQ(std::tuple(sector.array_x(), sector.array_y()), std::tuple(index % 3, index / 3));
    EXPECT_EQ(std::tuple(sector.cnoc_x(), sector.cnoc_y(), sector.cnoc_flag()),
              std::tuple(10 + index, 20 + index, index % 3 == 1));
    EXPECT_EQ(sector.generator()->get_mblock(), &sector);
    EXPECT_EQ(sector.generator()->get_device_pcf_name(), index == 3 ? "ov_sector_f1" : "ov_sector_cl");
    EXPECT_NE(sector.generator()->find_block(NPCF_BLOCK_BBUS), nullptr);
    EXPECT_EQ(sector.generator()->get_mgr_param()->compress, 1) << "a sector takes its generator's switches";
  }
  // Once loaded, the records are apart.
  gen->get_mgr_param()->compress = 0;
  EXPECT_EQ(gen->find_sector(NPCF_BLOCK_SECTOR_ARRAY, 0, 0)->generator()->get_mgr_param()->compress, 1);
  // The columns end at 2, so this is null, and no message is left behind.
  EXPECT_EQ(gen->get_meta_block("SECTOR_ARRAY", 3, 0), nullptr);
  EXPECT_EQ(msg_last_error(), "");
}

TEST(Sectors, LoadTheFilesThatFamilyDeviceAndArrayName) {
  struct CASE {
    NPCF_FAMILY_TYPE family;
    NPCF_DEVICE_TYPE device;
    NPCF_BLOCK_TYPE array;
    const char* family_file;
    const char* device_file;
  };
  // The first case pairs the Orvik family with a BK6 device and still expects ov_ in front, so the
  // prefix follows the family. The device files of AIB and UIB arrays carry no such prefix.
  const std::vector<CASE> cases{
      {NPCF_FAMILY_ORVIK, NPCF_DEVICE_BK6, NPCF_BLOCK_SECTOR_ARRAY, "orvik_sector_family_npcf", "ov_sector_cl"},
      {NPCF_FAMILY_BRISMARK, NPCF_DEVICE_BK1, NPCF_BLOCK_SECTOR_ARRAY, "brismark_sector_family_npcf", "bk_sector_fs"},
      {NPCF_FAMILY_BRISMARK, NPCF_DEVICE_BK6, NPCF_BLOCK_IO_ARRAY, "brismark_io_family_npcf", "bk_reva_io_1"},
      {NPCF_FAMILY_BRISMARK, NPCF_DEVICE_BK6, NPCF_BLOCK_AIB_ARRAY, "brismark_aib_family_npcf", "aib_1"},
      {NPCF_FAMILY_SELVANE, NPCF_DEVICE_SE1, NPCF_BLOCK_SECTOR_ARRAY, "selvane_sector_family_npcf", "se_sector_cbssm"},
      {NPCF_FAMILY_GORMANT, NPCF_DEVICE_GORMANT1, NPCF_BLOCK_UIB_ARRAY, "uib_family_npcf", "uib_1"},
  };
  for (const CASE& c : cases) {
    const TEST_GENERATOR gen(SAMPLE_PCF_SET(c.family, c.device).add_array(1, 1, c.array));
    EXPECT_THAT(gen.folder().list(), testing::Contains(c.family_file));
    EXPECT_EQ(gen.sector(0, 0, c.array).get_device_pcf_name(), c.device_file);
  }
}

TEST(Sectors, TakeTheFirstOverrideOfTheirOwnArrayAndPosition) {
  SAMPLE_PCF_SET pcfs = orvik();
  pcfs.sector_device("f1");
  UNLOADED_GENERATOR gen(pcfs);
  // Overrides act during the load, so they have to come before it. The second one for (1, 0) loses
  // to the first, and those for another array or for column 4096 match no sector, which leaves the
  // types 1, 2, 1, 1.
  gen->overwrite_block_param_type("SECTOR_ARRAY", 1, 0, 2);
  gen->overwrite_block_param_type("SECTOR_ARRAY", 1, 0, 3);
  gen->overwrite_block_param_type("IO_ARRAY", 0, 0, 3);
  gen->overwrite_block_param_type("SECTOR_ARRAY", 4096, 0, 3);
  ASSERT_EQ(gen.load(), 0U) << msg_last_error();

  EXPECT_EQ(gen.sector(1, 0).get_device_pcf_name(), "ov_sector_f1");
  EXPECT_THAT(
      gen->find_block_as<FBGEN_EBLOCK>(NPCF_BLOCK_SECTOR_ARRAY)->config().get_param_values(NPCF_PARAMETER_ARRAY_TYPE),
      ElementsAre(1, 2, 1, 1));

  UNLOADED_GENERATOR wild(pcfs);
  // Cut to a byte, 257 would be the valid type 1. It is kept whole, names no device file and ends
  // the load.
  wild->overwrite_block_param_type("SECTOR_ARRAY", 0, 0, 257);
  EXPECT_EQ(wild.load(), FBGEN_LOAD_UNUSABLE_FILE);
  EXPECT_EQ(msg_last_error(), "dev_type.size() > 0");
}

TEST(Sectors, OfOneFileShareItsTablesButNotWhatTheGeneratorWrites) {
  SAMPLE_PCF_SET pcfs = orvik();
  pcfs.sector_device()
      .parameter(NPCF_BLOCK_BBUS, NPCF_PARAMETER_DRAS, {5})
      .argument(NPCF_BLOCK_BBUS, NPCF_ARGUMENT_IP_INFO, 1, {6})
      .s4_list({std::nullopt, S4_SII{}});
  const TEST_GENERATOR gen(pcfs);
  const auto config = [&](std::uint32_t x) -> FBGEN_BLOCK_CONFIG& {
    return gen.sector(x, 0).find_block_as<FBGEN_DBLOCK>(NPCF_BLOCK_BBUS)->config();
  };

  // Only one parse gives both the same rows.
  EXPECT_EQ(config(0).get_rows(NPCF_ARGUMENT_IP_INFO).values().data(),
            config(1).get_rows(NPCF_ARGUMENT_IP_INFO).values().data());
  // Each sector has its own parameters, unlike the rows above, so a write to sector 0 leaves the 5
  // in sector 1.
  config(0).set_param_value(NPCF_PARAMETER_DRAS, 0, 9);
  EXPECT_EQ(config(1).get_param_value(NPCF_PARAMETER_DRAS), 5U);

  // The first sector holds the list itself. A later one holds none, but get_s4_list() gives the
  // same one for both.
  const NPCF_DEVICE_INFO& owner = *gen.sector(0, 0).get_device_info();
  const NPCF_DEVICE_INFO& borrower = *gen.sector(1, 1).get_device_info();
  ASSERT_NE(owner.m_s4_s2_list, nullptr);
  EXPECT_EQ(borrower.m_s4_s2_list, nullptr);
  EXPECT_EQ(borrower.get_s4_list(), owner.get_s4_list());
}

TEST(Sectors, JudgeAnEarlyDeviceByTheOneThatTheyArePartOf) {
  for (const NPCF_DEVICE_TYPE device :
       {NPCF_DEVICE_OV_MINICHIP, NPCF_DEVICE_OV_MINIMINICHIP, NPCF_DEVICE_OV5, NPCF_DEVICE_OV7}) {
    SAMPLE_PCF_SET pcfs = orvik(1, 1);
    const bool early = device != NPCF_DEVICE_OV7;
    pcfs.device().info().device_type = device;
    // The sector's file names a device of the opposite kind, so judging a sector by its own file
    // would give the wrong answer in each round.
    pcfs.sector_device().info().device_type = early ? NPCF_DEVICE_OV7 : NPCF_DEVICE_OV5;
    const TEST_GENERATOR gen(pcfs);
    EXPECT_EQ(gen->is_early_orvik_device(), early);
    EXPECT_EQ(gen.sector(0, 0).is_early_orvik_device(), early);
  }
}

TEST(Load, FindsFilesWithTheExtensionAndByNameInTheDatabase) {
  UNLOADED_GENERATOR gen(orvik());
  for (const std::string& file : gen.folder().list()) {
    std::filesystem::rename(gen.folder().path(file), gen.folder().path(file + ".ddb"));
  }
  // The family comes without the extension and the device with a folder in front. The database
  // lookup accepts both, and goes by the bare name.
  gen->set_family_pcf("orvik_family_npcf");
  gen->set_device_pcf("elsewhere/ov7.ddb");
  EXPECT_EQ(gen->process_pcfs(true, false, false, nullptr, 0), FBGEN_LOAD_NO_FAMILY_FILE);

  gen_set_device_db_fullpath(gen.folder().path());
  EXPECT_EQ(gen->process_pcfs(true, false, false, nullptr, 0), FBGEN_LOAD_OK) << msg_last_error();
  // The database path is shared by the whole process, so it is cleared here to keep it from the
  // tests that follow.
  gen_set_device_db_fullpath("");
  EXPECT_EQ(gen->get_device_pcf_name(), "ov7");
  EXPECT_NE(gen.sector(1, 1).find_block(NPCF_BLOCK_BBUS), nullptr);
}

TEST(Load, EndsAtABadFileAndCanBeTriedAgain) {
  // One damaged file. Null content leaves it deleted, while an empty string leaves an empty file.
  // A missing family file gives 1; a missing device file, or one that is there but cannot be used,
  // gives 2.
  struct CASE {
    const char* file;
    const char* content;  // null for no file
    std::uint32_t result;
    const char* text;
  };
  const std::vector<CASE> cases{
      {"orvik_family_npcf", nullptr, 1, "Invalid family pcf file"},
      {"orvik_family_npcf", "family_info {", 2, "Invalid family pcf file"},
      {"orvik_family_npcf", "device_info {}", 2, "Invalid family info section"},
      {"ov7", nullptr, 2, "Invalid device pcf file"},
      {"ov7", "", 2, "Invalid device info section"},
      {"orvik_sector_family_npcf", nullptr, 1, "Invalid family pcf file"},
      {"ov_sector_f1", R"(device_info { device: "OV0" })", 2, "Invalid device pcf file"},
  };
  SAMPLE_PCF_SET pcfs = orvik();
  pcfs.sector_device("f1");
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.text);
    UNLOADED_GENERATOR gen(pcfs, {.compress = 1});
    gen->set_device_name("name");
    // Sector (1, 1) gets type 2 and so reads ov_sector_f1, which the last case damages. Without
    // the override that file would stay unread.
    gen->overwrite_block_param_type("SECTOR_ARRAY", 1, 1, 2);
    std::filesystem::remove(gen.folder().path(c.file));
    if (c.content != nullptr) {
      gen.folder().write(c.file, c.content);
    }
    EXPECT_EQ(gen.load(), c.result);
    EXPECT_THAT(msg_last_error(), testing::AllOf(testing::StartsWith(c.text), HasSubstr(gen.folder().path(c.file))));
    EXPECT_EQ(gen->max_block_index(), 0U);
    EXPECT_EQ(gen->get_block("SECTOR_ARRAY", false), nullptr);

    // Writing the set again restores the damaged file. The name, the switches and the override
    // were set once, before the failure, and have to outlast it.
    pcfs.write(gen.folder().path());
    ASSERT_EQ(gen.load(), 0U) << msg_last_error();
    EXPECT_EQ(gen.sector(1, 1).get_device_pcf_name(), "ov_sector_f1");
    EXPECT_EQ(gen->get_device_name(), "name");
    EXPECT_EQ(gen->get_mgr_param()->compress, 1);
  }
}

TEST(Load, StopsAtDataThatContradictsItself) {
  constexpr NPCF_BLOCK_TYPE ARRAY = NPCF_BLOCK_SECTOR_ARRAY;
  const std::vector<std::pair<std::string, std::function<void(SAMPLE_PCF_SET&)>>> cases{
      {"Invalid configuration data width", [](auto& pcfs) { pcfs.family().info().config_data_width = 0; }},
      {"f_type != NPCF_FAMILY_UNKNOWN", [](auto& pcfs) { pcfs.family().info().family_type = NPCF_FAMILY_UNKNOWN; }},
      {"d_type != NPCF_DEVICE_UNKNOWN", [](auto& pcfs) { pcfs.device().info().device_type = NPCF_DEVICE_UNKNOWN; }},
      {"parameter_list->size() > 0", [](auto& pcfs) { pcfs.sector_device().info().parameters.clear(); }},
      {"Cannot match device option bits with family option bits",
       [](auto& pcfs) { add_option_bits(pcfs).device().option_override(sample_option(NPCF_OB_DATA_RESERVED, 4, 8)); }},
      {"dev_length == family_length",
       [](auto& pcfs) {
         // Only type and size are set. The override gets past the matching that fails in the case
         // above, and stops at the comparison of lengths.
         add_option_bits(pcfs).device().option_override({.type = NPCF_OB_DATA_RESERVED, .bit_size = 8});
       }},
      {"dev_type.size() > 0", [](auto& pcfs) { pcfs.device().parameter(ARRAY, NPCF_PARAMETER_ARRAY_TYPE, {37}); }},
      {"index < uint_arg_list.size()",
       [](auto& pcfs) {
         // The product is 2 to the power of 32, which is 0 in 32 bits. The load has to stop here
         // and not take the array for an empty one.
         pcfs.device().parameter(ARRAY, NPCF_PARAMETER_ARRAY_COUNT, {0x10000, 0x10000});
       }},
      {"lies within itself",
       [](auto& pcfs) {
         // The sector's files are copies of the outer ones, array included, so loading them would
         // nest without end.
         pcfs.sector_family() = pcfs.family();
         pcfs.sector_device() = pcfs.device();
       }},
  };
  for (const auto& c : cases) {
    SAMPLE_PCF_SET pcfs = orvik(1, 1);
    c.second(pcfs);
    UNLOADED_GENERATOR gen(pcfs);
    EXPECT_INTERNAL_ERROR(gen.load(), c.first);
  }
  // A load that failed may be tried again, but not one that succeeded.
  TEST_GENERATOR loaded(orvik());
  EXPECT_INTERNAL_ERROR(loaded.load(), "m_family_pcf_info == nullptr");
}

}  // namespace

/*
 * Checks the library as a plug-in: from outside, through a separate host program that opens it at
 * run time, and from inside, through its factory function. For the host, a small device is written
 * to a folder, and what the program prints is compared with the values put into that device.
 */
#include "test_generator.h"

namespace {

TEST(Plugin, GivesWorkingBlocksToAHostThatOnlyLoadsIt) {
  SAMPLE_PCF_SET pcfs(NPCF_FAMILY_ORVIK, NPCF_DEVICE_OV7);
  // 0xBEEF at bit 8 makes the word 0x00BEEF00, which the host prints from its lowest byte up as
  // 00efbe00.
  pcfs.family().static_block(
      NPCF_BLOCK_OPTION_BITS, 1,
      {sample_dyn_data(NPCF_DYN_DATA_OPTION_BITS, 32, {sample_option(NPCF_OB_DATA_JTAG_ID, 8, 16, 0xBEEF)})});
  pcfs.add_array(2, 1).sector_family().data_block(NPCF_BLOCK_BBUS, {NPCF_FRAME_BK_ESRAM_BBUS});
  pcfs.sector_device().parameter(NPCF_BLOCK_BBUS, NPCF_PARAMETER_BBUS_BIT_COUNT, {77});
  const TEMP_FOLDER folder;
  pcfs.write(folder.path());

  const PROGRAM_RESULT host = run_program({build_path("tests/plugin_host"), build_path("lib/libostrel.so"),
                                           folder.path(pcfs.family_file()), folder.path(pcfs.device_file())});
  ASSERT_EQ(host.status, 0) << host.err;
  EXPECT_EQ(host.out,
            "missing 1\nload 0\nprocess 1\nstatic 00efbe00\ncolumns 2\nsector bits 77\nwrong name 0\n"
            "factory ffffffff\n");

  EXPECT_THAT(host.err, testing::HasSubstr("libcorvane_files"));
  // The host lists the libraries in its process on stderr, so anything the plug-in pulled in would
  // show up there.
  for (const char* stranger : {"libvantor", "liblumet", "libcorvane_database", "libtcl"}) {
    EXPECT_THAT(host.err, testing::Not(testing::HasSubstr(stranger)));
  }
}

TEST(Plugin, MakesANewFactoryAfterTheHostDeletedIt) {
  std::unique_ptr<FBGEN_IGEN_FACTORY> factory(fbgen_get_factory());
  EXPECT_EQ(fbgen_get_factory(), factory.get());
  // After this the next call must make another factory, not hand out the deleted one.
  factory.reset();
  const std::unique_ptr<FBGEN_IGEN> gen(fbgen_get_factory()->create_generator());
  EXPECT_EQ(gen->max_block_index(), 0U);
}

}  // namespace

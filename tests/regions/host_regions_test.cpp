/*
 * Writes small text designs into a temporary folder, opens each as a host project and looks at the
 * PR and ASD partitions that the project derives from it. The designs share the sector CORE_0_0
 * with the block lut0, and a test appends only its pr and asd sections. The SOF path, given or
 * left out, decides the folder and the names of the region files. One test goes on to land output
 * files, and another expects the construction of the project itself to be refused.
 */
#include "asm2_ipartitions.h"
#include "fio_output_file.h"
#include "fio_sys.h"
#include "host_project.h"
#include "scoped_devices.h"
#include "test_support.h"
#include "tiny_device.h"

namespace {

using ::testing::HasSubstr;

class HostRegions : public ::testing::Test {
 protected:
  std::string write(const std::string& partitions) const {
    return m_folder.write("top.design",
                          design_text(sector_text("CORE_0_0", instance_text("lut0", "lut")) + partitions));
  }

  SCOPED_DEVICES m_devices{{tiny_device()}};
  TEMP_FOLDER m_folder;
};

TEST_F(HostRegions, NameTheRegionFilesAfterTheSof) {
  const HOST_PROJECT project(write(R"(pr { partition { name: "static" } partition { name: "a" block: "lut0" } }
                                      asd { partition { name: "root" block: "lut0" } })"),
                             m_folder.path("out/chip.sof"));
  const ASM2_IPARTITIONS& pr = project.get_pr_partitions();
  ASSERT_EQ(pr.get_npartitions(), 2);
  // lut0 is listed by the second partition, hence number 1; "static" comes first and takes 0.
  EXPECT_EQ(pr.get_partition(DBCM_SYMBOL("lut0")), 1);
  // The SOF path is only the folder of the given file, and the revision name is its stem with the
  // extension of the region file: out/chip.sof gives "out" with chip.pmsf for PR and chip.smh for
  // ASD.
  EXPECT_EQ(pr.get_project_revision_info().get_sof_path(), m_folder.path("out"));
  EXPECT_STREQ(pr.get_project_revision_info().get_revision_name(), "chip.pmsf");

  const ASM2_IPARTITIONS& asd = project.get_asd_partitions();
  ASSERT_EQ(asd.get_npartitions(), 1);
  EXPECT_STREQ(asd.get_project_revision_info().get_revision_name(), "chip.smh");
  EXPECT_TRUE(project.get_revisions_report().empty());
}

TEST_F(HostRegions, TakeTheDesignsRevisionNameAndGoBesideTheDesignWithoutASof) {
  const HOST_PROJECT project(write(R"(pr { revision_name: "top.msf" partition { name: "static" } })"));
  EXPECT_EQ(project.get_pr_partitions().get_project_revision_info().get_sof_path(), m_folder.path());
  EXPECT_STREQ(project.get_pr_partitions().get_project_revision_info().get_revision_name(), "top.msf");
  // A design without an asd section still answers with ASD partitions, which are then empty.
  EXPECT_EQ(project.get_asd_partitions().get_npartitions(), 0);
}

// The region files land before the SOF. When one cannot, the error says which had landed, and why it could not.
TEST_F(HostRegions, SayWhichFilesLandedBeforeOneCouldNot) {
  const HOST_PROJECT project(write(R"(pr { partition { name: "static" } partition { name: "a" block: "lut0" } }
                                      asd { partition { name: "root" block: "lut0" } })"),
                             m_folder.path("chip.sof"));
  const std::vector<std::string> outputs = project.get_output_files();
  // The message below names three different files, and with two outputs the one before the last
  // would also be the front.
  ASSERT_GE(outputs.size(), 3U);
  FIO_OUTPUT_SET files;
  // Outputs land from the end of the list, so back() is the first to land and front() the last.
  for (auto output = outputs.rbegin(); output != outputs.rend(); ++output) {
    fio_write_file(*output, "new");
  }
  // The second file to land.
  FIO_FILE_SYSTEM::mkdir(outputs[outputs.size() - 2]);
  EXPECT_INPUT_ERROR(project.land_output_files(files), outputs.front() + " was not written, though " + outputs.back() +
                                                           " was, as " + outputs[outputs.size() - 2] +
                                                           " could not be: Is a directory");
}

TEST_F(HostRegions, RefuseARegionThatIsNoTag) {
  const std::string design = write(R"(asd { partition { name: "root" } partition { name: "left" } })");
  EXPECT_THAT(input_error_of([&] { HOST_PROJECT project(design); }), AllOf(HasSubstr("top.design"), HasSubstr("left")));
}

}  // namespace

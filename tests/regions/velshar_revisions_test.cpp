// A second revision of a Velshar design, verified against the mask files of the first.

#include "assembly_fixture.h"
#include "design.pb.h"
#include "fio_sys.h"
#include "pb_sys.h"
#include "region_designs.h"
#include "regions/asm2_regions_vdebug.h"
#include "sample_designs.h"
#include "sample_devices.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A random design whose first two blocks lie in the static region and in "a", against base files where given.
std::string design_with_regions(const std::string& revision_name, const std::string& base_static = "",
                                const std::string& base_a = "") {
  PB::DESIGN design = design_with_static_and(sample_velshar(), "a");
  design.mutable_pr()->set_revision_name(revision_name);
  design.mutable_pr()->mutable_partition(0)->mutable_revision()->set_base_msf_path(base_static);
  PB::DESIGN::PARTITION& region = *design.mutable_pr()->mutable_partition(1);
  region.mutable_revision()->add_pr_bitstream_id(0xFFFFFFFF00000003ULL);
  region.mutable_revision()->set_base_msf_path(base_a);
  return pb_serialize(design, PB_FORM::TEXT);
}

class VelsharRevisions : public ::testing::Test {
 protected:
  VelsharRevisions() { ASM2_IREGIONS_VDEBUG::close_vdebug_stream(); }
  ~VelsharRevisions() override { ASM2_IREGIONS_VDEBUG::close_vdebug_stream(); }

  SCOPED_DEVICES m_devices{{sample_velshar()}};
};

// A Velshar revision writes the kind of region file that its name gives, and a later one is verified against those.
TEST_F(VelsharRevisions, AreVerifiedAgainstTheRegionFilesOfTheirBase) {
  for (const std::string kind : {"pmsf", "msf"}) {
    const std::string other = kind == "msf" ? "pmsf" : "msf";
    TEST_ASSEMBLY base(design_with_regions("top." + kind));
    base.assemble();
    EXPECT_TRUE(FIO_FILE_SYSTEM::exists(base.folder().path("top.static.msf"))) << kind;
    EXPECT_TRUE(FIO_FILE_SYSTEM::exists(base.folder().path("a." + kind))) << kind;
    EXPECT_FALSE(FIO_FILE_SYSTEM::exists(base.folder().path("a." + other))) << kind;

    // The region's base file is sought with the revision's extension, whatever the record names.
    TEST_ASSEMBLY revision(
        design_with_regions("top." + kind, base.folder().path("top.static.msf"), base.folder().path("a.any")));
    const MESSAGE_CAPTURE messages;
    revision.assemble();
    EXPECT_THAT(messages.texts(), ElementsAre(HasSubstr("a." + kind + " as a baseline for a mask verification"),
                                              HasSubstr("top.static.msf as a baseline for static mask verification")))
        << kind;
    EXPECT_EQ(FIO_FILE_SYSTEM::exists(revision.folder().path("a.pmsf")), kind == "pmsf");
    // A region with a base file gets no MSF.
    EXPECT_FALSE(FIO_FILE_SYSTEM::exists(revision.folder().path("a.msf"))) << kind;
  }
}

}  // namespace

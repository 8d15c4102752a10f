/*
 * Builds PR and ASD partitions from region lists held in memory and checks how they map blocks to
 * regions, read tags, gather the IDs of nested regions and turn uids into the database's symbols.
 * Small helpers make the lists and the revision records and pass them to
 * vantor_create_ipartitions. When that refuses its input it answers null and leaves the reason in
 * msg_last_error, so the refusals are checked by both. For PR the records run beside the regions,
 * one for each and in the same order.
 */
#include <memory>

#include "asm2_ipartitions.h"
#include "asmmdb_symbols.h"
#include "dbcm_design.h"
#include "msg_check.h"
#include "sample_writer.h"
#include "test_support.h"
#include "tiny_device.h"

namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

using REGION_REVISION = ASM2_IPROJECT_REVISION_INFO::REGION_REVISION;
using UID = DBCM_REGIONS::UID;

// The order of the list is kept, because a region's place in it is the number by which the tests
// ask for it.
DBCM_DESIGN_REGIONS regions_of(const std::vector<std::pair<std::string, std::vector<std::string>>>& listed) {
  DBCM_DESIGN_REGIONS regions;
  for (const auto& [name, blocks] : listed) {
    regions.regions.push_back({.name = name, .blocks = {blocks.begin(), blocks.end()}});
  }
  return regions;
}

REGION_REVISION with_ids(std::vector<std::uint64_t> ids, std::string base_sof = "") {
  REGION_REVISION revision;
  revision.pr_bitstream_ids = std::move(ids);
  revision.base_sof_path = std::move(base_sof);
  return revision;
}

// Takes ownership of the raw pointer that the factory returns. A refusal is recorded as a failure
// with its message, and the caller then gets null, as a dynamic_cast of null is null.
std::unique_ptr<ASM2_IPR_PARTITIONS> pr_partitions(const DBCM_REGIONS& regions, std::vector<REGION_REVISION> records) {
  ASM2_PROJECT_REVISION_INFO info("out", "top.pmsf", std::move(records));
  ASM2_IPARTITIONS* partitions = vantor_create_ipartitions(regions, ASM2_IPARTITIONS::PR, info);
  EXPECT_NE(partitions, nullptr) << msg_last_error();
  return std::unique_ptr<ASM2_IPR_PARTITIONS>(dynamic_cast<ASM2_IPR_PARTITIONS*>(partitions));
}

// Unlike its PR counterpart this records no failure on null, since the tests of refused names call
// it and expect null.
std::unique_ptr<ASM2_IASD_PARTITIONS> asd_partitions(const DBCM_REGIONS& regions) {
  ASM2_PROJECT_REVISION_INFO info("out", "top.smh");
  ASM2_IPARTITIONS* partitions = vantor_create_ipartitions(regions, ASM2_IPARTITIONS::ASD, info);
  return std::unique_ptr<ASM2_IASD_PARTITIONS>(dynamic_cast<ASM2_IASD_PARTITIONS*>(partitions));
}

TEST(Partitions, MapEachBlockToTheRegionsThatListIt) {
  const DBCM_DESIGN_REGIONS pr = regions_of({{"static", {"s"}}, {"a", {"x", "y"}}});
  const auto partitions = pr_partitions(pr, {{}, {}});
  EXPECT_EQ(partitions->get_npartitions(), 2);
  EXPECT_EQ(partitions->get_partition(UID("s")), ASM2_PR_STATIC_REGION);
  EXPECT_EQ(partitions->get_partition(UID("y")), 1);
  EXPECT_EQ(partitions->get_partition(UID("nowhere")), ASM2_PR_UNKNOWN_REGION);

  const DBCM_DESIGN_REGIONS asd = regions_of({{"root", {}}, {"4", {"x"}}, {"5", {"y", "y"}}, {"6", {"x"}}});
  const auto tagged = asd_partitions(asd);
  ASSERT_NE(tagged, nullptr) << msg_last_error();
  // An ASD block may lie in several regions. The answer lists their places and not their tags: x
  // is in regions 1 and 3, whose tags are 4 and 6.
  EXPECT_THAT(tagged->get_partitions(UID("x")), ElementsAre(1, 3));
  // y is listed twice by the same region, and the duplicate is kept.
  EXPECT_THAT(tagged->get_partitions(UID("y")), ElementsAre(2, 2));
  EXPECT_THAT(tagged->get_partitions(UID("nowhere")), IsEmpty());
}

TEST(Partitions, NestedRegionsCarryTheIdsOfTheirDescendants) {
  const DBCM_DESIGN_REGIONS nested = regions_of({{"static", {}}, {"a", {}}, {"a.b", {}}, {"a.b.c", {}}, {"ab", {}}});
  const auto partitions = pr_partitions(nested, {{}, with_ids({5}), with_ids({3}), with_ids({9}), with_ids({7})});
  // Region "a" adds the 3 of a.b and the 9 of a.b.c to its own 5, in ascending order. "ab" is no
  // descendant, as a dot has to follow the parent's name, so its 7 stays out.
  EXPECT_THAT(partitions->get_revision_info(1)->pr_bitstream_ids, ElementsAre(3, 5, 9));
  EXPECT_THAT(partitions->get_revision_info(2)->pr_bitstream_ids, ElementsAre(3, 9));
  EXPECT_THAT(partitions->get_revision_info(3)->pr_bitstream_ids, ElementsAre(9));
  EXPECT_THAT(partitions->get_revision_info(4)->pr_bitstream_ids, ElementsAre(7));

  // A descendant that comes first gives the smallest ID of its updated list.
  const DBCM_DESIGN_REGIONS inverted = regions_of({{"static", {}}, {"a.b", {}}, {"a", {}}, {"a.b.c", {}}});
  const auto later = pr_partitions(inverted, {{}, with_ids({8}), with_ids({6}), with_ids({2})});
  EXPECT_THAT(later->get_revision_info(1)->pr_bitstream_ids, ElementsAre(2, 8));
  // By the time "a" is worked out, a.b already holds 2 and 8 and gives its smallest, 2, not its
  // own 8. With the 2 of a.b.c and its own 6 that makes 2, 2, 6; duplicates stay.
  EXPECT_THAT(later->get_revision_info(2)->pr_bitstream_ids, ElementsAre(2, 2, 6));

  // Region 1 alone decides that a design is flat.
  const std::uint64_t flat = 0xFFFFFFFF0000001FULL;
  const auto unchanged = pr_partitions(nested, {{}, with_ids({flat}), with_ids({3}), with_ids({9}), with_ids({7})});
  EXPECT_THAT(unchanged->get_revision_info(1)->pr_bitstream_ids, ElementsAre(flat));
  // a.b has no flat ID itself, yet it does not take in the 9 of its descendant, because region 1
  // is flat.
  EXPECT_THAT(unchanged->get_revision_info(2)->pr_bitstream_ids, ElementsAre(3));
}

TEST(Partitions, ListEachBaseSofOnce) {
  const DBCM_DESIGN_REGIONS regions = regions_of({{"static", {}}, {"a", {}}, {"b", {}}, {"c", {}}});
  const auto partitions = pr_partitions(
      regions, {with_ids({}, "base.sof"), with_ids({}), with_ids({}, "base.sof"), with_ids({}, "base.sof")});
  // Three records name the same SOF and one names none: the path appears once, and the record
  // without one adds no empty entry.
  EXPECT_THAT(partitions->get_base_sof_paths(), ElementsAre("base.sof"));
}

TEST(Partitions, TagsAreReadAsNumbers) {
  const DBCM_DESIGN_REGIONS regions = regions_of({{"root", {}}, {"7", {}}, {" +12th", {}}, {"-3", {}}});
  const auto partitions = asd_partitions(regions);
  ASSERT_NE(partitions, nullptr) << msg_last_error();
  EXPECT_EQ(partitions->get_tag(0), 0);
  EXPECT_EQ(partitions->get_tag(1), 7);
  // The leading space and the plus sign are accepted, and reading stops at the first character
  // that is no digit, so " +12th" gives 12.
  EXPECT_EQ(partitions->get_tag(2), 12);
  EXPECT_EQ(partitions->get_tag(3), -3);
}

TEST(Partitions, RefuseRegionsThatContradictTheRecordsOrEachOther) {
  const DBCM_DESIGN_REGIONS three = regions_of({{"static", {}}, {"a", {}}, {"b", {}}});
  ASM2_PROJECT_REVISION_INFO two("out", "top.pmsf", {{}, {}});
  // Three regions meet two records, and the message quotes the condition that failed.
  EXPECT_EQ(vantor_create_ipartitions(three, ASM2_IPARTITIONS::PR, two), nullptr);
  EXPECT_EQ(msg_last_error(), "m_pr_masks.get_nregions() == m_sof_and_rev_info.base_revisions.size()");

  // A PR block may lie in one region only, whereas ASD regions may share one.
  const DBCM_DESIGN_REGIONS shared = regions_of({{"static", {"x"}}, {"a", {"x"}}});
  ASM2_PROJECT_REVISION_INFO records("out", "top.pmsf", {{}, {}});
  EXPECT_EQ(vantor_create_ipartitions(shared, ASM2_IPARTITIONS::PR, records), nullptr);
  EXPECT_EQ(msg_last_error(), "Mapping already exists for x");

  EXPECT_EQ(asd_partitions(regions_of({{"root", {}}, {"top", {}}})), nullptr);
  EXPECT_THAT(msg_last_error(), HasSubstr("top"));

  // Names from a file show their NUL and escape sequence.
  const DBCM_DESIGN_REGIONS escaped = regions_of({{"static", {"x\033"}}, {"a", {"x\033"}}});
  ASM2_PROJECT_REVISION_INFO escaped_records("out", "top.pmsf", {{}, {}});
  EXPECT_EQ(vantor_create_ipartitions(escaped, ASM2_IPARTITIONS::PR, escaped_records), nullptr);
  EXPECT_EQ(msg_last_error(), "Mapping already exists for x\\x1b");
  // The length is given because a string made from the literal alone would end at the NUL, after
  // "t".
  EXPECT_EQ(asd_partitions(regions_of({{"root", {}}, {std::string("t\0op", 4), {}}})), nullptr);
  EXPECT_EQ(msg_last_error(), "ASD region name t\\x00op is neither \"root\" nor a number");
}

TEST(Partitions, TakeTheReportOverFromTheHostsRevisionInfo) {
  const DBCM_DESIGN_REGIONS regions = regions_of({{"static", {}}});
  ASM2_PROJECT_REVISION_INFO info("out", "top.pmsf", {{}});
  info.add_revision_report("before");
  const std::unique_ptr<ASM2_IPARTITIONS> partitions(vantor_create_ipartitions(regions, ASM2_IPARTITIONS::PR, info));
  ASSERT_NE(partitions, nullptr);
  // The report can be added to through a const reference, and the new entry goes behind the one
  // that came over from info.
  dynamic_cast<const ASM2_IPR_PARTITIONS&>(*partitions).add_revision_report("after");

  const ASM2_IPROJECT_REVISION_INFO& moved = partitions->get_project_revision_info();
  EXPECT_THAT(moved.get_revisions_report(), ElementsAre("before", "after"));
  EXPECT_STREQ(moved.get_sof_path(), "out");
  EXPECT_STREQ(moved.get_revision_name(), "top.pmsf");
}

TEST(Partitions, ConvertUidsToTheDatabasesSymbols) {
  const auto factory = sample_create_type_factory(tiny_device());
  const ASMMDB_ISYMBOLS& symbols = factory->get_symbols();
  DBCM_DESIGN_REGIONS regions = regions_of({{"static", {"lut1"}}, {"a", {"lut0", "twin"}}});
  regions.initialized_ram = {UID("lut1")};
  regions.regions[1].routing_blocks = {{UID("css0"), {1, 2}}};
  const auto partitions = pr_partitions(regions, {{}, {}});

  EXPECT_THAT(partitions->get_blocks(1, symbols), ElementsAre(symbols.find("lut0"), symbols.find("twin")));
  EXPECT_THAT(partitions->get_initialized_ram(symbols), ElementsAre(symbols.find("lut1")));
  EXPECT_THAT(partitions->get_routing_blocks(1, symbols), ElementsAre(symbols.find("css0")));

  // A uid from a file shows its NUL and escape sequence, and ends the text no earlier.
  const std::pair<std::string, std::string> unknown[]{{"nonesuch", "nonesuch"},
                                                      {std::string("non\0such\033[2J", 12), "non\\x00such\\x1b[2J"}};
  for (const auto& [uid, shown] : unknown) {
    // The partitions were created before this change and still answer with the new uid, so they
    // read the caller's list and hold no copy. The list must therefore outlive them.
    regions.regions[0].blocks = {UID(uid)};
    EXPECT_THAT(input_error_of([&] { static_cast<void>(partitions->get_blocks(0, symbols)); }),
                EndsWith("Not able to retrieve a valid block uid from ASMMDB_SYMBOL using " + shown));
  }
}

}  // namespace

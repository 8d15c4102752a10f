// Which sectors the stream sends together, from the rules of the templates and of the device: sectors by CNOC address,
// and the groups that each layout and mode must give them.
#include "stream_plan.h"

#include "dev_sys.h"
#include "gen_paths.h"
#include "sample_devices.h"
#include "sample_files.h"
#include "stream_switches.h"
#include "test_support.h"

namespace {

using ADDRESS = std::pair<std::uint32_t, std::uint32_t>;
using PLANNED = std::vector<std::vector<std::vector<ADDRESS>>>;  // groups of threads of sectors

// The expected value is compared as nested vectors, so the order of the groups, of the threads in
// a group and of the sectors in a thread all count, while the input order must not.
struct PLAN_CASE {
  const char* m_name;
  FBGEN_LAYOUT m_layout;
  STREAM_PREDICTION m_prediction;
  bool m_partial;
  std::uint32_t m_block_type;
  std::vector<ADDRESS> m_sectors;  // in any order
  // Braces decide what is shared: {{{{1, 3}}}, {{{1, 5}}}} is two groups of one thread each, and
  // {{{{1, 3}}, {{1, 5}}}} is one group of two threads.
  PLANNED m_expected;
};

// Runs the planner on fresh parameters and reduces each planned sector to its address, so that a
// case can be written and compared as plain numbers.
PLANNED plan(const PLAN_CASE& test) {
  FBGEN_MGR_PARAM params;
  // Only the prediction is named here; the other switches keep the defaults of their struct.
  stream_set_switches(params, {.m_prediction = test.m_prediction}, test.m_layout, test.m_partial);
  std::vector<STREAM_SECTOR> sectors;
  for (const auto& [x, y] : test.m_sectors) {
    sectors.push_back({.m_cnoc_x = x, .m_cnoc_y = y});
  }
  PLANNED planned;
  for (const STREAM_GROUP& group : stream_plan_groups(sectors, test.m_block_type, params)) {
    // The group is added before its threads are read, so an empty group would show up in the
    // result and fail the comparison. The reference stays valid because planned grows again only
    // on the next pass.
    auto& threads = planned.emplace_back();
    for (const STREAM_THREAD& thread : group) {
      auto& addresses = threads.emplace_back();
      for (const STREAM_SECTOR& sector : thread) {
        addresses.push_back(sector.cnoc_address());
      }
    }
  }
  return planned;
}

TEST(StreamPlan, GivesEachLayoutAndModeItsThreadsAndGroups) {
  using enum FBGEN_LAYOUT;
  using enum STREAM_PREDICTION;
  constexpr std::uint32_t CRAM = NPCF_BLOCK_CRAM;
  constexpr std::uint32_t ERAM = NPCF_BLOCK_ERAM;
  // Three columns of two sectors, shuffled. By x and then y they are (1, 3), (1, 4), (2, 3), (2,
  // 4), (3, 3), (3, 4), so threads of four leave the last two to a second thread.
  const std::vector<ADDRESS> six{{3, 4}, {1, 3}, {2, 3}, {3, 3}, {1, 4}, {2, 4}};
  // Cases on the same sectors mostly differ in one setting, which shows its effect. (5, 2) sorts
  // last, yet under ROWS its CRAM goes in a group of its own in front; under TARGETED it is a
  // second thread beside the others, and under NONE the third sector of their thread. With pairs
  // first, column 2 has a single sector, so it waits until columns 1 and 3 have gone together.
  const PLAN_CASE cases[]{
      {"four sectors a thread, by address",
       PLAIN,
       ROWS,
       false,
       CRAM,
       six,
       {{{{1, 3}, {1, 4}, {2, 3}, {2, 4}}, {{3, 3}, {3, 4}}}}},
      {"two targeted CRAM sectors a thread",
       PLAIN,
       TARGETED,
       false,
       CRAM,
       six,
       {{{{1, 3}, {1, 4}}, {{2, 3}, {2, 4}}}, {{{3, 3}, {3, 4}}}}},
      {"targeted prediction leaves ERAM alone",
       PLAIN,
       TARGETED,
       false,
       ERAM,
       six,
       {{{{1, 3}, {1, 4}, {2, 3}, {2, 4}}, {{3, 3}, {3, 4}}}}},
      {"one partial ERAM sector a thread",
       PLAIN,
       ROWS,
       true,
       ERAM,
       six,
       {{{{1, 3}}, {{1, 4}}}, {{{2, 3}}, {{2, 4}}}, {{{3, 3}}, {{3, 4}}}}},
      {"partial CRAM as full", PLAIN, NONE, true, CRAM, six, {{{{1, 3}, {1, 4}, {2, 3}, {2, 4}}, {{3, 3}, {3, 4}}}}},
      {"the unpredicted sector first and alone",
       PLAIN,
       ROWS,
       false,
       CRAM,
       {{2, 3}, {5, 2}, {1, 3}},
       {{{{5, 2}}}, {{{1, 3}, {2, 3}}}}},
      {"the unpredicted sector joins under targeted prediction",
       PLAIN,
       TARGETED,
       false,
       CRAM,
       {{2, 3}, {5, 2}, {1, 3}},
       {{{{1, 3}, {2, 3}}, {{5, 2}}}}},
      {"the unpredicted sector joins without prediction",
       PLAIN,
       NONE,
       false,
       CRAM,
       {{2, 3}, {5, 2}, {1, 3}},
       {{{{1, 3}, {2, 3}, {5, 2}}}}},
      {"its ERAM joins", PLAIN, ROWS, false, ERAM, {{2, 3}, {5, 2}, {1, 3}}, {{{{1, 3}, {2, 3}, {5, 2}}}}},
      {"three bead buses as two and one",
       PLAIN,
       ROWS,
       false,
       NPCF_BLOCK_BBUS,
       {{2, 3}, {1, 4}, {1, 3}},
       {{{{1, 3}, {1, 4}}, {{2, 3}}}}},
      {"six bead buses as four and two",
       PLAIN,
       ROWS,
       false,
       NPCF_BLOCK_BBUS,
       six,
       {{{{1, 3}, {1, 4}, {2, 3}, {2, 4}}, {{3, 3}, {3, 4}}}}},
      {"four-CNOC: a column's two, columns paired",
       FOUR_CNOC,
       ROWS,
       false,
       CRAM,
       {{2, 4}, {1, 3}, {2, 3}, {1, 4}},
       {{{{1, 3}, {1, 4}}, {{2, 3}, {2, 4}}}}},
      {"four-CNOC: pairs first",
       FOUR_CNOC,
       ROWS,
       true,
       ERAM,
       {{1, 3}, {1, 4}, {2, 3}, {3, 3}, {3, 4}},
       {{{{1, 3}, {1, 4}}, {{3, 3}, {3, 4}}}, {{{2, 3}}}}},
      {"four-CNOC: a column of three as two threads",
       FOUR_CNOC,
       ROWS,
       false,
       CRAM,
       {{1, 5}, {1, 3}, {1, 4}},
       {{{{1, 3}, {1, 4}}}, {{{1, 5}}}}},
      {"four-CNOC: one column's threads never share a group",
       FOUR_CNOC,
       TARGETED,
       false,
       CRAM,
       {{1, 3}, {1, 5}},
       {{{{1, 3}}}, {{{1, 5}}}}},
  };
  // EXPECT_EQ does not stop the loop, so one run reports every failing case by its name.
  for (const PLAN_CASE& test : cases) {
    EXPECT_EQ(plan(test), test.m_expected) << test.m_name;
  }
}

// Reads the catalogue of the given devices alone, and the built one again when it ends.
class StreamLayout : public testing::Test {
 protected:
  StreamLayout() {
    SAMPLE_DEVICE three("tri", "trident");
    // A count that neither layout serves, for the error that the test below expects.
    three.m_cnoc_buses = 3;
    sample_write_catalogue(m_folder.path(), {sample_orvik(), sample_brismark(), three});
    gen_set_device_db_fullpath(m_folder.path());
  }
  // This body runs before m_folder is destroyed, so the path is changed and the loaded catalogue
  // dropped while the folder still exists.
  ~StreamLayout() override {
    gen_set_device_db_fullpath("");
    dev_forget_catalogue();
  }

  // Initialised before the constructor's body, which already writes to its path.
  const TEMP_FOLDER m_folder;
};

TEST_F(StreamLayout, IsReadFromTheFamilyInThePartCatalogue) {
  EXPECT_EQ(stream_layout("ov7"), FBGEN_LAYOUT::PLAIN);
  EXPECT_EQ(stream_layout("OV7L"), FBGEN_LAYOUT::PLAIN);  // a derived device, of the same family
  EXPECT_EQ(stream_layout("bk6"), FBGEN_LAYOUT::FOUR_CNOC);
  EXPECT_THAT([] { stream_layout("tri"); },
              testing::ThrowsMessage<MSG_USER_ERROR>(testing::HasSubstr("TRIDENT 3 CNOC buses, which no layout has")));
  // An unknown device is an error of the same type as an unsupported bus count, so the text tells
  // them apart.
  EXPECT_THAT([] { stream_layout("ov9"); },
              testing::ThrowsMessage<MSG_USER_ERROR>(testing::HasSubstr("has no device ov9")));
}

}  // namespace

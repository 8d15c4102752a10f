// Which sectors the stream sends together, from the rules of the templates and of the device: sectors by CNOC address,
// and the groups that each layout and mode must give them.
#include "stream_plan.h"

#include <filesystem>

#include "pcf/sample_core_pcf.h"
#include "stream_switches.h"
#include "test_support.h"

namespace {

using ADDRESS = std::pair<std::uint32_t, std::uint32_t>;
using PLANNED = std::vector<std::vector<std::vector<ADDRESS>>>;  // groups of threads of sectors

struct PLAN_CASE {
  const char* m_name;
  STREAM_LAYOUT m_layout;
  STREAM_PREDICTION m_prediction;
  bool m_partial;
  std::uint32_t m_block_type;
  std::vector<ADDRESS> m_sectors;  // in any order
  PLANNED m_expected;
};

PLANNED plan(const PLAN_CASE& test) {
  FBGEN_MGR_PARAM params;
  stream_set_switches(params, {.m_prediction = test.m_prediction}, test.m_layout, test.m_partial);
  std::vector<STREAM_SECTOR> sectors;
  for (const auto& [x, y] : test.m_sectors) {
    sectors.push_back({.m_cnoc_x = x, .m_cnoc_y = y});
  }
  PLANNED planned;
  for (const STREAM_GROUP& group : stream_plan_groups(sectors, test.m_block_type, params)) {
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
  using enum STREAM_LAYOUT;
  using enum STREAM_PREDICTION;
  constexpr std::uint32_t CRAM = NPCF_BLOCK_CRAM;
  constexpr std::uint32_t ERAM = NPCF_BLOCK_ERAM;
  const std::vector<ADDRESS> six{{3, 4}, {1, 3}, {2, 3}, {3, 3}, {1, 4}, {2, 4}};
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
      {"four-CNOC: one column's threads never share a group",
       FOUR_CNOC,
       TARGETED,
       false,
       CRAM,
       {{1, 3}, {1, 5}},
       {{{{1, 3}}}, {{{1, 5}}}}},
  };
  for (const PLAN_CASE& test : cases) {
    EXPECT_EQ(plan(test), test.m_expected) << test.m_name;
  }
}

TEST(StreamLayout, IsReadFromTheDeviceFile) {
  const TEMP_FOLDER folder;
  const SAMPLE_CRAM_GEOMETRY cram;
  const SAMPLE_ERAM_GEOMETRY eram;
  const auto write = [&](SAMPLE_PCF_SET pcfs, const std::string& name) {
    std::filesystem::create_directories(folder.path(name));
    pcfs.write(folder.path(name), PB_FORM::TEXT);
    return folder.path(name) + "/" + pcfs.device_file();
  };
  EXPECT_EQ(stream_layout(write(sample_core_pcfs(NPCF_FAMILY_ORVIK, NPCF_DEVICE_OV7, 2, 2, cram, eram), "ov7")),
            STREAM_LAYOUT::PLAIN);
  EXPECT_EQ(stream_layout(write(sample_core_pcfs(NPCF_FAMILY_BRISMARK, NPCF_DEVICE_BK6, 2, 2, cram, eram), "bk6")),
            STREAM_LAYOUT::FOUR_CNOC);

  SAMPLE_PCF_SET three = sample_core_pcfs(NPCF_FAMILY_BRISMARK, NPCF_DEVICE_BK6, 2, 2, cram, eram);
  three.device().parameter(NPCF_BLOCK_SECTOR_ARRAY, NPCF_PARAMETER_CNOC_BUS_COUNT, {3});
  const std::string path = write(std::move(three), "three");
  EXPECT_THAT([&] { stream_layout(path); },
              testing::ThrowsMessage<MSG_USER_ERROR>(testing::HasSubstr("CNOC_BUS_COUNT that no layout has")));
  EXPECT_THROW(stream_layout(folder.path("none")), MSG_USER_ERROR);
}

}  // namespace

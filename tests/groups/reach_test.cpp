// A group whose templates would send a frame of one sector to another sector's templates is refused: the device would
// write it there. Each case that the group takes names every sector of a thread in a template of its own, and every
// item of a stream without prediction reaches a template of one of its thread's sectors.
#include <set>

#include "fbgen_imblock_group.h"
#include "pcf/sample_core_pcf.h"
#include "stream_decoder.h"
#include "stream_plan.h"
#include "test_generator.h"

namespace {

// Sectors stand at x 0 to 2 and y 0 to 2. With the two offsets below, their CNOC addresses run
// from (1, 3) to (3, 5), so the place (2, 0) appears in a refusal text as sector (3, 3).
constexpr std::uint32_t COLUMNS = 3;
constexpr std::uint32_t ROWS = 3;  // a column of three sectors is one past the four-CNOC layout's limit
// The samples' CNOC address of the sector at x, y.
constexpr std::uint32_t CNOC_X_OFFSET = 1;
constexpr std::uint32_t CNOC_Y_OFFSET = 3;
// The CNOC address of the sector whose CRAM is not predicted without padded library rows.
constexpr CNOC_ADDRESS UNPREDICTED_SECTOR{5, 2};

using PLACE = std::pair<std::uint32_t, std::uint32_t>;

// NONE leaves two_d_enables at 0, ROWS sets its CRAM and ERAM bits, and TARGETED adds the targeted
// bit together with cram_bbm_mode.
enum class PREDICTION { NONE, ROWS, TARGETED };

// The tables fill this struct by position, so a new member belongs at the end and needs a default;
// anywhere else it would shift the values of the existing rows.
struct REACH_CASE {
  const char* m_name;
  FBGEN_LAYOUT m_layout;
  PREDICTION m_prediction;
  std::uint32_t m_pr_mode;
  const char* m_type;
  // The outer index is the thread number, the inner list the order in which the thread's sectors
  // are added. The check of a taken group has templates for two threads, so such a case may list
  // at most two.
  std::vector<std::vector<PLACE>> m_threads;
  const char* m_refusal = nullptr;    // none: the group is taken
  bool m_unpredicted_sector = false;  // the sector at (0, 0) has the CNOC address of the one that is not predicted
  // Goes into the ERAM geometry of the device, and comes back in the refusals as the number of
  // columns of memory blocks.
  std::uint32_t m_eram_blocks_across = 2;
  std::vector<PLACE> m_second_bus = {};  // sectors whose CNOC flag puts them on the second bus, by multi_dc
};

// The bead buses of these cases make their frames as IO_AHB registers do: the stream goes by the block's type alone.
constexpr std::uint32_t BBUS_FRAMES = 2;
// In bytes: pcfs_of divides it by 4 for 0x200 words a frame, and the two frames of m_bbus_data
// come to 0x1000 bytes.
constexpr std::uint32_t BBUS_FRAME_BYTES = 0x800;

// Both the generator in collect and the planner in plan take their switches from here, so a case
// is planned and collected under the same settings.
FBGEN_MGR_PARAM switches(const REACH_CASE& test) {
  // Targeted prediction depends on two switches, the targeted bit of two_d_enables and a nonzero
  // cram_bbm_mode. With the bit alone the prediction would be the unpadded one, and the targeted
  // cases would test something else.
  const bool targeted = test.m_prediction == PREDICTION::TARGETED;
  return {.skip_sector_headers = 1,
          .compress = 1,
          .two_d_enables = test.m_prediction == PREDICTION::NONE
                               ? 0U
                               : FBGEN_2D_CRAM | FBGEN_2D_ERAM | (targeted ? FBGEN_2D_TARGETED : 0U),
          .multi_dc = test.m_second_bus.empty() ? std::uint8_t{0} : std::uint8_t{1},
          .codebook_enable = 0,
          .pr_mode = test.m_pr_mode,
          .four_cnoc_mode = fbgen_four_cnoc_mode(test.m_layout),
          .cram_bbm_mode = targeted ? std::uint8_t{1} : std::uint8_t{0},
          .cram_dr_mode = 0};
}

// Gives the address that the device is built with, and that the templates are later expected to
// name. The special address (5, 2) lies outside the range of the ordinary ones, so no two sectors
// of a case share an address.
CNOC_ADDRESS address_of(const REACH_CASE& test, PLACE place) {
  if (test.m_unpredicted_sector && place == PLACE{0, 0}) {
    return UNPREDICTED_SECTOR;
  }
  return {place.first + CNOC_X_OFFSET, place.second + CNOC_Y_OFFSET};
}

// Builds the device of a case: the layout chooses family and device, and the CNOC table is laid
// out anew so that a case can move a sector to the second bus or to the unpredicted address.
SAMPLE_PCF_SET pcfs_of(const REACH_CASE& test, const SAMPLE_CRAM_GEOMETRY& cram, const SAMPLE_ERAM_GEOMETRY& eram) {
  SAMPLE_PCF_SET pcfs = sample_core_pcfs(
      test.m_layout == FBGEN_LAYOUT::FOUR_CNOC ? NPCF_FAMILY_BRISMARK : NPCF_FAMILY_ORVIK,
      test.m_layout == FBGEN_LAYOUT::FOUR_CNOC ? NPCF_DEVICE_BK6 : NPCF_DEVICE_OV7, COLUMNS, ROWS, cram, eram);
  std::vector<std::uint32_t> addresses;
  for (std::uint32_t y = 0; y < ROWS; ++y) {
    for (std::uint32_t x = 0; x < COLUMNS; ++x) {
      const CNOC_ADDRESS address = address_of(test, {x, y});
      const bool second_bus = std::ranges::count(test.m_second_bus, PLACE{x, y}) != 0;
      // Four values a sector, row by row: x, y, the bus flag and a zero. Sector (1, 0) on the
      // second bus gives 2, 3, 1, 0. The count must agree with the 4 passed to argument below.
      addresses.insert(addresses.end(), {address.first, address.second, second_bus ? 1U : 0U, 0});
    }
  }
  pcfs.device().argument(NPCF_BLOCK_SECTOR_ARRAY, NPCF_ARGUMENT_CNOC_ADDRESSES, 4, std::move(addresses));
  // Only the bead-bus cases have this block, which is why collect has to test for null before it
  // gives a sector its bead-bus data.
  if (std::string_view(test.m_type) == "BBUS") {
    pcfs.sector_family().data_block(NPCF_BLOCK_BBUS,
                                    {.frame_type = NPCF_FRAME_OV_IO_AHB, .frame_words = BBUS_FRAME_BYTES / 4});
  }
  return pcfs;
}

// Each call of collect builds a new device, generator and group and keeps them in the members;
// expect_each_sector_reached and reached then read that last group, so they need a collect that
// returned "".
class Reach : public ::testing::Test {
 protected:
  // The group of the case, collected; its failure text, or "" when it was taken.
  std::string collect(const REACH_CASE& test) {
    // The geometry has to be set before the image and the device are made, since the size of the
    // one and the shape of the other follow from it.
    m_eram = {.blocks_across = test.m_eram_blocks_across};
    m_eram_image = random_bytes(m_eram.image_bits() / 8, 12, 0.1);
    m_gen = std::make_unique<TEST_GENERATOR>(pcfs_of(test, m_cram, m_eram), switches(test));
    // Every sector of the device gets data, including those outside the threads of the case,
    // because do_all_blocks below processes them all.
    for (std::uint32_t x = 0; x < COLUMNS; ++x) {
      for (std::uint32_t y = 0; y < ROWS; ++y) {
        FBGEN_IGEN& sector = m_gen->sector(x, y);
        // set_data counts in bits, while the images are sized in bytes: hence image_bits() here
        // and 8 times the byte count for the bead bus.
        sector.get_block("CRAM", false)
            ->set_data(FBGEN_BLOCK_DATA_CRAM, m_cram_image.data(), m_cram.image_bits(), nullptr);
        sector.get_block("ERAM", false)
            ->set_data(FBGEN_BLOCK_DATA_ERAM, m_eram_image.data(), m_eram.image_bits(), nullptr);
        if (FBGEN_IBLOCK* const bead_bus = sector.get_block("BBUS", false)) {
          bead_bus->set_data(FBGEN_BLOCK_DATA_IOAHB, m_bbus_data.data(), 8 * m_bbus_data.size(), nullptr);
        }
      }
    }
    // The blocks are processed before the group is created and filled. A failure here is a fault
    // of the setup, so it is reported at once and not returned as a refusal.
    EXPECT_TRUE((*m_gen)->do_all_blocks()) << msg_last_error();
    m_group.reset((*m_gen)->create_group());
    m_group->set_group_type(test.m_type, "");
    m_group->enable_interleaving(true);
    for (std::uint32_t thread = 0; thread < test.m_threads.size(); ++thread) {
      for (std::uint32_t index = 0; index < test.m_threads[thread].size(); ++index) {
        const auto [x, y] = test.m_threads[thread][index];
        EXPECT_TRUE(m_group->add_mblock((*m_gen)->get_meta_block("SECTOR_ARRAY", x, y), thread));
        // A partial write needs a frame range for each sector. The ranges differ within a thread:
        // the first sector gets the bounds 0 and 1, the second 1 and 2. A full write skips this.
        if (test.m_pr_mode != FBGEN_OV_PR_NONE) {
          EXPECT_TRUE(m_group->set_sector_frame_range(index, index + 1, thread, index, 0, test.m_type, false))
              << msg_last_error();
        }
      }
    }
    // A refusal is a result here and not a test failure: the caller compares the text with the one
    // that its case expects.
    return m_group->collect_data(false) ? "" : msg_last_error();
  }

  // The CNOC addresses that the items of a thread's stream reach through the templates of the descriptor.
  std::set<CNOC_ADDRESS> reached(const BYTES& descriptor, const TEMPLATE_ADDRESSES& templates, std::uint32_t thread,
                                 bool two_buses) const {
    // The full size counts the descriptor too, so the thread data take what is left after it. The
    // caller must have read the descriptor from this same group.
    BYTES data(m_group->get_group_full_size() - descriptor.size());
    m_group->get_group_data(data.data(), static_cast<std::uint32_t>(data.size()));
    std::set<CNOC_ADDRESS> addresses;
    // The group's pages are first sorted out by thread, then the thread's part is inflated and cut
    // into records.
    for (const STREAM_RECORD& record : read_thread_stream(inflate_raw(split_group_pages(descriptor, data)[thread]))) {
      // A wait carries no frames, so it has no template to look up.
      if (record.m_type == STREAM_WAIT) {
        continue;
      }
      // The key depends on whether the device has two buses, so two_buses must match the layout
      // and bus flags of the case or the lookup misses.
      const auto found = templates.find(template_key(record, two_buses));
      EXPECT_NE(found, templates.end()) << "an item of slot " << record.m_slot << " has no template";
      // A missing template has already been reported; going on without it lets the remaining items
      // of the stream be checked as well.
      if (found != templates.end()) {
        addresses.insert(found->second);
      }
    }
    return addresses;
  }

  // Compares in two steps: the templates of each thread must name its sectors, and without
  // prediction the stream's items must also arrive at exactly those sectors.
  void expect_each_sector_reached(const REACH_CASE& test) {
    BYTES descriptor(m_group->get_group_descriptor_size());
    ASSERT_TRUE(m_group->get_group_descriptor_data(descriptor.data(), static_cast<std::uint32_t>(descriptor.size())));
    // One map for each of at most two threads, indexed by thread number below.
    const std::array<TEMPLATE_ADDRESSES, 2> templates = template_addresses(descriptor);
    for (std::uint32_t thread = 0; thread < test.m_threads.size(); ++thread) {
      std::set<CNOC_ADDRESS> sectors;
      for (const PLACE& place : test.m_threads[thread]) {
        sectors.insert(address_of(test, place));
      }
      std::set<CNOC_ADDRESS> named;
      for (const auto& [key, address] : templates[thread]) {
        named.insert(address);
      }
      // Templates may name further addresses, so this asks for inclusion and not equality.
      // std::ranges::includes needs both ranges sorted, which std::set provides.
      EXPECT_TRUE(std::ranges::includes(named, sectors)) << "thread " << thread;
      // Predicted items need the engine's records to be read; those without prediction are whole words.
      if (test.m_prediction == PREDICTION::NONE) {
        // Equality catches both errors: an item that reaches a foreign sector adds an address, and
        // a sector that no item reaches leaves one out. Two buses are in use with the four-CNOC
        // layout or when the case puts a sector on the second bus.
        EXPECT_EQ(reached(descriptor, templates[thread], thread,
                          test.m_layout == FBGEN_LAYOUT::FOUR_CNOC || !test.m_second_bus.empty()),
                  sectors)
            << "thread " << thread;
      }
    }
  }

  // Declared before m_cram_image, whose initializer reads it; members are initialized in the order
  // of declaration.
  const SAMPLE_CRAM_GEOMETRY m_cram{};
  SAMPLE_ERAM_GEOMETRY m_eram;
  const BYTES m_cram_image = random_bytes(m_cram.image_bits() / 8, 11, 0.1);
  // Filled by collect, as its size changes with the ERAM geometry of the case.
  BYTES m_eram_image;
  const BYTES m_bbus_data = random_bytes(BBUS_FRAMES * BBUS_FRAME_BYTES, 13, 0.5);
  std::unique_ptr<TEST_GENERATOR> m_gen;
  std::unique_ptr<FBGEN_IMBLOCK_GROUP> m_group;
};

TEST_F(Reach, RefusesEveryGroupThatSendsAFrameToAnotherSector) {
  using enum PREDICTION;
  using enum FBGEN_LAYOUT;
  // With this mode collect sets no frame range, so the whole of each block is written.
  constexpr std::uint32_t FULL = FBGEN_OV_PR_NONE;
  constexpr std::uint32_t ROWS_PR = FBGEN_OV_PR_ROWS;
  constexpr std::uint32_t SPARSE = FBGEN_OV_PR_SPARSE;
  // The sector named is the third of its thread: place (2, 0) plus the offsets 1 and 3 is (3, 3).
  const char* const third_targeted =
      "Under targeted prediction a bus of a CRAM thread reaches 2 sectors, and sector (3, 3) is one more";
  // Here the second sector is already one too many: place (1, 0) becomes (2, 3).
  const char* const second_eram =
      "A partial ERAM write of the plain layout reaches one sector a bus, and sector (2, 3) is a second";
  // Refused cases stand beside taken ones that differ little, to fix where each limit lies. For a
  // full ERAM write of the plain layout, four columns pass with a second sector on the bus and
  // five do not, while a sector alone passes with nine and fails with seventeen.
  const REACH_CASE cases[]{
      {"a third targeted CRAM sector", PLAIN, TARGETED, FULL, "CRAM", {{{0, 0}, {1, 0}, {2, 0}}}, third_targeted},
      {"a third targeted CRAM sector, partial",
       PLAIN,
       TARGETED,
       ROWS_PR,
       "CRAM",
       {{{0, 0}, {1, 0}, {2, 0}}},
       third_targeted},
      {"two targeted CRAM sectors a thread", PLAIN, TARGETED, FULL, "CRAM", {{{0, 0}, {1, 0}}, {{2, 0}, {0, 1}}}},
      {"four CRAM sectors a thread by rows", PLAIN, ROWS, FULL, "CRAM", {{{0, 0}, {1, 0}, {2, 0}, {0, 1}}}},
      {"four CRAM sectors a thread", PLAIN, NONE, ROWS_PR, "CRAM", {{{0, 0}, {1, 0}, {2, 0}, {0, 1}}}},
      {"four-CNOC targeted CRAM, two a column",
       FOUR_CNOC,
       TARGETED,
       FULL,
       "CRAM",
       {{{0, 0}, {0, 1}}, {{1, 0}, {1, 1}}}},
      {"a second partial ERAM sector by rows", PLAIN, NONE, ROWS_PR, "ERAM", {{{0, 0}, {1, 0}}}, second_eram},
      // Each sector's 2D engine took row history within its own rows, which the thread would widen to those of both.
      {"a second targeted partial ERAM sector by rows on the second bus",
       PLAIN,
       TARGETED,
       ROWS_PR,
       "ERAM",
       {{{0, 0}, {1, 0}}},
       "Under targeted prediction a partial ERAM write of whole rows in the plain layout sends one sector a thread, "
       "and "
       "sector (2, 3) is a second",
       false,
       2,
       {{1, 0}}},
      {"a second partial ERAM sector, sparse", PLAIN, NONE, SPARSE, "ERAM", {{{0, 0}, {1, 0}}}, second_eram},
      {"one partial ERAM sector a thread", PLAIN, NONE, ROWS_PR, "ERAM", {{{0, 0}}, {{1, 0}}}},
      {"two full ERAM sectors a thread", PLAIN, NONE, FULL, "ERAM", {{{0, 0}, {1, 0}}}},
      {"four-CNOC partial ERAM, two a column", FOUR_CNOC, NONE, SPARSE, "ERAM", {{{0, 0}, {0, 1}}}},
      {"the unpredicted sector beside another thread",
       PLAIN,
       ROWS,
       FULL,
       "CRAM",
       {{{0, 0}}, {{1, 0}}},
       "The CRAM of sector (5, 2) is not predicted, so its group may hold no other thread",
       true},
      {"the unpredicted sector alone", PLAIN, ROWS, FULL, "CRAM", {{{0, 0}}}, nullptr, true},
      {"an ERAM of five columns before another on its bus",
       PLAIN,
       NONE,
       FULL,
       "ERAM",
       {{{0, 0}, {1, 0}}},
       "In the plain layout the ERAM of sector (1, 3) has 5 columns of memory blocks, and its full write has "
       "templates for 4",
       false,
       5},
      {"an ERAM of four columns", PLAIN, NONE, FULL, "ERAM", {{{0, 0}, {1, 0}}}, nullptr, false, 4},
      {"an ERAM of nine columns alone on its bus", PLAIN, NONE, FULL, "ERAM", {{{0, 0}}}, nullptr, false, 9},
      {"an ERAM of seventeen columns",
       PLAIN,
       NONE,
       FULL,
       "ERAM",
       {{{0, 0}}},
       "In the plain layout the ERAM of sector (1, 3) has 17 columns of memory blocks, and its full write has "
       "templates for 16",
       false,
       17},
      {"a partial ERAM of five columns",
       PLAIN,
       NONE,
       ROWS_PR,
       "ERAM",
       {{{0, 0}}},
       "In the plain layout the ERAM of sector (1, 3) has 5 columns of memory blocks, and its partial write has "
       "templates for 4",
       false,
       5},
      {"two bead buses on the first bus", PLAIN, NONE, FULL, "BBUS", {{{0, 0}, {1, 0}}}},
      {"two bead buses on the second bus",
       PLAIN,
       NONE,
       FULL,
       "BBUS",
       {{{0, 0}, {1, 0}}},
       nullptr,
       false,
       2,
       {{0, 0}, {1, 0}}},
      {"a bead bus on each bus",
       PLAIN,
       NONE,
       FULL,
       "BBUS",
       {{{0, 0}, {1, 0}}},
       "A bead-bus thread would send the frames of sector (2, 3) to slot 1 of its bus, and its template is at slot 0; "
       "the blocks of such a thread must share one bus",
       false,
       2,
       {{1, 0}}},
  };
  for (const REACH_CASE& test : cases) {
    SCOPED_TRACE(test.m_name);
    const std::string refusal = collect(test);
    if (test.m_refusal != nullptr) {
      EXPECT_EQ(refusal, test.m_refusal);
      // A refused group must leave nothing behind that could be written: its size is 0 and its
      // first thread is inactive.
      EXPECT_EQ(m_group->get_group_full_size(), 0U);
      EXPECT_FALSE(m_group->is_thread_active(0));
    } else {
      // Stops the test on an unexpected refusal, since the check after it reads the descriptor and
      // streams of a collected group.
      ASSERT_EQ(refusal, "");
      expect_each_sector_reached(test);
    }
  }
}

// The planner's groups against the refusals above: every group that it makes is taken, and the first of its threads
// with one sector more, or beside the next of its threads, is refused.
enum class PAST { SECTOR, THREAD };

// The one thread of m_case lists the sectors that the planner is given, and its refusal is that of one past.
struct LIMIT_CASE {
  // Its m_refusal is what the group one past the limit must give; the planner's own groups are
  // expected to pass.
  REACH_CASE m_case;
  // The planner takes the block type as a number and the group takes it by name, so this must be
  // the same type as m_type of the case.
  std::uint32_t m_block_type;
  // SECTOR lengthens the first thread by the first sector of the second; THREAD puts the first two
  // threads into one group unchanged.
  PAST m_past;
};

// Inverse of address_of. The unpredicted sector must be caught first: its y of 2 is below the
// offset of 3, and the unsigned difference would wrap.
PLACE place_of(const REACH_CASE& test, const STREAM_SECTOR& sector) {
  if (test.m_unpredicted_sector && sector.cnoc_address() == UNPREDICTED_SECTOR) {
    return {0, 0};
  }
  return {sector.m_cnoc_x - CNOC_X_OFFSET, sector.m_cnoc_y - CNOC_Y_OFFSET};
}

// The planner's threads of the case's sectors, group by group.
std::vector<std::vector<std::vector<PLACE>>> plan(const REACH_CASE& test, std::uint32_t block_type) {
  std::vector<STREAM_SECTOR> sectors;
  // Only the first list is read; the tables put all sectors of a case there and leave their
  // division into threads to the planner.
  for (const PLACE& place : test.m_threads.front()) {
    const auto [x, y] = address_of(test, place);
    sectors.push_back({.m_cnoc_x = x, .m_cnoc_y = y});
  }
  std::vector<std::vector<std::vector<PLACE>>> planned;
  // The nesting of the result is group, thread, sector. A single group thus has the shape of
  // m_threads and can be given straight to collect.
  for (const STREAM_GROUP& group : stream_plan_groups(sectors, block_type, switches(test))) {
    auto& threads = planned.emplace_back();
    for (const STREAM_THREAD& thread : group) {
      auto& places = threads.emplace_back();
      for (const STREAM_SECTOR& sector : thread) {
        places.push_back(place_of(test, sector));
      }
    }
  }
  return planned;
}

// Each limit is tested from both sides: what the planner makes must pass, and the smallest step
// beyond it must fail with the expected text.
TEST_F(Reach, TakesEveryGroupOfThePlannerAndRefusesOneMore) {
  using enum PREDICTION;
  using enum FBGEN_LAYOUT;
  using enum PAST;
  constexpr std::uint32_t FULL = FBGEN_OV_PR_NONE;
  const std::vector<PLACE> first_row{{0, 0}, {1, 0}, {2, 0}};
  // Each case has more sectors than one thread or group can take. For example, of the three
  // sectors of first_row the targeted CRAM case gets two into the first thread; adding the third,
  // place (2, 0), brings the refusal of sector (3, 3).
  const LIMIT_CASE cases[]{
      {{"four sectors a thread",
        PLAIN,
        ROWS,
        FULL,
        "CRAM",
        {{{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}}},
        "num_blks can't be greater than array boundary"},
       NPCF_BLOCK_CRAM,
       SECTOR},
      {{"two targeted CRAM sectors a bus",
        PLAIN,
        TARGETED,
        FULL,
        "CRAM",
        {first_row},
        "Under targeted prediction a bus of a CRAM thread reaches 2 sectors, and sector (3, 3) is one more"},
       NPCF_BLOCK_CRAM,
       SECTOR},
      {{"one partial ERAM sector a bus",
        PLAIN,
        NONE,
        FBGEN_OV_PR_ROWS,
        "ERAM",
        {first_row},
        "A partial ERAM write of the plain layout reaches one sector a bus, and sector (2, 3) is a second"},
       NPCF_BLOCK_ERAM,
       SECTOR},
      {{"bead-bus threads of a power of two",
        PLAIN,
        NONE,
        FULL,
        "BBUS",
        {first_row},
        "A bead-bus thread of 3 blocks would send a block's frames to another's template; its blocks must take turns, "
        "and number 1, 2, 4 or 8"},
       NPCF_BLOCK_BBUS,
       SECTOR},
      {{"the unpredicted sector alone",
        PLAIN,
        ROWS,
        FULL,
        "CRAM",
        {first_row},
        "The CRAM of sector (5, 2) is not predicted, so its group may hold no other thread",
        true},
       NPCF_BLOCK_CRAM,
       THREAD},
      {{"two sectors a column",
        FOUR_CNOC,
        ROWS,
        FULL,
        "CRAM",
        {{{0, 0}, {0, 1}, {0, 2}}},
        "No more than 2 sectors allowed per sector x column in block group"},
       NPCF_BLOCK_CRAM,
       SECTOR},
      {{"a column's threads in groups of their own",
        FOUR_CNOC,
        NONE,
        FBGEN_OV_PR_SPARSE,
        "ERAM",
        {{{0, 0}, {0, 1}, {0, 2}}},
        "Can't have multiple DC (CNOC) address the same sector x column"},
       NPCF_BLOCK_ERAM,
       THREAD},
  };
  for (const LIMIT_CASE& limit : cases) {
    SCOPED_TRACE(limit.m_case.m_name);
    // A copy, because its m_threads is replaced for each collect below while the table stays
    // constant.
    REACH_CASE test = limit.m_case;
    // Must come before m_threads is replaced, since plan reads the sectors from there.
    const auto planned = plan(test, limit.m_block_type);
    std::vector<std::vector<PLACE>> threads;
    std::vector<std::size_t> group_of;
    for (std::size_t group = 0; group < planned.size(); ++group) {
      test.m_threads = planned[group];
      EXPECT_EQ(collect(test), "") << "group " << group;
      threads.insert(threads.end(), planned[group].begin(), planned[group].end());
      // Resizing fills just the new entries with this group's number. Two threads in group 0 and
      // one in group 1 give 0, 0, 1.
      group_of.resize(threads.size(), group);
    }
    // Both ways past the limit take something from the second thread. A plan of one thread would
    // mean that the case has too few sectors to reach its limit.
    ASSERT_GE(threads.size(), 2U);
    if (limit.m_past == SECTOR) {
      test.m_threads = {threads[0]};
      test.m_threads[0].push_back(threads[1].front());
    } else {
      // Threads of one group were already taken together in the loop above, so joining them again
      // would prove nothing.
      ASSERT_NE(group_of[0], group_of[1]) << "the planner put its first two threads in one group";
      test.m_threads = {threads[0], threads[1]};
    }
    EXPECT_EQ(collect(test), limit.m_case.m_refusal);
  }
}

}  // namespace

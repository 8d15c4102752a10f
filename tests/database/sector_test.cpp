/*
 * Tests how a loaded sector type maps between blocks, bits and positions, and how a device finds
 * its sectors by place, tile, name and instance uid. Most tests share one small device from
 * make_device(), whose blocks are known by their order of placement, 0 to 3, so the expected
 * offsets can be worked out by hand. One further test builds its own device of random overlapping
 * blocks and compares the owner lookup with a plain map, from several threads at once.
 */
#include <random>
#include <thread>

#include "database_fixture.h"

namespace {

using enum IASMMDB_PARSE_SECTION_TYPE;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr POF_SECTOR_TYPE CORE = POF_SECTOR_TYPE::CORE;
constexpr POF_SECTOR_TYPE HSSI = POF_SECTOR_TYPE::HSSI;
constexpr ASMMDB_TYPE_DPOS INVALID;

// A "cell" is 2 data bits by 3 addresses of CRAM (c_0 to c_4; the last place is free) and CFF chains of 2 and 2.
SAMPLE_DEVICE make_device() {
  SAMPLE_DEVICE device("dev", "orvik");
  device.add_block_type("cell").in_section(CRAM, 3).add_vector("c", 5).in_chains(CFF, {2, 2}).add_vector("f", 4);
  // 40 bits in words of 32 fill one word and part of a second, which is why the word count
  // expected below is 2.
  device.add_block_type("bus").in_section(DVMM2, 32).add_vector("words", 40);

  SAMPLE_SECTOR_TYPE& type = device.add_sector_type("default");
  // The CRAM section has 6 data bits by 10 addresses, so its offsets run from 0 to 59 and the
  // offset of a bit is data * 10 + address. The CFF section has one dimension, with offsets 0 to
  // 39.
  type.add_section(DVMM2, 9, 32).add_section(CRAM, 6, 10).add_section(CFF, 40);
  // The uid "a" is placed three times, as blocks 0, 2 and 3. This first one is skipped but still
  // takes index 0, so the blocks after it keep their numbers.
  type.place("a", "cell", {{CRAM, 0, 0}}).m_is_skipped = true;
  type.place("b", "bus", {{DVMM2, 5}});
  type.place("a", "cell", {{CFF, 20}});
  type.place("a", "cell", {{CRAM, 3, 7}, {CFF, 0}});
  device.add_sector_type("narrow").add_section(CRAM, 4, 4).place("n", "cell", {{CRAM, 1, 1}});
  device.add_sector_type("empty").add_section(CFF, 8);

  device.add_sector(CORE, 0, 0, "default");
  // Both CORE sectors share one sector type. The empty new name leaves block b without an instance
  // uid in CORE(1,2), while its other blocks get the prefix core_1_2_.
  device.add_sector(CORE, 1, 2, "default").m_renamed_uids = {{"b", ""}};
  device.add_sector(HSSI, 0, 0, "narrow", "fast");
  // Two tiles lie at HSSI(0,0), so a lookup there has to name the tile, while HSSI(0,1) has a
  // single one.
  device.add_sector(HSSI, 0, 0, "empty", "slow");
  device.add_sector(HSSI, 0, 1, "empty", "slow");
  return device;
}

class Sector : public testing::Test {
 protected:
  // The references below point into db, and members are initialized in the order of their
  // declaration, so db must stay first.
  const LOADED_DEVICE db{make_device()};
  const ASMMDB_ITYPE_SECTOR& type = db.sector_type();
  const ASMMDB_ITYPE_PBLOCKS& pblocks = type.get_pblocks();
  const ASMMDB_ITYPE_SECTORS& sectors = db.sectors();
};

TEST_F(Sector, MakesPositionsOnlyInsideItsSections) {
  EXPECT_THAT(type.get_bounds().get_nspaces(), ElementsAre(CRAM, CFF, DVMM2));
  EXPECT_EQ(type.get_position(CRAM, 2, 3), ASMMDB_TYPE_DPOS(CRAM, 23));
  EXPECT_EQ(type.get_position(CRAM, 59), ASMMDB_TYPE_DPOS(CRAM, 59));
  EXPECT_EQ(type.get_position(CFF, 39), ASMMDB_TYPE_DPOS(CFF, 39));
  // Several of these would give a valid offset if only the sum were checked: (0,10) gives 10,
  // (1,-1) gives 9 and (-1,10) gives 0, so each coordinate needs its own check. Offset 60 is one
  // past the end, and 1 << 32 would become 0 if cut to 32 bits. CFF takes no pair of coordinates,
  // and the device has no ERAM section.
  for (const ASMMDB_TYPE_DPOS position :
       {type.get_position(CRAM, 0, 10), type.get_position(CRAM, 6, 0), type.get_position(CRAM, 1, -1),
        type.get_position(CRAM, -1, 10), type.get_position(CRAM, 60), type.get_position(CFF, -1),
        type.get_position(CFF, std::int64_t{1} << 32), type.get_position(CFF, 0, 0), type.get_position(ERAM, 0),
        type.get_position(SAMPLE_KIND{-3}, 0)}) {
    EXPECT_EQ(position, INVALID);
  }
  EXPECT_EQ(type.get_coordinates({CRAM, 23}), (ASMMDB_TYPE_COORDINATES{2, 3}));
  EXPECT_FALSE(type.get_coordinates({CRAM, 60}).has_value());
  EXPECT_FALSE(type.get_coordinates({CFF, 0}).has_value());
}

TEST_F(Sector, FindsABitInTheFirstBlockOfTheUidThatHoldsIt) {
  // Block 0 is skipped and block 2 has no CRAM, so block 3 at (3,7) answers. Bit 4 of a cell 3
  // addresses wide lies at data 4 / 3 = 1 and address 4 % 3 = 1, which gives (3 + 1) * 10 + 7 + 1
  // = 48.
  EXPECT_EQ(type.get_position(db["a"], db["c_4"]), ASMMDB_TYPE_DPOS(CRAM, 48));
  // Blocks 2 and 3 both have CFF, and the lower index wins, so the chains start at 20. The second
  // chain begins 8 places after the first, and f_3 is its second bit.
  EXPECT_EQ(type.get_position(db["a"], db["f_3"]), ASMMDB_TYPE_DPOS(CFF, 20 + 8 + 1));
  EXPECT_EQ(type.get_position(db["core_1_2_a"], db["c_0"]), ASMMDB_TYPE_DPOS(CRAM, 37));
  // The same bit in a section 4 addresses wide: (1 + 1) * 4 + 1 + 1 = 10.
  EXPECT_EQ(db.sector_type("narrow").get_position(db["n"], db["c_4"]), ASMMDB_TYPE_DPOS(CRAM, 10));
  EXPECT_EQ(type.get_position(db["b"], db["c_0"]), INVALID);
  EXPECT_EQ(type.get_position(db["n"], db["c_0"]), INVALID);
  EXPECT_EQ(pblocks.get(2).get_position(db.get(db.block("cell").get_bits(), "c_0")), INVALID);
}

TEST_F(Sector, ListsPlacedBlocksByUidAndByType) {
  // Skipped blocks are listed too, here block 0.
  EXPECT_THAT(listed(pblocks.get_indexes(db["a"])), ElementsAre(0, 2, 3));
  EXPECT_THAT(listed(pblocks.get_indexes(db["core_1_2_a"])), ElementsAre(0, 2, 3));
  // A name that is no uid of a block, such as that of a block type, gives the single index -1,
  // whereas a sector type without blocks gives an empty list.
  EXPECT_THAT(listed(pblocks.get_indexes(db["cell"])), ElementsAre(-1));
  EXPECT_THAT(listed(pblocks.get_indexes({})), ElementsAre(-1));
  EXPECT_THAT(listed(db.sector_type("empty").get_pblocks().get_indexes(db["a"])), IsEmpty());
  EXPECT_THAT(listed(pblocks.get_indexes_of_type(db["bus"])), ElementsAre(1));
}

TEST_F(Sector, GivesAreasAndWords) {
  const ASMMDB_TYPE_AREA area = pblocks.get(3).get_area(CRAM);
  EXPECT_THAT((std::array{area.m_x, area.m_y, area.m_width, area.m_height}), ElementsAre(3, 7, 2, 3));
  EXPECT_EQ(area.m_size, 2);
  EXPECT_EQ(pblocks.get(3).get_area(DVMM2).m_size, 0);
  // The mask has one bit for each section kind the block lies in, here bit 2 for CRAM and bit 3
  // for CFF.
  EXPECT_EQ(pblocks.get(3).get_nspace_mask(), 0b1100U);
  EXPECT_EQ(pblocks.get(1).get_word_offset(DVMM2), 5U);
  EXPECT_EQ(pblocks.get(1).get_word_count(DVMM2), 2U);
}

TEST_F(Sector, NamesTheOwnerAndTheAbitOfAnyPosition) {
  struct CASE {
    ASMMDB_TYPE_DPOS m_position;
    int m_owner;
    const char* m_abit;
  };
  // An owner of -1 means that no block owns the position. CRAM 40 is data 4, address 0, which is
  // in the data range of block 3 but before its first address, 7. The entry with bit 40 set has an
  // offset far beyond 32 bits whose low part is still 48, so a lookup that cut the offset would
  // wrongly find block 3.
  const CASE cases[] = {
      {{CRAM, 48}, 3, "c_4"},
      {{CRAM, 49}, 3, ""},  // the free place
      {{CRAM, 0}, -1, ""},  // under the skipped block
      {{CRAM, 40}, -1, ""},
      {{CFF, 29}, 2, "f_3"},
      {{CFF, 23}, 2, ""},  // between the chains
      {{CFF, 40}, -1, ""},
      {{ERAM, 0}, -1, ""},
      {INVALID, -1, ""},
      {ASMMDB_TYPE_DPOS(ASMMDB_TYPE_DPOS(CRAM, 48).get_dpos() | std::uint64_t{1} << 40), -1, ""},
      {ASMMDB_ITYPE_ABITS_MASK::END, -1, ""},
  };
  for (const CASE& test : cases) {
    EXPECT_EQ(pblocks.find_owner(test.m_position), test.m_owner) << test.m_position;
    EXPECT_EQ(type.get_abit_name(test.m_position), db[test.m_abit]) << test.m_position;
  }
  // Offset 36 is data 3, address 6, one address before the block, so the block itself must refuse
  // it too.
  EXPECT_TRUE(pblocks.get(3).get_abit_name({CRAM, 36}).is_null());
}

TEST(SectorOwners, MatchAPlainSearchOfOverlappingBlocksOnEveryThread) {
  constexpr std::uint32_t DATA = 17;
  constexpr std::uint32_t ADDRESSES = 23;
  SAMPLE_DEVICE device("dev", "orvik");
  SAMPLE_SECTOR_TYPE& description = device.add_sector_type("default").add_section(CRAM, DATA, ADDRESSES);
  std::vector<int> expected(DATA * ADDRESSES, -1);
  // The seed is fixed and the standard defines the numbers of mt19937, so each run gets the same
  // layout.
  std::mt19937 random(7);
  const auto below = [&](std::uint32_t limit) { return static_cast<std::uint32_t>(random() % limit); };
  for (int index = 0; index < 30; ++index) {
    const std::string name = "b" + std::to_string(index);
    const SAMPLE_SECTION size{CRAM, 1 + below(6), 1 + below(6)};
    // The + 1 lets a block touch the far edge: one 6 data bits wide can start at 0 to 11 of 17.
    const SAMPLE_ORIGIN at{CRAM, below(DATA - size.m_data_width + 1), below(ADDRESSES - size.m_address_width + 1)};
    device.add_block_type(name).m_sections = {size};
    const bool is_skipped = index % 5 == 0;
    description.place(name, name, {at}).m_is_skipped = is_skipped;
    for (std::uint32_t bit = 0; !is_skipped && bit < size.get_num_bits(); ++bit) {
      int& owner =
          expected[(at.m_data + bit / size.m_address_width) * ADDRESSES + at.m_address + bit % size.m_address_width];
      // The first block placed on a bit keeps it, and a skipped block leaves no mark, which is the
      // rule find_owner() has to match.
      owner = owner < 0 ? index : owner;
    }
  }

  const LOADED_DEVICE db(device);
  // Declared after db and expected, the threads are joined before either of them is destroyed.
  std::vector<std::jthread> threads;
  threads.reserve(4);
  for (int thread = 0; thread < 4; ++thread) {
    threads.emplace_back([&] {
      for (std::uint32_t offset = 0; offset < expected.size(); ++offset) {
        EXPECT_EQ(db.sector_type().get_pblocks().find_owner({CRAM, offset}), expected[offset]) << offset;
      }
    });
  }
}

TEST_F(Sector, IsFoundByPlaceAndTile) {
  EXPECT_THAT(sectors.get_kinds(), ElementsAre(CORE, HSSI));
  // The grid reaches to the highest coordinates in use plus 1, so CORE(0,0) and CORE(1,2) give 2
  // by 3 with empty places between.
  EXPECT_EQ(sectors.get_grid_size(CORE).m_num_x0, 2);
  EXPECT_EQ(sectors.get_grid_size(CORE).m_num_x1, 3);
  EXPECT_EQ(sectors.get_sector_type(CORE, 1, 2), &type);
  EXPECT_EQ(sectors.get_sector_type(HSSI, 0, 0, db["fast"]), &db.sector_type("narrow"));
  EXPECT_EQ(sectors.get_sector_type(HSSI, 0, 1), &db.sector_type("empty"));
  // CORE(0,1) is inside the grid but empty. With a place computed as x0 * 3 + x1 and no check of
  // each coordinate, (0,5) would land on that of (1,2) and (1,-3) on that of (0,0). HSSI(0,0)
  // without a tile name fits two sectors, so it gives none.
  for (const ASMMDB_TYPE_SECTOR_ID& id :
       std::initializer_list<ASMMDB_TYPE_SECTOR_ID>{{CORE, 0, 1},
                                                    {CORE, 2, 1},
                                                    {CORE, 0, 5},
                                                    {CORE, 1, -3},
                                                    {HSSI, 0, 0},
                                                    {HSSI, 0, 1, db["fast"]},
                                                    {POF_SECTOR_TYPE::IO, 0, 0},
                                                    {POF_SECTOR_TYPE::MAX_TYPE, 0, 0}}) {
    EXPECT_EQ(sectors.get_sector_type(id), nullptr) << id;
  }
}

TEST_F(Sector, IsFoundByItsNameAndByItsInstanceUids) {
  EXPECT_EQ(printed(sectors.get_sector_id(db["CORE_1_2"])), "CORE(1,2)");
  EXPECT_EQ(printed(sectors.get_sector_id(db["core_1_2_a"])), "CORE(1,2)");
  EXPECT_EQ(printed(sectors.get_sector_id(db["a"])), "CORE(0,0)");
  EXPECT_EQ(printed(sectors.get_sector_id(db["n"])), "HSSI(0,0,fast)");
  // MAX_TYPE is the type of the id returned when nothing is found; "cell" names a block type, not
  // a sector or an instance.
  EXPECT_EQ(sectors.get_sector_id(db["cell"]).get_type(), POF_SECTOR_TYPE::MAX_TYPE);
  EXPECT_EQ(sectors.get_sector_id({}).get_type(), POF_SECTOR_TYPE::MAX_TYPE);

  const ASMMDB_ITYPE_SECTORS::SECTOR_IDS ids = sectors.get_sector_ids(db["default"]);
  ASSERT_EQ(ids.size(), 2U);
  EXPECT_EQ(sectors.get_instance_uid(*ids[0], db["b"], 1), db["b"]);
  EXPECT_EQ(sectors.get_instance_uid(ASMMDB_TYPE_SECTOR_ID(CORE, 1, 2), db["a"], 2), db["core_1_2_a"]);
  // The uid and the block index must agree, and the sector must have a name for the block. Block 1
  // is b, which has no uid in CORE(1,2); below, index 1 does not fit uid a, and -1 is no block.
  EXPECT_TRUE(sectors.get_instance_uid(*ids[1], db["b"], 1).is_null());
  EXPECT_TRUE(sectors.get_instance_uid(*ids[0], db["a"], 1).is_null());
  EXPECT_TRUE(sectors.get_instance_uid(*ids[0], db["a"], -1).is_null());
}

}  // namespace

// From named bits to the bits of a sector.

#include <algorithm>
#include <latch>
#include <map>
#include <random>
#include <thread>

#include "model.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// The sectors of CORE at x = 0 lie at y = 0 to 3. The thread test at the end runs one thread on
// each of them, so its latch counts to the same number.
constexpr int NUM_SECTORS = 4;

// A "cell" has the bits v_0 to v_3 in a CRAM of 2 by 2, in reverse, then c_0 in CFF and o_0 in OPTION. v_1 is inverted
// and v_2 excluded. The sector's CRAM has 4 data bits at 5 addresses.
SAMPLE_DEVICE cell_device() {
  SAMPLE_DEVICE device = empty_device();
  SAMPLE_BLOCK_TYPE& cell = device.add_block_type("cell");
  // Two bits go to each data bit, in the order of adding. As data bit and address, v_3 lies at (0,
  // 0), v_2 at (0, 1), v_1 at (1, 0) and v_0 at (1, 1).
  cell.in_section(CRAM, 2).add_bit("v_3").add_bit("v_2").add_bit("v_1").add_bit("v_0");
  // This turns round the named bits but not their positions: a pattern starts with v_0, while v_0
  // keeps the last of the four CRAM positions. Code that takes the index of a name for the index
  // of a position then gives wrong results below.
  std::ranges::reverse(cell.m_bits);
  cell.in_section(CFF).add_bit("c_0").in_section(OPTION).add_bit("o_0");
  cell.abit("v_1").m_is_inverted = true;
  cell.abit("v_2").m_is_excluded = true;
  device.add_block_type("flag").in_section(CFF).add_bit("f_0");
  // The block "loose" is in no section, so l_0 has a name but no position.
  device.add_block_type("loose").add_bit("l_0");

  SAMPLE_SECTOR_TYPE& core = device.sector_type("default");
  core.add_section(CRAM, 4, 5).add_section(CFF, 3).add_section(OPTION, 2);
  // An origin is a data bit and then an address, and an offset in this CRAM is data bit * 5 +
  // address. With the origin (1, 2), v_3 lands on 1 * 5 + 2 = 7, v_2 on 8, v_1 on 12 and v_0 on
  // 13.
  core.place("whole", "cell", {{CRAM, 1, 2}, {CFF, 2}, {OPTION, 1}});
  // One UID stands for three placements. The first covers the offsets 0, 1, 5 and 6, and the last
  // 13, 14, 18 and 19; the skipped one would cover 10, 11, 15 and 16. None has an origin in CFF or
  // OPTION, so c_0 and o_0 have nowhere to go.
  core.place("twin", "cell", {{CRAM, 0, 0}});
  core.place("twin", "cell", {{CRAM, 2, 0}}).m_is_skipped = true;
  core.place("twin", "cell", {{CRAM, 2, 3}});
  // CORE (0, 0) comes with empty_device(), so the loop starts at 1.
  for (int y = 1; y < NUM_SECTORS; ++y) {
    device.add_sector(POF_SECTOR_TYPE::CORE, 0, y, "default");
  }
  // This type has a CRAM but no placed block, for the test of the warning.
  device.add_sector_type("bare").add_section(CRAM, 1, 8);
  device.add_sector(POF_SECTOR_TYPE::CORE, 1, 0, "bare");
  return device;
}

// With a space between the data bits.
std::string cram_of(const ASMM_ISECTOR& sector) {
  // The spaces go in from the back, because one put in at 5 first would shift the places 10 and
  // 15.
  return contents_of(sector, CRAM).insert(15, " ").insert(10, " ").insert(5, " ");
}

// The tests start with CORE (0, 0) attached and its bits undefined. The listener hears nothing
// until a test hands it to the assembler.
class Placement : public testing::Test {
 protected:
  MODEL m_model{cell_device()};
  ASMM_ISECTOR& m_sector = m_model.attach();
  RECORDING_LISTENER m_listener;
};

TEST_F(Placement, PutsEachBitAtTheOriginPlusItsAbitsPosition) {
  ASMM_CONFLICTS conflicts;
  // The call names no sector, and the bits turn up in CORE (0, 0). The pattern reads v_0 to v_3,
  // c_0, o_0: v_0 = 1 goes to 13, v_1 = 1 is inverted to 0 at 12, v_2 is excluded and leaves 8
  // undefined, and v_3 = l gives 0 at 7.
  m_model.assembler().add_bits_to_device(m_model.symbol("whole"), *m_model.bits("cell", "111l1h"), &conflicts,
                                         m_model.device());
  EXPECT_THAT(conflicts, IsEmpty());
  EXPECT_EQ(cram_of(m_sector), "xxxxx xx0xx xx01x xxxxx");
  EXPECT_EQ(contents_of(m_sector, CFF), "xx1");
  EXPECT_EQ(contents_of(m_sector, OPTION), "x1");
  EXPECT_EQ(contents_of(m_sector, SHADOW_OPTION), "x1");
}

TEST_F(Placement, WritesEveryPlacedBlockThatIsNotSkippedAndInvertsNoWeakValue) {
  // The weak 1 of v_1 is not inverted, so 5 and 18 read 1, while the 0 of v_0 goes to 6 and 19.
  // v_3 is unset, which leaves 0 and 13 undefined.
  EXPECT_THAT(m_model.place("twin", *m_model.bits("cell", "0h1-11"), m_sector), IsEmpty());
  EXPECT_EQ(cram_of(m_sector), "xxxxx 10xxx xxxxx xxx10");
  EXPECT_EQ(contents_of(m_sector, CFF), "xxx");
}

TEST_F(Placement, SaysWhereAConflictHappenedAndGoesOn) {
  // The last "twin" puts v_1 at offset 18. The pattern gives v_1 a strong 1, which is inverted to
  // 0 and so meets the 1 set here.
  m_sector.set_bit({CRAM, 18}, true);
  // The placement index counts the whole sector type, skipped ones included: "whole" is 0 and the
  // three of "twin" are 1, 2 and 3. The abit index 2 is the position of v_1, not its place in the
  // pattern, and m_a0 and m_a1 are its data bit and address inside the block.
  const ASMM_CONFLICT expected{.m_sector_uid = m_model.symbol("CORE_0_0"),
                               .m_block_uid = m_model.symbol("twin"),
                               .m_pblock_index = 3,
                               .m_block_index = 0,
                               .m_abit_index = 2,
                               .m_nspace = 2,
                               .m_offset = 18,
                               .m_a0 = 1,
                               .m_a1 = 0,
                               .m_existing_value = BIT_STRONG_1,
                               .m_new_value = BIT_STRONG_0};
  EXPECT_THAT(m_model.place("twin", *m_model.bits("cell", "-1-1"), m_sector), ElementsAre(expected));
  // The conflicts go to the caller and do not gather in the sector's own list.
  EXPECT_THAT(m_sector.get_conflicts(), IsEmpty());
  // The old 1 stays at 18. The other writes still happen: v_3 = 1 at 0 and 13, and v_1 = 0 at 5.
  EXPECT_EQ(cram_of(m_sector), "1xxxx 0xxxx xxx1x xxx1x");
}

TEST_F(Placement, TheListenerHearsEveryWriteTakenOrNot) {
  // "whole" puts c_0 at this offset, and the pattern gives c_0 a strong 0, so that write is
  // refused.
  m_sector.set_bit({CFF, 2}, true);
  const auto bits = m_model.bits("cell", "-11h01");
  // Index 3 is v_3 in the order of the pattern. The value stays a weak 1 and the used flag is
  // cleared, which shows as the 0 at the end of its call.
  bits->set_value(3, BIT_WEAK_1, false);
  m_model.assembler().set_listener(&m_listener);
  EXPECT_EQ(m_model.place("whole", *bits, m_sector).size(), 1);
  // The calls follow the order of the names, so the CRAM offsets come as 13, 12, 7. The unset v_0
  // is heard and the excluded v_2 is not. v_1 is heard with its inverted value, and the refused
  // c_0 sounds just like a write that was taken.
  EXPECT_THAT(m_listener.calls(),
              ElementsAre("begin CORE_0_0 whole 0 1", "CORE_0_0 v_0 - CRAM[13] -1 1", "CORE_0_0 v_1 0 CRAM[12] -1 1",
                          "CORE_0_0 v_3 h CRAM[7] -1 0", "CORE_0_0 c_0 0 CFF[2] -1 1",
                          "CORE_0_0 o_0 1 " + printed(ASMMDB_TYPE_DPOS(OPTION, 1)) + " -1 1", "end whole"));
}

TEST_F(Placement, ASectorTypeWithoutBlocksGetsAWarningAndNoEndOfBlock) {
  m_model.assembler().set_listener(&m_listener);
  // The sector's type has no placements to search, so the call warns and returns without an
  // exception. A listener can therefore get a begin that no end follows.
  m_model.place("whole", *m_model.bits("cell", "111111"), m_model.attach(1, 0));
  EXPECT_EQ(m_model.warnings(), "Warning: pblocks for sector bare is not built into assembler database\n");
  EXPECT_THAT(m_listener.calls(), ElementsAre("begin CORE_1_0 whole 0 1"));
}

TEST_F(Placement, RefusesBitsThatHaveNoPlace) {
  // The name v_0 is known, but it belongs to a bit and not to a placed block.
  EXPECT_INPUT_ERROR(m_model.place("v_0", *m_model.bits("cell"), m_sector), "Bad UID = v_0");
  EXPECT_INPUT_ERROR(m_model.place("whole", *m_model.bits("flag", "1"), m_sector),
                     "Bad UID = whole: its block type is cell, not flag");
  EXPECT_EQ(contents_of(m_sector, CFF), "xxx");
  // The block type differs from cell here too, but the error is about the bit that has no
  // position.
  EXPECT_INTERNAL_ERROR(m_model.place("whole", *m_model.bits("loose"), m_sector), "Bad bit name = l_0 at block loose");
  // CORE (0, 1) has a type but no attached data, so its width is 0. The bits are unset and would
  // change nothing, yet the offset of the first, v_0 at 13, is still checked.
  EXPECT_INTERNAL_ERROR(m_model.place("whole", *m_model.bits("cell"), m_model.device().get_sector(0, 1, {})),
                        "x = 13 < m_width = 0 failed");
  // Equal names are not enough: these bits come from another model with its own database, and the
  // block type is refused.
  MODEL other(cell_device());
  EXPECT_INTERNAL_ERROR(m_model.place("whole", *other.bits("cell"), m_sector), "Bad block type = cell");
}

// Blocks that overlap, with bits of three kinds and random flags. Unshuffled, neighbouring bits lie side by side.
SAMPLE_DEVICE tangled_device(int num_blocks, std::mt19937& random, bool is_shuffled) {
  SAMPLE_DEVICE device = empty_device();
  SAMPLE_BLOCK_TYPE& knot = device.add_block_type("knot");
  // Seven bits to a data bit make the CRAM part 10 data bits by 7 addresses. With 70 + 20 + 5 the
  // block has 95 bits, which is the length of the patterns in the tests below.
  knot.in_section(CRAM, 7).add_vector("c", 70).in_section(MCU).add_vector("m", 20);
  knot.in_section(OPTION).add_vector("o", 5);
  if (is_shuffled) {
    // The names are shuffled and the positions stay, so bits that follow each other by name lie
    // scattered in the section.
    std::ranges::shuffle(knot.m_bits, random);
  }
  for (SAMPLE_ABIT& abit : knot.m_abits) {
    // An inverted or excluded bit breaks a run of neighbours. Unshuffled, about one bit in 20 is
    // inverted and one in 30 excluded, which leaves longer runs.
    abit.m_is_inverted = random() % (is_shuffled ? 3 : 20) == 0;
    abit.m_is_excluded = random() % (is_shuffled ? 10 : 30) == 0;
  }
  SAMPLE_SECTOR_TYPE& core = device.sector_type("default");
  core.add_section(CRAM, 30, 27).add_section(MCU, 99).add_section(OPTION, 25);
  // An origin is 0 to 20, so a block fits wherever it lands. In CRAM it reaches at most data bit
  // 20 + 9 = 29 of 30 and address 20 + 6 = 26 of 27, in MCU 20 + 19 = 39 of 99, and in OPTION 20 +
  // 4 = 24 of 25.
  const auto origin = [&] { return static_cast<std::uint32_t>(random() % 21); };
  for (int block = 0; block < num_blocks; ++block) {
    // The elements of a braced list are evaluated from left to right, so the four draws come in a
    // fixed order.
    core.place("knot" + std::to_string(block), "knot",
               {{CRAM, origin(), origin()}, {MCU, origin()}, {OPTION, origin()}});
  }
  return device;
}

// Writes down the section of each bit that it hears of, as it is at that moment.
class WATCHING_LISTENER final : public ASMM_IBIT_LISTENER {
 public:
  // The sector is held by reference, so the model that owns it must outlive the listener.
  explicit WATCHING_LISTENER(const ASMM_ISECTOR& sector) : m_sector(sector) {}

  void bit_listen(ASMMDB_SYMBOL /*sector*/, ASMMDB_SYMBOL /*bit*/, IASMMDB::BIT_VALUE /*value*/,
                  ASMMDB_TYPE_DPOS position, int /*region*/, bool /*used*/) override {
    // The copy takes in the whole section and not just the bit, so a neighbour that was written
    // too early or too late shows as well.
    m_seen.push_back(contents_of(m_sector, position.get_kind()));
  }
  void begin_block_listen(ASMMDB_SYMBOL /*sector*/, ASMMDB_SYMBOL /*uid*/, int /*region*/, bool /*used*/) override {}
  void end_block_listen(ASMMDB_SYMBOL /*uid*/) override {}

  const std::vector<std::string>& seen() const { return m_seen; }

 private:
  const ASMM_ISECTOR& m_sector;
  std::vector<std::string> m_seen;
};

// With a listener too, which must hear the same bits in the same order.
TEST(FastPlacement, MatchesPlacementBitByBit) {
  constexpr int NUM_BLOCKS = 12;
  for (const bool is_shuffled : {true, false}) {
    for (const bool is_heard : {false, true}) {
      SCOPED_TRACE(std::string(is_shuffled ? "shuffled" : "side by side") + (is_heard ? ", heard" : ""));
      // A new generator with the same seed starts each pass. The passes with and without a
      // listener therefore get the same device and the same patterns.
      std::mt19937 random(7);
      const SAMPLE_DEVICE device = tangled_device(NUM_BLOCKS, random, is_shuffled);
      MODEL fast(device);
      MODEL plain(device);
      RECORDING_LISTENER fast_listener;
      RECORDING_LISTENER plain_listener;
      if (is_heard) {
        fast.assembler().set_listener(&fast_listener);
        plain.assembler().set_listener(&plain_listener);
      }
      ASMM_ISECTOR& fast_sector = fast.attach(0, 0, 0xA5);
      ASMM_ISECTOR& plain_sector = plain.attach(0, 0, 0xA5);
      std::size_t num_conflicts = 0;
      for (int block = 0; block < NUM_BLOCKS; ++block) {
        std::string pattern(95, '-');
        // Each of the 95 bits draws one of five values, unset among them. The pattern is drawn
        // once and given to both models.
        std::ranges::generate(pattern, [&] { return VALUE_CHARACTERS[random() % 5]; });
        const std::string uid = "knot" + std::to_string(block);
        // Apart from the model, the two calls differ in the FORWARDED_BITS wrapped around the bits
        // of plain. The conflicts must agree as well as the written bits.
        const ASMM_CONFLICTS conflicts = fast.place(uid, *fast.bits("knot", pattern), fast_sector);
        EXPECT_EQ(conflicts, plain.place(uid, FORWARDED_BITS(*plain.bits("knot", pattern)), plain_sector));
        num_conflicts += conflicts.size();
      }
      // Without a single conflict, the comparison in the loop would have compared empty lists.
      EXPECT_GT(num_conflicts, 0);
      for (const SAMPLE_KIND kind : {CRAM, MCU, OPTION, SHADOW_OPTION}) {
        EXPECT_EQ(contents_of(fast_sector, kind), contents_of(plain_sector, kind));
      }
      EXPECT_EQ(fast_listener.calls(), plain_listener.calls());
      // Two empty recordings are equal too, so this makes sure that bits were recorded when a
      // listener was set, and nothing when it was not.
      EXPECT_EQ(fast_listener.calls().size() > 2 * NUM_BLOCKS, is_heard);  // more than begins and ends
    }
  }
}

TEST(FastPlacement, AListenerFindsEachBitInTheSectionWhenItHearsOfIt) {
  constexpr int NUM_BLOCKS = 3;
  for (const bool is_shuffled : {true, false}) {
    SCOPED_TRACE(is_shuffled ? "shuffled" : "side by side");
    std::mt19937 random(11);
    const SAMPLE_DEVICE device = tangled_device(NUM_BLOCKS, random, is_shuffled);
    MODEL fast(device);
    MODEL plain(device);
    // Each watcher looks at the sector of its own model, and these are the sectors that
    // get_sector(0, 0, {}) finds again in the loop.
    WATCHING_LISTENER fast_watcher(fast.attach());
    WATCHING_LISTENER plain_watcher(plain.attach());
    fast.assembler().set_listener(&fast_watcher);
    plain.assembler().set_listener(&plain_watcher);
    for (int block = 0; block < NUM_BLOCKS; ++block) {
      std::string pattern(95, '-');
      std::ranges::generate(pattern, [&] { return VALUE_CHARACTERS[random() % 5]; });
      const std::string uid = "knot" + std::to_string(block);
      fast.place(uid, *fast.bits("knot", pattern), fast.device().get_sector(0, 0, {}));
      plain.place(uid, FORWARDED_BITS(*plain.bits("knot", pattern)), plain.device().get_sector(0, 0, {}));
    }
    // If a run of bits were written before the first of them was reported, that first snapshot
    // would already hold the later bits and differ from the one taken bit by bit.
    EXPECT_EQ(fast_watcher.seen(), plain_watcher.seen());
    EXPECT_GT(fast_watcher.seen().size(), 0);
  }
}

// Marks each bit that it hears of: heard (1), offered a value that is not unset (2), and that value used (4).
class MARKING_LISTENER final : public ASMM_IBIT_LISTENER {
 public:
  explicit MARKING_LISTENER(bool takes_stretches) : m_takes_stretches(takes_stretches) {}

  void bit_listen(ASMMDB_SYMBOL /*sector*/, ASMMDB_SYMBOL /*bit*/, IASMMDB::BIT_VALUE value, ASMMDB_TYPE_DPOS position,
                  int /*region*/, bool used) override {
    mark(position.get_kind(), position.get_offset(), value != IASMMDB::BIT_UNSET, used);
  }
  // The answer decides how bits are reported: by stretch_listen() for a run of them, or one at a
  // time by bit_listen().
  bool hears_stretches() const override { return m_takes_stretches; }
  // Bit k of offered and used belongs to the offset first + k, so a stretch has at most 64 bits.
  // With first = 10, length = 3, offered = 0b101 and used = 0b011, the marks are 7 at 10, 1 at 11
  // and 3 at 12.
  void stretch_listen(ASMMDB_SYMBOL /*sector*/, IASMMDB_PARSE_SECTION_TYPE kind, std::uint32_t first,
                      std::uint32_t length, std::uint64_t offered, std::uint64_t used) override {
    ++m_stretches;
    for (std::uint32_t k = 0; k < length; ++k) {
      mark(kind, first + k, ((offered >> k) & 1) != 0, ((used >> k) & 1) != 0);
    }
  }
  void begin_block_listen(ASMMDB_SYMBOL /*sector*/, ASMMDB_SYMBOL /*uid*/, int /*region*/, bool /*used*/) override {}
  void end_block_listen(ASMMDB_SYMBOL /*uid*/) override {}

  const std::map<std::pair<IASMMDB_PARSE_SECTION_TYPE, std::uint32_t>, int>& marks() const { return m_marks; }
  int stretches() const { return m_stretches; }

 private:
  void mark(IASMMDB_PARSE_SECTION_TYPE kind, std::uint32_t offset, bool offered, bool used) {
    // Marks add up when blocks overlap. The used flag counts only together with an offered value,
    // because an unset bit can also be reported as used, like v_0 in the listener test above.
    m_marks[{kind, offset}] |= 1 | (offered ? 2 : 0) | (offered && used ? 4 : 0);
  }

  bool m_takes_stretches;
  // The key is the section and the offset. The order of the calls and the grouping into stretches
  // leave no trace, so both ways of listening can be compared.
  std::map<std::pair<IASMMDB_PARSE_SECTION_TYPE, std::uint32_t>, int> m_marks;
  int m_stretches = 0;
};

// Stretches written at once, and heard so, against placement bit by bit.
TEST(FastPlacement, AListenerThatTakesStretchesMarksWhatItWouldHearBitByBit) {
  constexpr int NUM_BLOCKS = 12;
  for (const bool is_shuffled : {true, false}) {
    SCOPED_TRACE(is_shuffled ? "shuffled" : "side by side");
    std::mt19937 random(5);
    const SAMPLE_DEVICE device = tangled_device(NUM_BLOCKS, random, is_shuffled);
    MODEL fast(device);
    MODEL plain(device);
    MARKING_LISTENER fast_listener(true);
    MARKING_LISTENER plain_listener(false);
    fast.assembler().set_listener(&fast_listener);
    plain.assembler().set_listener(&plain_listener);
    ASMM_ISECTOR& fast_sector = fast.attach();
    ASMM_ISECTOR& plain_sector = plain.attach();
    for (int block = 0; block < NUM_BLOCKS; ++block) {
      std::string pattern(95, '-');
      std::ranges::generate(pattern, [&] { return VALUE_CHARACTERS[random() % 5]; });
      const std::string uid = "knot" + std::to_string(block);
      EXPECT_EQ(fast.place(uid, *fast.bits("knot", pattern), fast_sector),
                plain.place(uid, FORWARDED_BITS(*plain.bits("knot", pattern)), plain_sector));
    }
    for (const SAMPLE_KIND kind : {CRAM, MCU, OPTION, SHADOW_OPTION}) {
      EXPECT_EQ(contents_of(fast_sector, kind), contents_of(plain_sector, kind));
    }
    EXPECT_EQ(fast_listener.marks(), plain_listener.marks());
    EXPECT_FALSE(plain_listener.marks().empty());
    EXPECT_EQ(plain_listener.stretches(), 0);
    // Equal marks could also come from single bits alone. Side by side there must be at least one
    // stretch, and shuffled there must be none.
    EXPECT_EQ(fast_listener.stretches() > 0, !is_shuffled);
  }
}

TEST(FastPlacement, ThreadsMayMeetABlockTypeForTheFirstTimeTogether) {
  // The model is new, so the block type has not been placed before the threads reach place().
  MODEL model(cell_device());
  std::latch start(NUM_SECTORS);
  // The threads are declared last, so their destructors join them before the latch and the model
  // go away.
  std::vector<std::jthread> threads;
  threads.reserve(NUM_SECTORS);
  for (int y = 0; y < NUM_SECTORS; ++y) {
    // The capture calls attach() in the main thread while the thread object is being made. No
    // thread gets past the latch until the fourth arrives, so placing starts after the last
    // attach().
    threads.emplace_back([&, sector = &model.attach(0, y)] {
      const auto bits = model.bits("cell", "0111");
      // The bits are made before this point, so that the calls of place() start as close together
      // as possible.
      start.arrive_and_wait();
      EXPECT_THAT(model.place("twin", *bits, *sector), IsEmpty());
      // Each sector shows v_3 = 1 at 0 and 13, the inverted v_1 = 0 at 5 and 18, and v_0 = 0 at 6
      // and 19.
      EXPECT_EQ(cram_of(*sector), "1xxxx 00xxx xxx1x xxx00");
    });
  }
}

}  // namespace

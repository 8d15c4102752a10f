/*
 * Checks the basic value types and services: bit vectors, string conversions, symbols, profiling,
 * limits on parallel work and digests. Most tests compare results with fixed values; those for
 * symbols and processors run several threads and check what these leave behind. The profiler test
 * replaces the clock for the whole program and has to put it back.
 */
#include <set>
#include <thread>

#include <oneapi/tbb/parallel_for.h>

#include "cvsym_sys.h"
#include "cvtl_bool_vector.h"
#include "gen_profile.h"
#include "gen_string.h"
#include "put_sys.h"
#include "test_support.h"
#include "thr_sys.h"
#include "ziz_digest.h"

using testing::ElementsAre;

namespace {

using BCM_SYMBOL = CVSYM_SCOPED_SYMBOL<BCM_NAMESPACE>;

TEST(BoolVector, KeepsTheBitsPastItsEndZero) {
  CVTL_BOOL_VECTOR bits(70, true);
  // Shrinking to 3 must clear the old ones, or they would reappear on growing. Bits 0 to 2 stay
  // set, 3 to 61 come in as zero, and 62 to 65 as one; with bit 1 cleared, the words are
  // 0xC000000000000005 and 3.
  bits.resize(3);
  bits.resize(62);
  bits.resize(66, true);
  bits.set(1, false);
  EXPECT_THAT(bits.words(), ElementsAre(0xC000'0000'0000'0005, 3));
  EXPECT_THAT([&] { return bits[66]; }, testing::ThrowsMessage<std::out_of_range>("Out-of-range in CVTL_BOOL_VECTOR"));
}

TEST(Strings, ConvertAsTheCLibraryDoes) {
  // The characters next to the letter ranges and the bytes above 127 stay as they are.
  EXPECT_EQ(stl_toupper("a_z`{\xe4"), "A_Z`{\xe4");
  EXPECT_EQ(stl_tolower("A_Z@[\xc4"), "a_z@[\xc4");
  EXPECT_EQ(gen_local_strtoQWORD("0x1fffffffFg", 16), 0x1FFFFFFFFU);
  EXPECT_EQ(gen_local_strtouint("-1", 10), 0xFFFFFFFFU);
  EXPECT_EQ(gen_atoi(" -12x"), -12);
  // Digits as far as they go, also past the ninth, and the C library's wrap of a long past 32 bits.
  EXPECT_EQ(gen_atoi("7"), 7);
  EXPECT_EQ(gen_atoi("012x3"), 12);
  EXPECT_EQ(gen_atoi("123456789"), 123456789);
  EXPECT_EQ(gen_atoi("2147483647"), 2147483647);
  // 4294967297 is 2^32 + 1, so its low 32 bits give 1.
  EXPECT_EQ(gen_atoi("4294967297"), 1);
  EXPECT_EQ(gen_atoi("x1"), 0);
  EXPECT_EQ(gen_atoi(""), 0);
}

TEST(Symbols, AreOrderedByFirstUseWithinTheirNamespaces) {
  const CVSYM_NAMESPACE other = CVSYM::use_namespace("DBCM_SYM");
  EXPECT_NE(other, BCM_NAMESPACE::get());
  const BCM_SYMBOL z("z");
  const BCM_SYMBOL a("a");
  // "z" was made first, so it sorts before "a".
  EXPECT_LT(z, a);
  EXPECT_EQ(BCM_SYMBOL("z"), z);
  EXPECT_NE(CVSYM::use(other, "z"), z);
  EXPECT_STREQ(CVSYM::NULL_VALUE().cname(), "");
  EXPECT_EQ(CVSYM_PATH::to_string(std::array<CVSYM, 2>{z, a}, "/", true), "/z/a");
  EXPECT_EQ(CVSYM_PATH::to_string(std::array<CVSYM, 2>{z, a}, "/", false), "z/a");
  EXPECT_INTERNAL_ERROR(BCM_SYMBOL(CVSYM::use(other, "z")), "Symbol DBCM_SYM::z does not belong to namespace BCM");
}

TEST(Symbols, CanBeMadeByManyThreadsAndNeverMove) {
  // Taken before the threads add thousands of symbols, to show at the end that the text still has
  // the same address.
  const char* const first = BCM_SYMBOL("0").cname();
  std::array<std::vector<CVSYM>, 4> seen;
  std::vector<std::jthread> threads;
  threads.reserve(seen.size());
  for (std::vector<CVSYM>& symbols : seen) {
    threads.emplace_back([&symbols] {
      for (int i = 0; i < 10'000; ++i) {
        EXPECT_EQ(symbols.emplace_back(BCM_SYMBOL(std::to_string(i))).name(), std::to_string(i));
      }
    });
  }
  // Destroying a jthread joins it, so the vectors are complete before they are compared.
  threads.clear();
  EXPECT_THAT(seen, testing::Each(seen[0]));
  EXPECT_EQ(seen[0][0].cname(), first);
}

TEST(Profiler, TimesAStepFromItsOuterOpening) {
  // Static, because the clock is a lambda without captures.
  static double s_now = 0;
  const auto clock_before = GEN_PROFILE_BINS::set_clock([] { return s_now; });
  const PROFILE_CAPTURE capture;
  for (const double duration : {5.0, 2.0}) {
    const GEN_PROFILE_SCOPE outer("ASM2", "run");
    EXPECT_FALSE(msg_guard([] {
      const GEN_PROFILE_SCOPE inner("ASM2", "step");
      msg_fail("left early");
    }));
    s_now += duration;
    // The inner scope was left by an exception 5 or 2 seconds ago; 0 shows that it closed its
    // step, so this opening starts afresh.
    EXPECT_EQ(GEN_PROFILE_BINS::open("ASM2", "step", 0)->elapsed_seconds(), 0);
    // "run" is still open, so opening it again keeps the outer start.
    EXPECT_EQ(GEN_PROFILE_BINS::open("ASM2", "run", 0)->elapsed_seconds(), duration);
    GEN_PROFILE_BINS::close(nullptr);
  }
  EXPECT_THAT(capture.steps(), ElementsAre("run", "step", "step", "run", "run", "step", "step", "run"));
  GEN_PROFILE_BINS::set_clock(clock_before);
}

TEST(Processors, AClaimLimitsParallelWork) {
  EXPECT_EQ(PUT_PROCESSOR_MANAGER::get_max_threads(1), 1);
  const PUT_SCOPED_PARALLEL_CLAIM claim(0, 2, 0);
  const THR_OWNED_MUTEX mutex;
  std::set<std::thread::id> workers;
  tbb::parallel_for(0, 64, [&](int /*item*/) {
    // Makes the items last long enough for further workers to join in, if the claim let them.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const THR_SCOPED_LOCK lock(mutex);
    workers.insert(std::this_thread::get_id());
  });
  EXPECT_LE(workers.size(), 2U);
}

TEST(Digest, MatchesThePublishedVectors) {
  EXPECT_EQ(gen_to_hex(ZIZ_COMMON::get_block_sha(gen_as_bytes("abc").data(), 3, ZIZ_SHA256_BYTES)),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // Fed in two pieces, the digest must equal that of "abc" as a whole.
  ZIZ_DIGEST digest(ZIZ_SHA384_BYTES);
  digest.update(gen_as_bytes("a"));
  digest.update(gen_as_bytes("bc"));
  EXPECT_EQ(gen_to_hex(digest.finish(), GEN_LETTER_CASE::UPPER),
            "CB00753F45A35E8BB5A03D699AC65007272C32AB0EDED1631A8B605A43FF5BED8086072BA1E7CC2358BAECA134C825A7");
}

}  // namespace

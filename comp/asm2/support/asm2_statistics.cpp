/*
 * Gathers the counts of one run and prints them as a table with totals and the time spent per
 * unit. A run goes from `begin` through any number of `report` calls to `end`, which closes it
 * and, if the switch is on, streams the object into the log. All callers share one instance.
 */
#include "support/asm2_statistics.h"

#include <iomanip>
#include <ostream>

#include "cfg_sys.h"
#include "fio_output_file.h"
#include "fio_sys.h"
#include "gen_profile.h"
#include "support/asm2_module.h"
#include "support/asm2_vdebug.h"

ASM2_MODULE("asm2_statistics");

namespace {

const CFG_SWITCH PRINT_STATISTICS{"asm2_print_statistics", false, "Writes counts and times to `asm2_statistics.log`."};

using INFO = ASM2_ISTATISTICS::INFO;

double seconds_in_step(const char* step) {
  const double seconds = GEN_PROFILE_BINS::open("ASM2", step, GEN_PROFILE_DEFAULT_FLAGS)->elapsed_seconds();
  GEN_PROFILE_BINS::close(nullptr);
  return seconds;
}

// Adds as unsigned, because signed overflow is undefined: 2147483647 + 1 gives -2147483648.
// `print_cost` then skips such a total.
std::int32_t wrapping_sum(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// The cell type is a parameter so that headings and counts share the same widths. A width holds
// for one output only, hence the repeats.
template <class CELL>
void print_row(std::ostream& stream, std::string_view name, CELL blocks, CELL attributes, CELL bits) {
  constexpr int NAME_WIDTH = 20;
  constexpr int COUNT_WIDTH = 15;
  stream << std::setw(NAME_WIDTH) << name;
  for (const CELL cell : {blocks, attributes, bits}) {
    stream << std::setw(COUNT_WIDTH) << cell;
  }
  stream << '\n';
}

// Spreads the whole time over the count: 2 s for 1000 blocks are 2000000 ns each, or about 71429
// cycles. A count of 0 would divide by zero, and prints nothing.
void print_cost(std::ostream& stream, const std::string& unit, std::int32_t count, double seconds) {
  constexpr int LABEL_WIDTH = 16;
  constexpr double NS_PER_SECOND = 1e9;
  // No real clock is this slow, but people compare these logs with their old ones.
  constexpr double NS_PER_CYCLE = 28.0;
  if (count > 0) {
    const double nanoseconds = seconds * NS_PER_SECOND / count;
    stream << std::setw(LABEL_WIDTH) << "ns/" + unit << " = " << nanoseconds << '\n'
           << std::setw(LABEL_WIDTH) << "cycles/" + unit << " = " << nanoseconds / NS_PER_CYCLE << '\n';
  }
}

}  // namespace

ASM2_ISTATISTICS* ASM2_ISTATISTICS::get_instance() {
  static ASM2_STATISTICS s_statistics;
  return &s_statistics;
}

// Keeps only the pointer, which is read again when the table is printed.
void ASM2_STATISTICS::begin(const char* name) {
  m_name = name;
  m_done = false;
  m_infos.clear();
}

void ASM2_STATISTICS::report(const INFO& info) {
  if (!m_done) {
    m_infos.push_back(info);
  }
}

void ASM2_STATISTICS::end() {
  // Set before the switch is tested, so that late reports are dropped either way, and because the
  // output operator asserts it.
  m_done = true;
  if (!PRINT_STATISTICS.is_on()) {
    return;
  }
  const std::string path = FIO_PATH("asm2_statistics.log").fullpath();
  IASM2::s_vdebug_max << "Dumping statistics to " << path << '\n';
  FIO_OUTPUT_FILE file(path);
  file.stream() << *this;
  // The fixed text, and then why.
  msg_require(file.finish(), "Unable to open statistics file: %s: %s", path, file.failure());
}

std::ostream& operator<<(std::ostream& stream, const ASM2_STATISTICS& statistics) {
  ASM2_ASSERT(statistics.m_done, "statistics.m_done");
  const double seconds = statistics.m_name != nullptr ? seconds_in_step(statistics.m_name) : 0;

  print_row<const char*>(stream, "NAME", "BLOCKS", "ATTRIBUTES", "BITS");
  INFO total;
  for (const INFO& info : statistics.m_infos) {
    print_row(stream, info.name, info.blocks, info.attributes, info.bits);
    total.blocks = wrapping_sum(total.blocks, info.blocks);
    total.attributes = wrapping_sum(total.attributes, info.attributes);
    total.bits = wrapping_sum(total.bits, info.bits);
  }
  print_row(stream, "TOTAL", total.blocks, total.attributes, total.bits);

  if (seconds > 0) {
    stream << "\nTIME (sec)     = " << seconds << "\nAssuming 28ns/cycle (3.47Ghz)\n";
    print_cost(stream, "BLOCK", total.blocks, seconds);
    print_cost(stream, "ATTRIBUTE", total.attributes, seconds);
    print_cost(stream, "BIT", total.bits, seconds);
  }
  return stream;
}

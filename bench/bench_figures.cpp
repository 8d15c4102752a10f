/*
 * Figures and child measurements enter themselves by name as static objects, and nothing is
 * measured until a figure's function asks for a median. The first median() call takes the samples
 * and keeps the result for later calls. A BENCH_TIME runs Google Benchmark in this process, by
 * itself or through the BENCH_TURNS it belongs to, while a BENCH_IN_CHILD starts this program
 * again for each sample and reads the number it prints. The short-run flag is read while sampling,
 * so it must be set before the first median.
 */
#include "bench_figures.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <utility>

#include <fmt/format.h>
#include <malloc.h>
#include <unistd.h>

#include "msg_check.h"

namespace {

constexpr double SECONDS_PER_REPETITION = 0.2;
// Google Benchmark wants a time above zero; this one ends a repetition after its first iteration.
constexpr double SECONDS_PER_SHORT_REPETITION = 1e-9;
constexpr double NANOSECONDS_PER_SECOND = 1e9;

bool s_is_short_run = false;

// Applied when samples are taken, because the static objects have stored their counts before the
// flag can be set.
int repetitions_of(int repetitions) { return s_is_short_run ? 1 : repetitions; }

// A function, so that it exists before the first static object enters itself.
template <class ENTRY>
std::map<std::string, const ENTRY*>& registry() {
  // Each ENTRY type has a map of its own, so a figure and a child measurement may share a name.
  static std::map<std::string, const ENTRY*> s_entries;
  return s_entries;
}

template <class ENTRY>
void enter(const std::string& name, const ENTRY* entry) {
  msg_require(registry<ENTRY>().emplace(name, entry).second, "The name %s is used twice", name);
}

// Keeps the time of each repetition.
class COLLECTOR final : public benchmark::BenchmarkReporter {
 public:
  // On false, Google Benchmark would run nothing.
  bool ReportContext(const Context& /*context*/) override { return true; }

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // With several repetitions the library also reports aggregates, such as their mean, as runs;
      // those are not samples.
      if (run.run_type == Run::RT_Iteration) {
        msg_require(!run.error_occurred, "%s: %s", run.benchmark_name(), run.error_message);
        m_nanoseconds.push_back(seconds_of(run) * NANOSECONDS_PER_SECOND);
      }
    }
  }

  const std::vector<double>& nanoseconds() const { return m_nanoseconds; }

 private:
  // The counter exists if the body called bench_count_items(), and its inverse is the time of one
  // item: 5e8 items per second give 2e-9 s, kept as 2 ns.
  static double seconds_of(const Run& run) {
    const auto rate = run.counters.find("items_per_second");
    return rate != run.counters.end() ? 1 / rate->second.value
                                      : run.real_accumulated_time / static_cast<double>(run.iterations);
  }

  std::vector<double> m_nanoseconds;
};

// Runs this program again, and reads the number on the last line that it prints.
double run_child(const std::string& name) {
  // The process number is spelled out because popen() starts a shell, in which /proc/self would no
  // longer mean this program.
  const std::string command = fmt::format("/proc/{}/exe {} {}", getpid(), BENCH_IN_CHILD::OPTION, name);
  // Closes the pipe if something below throws. On the normal path release() gives it up, so that
  // pclose() runs once and its status can be checked.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> output(popen(command.c_str(), "r"), pclose);
  msg_require(output, "Cannot start the process for %s", name);
  std::string text;
  // An int, so that the byte 0xFF stays distinct from EOF.
  for (int character = 0; (character = std::fgetc(output.get())) != EOF;) {
    text += static_cast<char>(character);
  }
  msg_require(pclose(output.release()) == 0, "The process for %s failed", name);
  // run_here() prints a newline, then the number, so the text from the last newline on is the
  // result; stod skips the newline itself.
  return std::stod(text.substr(text.rfind('\n')));
}

// A line of the process's status, such as "VmRSS:    1234 kB".
double status_bytes(const std::string& field) {
  constexpr double BYTES_PER_KB = 1024;
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(field)) {
      // stod skips the blanks and stops at the unit, so 1234 kB becomes 1234 * 1024 = 1263616
      // bytes.
      return std::stod(line.substr(field.size())) * BYTES_PER_KB;
    }
  }
  msg_fail("The kernel does not tell %s", field);
}

void reset_peak_memory() {
  constexpr int RESET_PEAK = 5;  // see proc(5)
  std::ofstream control("/proc/self/clear_refs");
  // Without the flush the number could still sit in the stream's buffer, and a failed write would
  // pass the check.
  msg_require(control << RESET_PEAK << std::flush, "Cannot reset the peak of resident memory");
}

struct FOLDER {
  // mkdtemp writes over the six X in m_path itself, so the member then names the real folder.
  FOLDER() { msg_require(mkdtemp(m_path.data()), "Cannot make the folder %s", m_path); }

  ~FOLDER() {
    // Keeps a failed removal from throwing out of the destructor; the folder then stays behind.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }

  std::string m_path = std::filesystem::temp_directory_path() / "corvane_bench.XXXXXX";
};

}  // namespace

BENCH_FIGURE::BENCH_FIGURE(const std::string& name, double bound, std::function<double()> measure)
    : m_bound(bound), m_measure(std::move(measure)) {
  enter(name, this);
}

const std::map<std::string, const BENCH_FIGURE*>& BENCH_FIGURE::all() { return registry<BENCH_FIGURE>(); }

double BENCH_MEASUREMENT::median() {
  if (!m_median) {
    std::vector<double> samples = take_samples();
    // Must come before the median, since size() - 1 would wrap around at zero.
    msg_require(!samples.empty(), "%s gave no samples", m_name);
    std::ranges::sort(samples);
    // The mean of the two middle samples, which are the same one for an odd count: indices 2 and 2
    // of five, 1 and 2 of four.
    m_median = (samples[(samples.size() - 1) / 2] + samples[samples.size() / 2]) / 2;
    fmt::print("  {:<32} {:>14.3f} {:<2}  (median of {}, {:.3f} to {:.3f})\n", m_name, *m_median, m_unit,
               samples.size(), samples.front(), samples.back());
    std::fflush(stdout);
  }
  return *m_median;
}

BENCH_TIME::BENCH_TIME(std::string name, std::function<void(benchmark::State&)> body, int repetitions)
    : BENCH_MEASUREMENT(std::move(name), "ns"), m_body(std::move(body)), m_repetitions(repetitions) {}

std::vector<double> BENCH_TIME::take_samples() {
  // A time that takes turns gets as many samples as the first time of its set has repetitions,
  // whatever its own count.
  return m_turns != nullptr ? m_turns->samples_of(this) : run(repetitions_of(m_repetitions));
}

std::vector<double> BENCH_TIME::run(int repetitions) const {
  // The library keeps what was registered before, and the filter "." below would run it all again.
  benchmark::ClearRegisteredBenchmarks();
  benchmark::RegisterBenchmark(name().c_str(), m_body)
      ->UseRealTime()
      ->MinTime(s_is_short_run ? SECONDS_PER_SHORT_REPETITION : SECONDS_PER_REPETITION)
      ->Repetitions(repetitions);
  COLLECTOR collector;
  benchmark::RunSpecifiedBenchmarks(&collector, ".");
  return collector.nanoseconds();
}

BENCH_TURNS::BENCH_TURNS(std::initializer_list<BENCH_TIME*> times) : m_times(times) {
  for (BENCH_TIME* time : m_times) {
    // A time listed twice in one set fails here too, as its first pass has already set the
    // pointer.
    msg_require(time->m_turns == nullptr, "%s takes turns twice", time->name());
    time->m_turns = this;
  }
}

const std::vector<double>& BENCH_TURNS::samples_of(const BENCH_TIME* time) {
  // The first time that asks runs the turns for the whole set; the others find their samples
  // ready.
  if (m_samples.empty()) {
    m_samples.resize(m_times.size());
    for (int turn = 0; turn < repetitions_of(m_times.front()->m_repetitions); ++turn) {
      // Turns outside, times inside: A and B run as A B A B, and m_samples[1][3] is B's time in
      // the fourth turn.
      for (std::size_t index = 0; index < m_times.size(); ++index) {
        const std::vector<double> sample = m_times[index]->run(1);
        msg_require(sample.size() == 1, "%s gave %d samples in one turn", m_times[index]->name(), sample.size());
        m_samples[index].push_back(sample.front());
      }
    }
  }
  return m_samples[static_cast<std::size_t>(std::ranges::find(m_times, time) - m_times.begin())];
}

double BENCH_TURNS::median_of(const std::function<double(const std::vector<double>& times)>& quotient) {
  // Fills m_samples by way of take_samples(), so it must come before they are read. median() sorts
  // a copy, and the samples here keep the order of the turns.
  for (BENCH_TIME* time : m_times) {
    time->median();
  }
  std::vector<double> quotients;
  for (std::size_t turn = 0; turn < m_samples.front().size(); ++turn) {
    std::vector<double> times;
    for (const std::vector<double>& samples : m_samples) {
      times.push_back(samples[turn]);
    }
    // Turns of (10, 5), (20, 10) and (12, 4) give the ratios 2, 2 and 3, whose median is 2;
    // dividing the medians 12 and 5 would give 2.4.
    quotients.push_back(quotient(times));
  }
  std::ranges::sort(quotients);
  return (quotients[(quotients.size() - 1) / 2] + quotients[quotients.size() / 2]) / 2;
}

double BENCH_TURNS::median_ratio(std::size_t numerator, std::size_t denominator) {
  msg_require(numerator < m_times.size() && denominator < m_times.size(), "A ratio of times that take no turns here");
  return median_of([&](const std::vector<double>& times) { return times[numerator] / times[denominator]; });
}

void bench_set_short_run() { s_is_short_run = true; }

void bench_count_items(benchmark::State& state, std::size_t items_per_iteration) {
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(items_per_iteration));
}

BENCH_IN_CHILD::BENCH_IN_CHILD(std::string name, std::function<double()> body, int repetitions)
    : BENCH_MEASUREMENT(std::move(name), ""), m_body(std::move(body)), m_repetitions(repetitions) {
  // The parameter was moved into the base class, so the name is read back from there.
  enter(this->name(), this);
}

void BENCH_IN_CHILD::run_here(const std::string& name) {
  const auto found = registry<BENCH_IN_CHILD>().find(name);
  msg_require(found != registry<BENCH_IN_CHILD>().end(), "Unknown measurement %s", name);
  // The leading newline ends whatever line the body has left open, so that the number starts a
  // line of its own for run_child().
  fmt::print("\n{}", found->second->m_body());
}

std::vector<double> BENCH_IN_CHILD::take_samples() {
  std::vector<double> samples(static_cast<std::size_t>(repetitions_of(m_repetitions)));
  std::ranges::generate(samples, [&] { return run_child(name()); });
  return samples;
}

double bench_peak_growth(const std::function<void()>& work) {
  // glibc raises the sizes at which it maps a block apart and gives freed memory back as the process frees large
  // blocks, so the set-up's frees would decide whether the work's freed blocks leave the resident memory before its
  // peak: two builds that allocated the same bytes in the same order differed by 0.4 of the image. At glibc's own
  // starting sizes, fixed, the peak follows the bytes that the work holds.
  constexpr int ALLOCATOR_THRESHOLD_BYTES = 128 * 1024;
  mallopt(M_MMAP_THRESHOLD, ALLOCATOR_THRESHOLD_BYTES);
  mallopt(M_TRIM_THRESHOLD, ALLOCATOR_THRESHOLD_BYTES);
  // What the set-up has freed would otherwise serve the work without counting.
  malloc_trim(0);
  reset_peak_memory();
  const double before = status_bytes("VmRSS:");
  work();
  // The peak outlasts the memory that the work has freed by now, which VmRSS would miss: 300 MB
  // before and a peak of 420 MB give 120 MB.
  return status_bytes("VmHWM:") - before;
}

const std::string& bench_folder() {
  static const FOLDER s_folder;
  return s_folder.m_path;
}

// The benchmark's registry. A figure is a ratio of measurements of one run, so that it says little about the machine
// and much about the code. A source file adds its own as static objects:
//
//   BENCH_TIME s_copy("copy", [](benchmark::State& state) {
//     for (auto _ : state) { ... }
//     bench_count_items(state, BYTES);
//   });
//   BENCH_TIME s_scatter = bench_scatter_beside("copy");
//   BENCH_TURNS s_turns{&s_copy, &s_scatter};
//   const BENCH_FIGURE COPY_VS_SCATTER("copy_vs_scatter", 8, [] { return s_turns.median_ratio(0, 1); });
//
// A measurement is taken when a figure first asks for it, and once. The figure is plain arithmetic, so it may as well
// be the slowest of several or the quotient of two speed-ups. The times that a figure divides take turns
// (BENCH_TURNS), or their quotient moves with the machine's speed.
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

// Registers itself, and must live as long as the program.
class BENCH_FIGURE {
 public:
  BENCH_FIGURE(const std::string& name, double bound, std::function<double()> measure);
  BENCH_FIGURE(const BENCH_FIGURE&) = delete;
  BENCH_FIGURE& operator=(const BENCH_FIGURE&) = delete;

  // By name.
  static const std::map<std::string, const BENCH_FIGURE*>& all();

  // The value must not exceed it.
  double bound() const { return m_bound; }
  double measure() const { return m_measure(); }

 private:
  double m_bound;
  std::function<double()> m_measure;
};

// Something that is measured several times.
class BENCH_MEASUREMENT {
 public:
  BENCH_MEASUREMENT(const BENCH_MEASUREMENT&) = delete;
  BENCH_MEASUREMENT& operator=(const BENCH_MEASUREMENT&) = delete;
  virtual ~BENCH_MEASUREMENT() = default;

  // The first call takes the samples and prints them. Throws when the measurement fails.
  double median();

 protected:
  BENCH_MEASUREMENT(std::string name, const char* unit) : m_name(std::move(name)), m_unit(unit) {}

  const std::string& name() const { return m_name; }

 private:
  virtual std::vector<double> take_samples() = 0;

  std::string m_name;
  const char* m_unit;
  std::optional<double> m_median;
};

class BENCH_TURNS;

// Wall-clock nanoseconds of a Google Benchmark: per item where the body counts items, and else per iteration. The body
// is called again for each repetition, so it keeps a costly fixture in a static variable. It fails by throwing.
class BENCH_TIME final : public BENCH_MEASUREMENT {
 public:
  BENCH_TIME(std::string name, std::function<void(benchmark::State&)> body, int repetitions = 5);

 private:
  friend class BENCH_TURNS;

  std::vector<double> take_samples() override;
  std::vector<double> run(int repetitions) const;

  std::function<void(benchmark::State&)> m_body;
  int m_repetitions;
  BENCH_TURNS* m_turns = nullptr;
};

// Times that a figure divides, taken in turns: one repetition of each, then the next of each. A shared machine changes
// its speed from second to second (other work starts beside it, a processor is lent elsewhere), so times taken one
// after the other see different machines, and their quotient moves with it. The times of one turn see nearly the
// same, so a figure takes the median of the quotients of each turn. Its times refer to it, so it must live as long as
// the program.
class BENCH_TURNS {
 public:
  // All take the number of repetitions of the first.
  BENCH_TURNS(std::initializer_list<BENCH_TIME*> times);
  BENCH_TURNS(const BENCH_TURNS&) = delete;
  BENCH_TURNS& operator=(const BENCH_TURNS&) = delete;
  ~BENCH_TURNS() = default;

  // The median over the turns of `quotient(times)`, whose k-th time is that of the k-th measurement in the turn. The
  // measurements print their own medians first.
  double median_of(const std::function<double(const std::vector<double>& times)>& quotient);
  // The median over the turns of the `numerator`-th time divided by the `denominator`-th.
  double median_ratio(std::size_t numerator, std::size_t denominator);

 private:
  friend class BENCH_TIME;

  const std::vector<double>& samples_of(const BENCH_TIME* time);

  std::vector<BENCH_TIME*> m_times;
  std::vector<std::vector<double>> m_samples;  // by measurement, then by turn; empty until taken
};

// In a short run each measurement takes one sample, of as few iterations as it can, and a figure is one turn: the run
// shows that every figure can be measured, and its values mean nothing. Called before the first measurement.
void bench_set_short_run();

// Called after the loop: each iteration has handled that many items, such as bits.
void bench_count_items(benchmark::State& state, std::size_t items_per_iteration);

// The result of `body`, run in a fresh process each time: memory that earlier work has left to the allocator would hide
// the growth of the peak. Registers itself, and must live as long as the program.
//
//   BENCH_IN_CHILD s_memory("job_memory", [] { JOB job; return bench_peak_growth([&] { job.run(); }) / job.bytes(); });
class BENCH_IN_CHILD final : public BENCH_MEASUREMENT {
 public:
  // The program's option that makes it such a child; the measurement's name follows.
  static constexpr const char* OPTION = "--child";

  BENCH_IN_CHILD(std::string name, std::function<double()> body, int repetitions = 3);

  // The child's side: runs the body and prints its result as the last line.
  static void run_here(const std::string& name);

 private:
  std::vector<double> take_samples() override;

  std::function<double()> m_body;
  int m_repetitions;
};

// By how many bytes the resident memory, at its peak during `work`, exceeded that before it.
double bench_peak_growth(const std::function<void()>& work);

// A folder for the files of this run. It is removed when the program ends.
const std::string& bench_folder();

// The floor of all work on single bits, in nanoseconds per bit: a bare loop that writes a value bit and a defined bit
// for each entry of a table of positions. On one thread, and on all cores. A figure divides by it in turns.
BENCH_TIME& bench_scatter_time();
BENCH_TIME& bench_scatter_on_all_cores_time();
// The floor on one thread once more, named "scatter_beside_" and `name`, for the turns of another figure: a time takes
// turns with one set of times only.
BENCH_TIME bench_scatter_beside(const std::string& name);

// Measures figures, and ends with a line "NAME VALUE BOUND" for each. The exit status is 1 when a value exceeds its
// bound or a measurement fails, and 2 for bad usage. With --short, each figure is measured once and briefly, through
// the same code, and no bound is judged: it shows in well under a minute that every figure can run.

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "bench_figures.h"

namespace {

constexpr int STATUS_FAILED = 1;
constexpr int STATUS_USAGE = 2;

std::vector<std::string> all_names() {
  std::vector<std::string> names;
  for (const auto& entry : BENCH_FIGURE::all()) {
    names.push_back(entry.first);
  }
  return names;
}

// Whether all are within their bounds, or, when they are not judged, whether all were measured.
bool measure(const std::vector<std::string>& names, bool is_judged) {
  std::string summary;
  bool is_within_bounds = true;
  for (const std::string& name : names) {
    const BENCH_FIGURE& figure = *BENCH_FIGURE::all().at(name);
    const double value = figure.measure();
    summary += fmt::format("{} {:.3f} {}\n", name, value, figure.bound());
    is_within_bounds = is_within_bounds && (value <= figure.bound() || !is_judged);
  }
  fmt::print("\n{}", summary);
  return is_within_bounds;
}

}  // namespace

// The option table throws only if it contradicts itself; what a run throws is caught below.
// NOLINTNEXTLINE(bugprone-exception-escape)
int main(int argc, char** argv) {
  std::vector<std::string> names = all_names();
  std::string child;
  bool is_short = false;
  CLI::App options("Measures the figures that are named, or all of them.");
  options.add_option("NAME", names, "A figure")->check(CLI::IsMember(all_names()));
  options.add_flag("--short", is_short, "Measure each figure once, briefly, and judge no bound");
  options.add_option(BENCH_IN_CHILD::OPTION, child)->group("");
  try {
    options.parse(argc, argv);
    if (!child.empty()) {
      BENCH_IN_CHILD::run_here(child);
      return 0;
    }
    if (is_short) {
      bench_set_short_run();
    }
    return measure(names, !is_short) ? 0 : STATUS_FAILED;
  } catch (const CLI::ParseError& error) {
    return options.exit(error) == 0 ? 0 : STATUS_USAGE;
  } catch (const std::exception& error) {
    fmt::print(stderr, "Error: {}\n", error.what());
    return STATUS_FAILED;
  }
}

// Scripts on the large sample.

#include <memory>
#include <string>

#include "asm2_iscripting0.h"
#include "atcl_sys.h"
#include "bench_devices.h"
#include "bench_figures.h"
#include "host_package.h"
#include "msg_check.h"
#include "sample_devices.h"

namespace {

constexpr const char* DEVICE = "ov_large";
// The script in SET_UP counts to 256 by itself, so its loop and this number must change together.
// The last index it takes is 255 * 499 = 127245.
constexpr std::size_t CALLS = 256;

// Every 499th block has a bit to read, so that the calls go all over the device.
constexpr const char* SET_UP = R"(
  namespace import ::corvane::asm2::*
  set image [open_part [lindex [get_parts ov_large] 0]]
  set all [get_uids ov_large fabric]
  for {set i 0} {$i < 256} {incr i} {
    lappend uids [lindex $all [expr {$i * 499}]]
    set_bit $image [lindex $uids end] lut3_17 1
  }
  foreach command {get_bit noop} {
    proc loop_$command {image uids} "foreach uid \$uids { $command \$image \$uid lut3_17 }"
  }
)";

// The device's name is the same for every grid, so each has a directory of its own.
template <int EDGE>
void use_large_device() {
  // Every EDGE instantiates its own static object, so a grid is set up on its first call only. The
  // call to use() is repeated each time, as the other grid may have been in use since.
  static const BENCH_DEVICES s_devices("scripting" + std::to_string(EDGE), {sample_large_orvik(EDGE, EDGE)});
  s_devices.use();
}

void evaluate(Tcl_Interp* interpreter, const char* script) {
  if (Tcl_Eval(interpreter, script) != TCL_OK) {
    msg_fail("%s", Tcl_GetStringResult(interpreter));
  }
}

// Runs in the same kind of loop and with the same arguments as get_bit, so its time is that of the
// loop and the call alone.
int noop(ClientData /*data*/, Tcl_Interp* /*interpreter*/, int /*objc*/, Tcl_Obj* const* /*objv*/) { return TCL_OK; }

void run_loop(benchmark::State& state, const char* script) {
  use_large_device<8>();
  Tcl_FindExecutable(nullptr);
  const std::unique_ptr<Tcl_Interp, void (*)(Tcl_Interp*)> interpreter(Tcl_CreateInterp(), Tcl_DeleteInterp);
  host_provide_package(interpreter.get());
  Tcl_CreateObjCommand(interpreter.get(), "noop", noop, nullptr, nullptr);
  // Stays ahead of the timed loop. The loops are procs, whose bodies Tcl compiles once and keeps,
  // so the timed script is one short call.
  evaluate(interpreter.get(), SET_UP);
  for (auto _ : state) {
    evaluate(interpreter.get(), script);
  }
  bench_count_items(state, CALLS);
  // The interpreter is deleted on return, so both of these calls still run while it exists.
  asm2_get_iscripting0()->cleanup();
  atcl_set_interpreter(nullptr);
}

template <int EDGE>
void list_uids(benchmark::State& state) {
  use_large_device<EDGE>();
  // Counted outside the timed loop, since the number of uids depends on the grid.
  const std::size_t uids = asm2_get_iscripting0()->get_uids(DEVICE, "fabric").size();
  for (auto _ : state) {
    benchmark::DoNotOptimize(asm2_get_iscripting0()->get_uids(DEVICE, "fabric"));
  }
  bench_count_items(state, uids);
}

BENCH_TIME s_get_bit("tcl_get_bit", [](benchmark::State& state) { run_loop(state, "loop_get_bit $image $uids"); });
BENCH_TIME s_noop("tcl_noop", [](benchmark::State& state) { run_loop(state, "loop_noop $image $uids"); });
BENCH_TIME s_uids("get_uids", list_uids<8>);
BENCH_TIME s_uids_quarter("get_uids_16_sectors", list_uids<4>);

// The figures name the entries by their place here: 0 is get_bit, 1 is noop.
BENCH_TURNS s_get_bit_turns{&s_get_bit, &s_noop};
BENCH_TURNS s_uids_turns{&s_uids, &s_uids_quarter};

const BENCH_FIGURE GET_BIT_VS_NOOP("tcl_get_bit_vs_noop", 6, [] { return s_get_bit_turns.median_ratio(0, 1); });
const BENCH_FIGURE UIDS_GROWTH("uids_growth", 1.3, [] { return s_uids_turns.median_ratio(0, 1); });

}  // namespace

/*
 * Writes a figure's sample devices to disk once, then points the process at them on demand.
 */
#include "bench_devices.h"

#include "bench_figures.h"
#include "sample_writer.h"

BENCH_DEVICES::BENCH_DEVICES(const std::string& name, const std::vector<SAMPLE_DEVICE>& devices)
    : m_root(bench_folder() + "/" + name) {
  sample_write_devices(m_root, devices);
}

void BENCH_DEVICES::use() const { sample_use_devices(m_root); }

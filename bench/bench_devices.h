// The sample devices of a figure. The devices folder, the part catalogue and the registry of parts belong to the
// process, and each figure that uses devices makes its own current: a figure makes its own current again before each
// use, so that it runs the same whatever ran before it.
#pragma once

#include <string>
#include <vector>

#include "sample_device.h"

class BENCH_DEVICES {
 public:
  // Writes them, and their catalogue, into a folder of that name below bench_folder().
  BENCH_DEVICES(const std::string& name, const std::vector<SAMPLE_DEVICE>& devices);

  // Makes them the devices of this process, in place of any others.
  void use() const;
  const std::string& root() const { return m_root; }

 private:
  std::string m_root;
};

#pragma once

#include <vector>

#include "sample_device.h"
#include "test_support.h"

// Writes devices into a temporary folder, and makes them the only ones that are registered.
class SCOPED_DEVICES {
 public:
  explicit SCOPED_DEVICES(const std::vector<SAMPLE_DEVICE>& devices);
  ~SCOPED_DEVICES();

  const TEMP_FOLDER& folder() const { return m_folder; }

 private:
  TEMP_FOLDER m_folder;
};

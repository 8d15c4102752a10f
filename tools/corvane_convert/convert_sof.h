// A SOF as the converter reads it: its sectors, and the device whose parameter files lay out its bitstream.
#pragma once

#include <memory>
#include <string>

#include "pgmio_pof2.h"
#include "pof_io.h"

struct CONVERT_SOF {
  std::string m_part;
  std::string m_device;  // in lower case, such as "ov7"
  std::string m_family;  // in lower case, such as "orvik"
  std::unique_ptr<POF_IPROTOBUF> m_format;
  std::unique_ptr<POF_ISECTORS> m_sectors;
  // A SOF of the first generation has its sections instead, with the MCU and shadow options that no sector view has.
  std::unique_ptr<PGMIO_IPOF2_DATA> m_first_generation;

  // The file of that name in the device's directory.
  std::string get_device_file(const std::string& name) const;
};

// A missing, damaged or foreign file, or one of a part that the devices directory lacks, is an input error that names
// the file.
CONVERT_SOF convert_read_sof(const std::string& path);

// A SOF as the converter reads it: its sectors, and the device whose parameter files lay out its bitstream; and the
// mask file of a region of it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "convert_types.h"
#include "gen_names.h"
#include "pgmio_pof2.h"
#include "pof_io.h"

struct CONVERT_SOF {
  std::string m_path;    // as the user gave it; texts show it as shown_path() does
  std::string m_part;    // as the file stores it
  std::string m_device;  // in lower case, such as "ov7"
  std::string m_family;  // in lower case, such as "orvik"
  std::unique_ptr<POF_IPROTOBUF> m_format;
  std::unique_ptr<POF_ISECTORS> m_sectors;
  // A SOF of the first generation has its sections instead, with the MCU and shadow options that no sector view has.
  std::unique_ptr<PGMIO_IPOF2_DATA> m_first_generation;

  std::string shown_path() const { return gen_shown_text(m_path); }
  // The file of that name in the device's directory.
  std::string get_device_file(const std::string& name) const;
  // The bitstream's parameter files, in the device's directory: the family's, then the device's.
  std::vector<std::string> get_parameter_files() const;
};

// The parts of the catalogue whose devices have all their parameter files, as "OV7A1, BK6A1"; empty when none has.
std::string convert_parts_with_parameter_files();

// A missing, damaged or foreign file, or one of a part that the devices directory lacks, is an input error that names
// the file.
CONVERT_SOF convert_read_sof(const std::string& path);

// For a call that hands the SOF's data to the generator or processes it (`call`, such as "do_all_blocks"). The
// generator checks the data only as it makes frames of it, and where it refuses the data, the SOF is damaged or not of
// the device files: an input error that names the SOF, with the generator's own text after it.
void convert_require_sof_data(bool success, const CONVERT_SOF& sof, const char* call);

// The mask file (PMSF) of a partial-reconfiguration region: which bits of each CORE sector's CRAM and ERAM the region
// holds.
struct CONVERT_REGION {
  std::string m_path;  // as the user gave it; texts show it as shown_path() does
  std::string m_name;
  std::unique_ptr<POF_IPROTOBUF> m_format;
  std::unique_ptr<POF_ISECTORS> m_sectors;
  std::string shown_path() const { return gen_shown_text(m_path); }
  // Where the bits under its masks are not the SOF's, in the order of its sectors.
  std::vector<CONVERT_REGION_DIFFERENCE> m_differences;

  // The mask (CRAM_MASK or ERAM_MASK) of the CORE sector at x, y, or null when it sets no bit.
  const POF_ISECTION* get_mask(std::uint32_t x, std::uint32_t y, POF_SECTION_TYPE mask) const;
};

// A missing, damaged or cut file, one of another kind or of another part than the SOF's, and one whose region has no
// bit of CRAM or ERAM, are input errors that name the file. So are, where the region's masks have bits, a sector or a
// memory that the SOF lacks or marks absent, and bits outside the masks. Bits under the masks that are not the SOF's
// are no error: they are counted in `m_differences`.
CONVERT_REGION convert_read_region(const std::string& path, const CONVERT_SOF& sof);

// The part that the header of the mask file at `path` names, where it is another than the SOF's; empty where it is the
// same, and where the header cannot be read (which convert_read_region would say).
std::string convert_other_part_of_region(const std::string& path, const CONVERT_SOF& sof);

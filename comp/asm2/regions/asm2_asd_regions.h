// The regions of advanced SEU detection: for each ASD partition, the CRAM bits of the design that it depends on, in
// masks that the bit listener lends. They write the sensitivity map (SMH) that the device's SEU detection reads.
#pragma once

#include <cstdint>
#include <memory>

#include "asm2_ibit_listener.h"
#include "regions/asm2_iregions.h"

class ASM2_IASD_PARTITIONS;
class ASM2_IDEVICE;
class ASM2_ITYPE_DEVICE;
class FIO_PATH;

class ASM2_IASD_REGION : public ASM2_IREGION {
 public:
  // The partition's tag, 0 for the root region.
  virtual int get_tag() const = 0;
};

// The check points, in the working directory.
constexpr char ASM2_ASD_CHECK_POINTS_FILE[] = "asd_check_points.txt";

class ASM2_IASD_REGIONS : public ASM2_IREGIONS {
 public:
  static constexpr std::uint32_t NO_SMH = 0xFFFFFFFF;

  virtual ASM2_IASD_REGION& get_asd_region(int index) = 0;

  // Writes the map and gives its SEU sensitivity ID, or NO_SMH when none was written. A failed write is posted.
  virtual std::uint32_t generate_smh(const ASM2_IDEVICE& device, const FIO_PATH& path) const = 0;

  // Writes ASM2_ASD_CHECK_POINTS_FILE: at least `count` set bits of each region, picked at random,
  // with their device coordinates, for tests of the device to flip. Not for Velshar.
  virtual void generate_smh_validation_data(const ASM2_ITYPE_DEVICE& type_device,
                                            const ASM2_IASD_PARTITIONS& partitions, int count) const = 0;
};

// One region for each ASD partition, over the listener's masks, which must outlive them.
std::unique_ptr<ASM2_IASD_REGIONS> vantor_create_asd_regions(ASMM_IDEVICE& device,
                                                             const ASM2_IBIT_LISTENER::IMASKS& masks,
                                                             const ASM2_IASD_PARTITIONS& partitions);

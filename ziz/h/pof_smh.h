// Sensitivity maps (SMH) of the second generation: for each ASD region, the CRAM bits that it depends on.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <utility>

#include "export_sys.h"
#include "pof_sys.h"

CORVANE_PLATFORM_BEGIN

// A finished map.
class POF_ISMH {
 public:
  virtual ~POF_ISMH() = default;

  // The whole file.
  virtual std::span<const std::uint8_t> get_data() const = 0;

  // The bits that are set in any image.
  virtual std::uint64_t get_num_sensitive_bits() const = 0;
  virtual std::uint64_t get_num_sensitive_bits(int image) const = 0;
  // The CRAM bits of the whole device.
  virtual std::uint64_t get_num_cram_bits() const = 0;
};

// A map in the making: one image of the device's sectors for each region, perhaps none. An index outside its range
// throws std::out_of_range.
class POF_ISMH_SECTORS {
 public:
  virtual ~POF_ISMH_SECTORS() = default;

  // The layout of every image, which also numbers the sectors.
  virtual const POF_ITYPE_SECTORS& get_type() const = 0;
  // Null when the device's coordinates are those of the file.
  virtual const POF_ISWIZZLE* get_swizzle() const = 0;

  virtual int get_n_images() const = 0;
  virtual int get_n_sectors() const = 0;
  virtual POF_ISECTIONS& get_sector(int image, int index) = 0;
  // Labels an image with the tag of its region.
  virtual void set_tag(int image, std::uint32_t tag) = 0;

  // The map of the images as they are now. The caller owns it.
  [[nodiscard]] virtual POF_ISMH* create_smh(std::string_view part_name) const = 0;
};

CORVANE_PLATFORM_END

// The large sample of ostrel's figures: core sectors of 2 Mbit of CRAM, about one bit in ten set, nearly all in the
// narrow IP types that have 2D libraries, and the sample's IO, PIO, AIB, UIB and HSSI sectors beside them, whose
// sections are as dense.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "fbgen_igen.h"
#include "pcf/sample_core_pcf.h"
#include "sample_device.h"
#include "stream_memories.h"
#include "stream_sector.h"

class BENCH_LARGE_DEVICE {
 public:
  // Its parameter files go into a folder of that name below bench_folder().
  BENCH_LARGE_DEVICE(const std::string& name, NPCF_FAMILY_TYPE family, NPCF_DEVICE_TYPE device, std::uint32_t columns,
                     std::uint32_t rows);

  std::uint32_t sector_count() const { return static_cast<std::uint32_t>(m_images.size()); }
  // Of the frames that are sent, and of the images.
  std::size_t bits_sent() const;
  std::size_t image_bytes() const;
  // Of one sector's CRAM image.
  std::uint32_t sector_image_bits() const { return m_cram.image_bits(); }

  // The path of its device file.
  std::string device_pcf() const { return m_folder + "/" + m_pcfs.device_file(); }
  // Its device type as the part catalogue names it, whose family gives the layout: "ov7".
  const std::string& device_name() const { return m_pcfs.device_file(); }
  // Loaded, with the switches in every sector, and with an image in every sector.
  std::unique_ptr<FBGEN_IGEN> make_generator(const FBGEN_MGR_PARAM& switches) const;
  // The place of an image's sector in the array, and the sector.
  std::pair<std::uint32_t, std::uint32_t> place(std::uint32_t image) const {
    return {image % m_columns, image / m_columns};
  }
  FBGEN_IMBLOCK* sector(FBGEN_IGEN& gen, std::uint32_t image) const;
  // The sectors of a memory other than CRAM that have an image, as the converter hands them to the planner.
  std::vector<STREAM_SECTOR> periphery_sectors(FBGEN_IGEN& gen, const STREAM_MEMORY& memory) const;

 private:
  // A section of a sector around the core, and the memory that takes it.
  struct PERIPHERY_IMAGE {
    const STREAM_MEMORY* m_memory;
    std::uint32_t m_x;
    std::uint32_t m_y;
    std::uint32_t m_bits;
    std::vector<std::uint8_t> m_data;
  };

  std::string m_folder;
  SAMPLE_CRAM_GEOMETRY m_cram;
  std::uint32_t m_columns;
  SAMPLE_PCF_SET m_pcfs;
  std::vector<std::vector<std::uint8_t>> m_images;
  std::vector<PERIPHERY_IMAGE> m_periphery;

  // The image of the section `section` of a sector around the core of the kind `kind`, for the memory of
  // `block_type`; none for a sector of another kind.
  void add_periphery_image(const SAMPLE_DEVICE& around, const SAMPLE_SECTOR& sector, POF_SECTOR_TYPE kind,
                           std::uint32_t block_type, SAMPLE_KIND section, std::mt19937& random);
};

// Builders of parameter files. A device with two sectors, each with a CRAM block, takes a few lines:
//
//   SAMPLE_PCF_SET pcfs(NPCF_FAMILY_ORVIK, NPCF_DEVICE_OV7);
//   pcfs.family().top_level_headers();
//   pcfs.add_array(2, 1);
//   pcfs.sector_family().sector_headers().data_block(NPCF_BLOCK_CRAM, {NPCF_FRAME_OV_CRAM});
//   pcfs.sector_device().parameter(NPCF_BLOCK_CRAM, NPCF_PARAMETER_CRAM_FRAME_COUNT, {8});
//   pcfs.write(directory);
//
// They check nothing, so that a test can describe a faulty device too. What they have no operation for is set through
// info().
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "npcf_data_export.h"
#include "pb_sys.h"

// The width of each IP type, plain and in S4 codes. The decompressor has them built in, so every device states the
// same.
inline constexpr std::array<std::uint32_t, 17> SAMPLE_IP_BITS{48, 48, 96, 96, 96, 96, 96, 16,   96,
                                                              40, 8,  16, 16, 24, 32, 0,  20480};
inline constexpr std::array<std::uint32_t, 17> SAMPLE_IP_S4_BITS{64, 64, 128, 128, 192, 128, 192, 64,   128,
                                                                 64, 64, 64,  64,  64,  64,  0,   20480};

// Writes records as a file from which the loader makes the same records again.
void sample_write_pcf(const std::string& path, const NPCF_INFO& info, PB_FORM form = PB_FORM::BINARY);

// An option of `bit_size` bits whose default is `value`.
NPCF_OB_DATA sample_option(NPCF_OB_DATA_TYPE type, std::uint32_t bit_index, std::uint32_t bit_size,
                           std::uint64_t value = 0);

// A value that lies in one piece at the start of a block of 32-bit words.
NPCF_DYN_DATA sample_dyn_data(NPCF_DYN_DATA_TYPE type, std::uint32_t bit_size, std::vector<NPCF_OB_DATA> options);

// A family file. Each operation appends blocks.
class SAMPLE_FAMILY_PCF {
 public:
  explicit SAMPLE_FAMILY_PCF(NPCF_FAMILY_TYPE family, std::uint32_t data_width = 32);

  SAMPLE_FAMILY_PCF& block(NPCF_BLOCK_DESCRIPTOR descriptor);
  // Without a CRC, and filled with zeros.
  SAMPLE_FAMILY_PCF& static_block(NPCF_BLOCK_TYPE type, std::uint32_t words, std::vector<NPCF_DYN_DATA> dyn_data = {});
  SAMPLE_FAMILY_PCF& data_block(NPCF_BLOCK_TYPE type, const NPCF_FRAME_DESCRIPTION& frame,
                                std::vector<NPCF_INSTRUCTION> instructions = {});

  // The packet headers of frames: CNOC_HEADER, CNT_HEADER and ERAM_HEADER.
  SAMPLE_FAMILY_PCF& sector_headers();
  // The header of a bead-bus chain, BBUS_HEADER: one word of the chain's length, channel, operation, type and ack.
  SAMPLE_FAMILY_PCF& bbus_header();
  // Those, and what groups need: COMP_FRAME_HDR, ACTION_HDR, SECTOR_GROUP_ACTION, SECTOR_GROUP_HALF, DC_THREAD_PARAMS.
  SAMPLE_FAMILY_PCF& top_level_headers();

  NPCF_FAMILY_INFO& info() { return m_info; }
  const NPCF_FAMILY_INFO& info() const { return m_info; }
  void write(const std::string& path, PB_FORM form = PB_FORM::BINARY) const;

 private:
  NPCF_FAMILY_INFO m_info;
};

// A device file. A parameter or argument replaces an earlier one of the same block and type.
class SAMPLE_DEVICE_PCF {
 public:
  // It starts with one parameter of no block, since a device file must have one.
  SAMPLE_DEVICE_PCF(NPCF_FAMILY_TYPE family, NPCF_DEVICE_TYPE device);

  // The entries get the offsets 0, 1, 2 and so on.
  SAMPLE_DEVICE_PCF& parameter(NPCF_BLOCK_TYPE block, NPCF_PARAMETER_TYPE type,
                               const std::vector<std::uint32_t>& values);
  SAMPLE_DEVICE_PCF& named_parameter(NPCF_BLOCK_TYPE block, NPCF_PARAMETER_TYPE type,
                                     const std::vector<std::pair<std::string, std::uint32_t>>& entries);

  // `values` holds the rows back to back.
  SAMPLE_DEVICE_PCF& argument(NPCF_BLOCK_TYPE block, NPCF_ARGUMENT_TYPE type, std::uint32_t width,
                              std::vector<std::uint32_t> values);
  SAMPLE_DEVICE_PCF& byte_argument(NPCF_BLOCK_TYPE block, NPCF_ARGUMENT_TYPE type, std::uint32_t width,
                                   std::vector<std::uint8_t> values);
  // An argument of one row, such as a map.
  SAMPLE_DEVICE_PCF& row_argument(NPCF_BLOCK_TYPE block, NPCF_ARGUMENT_TYPE type, std::vector<std::uint32_t> row);

  // What 2D prediction asks of a block: BROW_SIZE, BROW_FRAME_SIZE, IP_INFO and the two tables of IP widths.
  SAMPLE_DEVICE_PCF& two_d_layout(NPCF_BLOCK_TYPE block, std::uint32_t rows, std::uint32_t frames_per_row,
                                  std::vector<std::uint32_t> ip_types);

  SAMPLE_DEVICE_PCF& option_override(NPCF_OB_DATA option);
  SAMPLE_DEVICE_PCF& s4_list(S4_SII_LIST list);

  NPCF_DEVICE_INFO& info() { return m_info; }
  const NPCF_DEVICE_INFO& info() const { return m_info; }
  void write(const std::string& path, PB_FORM form = PB_FORM::BINARY) const;

 private:
  NPCF_DEVICE_INFO m_info;
};

// All files of one device: its family file, its device file, and the files of its sectors under the names that the
// generator looks for. The references that it hands out live as long as it does.
class SAMPLE_PCF_SET {
 public:
  // The files are named after the two types in lower case: "orvik_family_npcf" and "ov7".
  SAMPLE_PCF_SET(NPCF_FAMILY_TYPE family, NPCF_DEVICE_TYPE device, std::uint32_t data_width = 32);

  SAMPLE_FAMILY_PCF& family() { return m_family; }
  SAMPLE_DEVICE_PCF& device() { return m_device; }

  const std::string& family_file() const { return m_family_file; }
  const std::string& device_file() const { return m_device_file; }
  SAMPLE_PCF_SET& family_file(std::string name);
  SAMPLE_PCF_SET& device_file(std::string name);

  // Appends a sector array to the family, and gives the device its ARRAY_COUNT, ARRAY_TYPE and CNOC_ADDRESSES. All its
  // sectors are of type 1 in SECTOR_ARRAY and of type 0 in other arrays. The one at (x, y) has the CNOC address
  // (x + 1, y + 3), so that a mix-up shows, on the first bus and with no delay. To change any of that, give device()
  // the parameter or argument again.
  SAMPLE_PCF_SET& add_array(std::uint32_t columns, std::uint32_t rows, NPCF_BLOCK_TYPE array = NPCF_BLOCK_SECTOR_ARRAY);

  // The family file of an array's sectors, the device file of the type that add_array gives them, and that of the type
  // with the given name ("f1" is type 2 of Orvik). Each is made, empty, on first use.
  SAMPLE_FAMILY_PCF& sector_family(NPCF_BLOCK_TYPE array = NPCF_BLOCK_SECTOR_ARRAY);
  SAMPLE_DEVICE_PCF& sector_device(NPCF_BLOCK_TYPE array = NPCF_BLOCK_SECTOR_ARRAY);
  SAMPLE_DEVICE_PCF& sector_device(const std::string& type_name, NPCF_BLOCK_TYPE array = NPCF_BLOCK_SECTOR_ARRAY);

  // Into a directory that exists.
  void write(const std::string& directory, PB_FORM form = PB_FORM::BINARY) const;

 private:
  SAMPLE_FAMILY_PCF m_family;
  SAMPLE_DEVICE_PCF m_device;
  std::string m_family_file;
  std::string m_device_file;
  std::map<std::string, SAMPLE_FAMILY_PCF> m_sector_families;  // by file name
  std::map<std::string, SAMPLE_DEVICE_PCF> m_sector_devices;
};

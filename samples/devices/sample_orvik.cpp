#include "devices/sample_core.h"
#include "devices/sample_periphery.h"
#include "sample_devices.h"

namespace {

using enum IASMMDB_PARSE_SECTION_TYPE;

// A "fabric" block is a square of this many frames and addresses.
constexpr std::uint32_t FABRIC_EDGE = 32;

// Two sectors with RAM, one with a HIPI section in its place, and a hole at (1, 1).
void add_core(SAMPLE_DEVICE& device, const SAMPLE_MEMORY_GEOMETRY& cram) {
  SAMPLE_CORE_GEOMETRY geometry{cram, sample_eram_geometry(3, 2, {0}), {48, 21, 70}};
  sample_add_core_block_types(device);
  sample_add_core_sector_type(device, "default", geometry);

  geometry.m_eram = {};
  device.add_block_type("hard_interface").in_section(HIPI, 4).add_vector("delay", 8);
  sample_add_core_sector_type(device, "core_hipi", geometry)
      .add_section(HIPI, 6, 12)
      .place("interface0", "hard_interface", {{HIPI, 1, 4}});

  sample_add_core_sector(device, 0, 0, "default", sample_core_uid_prefix(0, 0));
  sample_add_core_sector(device, 0, 1, "core_hipi", sample_core_uid_prefix(0, 1));
  sample_add_core_sector(device, 1, 0, "default", sample_core_uid_prefix(1, 0));
}

// The NoC's PLL, the first lane and the memory port fill some of the registers; the rest are the user's.
void add_acr(SAMPLE_DEVICE& device) {
  device.m_acr_steps = {{.m_first = 0x1000, .m_last = 0x10FF, .m_seq_num = 1, .m_action = 1},
                        {.m_first = 0x2000, .m_last = 0x2FFF, .m_seq_num = 2, .m_action = 3}};
  device.m_acr_sources = {
      {.m_uid = "top_nocssmpll", .m_section = "dvmm2", .m_offset = 4, .m_size = 8, .m_address = 0x1000},
      {.m_uid = "hssi0a_lane", .m_section = "dvmm2", .m_offset = 8, .m_size = 4, .m_address = 0x1008},
      {.m_uid = "uib_port", .m_section = "ahb", .m_offset = 12, .m_size = 4, .m_address = 0x2000},
  };
}

// 14 vectors of 64 bits and 32 enumerations of 4.
void add_fabric(SAMPLE_DEVICE& device) {
  constexpr int NUM_LUTS = 14;
  constexpr int NUM_SELECTS = 31;
  SAMPLE_BLOCK_TYPE& fabric = device.add_block_type("fabric").in_section(CRAM, FABRIC_EDGE);
  for (int lut = 0; lut < NUM_LUTS; ++lut) {
    fabric.add_vector("lut" + std::to_string(lut), 64);
  }
  for (int select = 0; select < NUM_SELECTS; ++select) {
    fabric.add_enumeration("select" + std::to_string(select),
                           {{"OFF", "0000"}, {"IN0", "1000"}, {"IN1", "0100"}, {"IN2", "0010"}, {"IN3", "0001"}});
  }
  fabric.add_enumeration("freeze", {{"OFF", "0000"}, {"ON", "1000", {"FREEZE"}}});
}

}  // namespace

SAMPLE_DEVICE sample_orvik() {
  SAMPLE_DEVICE device("ov7", "orvik");
  const std::map<std::string, std::string> variant_a{{"HSSI_0_0", "serdes_a"}};
  const std::map<std::string, std::string> variant_b{{"HSSI_0_0", "serdes_b"}};
  device.m_parts = {
      {.m_user_string = "OV7A1", .m_fenra_types = variant_a},
      {.m_user_string = "OV7-B2", .m_debug_string = "OV7B2", .m_fenra_types = variant_b, .m_is_preliminary = true},
      {.m_user_string = "OV7L1", .m_derived_device = "ov7l", .m_fenra_types = variant_a},
  };
  add_core(device, {.m_num_rows = 8,
                    .m_frames_per_row = 8,
                    .m_frame_bits = 512,
                    .m_spare_rows = {0, 4},
                    .m_data_registers = {320, 192}});
  sample_add_io_sectors(device);
  sample_add_transceiver_sectors(device);
  sample_add_uib_sector(device);
  sample_add_noc_sectors(device);
  add_acr(device);
  return device;
}

SAMPLE_DEVICE sample_ragged_orvik() {
  SAMPLE_DEVICE device("ov3", "orvik");
  device.m_parts = {{"OV3A1"}};
  add_core(device, {.m_num_rows = 5, .m_frames_per_row = 5, .m_frame_bits = 91});
  sample_add_io_sectors(device);
  return device;
}

SAMPLE_DEVICE sample_large_orvik(int columns, int rows) {
  const SAMPLE_MEMORY_GEOMETRY cram{.m_num_rows = 64,
                                    .m_frames_per_row = FABRIC_EDGE,
                                    .m_frame_bits = 1024,
                                    .m_spare_rows = {0},
                                    .m_data_registers = {512, 512}};
  SAMPLE_DEVICE device("ov_large", "orvik");
  add_fabric(device);
  SAMPLE_SECTOR_TYPE& type = device.add_sector_type("default").add_section(cram.make_section(CRAM));
  for (const std::uint32_t frame : cram.get_usable_rows()) {
    for (std::uint32_t address = 0; address < cram.m_frame_bits; address += FABRIC_EDGE) {
      type.place("fabric" + std::to_string(type.m_placements.size()), "fabric", {{CRAM, frame, address}});
    }
  }
  for (int x0 = 0; x0 < columns; ++x0) {
    for (int x1 = 0; x1 < rows; ++x1) {
      device.add_sector(POF_SECTOR_TYPE::CORE, x0, x1, "default").m_uid_prefix = sample_core_uid_prefix(x0, x1);
    }
  }
  return device;
}

#include "sample_devices.h"

#include "devices/sample_core.h"
#include "devices/sample_periphery.h"

SAMPLE_DEVICE sample_brismark() {
  SAMPLE_DEVICE device("bk6", "brismark");
  device.m_cnoc_buses = 4;
  device.m_parts = {{.m_user_string = "BK6A1", .m_fenra_types = {{"HSSI_0_0", "serdes_a"}}}};
  sample_add_core_block_types(device);
  sample_add_core_sector_type(device, "default",
                              {.m_cram = {.m_num_rows = 4,
                                          .m_frames_per_row = 32,
                                          .m_frame_bits = 384,
                                          .m_spare_rows = {2},
                                          .m_data_registers = {256, 128}},
                               .m_eram = sample_eram_geometry(3, 2, {1}),
                               .m_bead_chains = {48, 30}});
  for (const int x0 : {0, 1}) {
    for (const int x1 : {0, 1}) {
      sample_add_core_sector(device, x0, x1, "default", sample_core_uid_prefix(x0, x1));
    }
  }
  sample_add_io_sectors(device);
  sample_add_transceiver_sectors(device);
  sample_add_pctrl_sector(device);
  return device;
}

SAMPLE_DEVICE sample_maudric() {
  SAMPLE_DEVICE device("md2", "maudric");
  device.m_parts = {{"MD2A1"}};
  sample_add_core_block_types(device);
  sample_add_core_sector_type(
      device, "default",
      {.m_cram = {.m_num_rows = 4, .m_frames_per_row = 8, .m_frame_bits = 128, .m_data_registers = {64, 64}},
       .m_eram = sample_eram_geometry(2, 2),
       // Ten periphery chains, then three clock chains.
       .m_bead_chains = {40, 21, 64, 33, 16, 57, 24, 70, 19, 32, 48, 48, 36}});
  sample_add_core_sector(device, 0, 0, "default", "");
  return device;
}

SAMPLE_DEVICE sample_korrigan() {
  SAMPLE_DEVICE device("kg1", "korrigan");
  device.m_parts = {{.m_user_string = "KG1A1", .m_is_supported = false}};
  device.m_has_files = false;
  return device;
}

std::vector<SAMPLE_DEVICE> sample_devices() {
  return {sample_orvik(),   sample_ragged_orvik(), sample_brismark(),
          sample_maudric(), sample_velshar(),      sample_korrigan()};
}

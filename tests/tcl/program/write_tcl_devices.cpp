// Writes the device that the Tcl tests' expected values are worked out from. No section is square, so that swapped
// coordinates show.

#include "sample_devices.h"
#include "sample_writer.h"

namespace {

using enum IASMMDB_PARSE_SECTION_TYPE;

SAMPLE_DEVICE tiny_device() {
  SAMPLE_DEVICE device("tiny", "orvik");
  device.m_icd_device = "tiny_die";
  device.m_parts = {{.m_user_string = "tiny_a", .m_fenra_types = {{"HSSI_0_0", "slow"}}},
                    {.m_user_string = "tiny_b", .m_fenra_types = {{"HSSI_0_0", "fast"}}, .m_is_preliminary = true}};

  // In CRAM, data bit 0 holds mask_0 to mask_3; data bit 1 holds mode_0, mode_1, hidden_0 and nothing.
  device.add_block_type("lut")
      .in_section(CRAM, 4)
      .add_vector("mask", 4)
      .add_enumeration("mode", {{"OFF", "00"}, {"ON", "1h"}})
      .add_enumeration("force", {{"NO", "-"}, {"YES", "1"}}, {"mode_0"})
      .add_vector("hidden", 1)
      .add_enumeration("note", {{"NONE", ""}})
      .in_section(CFF)
      .add_vector("flag", 1)
      .abit("hidden_0")
      .m_is_excluded = true;
  device.add_block_type("pad").in_section(IOCSR).add_vector("drive", 2);

  SAMPLE_SECTOR_TYPE& core = device.add_sector_type("default");
  core.add_section(CRAM, 6, 8).add_section(CFF, 7).add_section(ERAM, 3, 5).add_section(MCU, 9).add_section(BEADBUS, 11);
  core.add_section(DVMM2, 3, 32).add_section(AXI4LITE, 2, 32).add_section(AHB, 3, 8).add_section(VDMM0, 4, 6);
  core.place("lut0", "lut", {{CRAM, 2, 4}, {CFF, 3}});
  core.place("lut1", "lut", {{CRAM, 0, 0}});
  core.place("lut2", "lut", {{CRAM, 4, 0}}).m_is_unlisted = true;
  device.add_sector(POF_SECTOR_TYPE::CORE, 0, 0, "default");
  device.add_sector(POF_SECTOR_TYPE::CORE, 1, 1, "default");

  for (const std::string variant : {"slow", "fast"}) {
    device.add_sector_type(variant).add_section(IOCSR, 10).place(variant + "_pad", "pad", {{IOCSR, 4}});
    device.add_sector(POF_SECTOR_TYPE::HSSI, 0, 0, variant, variant);
  }
  return device;
}

}  // namespace

int main(int /*argc*/, char** argv) { sample_write_devices(argv[1], {tiny_device(), sample_velshar()}); }

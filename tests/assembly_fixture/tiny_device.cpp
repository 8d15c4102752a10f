#include "tiny_device.h"

SAMPLE_DEVICE tiny_device(const std::string& name, const std::string& family, int sectors) {
  constexpr SAMPLE_KIND CRAM = SAMPLE_KIND::CRAM;
  constexpr std::uint32_t ROW_BITS = 8;

  SAMPLE_DEVICE device(name, family);
  SAMPLE_BLOCK_TYPE& lut = device.add_block_type("lut").in_section(CRAM, ROW_BITS);
  lut.add_vector("mask", 4)
      .add_enumeration("mux/select", {{"OFF", "00"}, {"LEFT", "10", {"FREEZE"}}, {"RIGHT", "01"}})
      .add_enumeration("keep", {{"LOW", "l"}, {"HIGH", "h"}})
      .add_enumeration("pull", {{"NONE", "-"}, {"ZERO", "0"}}, {"keep_0"})
      .add_enumeration("force", {{"NONE", "-"}, {"ONE", "1"}}, {"keep_0"})
      .add_enumeration("loan/mode", {{"PLAIN", "0"}, {"A__B", "1"}});
  lut.attribute("loan/mode").m_is_lent = true;

  device.add_block_type("pin").in_section(CRAM, ROW_BITS).add_vector("drive", 2).m_has_intent = false;
  device.add_block_type("cs_css").in_section(CRAM, ROW_BITS).add_vector("first", 2).add_vector("second", 2);
  device.add_block_type("blank").in_section(CRAM, ROW_BITS).add_bit("spare");

  SAMPLE_SECTOR_TYPE& core = device.add_sector_type("default").add_section(CRAM, 8, ROW_BITS);
  core.place("lut0", "lut", {{CRAM, 0}});
  core.place("overlay", "lut", {{CRAM, 0}});
  core.place("lut1", "lut", {{CRAM, 1}});
  core.place("twin", "lut", {{CRAM, 2}});
  core.place("twin", "lut", {{CRAM, 3}});
  core.place("pin0", "pin", {{CRAM, 4}});
  core.place("css0", "cs_css", {{CRAM, 5}});
  core.place("blank0", "blank", {{CRAM, 6}});
  for (int x1 = 0; x1 < sectors; ++x1) {
    device.add_sector(POF_SECTOR_TYPE::CORE, 0, x1, "default");
  }
  return device;
}

std::string instance_text(const std::string& uid, const std::string& type, const std::vector<std::string>& settings) {
  std::string text = "instance { uid: '" + uid + "' type: '" + type + "'\n";
  for (const std::string& setting : settings) {
    const std::size_t equals = setting.find('=');
    const std::string value = setting.substr(equals + 1);
    const char* field = value.starts_with('0') || value.starts_with('1') ? "bits" : "value";
    text += "  attribute { name: '" + setting.substr(0, equals) + "' " + field + ": '" + value + "' }\n";
  }
  return text + "}\n";
}

std::string sector_text(const std::string& name, const std::string& instances) {
  return "sector { name: '" + name + "'\n" + instances + "}\n";
}

std::string design_text(const std::string& body, const std::string& device) {
  return "part: '" + device + "_part'\n" + body;
}

std::string core_design_text(const std::string& instances) { return design_text(sector_text("CORE_0_0", instances)); }

#include "devices/sample_core.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

using enum IASMMDB_PARSE_SECTION_TYPE;

// Every CRAM block is this many addresses wide.
constexpr std::uint32_t COLUMN_WIDTH = 8;

void add_logic(SAMPLE_DEVICE& device) {
  SAMPLE_BLOCK_TYPE& logic = device.add_block_type("logic").in_section(CRAM, COLUMN_WIDTH);
  logic.add_vector("lut_mask", 16)
      .add_enumeration("mode", {{"NORMAL", "00"}, {"ARITHMETIC", "10"}, {"LUTRAM", "11", {"LUTRAM"}}})
      .add_enumeration("freeze", {{"OFF", "0"}, {"ON", "1", {"FREEZE"}}})
      .add_enumeration("latch", {{"TRANSPARENT", "0"}, {"LATCH_OFF", "1", {"LATCHOFF"}}})
      .add_enumeration("preconfigure", {{"OFF", "00"}, {"ON", "11", {"PRECFG"}}})
      .add_enumeration("test_mode", {{"OFF", "0"}, {"ON", "1", {"FREEZE"}}})
      // The clock gate is weakly off until the enable turns it on.
      .add_enumeration("ff/clock", {{"CLK0", "0l"}, {"CLK1", "1l"}}, {"ff_clock", "ff_gate"})
      .add_enumeration("ff/enable", {{"OFF", "0l"}, {"ON", "11"}}, {"ff_enable", "ff_gate"})
      .add_enumeration("ff/reset", {{"SYNC", "0"}, {"ASYNC", "1"}}, {"ff_reset"});
  logic.abit("ff_reset").m_is_inverted = true;
  logic.abit("test_mode_0").m_is_excluded = true;
  // Listed in another order than the bits, so that an index of one never passes for an index of the other.
  std::ranges::reverse(logic.m_abits);
}

void add_ram(SAMPLE_DEVICE& device) {
  SAMPLE_BLOCK_TYPE& ram = device.add_block_type("ram").in_section(CRAM, COLUMN_WIDTH);
  ram.add_enumeration("width", {{"X10", "00"}, {"X20", "10"}, {"X40", "01"}})
      .add_enumeration("freeze", {{"OFF", "0"}, {"ON", "1", {"FREEZE_RAM"}}})
      .add_enumeration("power", {{"UP", "0"}, {"DOWN", "1", {"POWERDOWN"}}});
  // The block takes its whole memory, but only the first two words can be preset.
  ram.in_section(ERAM, SAMPLE_RAM_WORD_BITS).add_vector("init", 2 * SAMPLE_RAM_WORD_BITS);
  ram.section(ERAM).m_data_width = SAMPLE_RAM_WORDS;
}

void add_router(SAMPLE_DEVICE& device) {
  SAMPLE_BLOCK_TYPE& router = device.add_block_type("router").in_section(CRAM, COLUMN_WIDTH);
  router.add_enumeration("bypass", {{"OFF", "00"}, {"LOW", "10", {"BYPASS"}}, {"HIGH", "01", {"BYPASS_HIGH"}}})
      .add_enumeration("row_clock", {{"RUN", "0"}, {"HOLD", "1", {"FREEZE_ROWCLK"}}})
      .add_enumeration("anchor/select", {{"OFF", "0"}, {"ON", "1", {"STATIC"}}})
      .add_prefix("anchor");
  for (const std::string mux : {"mux0", "mux1", "mux2"}) {
    router.add_enumeration(mux + "/select", {{"OFF", "000"}, {"IN0", "100"}, {"IN1", "010"}, {"IN2", "001"}})
        .add_prefix(mux);
  }
  router.m_empty_children = {"spare_mux"};
}

void add_clock_blocks(SAMPLE_DEVICE& device) {
  SAMPLE_BLOCK_TYPE& spine = device.add_block_type("clock_spine").in_section(CRAM, COLUMN_WIDTH);
  spine.add_enumeration("drive", {{"WEAK", "0"}, {"STRONG", "1"}})
      .add_enumeration("tap/select", {{"NONE", "00"}, {"LEFT", "10"}, {"RIGHT", "01"}});
  spine.attribute("tap/select").m_is_lent = true;

  device.add_block_type("clock_tap")
      .in_section(CRAM, COLUMN_WIDTH)
      .add_enumeration("enable", {{"OFF", "0"}, {"ON", "1"}});
  device.add_block_type("bead").in_section(BEADBUS).add_vector("pattern", 16);
}

void place_cram_blocks(SAMPLE_SECTOR_TYPE& type, const SAMPLE_MEMORY_GEOMETRY& cram) {
  constexpr std::array<std::pair<const char*, const char*>, 10> FIRST_ROW{{
      {"lab0", "logic"},
      {"lab1", "logic"},
      {"lab2", "logic"},
      {"lab3", "logic"},
      {"router0", "router"},
      {"router1", "router"},
      {"spine", "clock_spine"},
      {"tap0", "clock_tap"},
      {"tap1", "clock_tap"},
      {"probe0", "probe"},
  }};
  const std::vector<std::uint32_t> rows = cram.get_usable_rows();
  std::uint32_t address = 0;
  for (const auto& [uid, block_type] : FIRST_ROW) {
    type.place(uid, block_type, {{CRAM, rows.at(0), address}});
    address += COLUMN_WIDTH;
  }
  type.place("twin", "logic", {{CRAM, rows.at(1), 0}});
  type.place("twin", "logic", {{CRAM, rows.at(1), COLUMN_WIDTH}});
  type.place("spare_lab", "logic", {{CRAM, rows.at(1), 2 * COLUMN_WIDTH}}).m_is_skipped = true;
  type.place("corner_lab", "logic", {{CRAM, rows.back(), cram.m_frame_bits - COLUMN_WIDTH}});
  type.place("marker0", "marker", {});
}

// Each RAM has its control bits in the second CRAM row, after the logic there.
void place_rams(SAMPLE_SECTOR_TYPE& type, const SAMPLE_CORE_GEOMETRY& geometry) {
  constexpr std::uint32_t FIRST_COLUMN = 3;
  const std::uint32_t control_row = geometry.m_cram.get_usable_rows().at(1);
  std::uint32_t count = 0;
  for (const std::uint32_t row : geometry.m_eram.get_usable_rows()) {
    for (std::uint32_t address = 0; address < geometry.m_eram.m_frame_bits; address += SAMPLE_RAM_WORD_BITS) {
      type.place("ram" + std::to_string(count), "ram",
                 {{CRAM, control_row, (FIRST_COLUMN + count) * COLUMN_WIDTH}, {ERAM, row, address}});
      ++count;
    }
  }
}

void add_bead_bus(SAMPLE_SECTOR_TYPE& type, const std::vector<std::uint32_t>& lengths) {
  const SAMPLE_SECTION bus = SAMPLE_SECTION::of_chains(BEADBUS, lengths);
  type.add_section(bus);
  for (std::size_t chain = 0; chain < bus.m_chains.size(); ++chain) {
    type.place("bead" + std::to_string(chain), "bead", {{BEADBUS, bus.m_chains[chain].m_bit_offset}});
  }
}

}  // namespace

SAMPLE_SECTION SAMPLE_MEMORY_GEOMETRY::make_section(SAMPLE_KIND kind) const {
  SAMPLE_SECTION section{kind, m_num_rows * m_frames_per_row, m_frame_bits};
  section.m_frames_per_row = m_frames_per_row;
  section.m_data_registers = m_data_registers;
  for (const std::uint32_t row : m_spare_rows) {
    section.m_spare_frames.push_back({row * m_frames_per_row, (row + 1) * m_frames_per_row - 1});
  }
  return section;
}

std::vector<std::uint32_t> SAMPLE_MEMORY_GEOMETRY::get_usable_rows() const {
  std::vector<std::uint32_t> first_frames;
  for (std::uint32_t row = 0; row < m_num_rows; ++row) {
    if (std::ranges::count(m_spare_rows, row) == 0) {
      first_frames.push_back(row * m_frames_per_row);
    }
  }
  return first_frames;
}

SAMPLE_MEMORY_GEOMETRY sample_eram_geometry(std::uint32_t num_rows, std::uint32_t num_columns,
                                            std::vector<std::uint32_t> spare_rows) {
  return {num_rows, SAMPLE_RAM_WORDS, num_columns * SAMPLE_RAM_WORD_BITS, std::move(spare_rows)};
}

void sample_add_core_block_types(SAMPLE_DEVICE& device) {
  add_logic(device);
  add_ram(device);
  add_router(device);
  add_clock_blocks(device);
  // A design cannot set a probe, and a marker has nothing to store.
  device.add_block_type("probe").in_section(CRAM, COLUMN_WIDTH).add_vector("select", 4).m_has_intent = false;
  device.add_block_type("marker").add_enumeration("label", {{"PLAIN", ""}, {"MARKED", ""}});
}

SAMPLE_SECTOR_TYPE& sample_add_core_sector_type(SAMPLE_DEVICE& device, const std::string& name,
                                                const SAMPLE_CORE_GEOMETRY& geometry) {
  SAMPLE_SECTOR_TYPE& type = device.add_sector_type(name).add_section(geometry.m_cram.make_section(CRAM));
  place_cram_blocks(type, geometry.m_cram);
  if (geometry.m_eram.m_num_rows != 0) {
    type.add_section(geometry.m_eram.make_section(ERAM));
    place_rams(type, geometry);
  }
  if (!geometry.m_bead_chains.empty()) {
    add_bead_bus(type, geometry.m_bead_chains);
  }
  return type;
}

void sample_add_core_sector(SAMPLE_DEVICE& device, int x0, int x1, const std::string& sector_type,
                            const std::string& uid_prefix) {
  device.add_sector(POF_SECTOR_TYPE::CORE, x0, x1, sector_type).m_uid_prefix = uid_prefix;
  for (const char* tap : {"tap0", "tap1"}) {
    device.m_lenders[uid_prefix + tap] = uid_prefix + "spine";
  }
}

std::string sample_core_uid_prefix(int x0, int x1) { return 'x' + std::to_string(x0) + 'y' + std::to_string(x1) + '_'; }

/*
 * Builds a device with one core sector whose type also holds the periphery. The common core block
 * types and the sector type come first, then the helpers add block types of their own and place
 * them in that type, and the sector itself is added last. Blocks refer to each other by name, so
 * the names in the RPI keys and routing nodes must match those of the placements and nodes.
 */
#include "devices/sample_core.h"
#include "sample_devices.h"

namespace {

using enum IASMMDB_PARSE_SECTION_TYPE;

// Used for the geometry and for bit addresses alike: frame f starts at bit f * 160.
constexpr std::uint32_t FRAME_BITS = 160;
constexpr std::uint32_t OPTION_BITS = 256;

// The periphery is shifted in through one chain for each bit of a configuration word.
constexpr std::size_t NUM_CHAINS = 32;
// The chains of a section are equally long, so a placement reaches chain n at n times this length.
constexpr std::uint32_t CFF_CHAIN_BITS = 24;
constexpr std::uint32_t MCU_CHAIN_BITS = 8;

// Frames of the first row that the common core blocks leave free.
constexpr std::uint32_t TILE_FRAME = 8;
// Both ends are included, which makes sixteen frames.
constexpr SAMPLE_RANGE ROUTING_FRAMES{32, 47};

void add_periphery(SAMPLE_DEVICE& device, SAMPLE_SECTOR_TYPE& type) {
  device.add_block_type("options")
      .in_section(OPTION)
      .add_enumeration("startup_clock", {{"INTERNAL", "0"}, {"USER", "1"}})
      .add_enumeration("auto_restart", {{"OFF", "0"}, {"ON", "1"}});
  // The delay is as long as the first of the two chains, so the direction comes in the second.
  device.add_block_type("io_buffer")
      .in_chains(CFF, {CFF_CHAIN_BITS, CFF_CHAIN_BITS})
      .add_vector("delay", CFF_CHAIN_BITS)
      .add_enumeration("direction", {{"UNUSED", "00"}, {"INPUT", "10"}, {"OUTPUT", "01"}});
  device.add_block_type("controller").in_section(MCU).add_vector("boot_flags", MCU_CHAIN_BITS);

  type.add_section(OPTION, OPTION_BITS)
      .add_section(SAMPLE_SECTION::of_chains(CFF, std::vector(NUM_CHAINS, CFF_CHAIN_BITS)))
      .add_section(SAMPLE_SECTION::of_chains(MCU, std::vector(NUM_CHAINS, MCU_CHAIN_BITS)));
  type.place("options0", "options", {{OPTION, 0}});
  type.place("io0", "io_buffer", {{CFF, 0}});
  // The first buffer takes two chains, so this one starts at the third, at bit 48.
  type.place("io1", "io_buffer", {{CFF, 2 * CFF_CHAIN_BITS}});
  // Bit 8 is the start of the second MCU chain, and the flags are exactly one chain long.
  type.place("controller0", "controller", {{MCU, MCU_CHAIN_BITS}});
}

void add_power_tiles(SAMPLE_DEVICE& device, SAMPLE_SECTOR_TYPE& type) {
  device.add_block_type("power_tile")
      .in_section(CRAM, 4)
      .add_enumeration("speed", {{"LOW_POWER", "00"}, {"HIGH_SPEED", "11", {"HSLP"}}});
  // The power tiles take bits 0 to 7 of TILE_FRAME and the inverters bits 8 to 15, four bits each.
  // Another block in this frame must keep clear of these sixteen.
  type.place("power0", "power_tile", {{CRAM, TILE_FRAME, 0}});
  type.place("power1", "power_tile", {{CRAM, TILE_FRAME, 4}});
}

// The inverters in front of two logic blocks, which a design sets through RPI keys.
void add_inverters(SAMPLE_DEVICE& device, SAMPLE_SECTOR_TYPE& type) {
  device.add_block_type("inverter").in_section(CRAM, 4).add_bit("invert_a").add_bit("invert_b").m_has_intent = false;
  type.place("inverter0", "inverter", {{CRAM, TILE_FRAME, 8}});
  type.place("inverter1", "inverter", {{CRAM, TILE_FRAME, 12}});
  // A key ties a number and a logic block to one bit of an inverter placed above. The second bit
  // of inverter1 has no key.
  device.m_rpi_keys = {
      {1001, "lab0", "inverter0", "invert_a"},
      {1002, "lab0", "inverter0", "invert_b"},
      {2001, "lab1", "inverter1", "invert_a"},
  };
}

// Two logic outputs reach two logic inputs over a row wire and a column wire.
void add_routing(SAMPLE_DEVICE& device, std::uint32_t first_bit) {
  // Bits are counted from the start of the routing frames: with first_bit 5120, high(4) is bit
  // 5124 with the value true. A plain bit is given no value.
  const auto high = [first_bit](std::uint32_t bit) { return SAMPLE_ROUTING_BIT{first_bit + bit, true}; };
  const auto low = [first_bit](std::uint32_t bit) { return SAMPLE_ROUTING_BIT{first_bit + bit, false}; };
  const auto plain = [first_bit](std::uint32_t bit) { return SAMPLE_ROUTING_BIT{first_bit + bit}; };
  // A node lists its own bits and then the nodes it reaches, with the bits that make each
  // connection. Both logic outputs drive row_wire through bits 0 and 1, one with high and low and
  // the other with low and high, so the same two bits tell which of them is connected.
  device.m_routing_nodes = {
      {"lab0_out", {}, {{"row_wire", {high(0), low(1)}}, {"column_wire", {plain(2)}}}},
      {"lab1_out", {}, {{"row_wire", {low(0), high(1)}}}},
      {"row_wire", {plain(0), plain(1)}, {{"lab2_in", {high(4), low(5), plain(6)}}}},
      {"column_wire", {plain(2), plain(3)}, {{"lab2_in", {low(4), high(5)}}, {"lab3_in", {plain(3), plain(7)}}}},
      {.m_name = "lab2_in", .m_own_bits = {high(4), high(5), plain(6)}, .m_has_defaults = true},
      // It shares its buffer's bit with the column wire.
      {"lab3_in", {plain(3), plain(7)}},
      {.m_name = "tie_off", .m_own_bits = {high(8), low(9)}, .m_has_defaults = true},
  };
}

}  // namespace

SAMPLE_DEVICE sample_velshar() {
  SAMPLE_DEVICE device("vs4", "velshar");
  device.m_parts = {{"VS4A1"}};
  sample_add_core_block_types(device);
  SAMPLE_SECTOR_TYPE& type =
      sample_add_core_sector_type(device, "default",
                                  {.m_cram = {.m_num_rows = 2, .m_frames_per_row = 64, .m_frame_bits = FRAME_BITS},
                                   .m_eram = sample_eram_geometry(1, 2)});
  // Frames 32 to 47 are bits 5120 to 7679, both included. This must be set before add_routing is
  // called, which takes its first bit from here.
  type.m_routing_bits = {{ROUTING_FRAMES.m_first * FRAME_BITS, (ROUTING_FRAMES.m_last + 1) * FRAME_BITS - 1}};
  add_periphery(device, type);
  add_power_tiles(device, type);
  add_inverters(device, type);
  add_routing(device, type.m_routing_bits.front().m_first);
  sample_add_core_sector(device, 0, 0, "default", "");
  return device;
}

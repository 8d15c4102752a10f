/*
 * Builds the sectors around the core through calls on SAMPLE_DEVICE. The public functions first
 * add the block types that their sectors use, then the sectors with their types, and give those
 * types sections and placements. An origin in a placement names a section and an offset in it,
 * counted in bits for chains and in words for memory-mapped sections. The NoC edges come from one
 * table, which is read for the block types and again for the placements at each edge.
 */
#include "devices/sample_periphery.h"

#include <array>

namespace {

using enum IASMMDB_PARSE_SECTION_TYPE;

// A memory-mapped bus section has one address for each bit of a word.
constexpr std::uint32_t WORD_BITS = 32;

// The bits that one tile adds to each of an IO sector's first five chains. The sixth holds the bank's own settings.
constexpr std::array<std::uint32_t, 5> IO_TILE_BITS{3363, 3363, 2559, 3363, 3363};
// Unlike the five lengths above, this one does not grow with the number of tiles.
constexpr std::uint32_t IO_BANK_CHAIN_BITS = 100;

// A block at both edges is one type with a placement in each of the two sector types, where its
// offsets may differ.
struct NOC_BLOCK {
  const char* m_type;
  bool m_is_at_bottom;
  bool m_is_at_top;
  // Without it, a block type gets no AXI4LITE section and its placement no origin there.
  bool m_has_axi = true;
};

// The order is part of the layout: add_noc_edge hands out words in this order, so a row put in the
// middle moves the later blocks of its edge.
constexpr std::array NOC_BLOCKS{
    NOC_BLOCK{"nocssmpll", true, true, false},   NOC_BLOCK{"noctw8_sdm_pln", true, false},
    NOC_BLOCK{"noctw8_io96b0_pln", false, true}, NOC_BLOCK{"noctw8_io96b1_fn", true, true},
    NOC_BLOCK{"noctw8_io96b2_fn", true, false},  NOC_BLOCK{"noctw8_uib0_fn", true, true},
    NOC_BLOCK{"noctw8_uib1_fn", true, true},     NOC_BLOCK{"noctw8_uib2_fn", true, true},
    NOC_BLOCK{"noctw8_io96b3_fn", true, true},   NOC_BLOCK{"noctw8_io96b4_pln", true, false},
    NOC_BLOCK{"noctw8_hps_fn", false, true},
};
// The block types take the lengths of their vectors from these two constants and add_noc_edge its
// steps, so that neighbours neither overlap nor leave a gap.
constexpr std::uint32_t NOC_CONFIG_WORDS = 2;
constexpr std::uint32_t NOC_ROUTE_WORDS = 1;

// A sector whose type is its own. Both are called `name`, which also starts its uids.
SAMPLE_SECTOR_TYPE& add_single_sector(SAMPLE_DEVICE& device, const std::string& name, POF_SECTOR_TYPE kind, int x0,
                                      int x1) {
  // The sector refers to its type by name. The type is added on the next line and is still empty
  // when the caller gets it.
  device.add_sector(kind, x0, x1, name).m_uid_prefix = name + '_';
  return device.add_sector_type(name);
}

// Three tiles give chains of 10089, 10089, 7677, 10089, 10089 and 100 bits.
void add_io_chains(SAMPLE_SECTOR_TYPE& type, std::uint32_t num_tiles) {
  std::vector<std::uint32_t> lengths;
  lengths.reserve(IO_TILE_BITS.size() + 1);
  for (const std::uint32_t tile_bits : IO_TILE_BITS) {
    lengths.push_back(num_tiles * tile_bits);
  }
  lengths.push_back(IO_BANK_CHAIN_BITS);
  // Kept in a variable because the placements need the offset at which each chain starts.
  const SAMPLE_SECTION section = SAMPLE_SECTION::of_chains(IOCSR, lengths);
  type.add_section(section);

  for (std::size_t chain = 0; chain < IO_TILE_BITS.size(); ++chain) {
    for (std::uint32_t tile = 0; tile < num_tiles; ++tile) {
      // Tile 2 of chain 1 is "pad1_2", 2 * 3363 = 6726 bits after the start of that chain.
      type.place("pad" + std::to_string(chain) + '_' + std::to_string(tile), "io_pad",
                 {{IOCSR, section.m_chains[chain].m_bit_offset + tile * IO_TILE_BITS[chain]}});
    }
  }
  // The bank is looked up as the last chain, so its length must be pushed after those of the
  // tiles.
  type.place("bank", "io_bank", {{IOCSR, section.m_chains.back().m_bit_offset}});
}

// Word 0 of both sections stays free, so that no block's offset is 0.
void add_noc_edge(SAMPLE_SECTOR_TYPE& type, bool NOC_BLOCK::*is_at_edge) {
  // The next free word of each section. At the top edge nocssmpll takes DVMM2 word 1 and no route
  // word, and noctw8_io96b0_pln then takes DVMM2 word 3 and AXI4LITE word 1.
  std::uint32_t config_word = 1;
  std::uint32_t route_word = 1;
  for (const NOC_BLOCK& block : NOC_BLOCKS) {
    if (!(block.*is_at_edge)) {
      continue;
    }
    SAMPLE_PLACEMENT& placement = type.place(block.m_type, block.m_type, {{DVMM2, config_word}});
    config_word += NOC_CONFIG_WORDS;
    if (block.m_has_axi) {
      placement.m_origins.push_back({AXI4LITE, route_word});
      route_word += NOC_ROUTE_WORDS;
    }
  }
  // The counters now stand one past the last word in use, which is the length of the section. Nine
  // blocks at the bottom, eight of them with AXI, give 1 + 9 * 2 = 19 and 1 + 8 = 9 words.
  type.add_section(DVMM2, config_word, WORD_BITS).add_section(AXI4LITE, route_word, WORD_BITS);
}

}  // namespace

void sample_add_io_sectors(SAMPLE_DEVICE& device) {
  device.add_block_type("io_pad")
      .in_section(IOCSR)
      .add_enumeration("direction", {{"UNUSED", "00"}, {"INPUT", "10"}, {"OUTPUT", "01"}})
      .add_vector("strength", 4);
  device.add_block_type("io_bank").in_section(IOCSR).add_enumeration("voltage", {{"V1_2", "00"}, {"V1_8", "11"}});
  add_io_chains(add_single_sector(device, "io", POF_SECTOR_TYPE::IO, 0, 0), 3);
  add_io_chains(add_single_sector(device, "pio", POF_SECTOR_TYPE::PIO, 0, 1), 2);
}

void sample_add_transceiver_sectors(SAMPLE_DEVICE& device) {
  device.add_block_type("serdes")
      .in_section(DVMM2, WORD_BITS)
      .add_vector("equalizer", WORD_BITS)
      .add_enumeration("rate", {{"HALF", "0"}, {"FULL", "1"}});
  // Both types hold the same block at different words, so an offset found for one variant does not
  // fit the other.
  device.add_sector_type("hssi_a").add_section(DVMM2, 8, WORD_BITS).place("lane", "serdes", {{DVMM2, 2}});
  device.add_sector_type("hssi_b").add_section(DVMM2, 12, WORD_BITS).place("lane", "serdes", {{DVMM2, 6}});
  // Two sectors share the position (0, 0) and differ in their variant, so the prefixes are spelled
  // out to keep their uids apart.
  device.add_sector(POF_SECTOR_TYPE::HSSI, 0, 0, "hssi_a", "serdes_a").m_uid_prefix = "hssi0a_";
  device.add_sector(POF_SECTOR_TYPE::HSSI, 0, 0, "hssi_b", "serdes_b").m_uid_prefix = "hssi0b_";
  device.add_sector(POF_SECTOR_TYPE::HSSI, 0, 1, "hssi_a", "serdes_a").m_uid_prefix = "hssi1a_";

  device.add_block_type("bridge").in_section(IOCSR).add_vector("delay", 12).in_section(VDMM0, 8).add_vector("map", 16);
  add_single_sector(device, "aib", POF_SECTOR_TYPE::AIB, 0, 0)
      .add_section(SAMPLE_SECTION::of_chains(IOCSR, {44, 70}))
      .add_section(VDMM0, 6, WORD_BITS)
      .place("bridge", "bridge", {{IOCSR, 8}, {VDMM0, 1, 4}});
}

void sample_add_uib_sector(SAMPLE_DEVICE& device) {
  device.add_block_type("memory_port")
      .in_section(IOCSR)
      .add_vector("timing", 16)
      .in_section(AHB, WORD_BITS)
      .add_vector("base_address", WORD_BITS);
  // The IOCSR origin 40 equals the length of the first chain. Whoever changes that length must
  // move the port too.
  add_single_sector(device, "uib", POF_SECTOR_TYPE::UIB, 1, 0)
      .add_section(SAMPLE_SECTION::of_chains(IOCSR, {40, 72, 33, 64}))
      .add_section(AHB, 8, WORD_BITS)
      .place("port", "memory_port", {{IOCSR, 40}, {AHB, 3}});
}

void sample_add_noc_sectors(SAMPLE_DEVICE& device) {
  // The types are added here, once for each row, and not in add_noc_edge, which meets several of
  // the blocks twice.
  for (const NOC_BLOCK& block : NOC_BLOCKS) {
    SAMPLE_BLOCK_TYPE& type = device.add_block_type(block.m_type);
    type.in_section(DVMM2, WORD_BITS).add_vector("config", NOC_CONFIG_WORDS * WORD_BITS);
    if (block.m_has_axi) {
      type.in_section(AXI4LITE, WORD_BITS).add_vector("route", NOC_ROUTE_WORDS * WORD_BITS);
    }
  }
  add_noc_edge(add_single_sector(device, "bottom", POF_SECTOR_TYPE::HNOC, 0, 0), &NOC_BLOCK::m_is_at_bottom);
  add_noc_edge(add_single_sector(device, "top", POF_SECTOR_TYPE::HNOC, 1, 0), &NOC_BLOCK::m_is_at_top);
}

void sample_add_pctrl_sector(SAMPLE_DEVICE& device) {
  device.add_block_type("link_controller")
      .in_section(BEADBUS)
      .add_vector("lanes", 16)
      .in_section(DVMM2, WORD_BITS)
      .add_vector("identity", WORD_BITS)
      .in_section(AHB, WORD_BITS)
      .add_vector("window", WORD_BITS);
  add_single_sector(device, "pctrl", POF_SECTOR_TYPE::PCTRL, 0, 0)
      .add_section(SAMPLE_SECTION::of_chains(BEADBUS, {48, 24}))
      .add_section(DVMM2, 4, WORD_BITS)
      .add_section(AHB, 2, WORD_BITS)
      .place("link", "link_controller", {{BEADBUS, 0}, {DVMM2, 1}, {AHB, 1}});
}

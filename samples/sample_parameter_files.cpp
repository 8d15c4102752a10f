// The parameter files of the bitstream generator: the CORE sectors' CRAM, ERAM and bead buses, the IO sectors' CSR
// chains, the hard NoC's registers and the transceiver tiles' registers.
#include <algorithm>
#include <optional>

#include "gen_string.h"
#include "npcf_enums.h"
#include "pcf/sample_core_pcf.h"
#include "pcf/sample_firmware_pcf.h"
#include "pcf/sample_mrc_pcf.h"
#include "pcf/sample_vs_pcf.h"
#include "sample_files.h"

namespace {

// A CRAM frame is cut into IPs of these types, in turn, until it is full.
constexpr std::array FRAME_IP_CYCLE{0U, 1U, 2U, 3U, 4U, 0U, 1U, 14U};

template <typename ENUM>
std::optional<ENUM> find_named(std::span<const std::string_view> names, const std::string& name) {
  const std::string upper = stl_toupper(name);
  const auto found = std::ranges::find(names, upper);
  return found == names.end() ? std::nullopt : std::optional(static_cast<ENUM>(found - names.begin()));
}

// The sections of one kind that the CORE sectors have, which must all be alike.
std::optional<SAMPLE_SECTION> find_core_section(const SAMPLE_DEVICE& device, SAMPLE_KIND kind, bool& alike) {
  std::optional<SAMPLE_SECTION> found;
  for (const SAMPLE_SECTOR& sector : device.m_sectors) {
    const SAMPLE_SECTION* section =
        sector.m_kind == POF_SECTOR_TYPE::CORE ? device.sector_type(sector.m_sector_type).find_section(kind) : nullptr;
    if (section == nullptr) {
      continue;
    }
    if (found && (found->m_data_width != section->m_data_width || found->m_address_width != section->m_address_width)) {
      alike = false;
    }
    found = found.value_or(*section);
  }
  return found;
}

// The row of each spare run of frames.
std::vector<std::uint32_t> spare_rows_of(const SAMPLE_SECTION& section, std::uint32_t frames_per_row) {
  std::vector<std::uint32_t> rows;
  for (const SAMPLE_RANGE& range : section.m_spare_frames) {
    rows.push_back(range.m_first / frames_per_row);
  }
  return rows;
}

// None when the frames are not made of whole IPs of the cycle, or the device has no such CRAM.
std::optional<SAMPLE_CRAM_GEOMETRY> cram_geometry_of(const SAMPLE_SECTION& section) {
  const std::uint32_t frames_per_row = section.m_frames_per_row;
  if (frames_per_row == 0 || section.m_data_width % frames_per_row != 0 || section.m_data_registers.empty()) {
    return std::nullopt;
  }
  SAMPLE_CRAM_GEOMETRY cram{.frames_per_row = frames_per_row, .spare_rows = spare_rows_of(section, frames_per_row)};
  cram.rows = section.m_data_width / frames_per_row - static_cast<std::uint32_t>(cram.spare_rows.size());
  cram.dr0_bits = section.m_data_registers.front();
  cram.ip_types.clear();
  while (cram.frame_bits() < section.m_address_width) {
    cram.ip_types.push_back(FRAME_IP_CYCLE[cram.ip_types.size() % FRAME_IP_CYCLE.size()]);
  }
  const bool fits =
      cram.frame_bits() == section.m_address_width && !cram.spare_rows.empty() && cram.spare_rows.size() <= 2;
  return fits ? std::optional(cram) : std::nullopt;
}

SAMPLE_ERAM_GEOMETRY eram_geometry_of(const SAMPLE_SECTION& section) {
  SAMPLE_ERAM_GEOMETRY eram{.spare_rows = spare_rows_of(section, SAMPLE_ERAM_GEOMETRY{}.rows_per_block)};
  eram.blocks_across = section.m_address_width / eram.cols_per_block;
  eram.block_rows = section.m_data_width / eram.rows_per_block - static_cast<std::uint32_t>(eram.spare_rows.size());
  return eram;
}

std::vector<std::uint32_t> chain_lengths(const SAMPLE_SECTION& section) {
  std::vector<std::uint32_t> lengths;
  for (const SAMPLE_CHAIN& chain : section.m_chains) {
    lengths.push_back(chain.m_num_bits);
  }
  return lengths;
}

// The CNOC address of a sector of an array at x, y.
struct CNOC_ADDRESS {
  std::uint32_t m_x;
  std::uint32_t m_y;
};

// The rows of an array's CNOC_ADDRESSES: for each sector, row by row, its address, on the first bus and with no delay.
template <typename ADDRESS_OF>
std::vector<std::uint32_t> cnoc_addresses(std::uint32_t columns, std::uint32_t rows, ADDRESS_OF address_of) {
  std::vector<std::uint32_t> addresses;
  for (std::uint32_t y = 0; y < rows; ++y) {
    for (std::uint32_t x = 0; x < columns; ++x) {
      const CNOC_ADDRESS address = address_of(x, y);
      addresses.insert(addresses.end(), {address.m_x, address.m_y, 0, 0});
    }
  }
  return addresses;
}

// The flat bitstream of one core sector's CRAM, ERAM and bead buses.
void write_mrc_parameter_files(const std::string& directory, const SAMPLE_DEVICE& device, NPCF_DEVICE_TYPE type) {
  bool alike = true;
  const std::optional<SAMPLE_SECTION> cram = find_core_section(device, SAMPLE_KIND::CRAM, alike);
  const std::optional<SAMPLE_SECTION> eram = find_core_section(device, SAMPLE_KIND::ERAM, alike);
  const std::optional<SAMPLE_SECTION> beads = find_core_section(device, SAMPLE_KIND::BEADBUS, alike);
  if (!cram || !eram || !beads || !alike || cram->m_frames_per_row == 0) {
    return;
  }
  const SAMPLE_MRC_GEOMETRY geometry{.cram_frames = cram->m_data_width,
                                     .cram_frames_per_row = cram->m_frames_per_row,
                                     .cram_frame_bits = cram->m_address_width,
                                     .eram_rows = eram->m_data_width,
                                     .eram_cols = eram->m_address_width,
                                     .bead_chains = chain_lengths(*beads)};
  sample_mrc_pcfs(type, geometry).device_file(device.m_name).write(directory);
}

// The flat bitstream of the one core sector's option bits, I/O chains, CRAM and ERAM.
void write_vs_parameter_files(const std::string& directory, const SAMPLE_DEVICE& device, NPCF_DEVICE_TYPE type) {
  bool alike = true;
  const std::optional<SAMPLE_SECTION> options = find_core_section(device, SAMPLE_KIND::OPTION, alike);
  const std::optional<SAMPLE_SECTION> cff = find_core_section(device, SAMPLE_KIND::CFF, alike);
  const std::optional<SAMPLE_SECTION> mcu = find_core_section(device, SAMPLE_KIND::MCU, alike);
  const std::optional<SAMPLE_SECTION> cram = find_core_section(device, SAMPLE_KIND::CRAM, alike);
  const std::optional<SAMPLE_SECTION> eram = find_core_section(device, SAMPLE_KIND::ERAM, alike);
  if (!options || !cff || !cram || !eram || !alike || !cram->m_spare_frames.empty()) {
    return;
  }
  SAMPLE_VS_GEOMETRY geometry{.option_bits = options->get_num_bits(),
                              .cff_chains = chain_lengths(*cff),
                              .mcu_chains = mcu ? chain_lengths(*mcu) : std::vector<std::uint32_t>(),
                              .cram_frames = cram->m_data_width,
                              .cram_frames_per_row = cram->m_frames_per_row,
                              .cram_frame_bits = cram->m_address_width,
                              .eram_rows = eram->m_data_width,
                              .eram_cols = eram->m_address_width};
  for (const SAMPLE_RANGE& range : eram->m_spare_frames) {
    geometry.eram_spare_rows.emplace_back(range.m_first, range.m_last);
  }
  sample_vs_pcfs(type, geometry).device_file(device.m_name).write(directory);
}

// A bead bus in every CORE sector, of the chains that the sectors' sections have. Chain 0 walks the clock network
// through its phases, in segments: a sixteenth never cleared; bits that phase 1 keeps only as whole triplets of ones;
// a sixteenth cleared in phase 1; a sixteenth cleared in phases 1 and 2; the rest never cleared. Phase 0 clears all
// but what is never cleared.
void add_bead_bus(SAMPLE_PCF_SET& pcfs, const SAMPLE_SECTION& section, const SAMPLE_GRID& grid) {
  constexpr NPCF_BLOCK_TYPE BLOCK = NPCF_BLOCK_BBUS;
  const std::vector<std::uint32_t> lengths = chain_lengths(section);
  std::vector<std::uint32_t> sizes;
  for (int sector = 0; sector < grid.m_num_x0 * grid.m_num_x1; ++sector) {
    sizes.insert(sizes.end(), lengths.begin(), lengths.end());
  }
  const auto chains = static_cast<std::uint32_t>(lengths.size());
  const std::uint32_t chain0 = lengths.front();
  const std::uint32_t part = chain0 / 16;
  const std::uint32_t triplets = 2 * part / 3 * 3;
  pcfs.sector_family().bbus_header().data_block(BLOCK, {NPCF_FRAME_OV_BBUS});
  pcfs.device().argument(NPCF_BLOCK_SECTOR_ARRAY, NPCF_ARGUMENT_BBUS_CHAIN_SIZES, chains, std::move(sizes));
  pcfs.sector_device()
      .parameter(BLOCK, NPCF_PARAMETER_BBUS_BIT_COUNT, {chains})
      .parameter(BLOCK, NPCF_PARAMETER_CLK_NTW_VARIANTS, {chain0})
      .argument(BLOCK, NPCF_ARGUMENT_CLK_NTW_SEGMENTS, 3,
                {part, 0, 0, triplets, 2, 0, part, 1, 0, part, 3, 0, chain0 - 3 * part - triplets, 0, 0});
}

// An array of sectors whose CSR chains one block takes: its kinds of SOF sector, the block and its frames, and the
// CNOC column of its first sector, apart from the CORE sectors' addresses.
struct SAMPLE_CHAIN_ARRAY {
  NPCF_BLOCK_TYPE m_array;
  std::vector<POF_SECTOR_TYPE> m_kinds;
  NPCF_BLOCK_TYPE m_block;
  NPCF_FRAME_TYPE m_frame_type;
  std::uint32_t m_frame_words;
  std::uint32_t m_cnoc_x;
};

// The IO and PIO sectors take their chains in plain frames of 64 words, as OV CSR images; the AIB sector too, in frames
// of 16; the UIB sector one chain to a frame.
const std::array CHAIN_ARRAYS{
    SAMPLE_CHAIN_ARRAY{
        NPCF_BLOCK_IO_ARRAY, {POF_SECTOR_TYPE::IO, POF_SECTOR_TYPE::PIO}, NPCF_BLOCK_IO_CSR, NPCF_FRAME_OV_CSR, 64, 6},
    SAMPLE_CHAIN_ARRAY{NPCF_BLOCK_AIB_ARRAY, {POF_SECTOR_TYPE::AIB}, NPCF_BLOCK_AIB_CSR, NPCF_FRAME_OV_CSR, 16, 10},
    SAMPLE_CHAIN_ARRAY{NPCF_BLOCK_UIB_ARRAY, {POF_SECTOR_TYPE::UIB}, NPCF_BLOCK_UIB_CSR, NPCF_FRAME_OV_UIB_CSR, 16, 11},
};

// The sectors of an array at the places that the SOF gives them, each of a sector type of its own whose block has its
// chains.
void add_chain_array(SAMPLE_PCF_SET& pcfs, const SAMPLE_DEVICE& device, const SAMPLE_CHAIN_ARRAY& array) {
  std::vector<const SAMPLE_SECTOR*> sectors;
  std::uint32_t columns = 0;
  std::uint32_t rows = 0;
  for (const SAMPLE_SECTOR& sector : device.m_sectors) {
    if (std::ranges::find(array.m_kinds, sector.m_kind) != array.m_kinds.end()) {
      sectors.push_back(&sector);
      columns = std::max(columns, static_cast<std::uint32_t>(sector.m_x0) + 1);
      rows = std::max(rows, static_cast<std::uint32_t>(sector.m_x1) + 1);
    }
  }
  if (sectors.empty()) {
    return;
  }
  pcfs.add_array(columns, rows, array.m_array)
      .sector_family(array.m_array)
      .data_block(array.m_block, {.frame_type = array.m_frame_type, .frame_words = array.m_frame_words, .variant = 0});
  // Type t has the file "t + 1"; a place without a sector keeps type 0.
  std::vector<std::uint32_t> types(std::size_t{columns} * rows, 0);
  for (std::uint32_t type = 0; type < sectors.size(); ++type) {
    const SAMPLE_SECTOR& sector = *sectors[type];
    types[static_cast<std::size_t>(sector.m_x1) * columns + static_cast<std::size_t>(sector.m_x0)] = type;
    const SAMPLE_SECTION* chains = device.sector_type(sector.m_sector_type).find_section(SAMPLE_KIND::IOCSR);
    if (chains != nullptr) {
      pcfs.sector_device(std::to_string(type + 1), array.m_array)
          .parameter(array.m_block, NPCF_PARAMETER_CSR_OFFSETS, chain_lengths(*chains));
    }
  }
  const std::uint32_t cnoc_x = array.m_cnoc_x;
  pcfs.device()
      .parameter(array.m_array, NPCF_PARAMETER_ARRAY_TYPE, types)
      .argument(array.m_array, NPCF_ARGUMENT_CNOC_ADDRESSES, 4,
                cnoc_addresses(columns, rows, [cnoc_x](std::uint32_t x, std::uint32_t y) {
                  return CNOC_ADDRESS{cnoc_x + x, y + 3};
                }));
}

// The UIB sector's AHB registers, as AHB frames of the section's whole length behind its bus address.
void add_uib_bus(SAMPLE_PCF_SET& pcfs, const SAMPLE_DEVICE& device) {
  const auto uib = std::ranges::find(device.m_sectors, POF_SECTOR_TYPE::UIB, &SAMPLE_SECTOR::m_kind);
  const SAMPLE_SECTION* bus =
      uib != device.m_sectors.end() ? device.sector_type(uib->m_sector_type).find_section(SAMPLE_KIND::AHB) : nullptr;
  if (bus == nullptr) {
    return;
  }
  pcfs.sector_family(NPCF_BLOCK_UIB_ARRAY)
      .data_block(NPCF_BLOCK_IO_AHB, {.frame_type = NPCF_FRAME_OV_IO_AHB, .frame_words = bus->get_num_bits() / 32});
}

// The HNOC sectors at the places that the SOF gives them: the bottom edge is x0 = 0, and the hard-NoC manager knows it
// by its CNOC row 1.
void add_hnoc_array(SAMPLE_PCF_SET& pcfs, const SAMPLE_GRID& grid) {
  constexpr NPCF_BLOCK_TYPE ARRAY = NPCF_BLOCK_HNOC_ARRAY;
  constexpr std::uint32_t FRAME_WORDS = 16;
  constexpr std::uint32_t CNOC_X = 7;
  const auto columns = static_cast<std::uint32_t>(grid.m_num_x0);
  const auto rows = static_cast<std::uint32_t>(grid.m_num_x1);
  pcfs.add_array(columns, rows, ARRAY)
      .sector_family(ARRAY)
      .data_block(NPCF_BLOCK_HNOC_DVMM, {.frame_type = NPCF_FRAME_OV_HNOC_DVMM, .frame_words = FRAME_WORDS})
      .data_block(NPCF_BLOCK_HNOC_AXI4LITE, {.frame_type = NPCF_FRAME_OV_HNOC_AXI4LITE, .frame_words = FRAME_WORDS});
  pcfs.device().argument(ARRAY, NPCF_ARGUMENT_CNOC_ADDRESSES, 4,
                         cnoc_addresses(columns, rows, [](std::uint32_t x, std::uint32_t y) {
                           return CNOC_ADDRESS{CNOC_X + y, x == 0 ? 1U : 0U};
                         }));
}

// The HSSI sectors, transceiver tiles of the CSSM array at the places that the SOF gives them. Their DVMM2 registers
// go out as Fenra type-2 frames, which carry a tile's whole section whatever the size of its variant; the tile's
// register list names the registers 0 to 7, which every variant of the samples has.
void add_transceiver_array(SAMPLE_PCF_SET& pcfs, const SAMPLE_GRID& grid) {
  constexpr NPCF_BLOCK_TYPE ARRAY = NPCF_BLOCK_CSSM_ARRAY;
  constexpr NPCF_BLOCK_TYPE BLOCK = NPCF_BLOCK_HIP_DVMM;
  constexpr std::uint32_t FRAME_WORDS = 16;
  constexpr std::uint32_t FENRA_TYPE_2 = 2;
  constexpr std::uint32_t CNOC_X = 8;
  constexpr std::uint32_t FIRST_REGISTER = 0;
  constexpr std::uint32_t LAST_REGISTER = 7;
  const auto columns = static_cast<std::uint32_t>(grid.m_num_x0);
  const auto rows = static_cast<std::uint32_t>(grid.m_num_x1);
  pcfs.add_array(columns, rows, ARRAY)
      .sector_family(ARRAY)
      .data_block(BLOCK, {.frame_type = NPCF_FRAME_OV_HIP_DVMM, .frame_words = FRAME_WORDS, .variant = FENRA_TYPE_2});
  pcfs.sector_device(ARRAY).argument(BLOCK, NPCF_ARGUMENT_SOF_OFFSETS, 3, {FIRST_REGISTER, LAST_REGISTER, 0});
  pcfs.device().argument(ARRAY, NPCF_ARGUMENT_CNOC_ADDRESSES, 4,
                         cnoc_addresses(columns, rows, [](std::uint32_t x, std::uint32_t y) {
                           return CNOC_ADDRESS{CNOC_X + x, y + 3};
                         }));
}

}  // namespace

void sample_add_periphery_pcfs(SAMPLE_PCF_SET& pcfs, const SAMPLE_DEVICE& device) {
  for (const SAMPLE_CHAIN_ARRAY& array : CHAIN_ARRAYS) {
    add_chain_array(pcfs, device, array);
  }
  add_uib_bus(pcfs, device);
  if (const auto hssi = device.m_grids.find(POF_SECTOR_TYPE::HSSI); hssi != device.m_grids.end()) {
    add_transceiver_array(pcfs, hssi->second);
  }
}

void sample_write_parameter_files(const std::string& directory, const SAMPLE_DEVICE& device) {
  const auto family = find_named<NPCF_FAMILY_TYPE>(NPCF_FAMILY_TYPE_NAMES, device.m_family);
  const auto device_type = find_named<NPCF_DEVICE_TYPE>(NPCF_DEVICE_TYPE_NAMES, device.m_name);
  const auto grid = device.m_grids.find(POF_SECTOR_TYPE::CORE);
  if (family == NPCF_FAMILY_VELSHAR) {
    // The same for the sample die of this family, the fourth.
    write_vs_parameter_files(directory, device, device_type.value_or(NPCF_DEVICE_VELSHAR4));
    return;
  }
  if (family == NPCF_FAMILY_MAUDRIC) {
    // The sample die has no device type of its own name; it stands for the second of its family.
    write_mrc_parameter_files(directory, device, device_type.value_or(NPCF_DEVICE_MAUDRIC2));
    return;
  }
  // NOLINTNEXTLINE(misc-redundant-expression): clang-tidy sees one comparison template on both sides.
  if (family != NPCF_FAMILY_ORVIK && family != NPCF_FAMILY_BRISMARK) {
    return;
  }
  bool alike = true;
  const std::optional<SAMPLE_SECTION> cram_section = find_core_section(device, SAMPLE_KIND::CRAM, alike);
  const std::optional<SAMPLE_SECTION> eram_section = find_core_section(device, SAMPLE_KIND::ERAM, alike);
  const std::optional<SAMPLE_CRAM_GEOMETRY> cram = cram_section ? cram_geometry_of(*cram_section) : std::nullopt;
  if (!device_type || grid == device.m_grids.end() || !cram || !alike) {
    return;
  }
  const SAMPLE_ERAM_GEOMETRY eram = eram_section ? eram_geometry_of(*eram_section) : SAMPLE_ERAM_GEOMETRY{};
  SAMPLE_PCF_SET pcfs =
      sample_core_pcfs(*family, *device_type, grid->second.m_num_x0, grid->second.m_num_x1, *cram, eram);
  const std::optional<SAMPLE_SECTION> beads = find_core_section(device, SAMPLE_KIND::BEADBUS, alike);
  const auto hnoc = device.m_grids.find(POF_SECTOR_TYPE::HNOC);
  if (family == NPCF_FAMILY_ORVIK && beads && alike && !beads->m_chains.empty()) {
    add_bead_bus(pcfs, *beads, grid->second);
  }
  if (family == NPCF_FAMILY_ORVIK && hnoc != device.m_grids.end()) {
    add_hnoc_array(pcfs, hnoc->second);
  }
  sample_add_periphery_pcfs(pcfs, device);
  sample_add_firmware_blocks(pcfs, device);
  pcfs.write(directory);
}

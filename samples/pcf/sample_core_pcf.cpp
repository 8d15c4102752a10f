/*
 * Turns a CRAM and an ERAM geometry into the parameters and arguments of the device files. The
 * methods of SAMPLE_CRAM_GEOMETRY derive sizes, maps and masks from the same few fields, and
 * sample_add_cram writes them out, with an inverse for each map. sample_core_pcfs puts a whole set
 * together: headers and array, then the sector's blocks, then their contents. The family stored in
 * a file decides about the names of the delays, the idle addresses and the extra S4 tables.
 */
#include "pcf/sample_core_pcf.h"

#include <algorithm>
#include <span>
#include <string>

namespace {

using WORDS = std::vector<std::uint32_t>;

// Stands for an SOF frame that is never sent, in an inverse map, and for a code that has no bits
// left, in the 4-bit mask.
constexpr std::uint32_t NO_ENTRY = 0xFFFFFFFF;
// Marks a mask entry that covers two bits instead of four. The rest of the entry is the number of
// the last bit covered.
constexpr std::uint32_t S4_PAIR_FLAG = 0x80000000;
constexpr std::uint32_t CRAM_IP_TYPES = 15;
constexpr std::uint32_t ERAM_IP_TYPE = 16;
constexpr std::uint32_t ALGO_ONE_SPARE_ROW = 3;
constexpr std::uint32_t ALGO_TWO_SPARE_ROWS = 5;
constexpr std::uint32_t S4_FS_SIZE = 8;

std::uint32_t count_of(const WORDS& values) { return static_cast<std::uint32_t>(values.size()); }

bool is_brismark(const SAMPLE_DEVICE_PCF& pcf) {
  const NPCF_FAMILY_TYPE family = pcf.info().family_type;
  return family == NPCF_FAMILY_BRISMARK || family == NPCF_FAMILY_BRISMARK_SECTOR;
}

// A type is used as an index without a check, so it must lie within the table.
std::uint32_t total_bits(const WORDS& ip_types, std::span<const std::uint32_t> widths) {
  std::uint32_t bits = 0;
  for (const std::uint32_t type : ip_types) {
    bits += widths[type];
  }
  return bits;
}

// Half of the bits, rounded down to a multiple of 64 but at least 32: 1000 bits give 448, and 96
// bits give 32. The total must be no less than 32, or the remainder that dras() takes would wrap
// around.
std::uint32_t first_register(std::uint32_t bits) { return std::max(bits / 2 / 64 * 64, 32U); }

// Each value of the map must be below `size`. Places that no value names keep NO_ENTRY: {2, 3}
// with size 4 becomes {NO_ENTRY, NO_ENTRY, 0, 1}.
WORDS inverse_of(const WORDS& map, std::uint32_t size) {
  WORDS inverse(size, NO_ENTRY);
  for (std::uint32_t i = 0; i < map.size(); ++i) {
    inverse[map[i]] = i;
  }
  return inverse;
}

// The first and the last line of each row.
WORDS ranges_of(const WORDS& rows, std::uint32_t height) {
  // Rows 0 and 2 with a height of 8 give 0, 7, 16, 23.
  WORDS ranges;
  for (const std::uint32_t row : rows) {
    ranges.insert(ranges.end(), {row * height, (row + 1) * height - 1});
  }
  return ranges;
}

// Any odd factor makes it a permutation.
WORDS codebook(std::uint32_t factor, std::uint32_t first) {
  // An odd factor has no divisor in common with 256, so no two literals share a code. With factor
  // 37 and first code 0, literal 7 gets 259 % 256 = 3.
  WORDS codes;
  for (std::uint32_t literal = 0; literal < 256; ++literal) {
    codes.push_back((first + factor * literal) % 256);
  }
  return codes;
}

// Every fifth bit of a listed frame depends on the same bit of the next frame, and else on its own neighbour.
S4_SII listed_bits(const SAMPLE_CRAM_GEOMETRY& cram, std::uint32_t frame) {
  // The last frame wraps round to frame 0, so that it too has a next frame.
  const std::uint32_t next_frame = (frame + 1) % cram.frame_count();
  const std::uint32_t frame_bits = cram.frame_bits();
  S4_BIT_LIST bits;
  // The second dependency is at bit + 2, which must still lie in the frame. The sum on the left
  // avoids a subtraction that would wrap for a frame of fewer than two bits.
  for (std::uint32_t bit = 0; bit + 2 < frame_bits; bit += 5) {
    const auto value = static_cast<std::uint8_t>(bit % 4);
    bits.push_back({bit, {{next_frame, bit, 0, value}, {frame, bit + 2, 1, value}}});
  }
  return {{std::move(bits)}};
}

void add_s4(SAMPLE_DEVICE_PCF& sector, const SAMPLE_CRAM_GEOMETRY& cram, NPCF_BLOCK_TYPE block) {
  // One byte for each frame, sent even without bit lists, and then all zero.
  std::vector<std::uint8_t> listed(cram.frame_count());
  if (cram.s4_bit_lists) {
    S4_SII_LIST lists(listed.size());
    // Frames 0, 3, 6 and so on get a list. The flag and the list must be set together, while the
    // frames between keep a zero flag and an empty list.
    for (std::uint32_t frame = 0; frame < listed.size(); frame += 3) {
      listed[frame] = 1;
      lists[frame] = listed_bits(cram, frame);
    }
    sector.s4_list(std::move(lists));
  }
  // The descriptor has room for the types of the first few IPs.
  WORDS layout = cram.ip_types;
  // The minimum keeps a short layout at its length. A plain resize to eight would pad it with
  // zeros, and 0 is a type of its own.
  layout.resize(std::min(count_of(layout), S4_FS_SIZE));
  sector.byte_argument(block, NPCF_ARGUMENT_DRA_S4_INFO, cram.frame_count(), std::move(listed))
      .row_argument(block, NPCF_ARGUMENT_S4_4BIT_MASK, cram.s4_mask())
      .row_argument(block, NPCF_ARGUMENT_S4_FS_SIZE, {S4_FS_SIZE})
      .row_argument(block, NPCF_ARGUMENT_SECTOR_S4_FS, std::move(layout));
}

void add_delays(SAMPLE_DEVICE_PCF& sector, NPCF_BLOCK_TYPE block) {
  const std::string family = is_brismark(sector) ? "_bk" : "_ov";
  // The six values all differ, so that one delay taken for another shows in the result.
  sector.named_parameter(block, NPCF_PARAMETER_LSM_DELAY_WRITE,
                         {
                             {"CRAM_INTER_FRAME_DELAY_CONFIG" + family, 24},
                             {"CRAM_INTER_FRAME_DELAY_SINGLE" + family, 40},
                             {"CRAM_INTER_FRAME_DELAY_PR" + family, 56},
                             {"CRAM_INTER_FRAME_DELAY_PR_SINGLE" + family, 72},
                             {"CRAM_INTER_ROW_DELAY_CONFIG" + family, 88},
                             {"CRAM_INTER_ROW_DELAY_SINGLE" + family, 104},
                         });
}

}  // namespace

// SAMPLE_CRAM_GEOMETRY

std::uint32_t SAMPLE_CRAM_GEOMETRY::frame_count() const { return (rows + count_of(spare_rows)) * frames_per_row; }

std::uint32_t SAMPLE_CRAM_GEOMETRY::frame_bits() const { return total_bits(ip_types, SAMPLE_IP_BITS); }

// Each pair adds up to its whole, the frame or its S4 form. A dr0_bits other than 0 moves the
// split of the first pair alone.
WORDS SAMPLE_CRAM_GEOMETRY::dras() const {
  const std::uint32_t dr0 = dr0_bits != 0 ? dr0_bits : first_register(frame_bits());
  const std::uint32_t s4_bits = total_bits(ip_types, SAMPLE_IP_S4_BITS);
  return {dr0, frame_bits() - dr0, first_register(s4_bits), s4_bits - first_register(s4_bits)};
}

// With spare row 0 and eight frames in a row, the map starts at 8. It is shorter than
// frame_count() by the frames of the spare rows.
WORDS SAMPLE_CRAM_GEOMETRY::frame_map() const {
  WORDS map;
  for (std::uint32_t frame = 0; frame < frame_count(); ++frame) {
    if (std::ranges::count(spare_rows, frame / frames_per_row) == 0) {
      map.push_back(frame);
    }
  }
  return map;
}

// The plain map sends an IP's pairs from the last to the first. The REV32 map turns each of its 32-bit words round.
WORDS SAMPLE_CRAM_GEOMETRY::bit_map(bool rev32) const {
  WORDS map;
  for (const std::uint32_t type : ip_types) {
    // Each IP adds exactly as many entries as it has bits, so the length of the map so far is the
    // SOF bit where the next IP starts.
    const std::uint32_t start = count_of(map);
    const std::uint32_t bits = SAMPLE_IP_BITS[type];
    for (std::uint32_t bit = 0; bit < bits; ++bit) {
      const std::uint32_t word_end = std::min(bit / 32 * 32 + 32, bits);
      // The plain map sends an IP of 8 bits as 6, 7, 4, 5, 2, 3, 0, 1: the XOR puts the two bits
      // of a pair back in order, which needs an even width. REV32 sends an IP of 40 bits as 31
      // down to 0 and then 39 down to 32, as its last word is cut short by the minimum.
      map.push_back(start + (rev32 ? word_end - 1 - bit % 32 : (bits - 1 - bit) ^ 1));
    }
  }
  return map;
}

// An IP is coded in pairs as far as its codes go, so it starts with as few groups of four as it must.
WORDS SAMPLE_CRAM_GEOMETRY::s4_mask() const {
  // An IP of 20 bits with 8 codes takes two groups of four, then six pairs: entries 3 and 7, then
  // 9, 11 and so on up to 19 with the flag. An IP of 4 bits with 3 codes takes two pairs and one
  // NO_ENTRY. The position runs on from IP to IP, so the codes of each must use up its bits
  // exactly: the width has to be even and at most four times the number of codes.
  WORDS mask;
  std::uint32_t bit = 0;
  for (const std::uint32_t type : ip_types) {
    const std::uint32_t end = bit + SAMPLE_IP_BITS[type];
    for (std::uint32_t codes_left = SAMPLE_IP_S4_BITS[type] / 4; codes_left > 0; --codes_left) {
      if (bit == end) {
        mask.push_back(NO_ENTRY);
      } else if (end - bit > 2 * codes_left) {
        bit += 4;
        mask.push_back(bit - 1);
      } else {
        bit += 2;
        mask.push_back(S4_PAIR_FLAG | (bit - 1));
      }
    }
  }
  return mask;
}

// SAMPLE_ERAM_GEOMETRY

std::uint32_t SAMPLE_ERAM_GEOMETRY::row_count() const { return (block_rows + count_of(spare_rows)) * rows_per_block; }

// Files

void sample_add_cram(SAMPLE_DEVICE_PCF& sector, const SAMPLE_CRAM_GEOMETRY& cram, NPCF_BLOCK_TYPE block) {
  // Writes both directions from one list, so that they cannot disagree. The inverse has to be made
  // first, since the map is moved away after it.
  const auto add_maps = [&](NPCF_ARGUMENT_TYPE to_sof, NPCF_ARGUMENT_TYPE from_sof, WORDS map, std::uint32_t sof_size) {
    sector.row_argument(block, from_sof, inverse_of(map, sof_size));
    sector.row_argument(block, to_sof, std::move(map));
  };
  sector.parameter(block, NPCF_PARAMETER_CRAM_FRAME_COUNT, {cram.frame_count()})
      .parameter(block, NPCF_PARAMETER_CRAM_BIT_COUNT, {cram.frame_bits()})
      .parameter(block, NPCF_PARAMETER_CRAM_ALGO,
                 {cram.spare_rows.size() == 2 ? ALGO_TWO_SPARE_ROWS : ALGO_ONE_SPARE_ROW})
      .parameter(block, NPCF_PARAMETER_DRAS, cram.dras())
      .argument(block, NPCF_ARGUMENT_CRAM_SPARE_ROWS, 2, ranges_of(cram.spare_rows, cram.frames_per_row))
      .two_d_layout(block, cram.rows, cram.frames_per_row, cram.ip_types);
  // The size is passed separately because this map leaves out the spare frames. They stay NO_ENTRY
  // in the inverse.
  add_maps(NPCF_ARGUMENT_CRAM_BS_FRAME_TO_SOF_FRAME_MAP, NPCF_ARGUMENT_CRAM_SOF_FRAME_TO_BS_FRAME_MAP, cram.frame_map(),
           cram.frame_count());
  add_maps(NPCF_ARGUMENT_RBF_TO_SOF_MAP, NPCF_ARGUMENT_SOF_TO_RBF_MAP, cram.bit_map(false), cram.frame_bits());
  add_maps(NPCF_ARGUMENT_RBF_TO_SOF_MAP_REV32, NPCF_ARGUMENT_SOF_TO_RBF_MAP_REV32, cram.bit_map(true),
           cram.frame_bits());
  add_s4(sector, cram, block);
  add_delays(sector, block);

  if (is_brismark(sector)) {
    // Each type of IP_INFO stands for one IP, of that same type.
    WORDS types;
    for (std::uint32_t type = 0; type < CRAM_IP_TYPES; ++type) {
      types.insert(types.end(), {type, type, 0, 1});
    }
    sector.argument(block, NPCF_ARGUMENT_S4_TO_DC_IP_TYPE, 4, std::move(types));
  }
}

void sample_add_eram(SAMPLE_DEVICE_PCF& sector, const SAMPLE_ERAM_GEOMETRY& eram) {
  constexpr NPCF_BLOCK_TYPE BLOCK = NPCF_BLOCK_ERAM;
  // The row count includes the spare rows, but the layout does not: two block rows and a spare one
  // of 512 lines give 1536 rows and a layout of two. The first data register is empty and the
  // second holds all columns.
  sector.parameter(BLOCK, NPCF_PARAMETER_ERAM_ROW_COUNT, {eram.row_count()})
      .parameter(BLOCK, NPCF_PARAMETER_ERAM_COL_COUNT, {eram.col_count()})
      .parameter(BLOCK, NPCF_PARAMETER_ERAM_ROWS_PER_BLOCK, {eram.rows_per_block})
      .parameter(BLOCK, NPCF_PARAMETER_ERAM_COLS_PER_BLOCK, {eram.cols_per_block})
      .parameter(BLOCK, NPCF_PARAMETER_DRAS_ERAM, {0, eram.col_count()})
      .argument(BLOCK, NPCF_ARGUMENT_ERAM_SPARE_ROWS, 2, ranges_of(eram.spare_rows, eram.rows_per_block))
      .two_d_layout(BLOCK, eram.block_rows, 1, {ERAM_IP_TYPE});
}

void sample_add_core_array(SAMPLE_DEVICE_PCF& device, const SAMPLE_CRAM_GEOMETRY& cram) {
  constexpr NPCF_BLOCK_TYPE ARRAY = NPCF_BLOCK_SECTOR_ARRAY;
  // No sector has these addresses.
  const WORDS idle_addresses = is_brismark(device) ? WORDS{0, 1} : WORDS{0, 1, 0, 2, 0, 3};
  // Two words make one idle address, so Brismark gets one address and the other families three.
  device.row_argument(ARRAY, NPCF_ARGUMENT_BROW_SIZE, {cram.rows})
      .row_argument(ARRAY, NPCF_ARGUMENT_BROW_FRAME_SIZE, {cram.frames_per_row})
      .argument(ARRAY, NPCF_ARGUMENT_NOP_CNOC_ADDRESSES, 2, idle_addresses)
      .parameter(ARRAY, NPCF_PARAMETER_GZIP_MORVIK_LITERALS_CRAM, codebook(37, 0))
      .parameter(ARRAY, NPCF_PARAMETER_GZIP_MORVIK_LITERALS_ERAM, codebook(101, 7));
  if (is_brismark(device)) {
    WORDS masks;
    for (std::uint32_t type = 0; type < CRAM_IP_TYPES; ++type) {
      masks.insert(masks.end(), {SAMPLE_IP_BITS[type], SAMPLE_IP_S4_BITS[type]});
    }
    // All IPs form a single run that starts at 0.
    device.row_argument(ARRAY, NPCF_ARGUMENT_CORE_IP_LENGTH, {count_of(cram.ip_types)})
        .row_argument(ARRAY, NPCF_ARGUMENT_CORE_IP_START, {0})
        .argument(ARRAY, NPCF_ARGUMENT_S4_HW_MASK, 2, std::move(masks));
  }
}

SAMPLE_PCF_SET sample_core_pcfs(NPCF_FAMILY_TYPE family, NPCF_DEVICE_TYPE device, std::uint32_t columns,
                                std::uint32_t rows, const SAMPLE_CRAM_GEOMETRY& cram,
                                const SAMPLE_ERAM_GEOMETRY& eram) {
  SAMPLE_PCF_SET pcfs(family, device);
  pcfs.family().top_level_headers();
  pcfs.add_array(columns, rows);
  // The top-level file and the sector's file are filled from the same geometry, so the array
  // describes the rows that the sector really has.
  sample_add_core_array(pcfs.device(), cram);
  pcfs.sector_family()
      .sector_headers()
      .data_block(NPCF_BLOCK_CRAM, {NPCF_FRAME_OV_CRAM})
      .data_block(NPCF_BLOCK_ERAM, {NPCF_FRAME_OV_ERAM});
  sample_add_cram(pcfs.sector_device(), cram);
  sample_add_eram(pcfs.sector_device(), eram);
  return pcfs;
}

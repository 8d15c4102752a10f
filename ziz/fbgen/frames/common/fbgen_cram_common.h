// What the CRAM managers share: the description of a CRAM block, and the helpers for S4 codes and injected faults.
//
// Two orders meet here. The host's image is in SOF order: image_frame_count frames of image_frame_bits bits. The device
// takes bs_frame_count frames of bs_frame_bits bits in bitstream order, called "bs" or "rbf".
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "fbgen_mgr_param.h"
#include "frames/common/fbgen_set_bits.h"
#include "npcf_manager.h"

class FBGEN_BLOCK_CONFIG;
class FBGEN_DBLOCK;

// The values of CRAM_ALGO that select a flow. Those between belong to sectors, and tell how many spare rows they have.
inline constexpr std::uint32_t FBGEN_CRAM_VS_FLOW = 0;
inline constexpr std::uint32_t FBGEN_CRAM_GR_FLOW = 1;
inline constexpr std::uint32_t FBGEN_CRAM_LEGACY_FLOW = 2;
inline constexpr std::uint32_t FBGEN_CRAM_MRC_FLOW = 7;

// Each row of PHANTOMLESS_MAP starts with this many reserved bytes.
inline constexpr std::uint32_t ZIZ_PHANTOMLESS_INFO_REVERSED_BYTE = 16;

// Whether an entry of a bitstream-to-SOF map names a bit. The two highest values do not.
constexpr bool fbgen_is_sof_bit(std::uint32_t entry) { return entry < FBGEN_INVALID_DWORD - 1; }

// A CRAM block as its device file describes it. The views point into that file, which the generator keeps. What the
// file leaves out is empty, false or FBGEN_INVALID_DWORD, and each manager checks for what its flow needs.
struct FBGEN_CRAM_MEMBER {
  using WORDS = std::span<const std::uint32_t>;
  using BYTES = std::span<const std::uint8_t>;

  std::uint32_t algo = FBGEN_INVALID_DWORD;

  // Set by verify_cram_user_data. The image stays the host's.
  std::uint64_t image_bits = 0;
  const std::uint8_t* image_data = nullptr;
  std::uint32_t config_data_width = FBGEN_INVALID_DWORD;
  std::uint32_t config_data_bytes = FBGEN_INVALID_DWORD;

  std::uint32_t image_frame_count = FBGEN_INVALID_DWORD;
  std::uint32_t image_frame_bits = FBGEN_INVALID_DWORD;
  std::uint32_t image_s4_frame_bits = FBGEN_INVALID_DWORD;
  std::uint32_t bs_frame_count = FBGEN_INVALID_DWORD;  // spare rows are not sent
  std::uint32_t bs_frame_bits = FBGEN_INVALID_DWORD;
  std::uint32_t bs_s4_frame_bits = FBGEN_INVALID_DWORD;

  // The MRC flow's geometry, which its manager fills in.
  std::uint32_t frame_bits = FBGEN_INVALID_DWORD;
  std::uint32_t row_count = 0;
  std::uint32_t frames_per_row = 0;

  // Only the lengths of the maps are checked, not their entries.
  WORDS sof_frame_to_bs_frame_map;
  WORDS bs_frame_to_sof_frame_map;
  WORDS sof_to_rbf_map;
  WORDS rbf_to_sof_map;
  WORDS sof_to_rbf_map_rev32;
  WORDS rbf_to_sof_map_rev32;  // its length is bs_frame_bits, whatever that of rbf_to_sof_map
  WORDS s4_sof_to_rbf_map;
  WORDS s4_rbf_to_sof_map;
  WORDS sof_to_edcrc_map;
  WORDS edcrc_to_sof_map;  // FBGEN_INVALID_DWORD for no bit

  WORDS s4_4bit_mask;
  WORDS sector_s4_fs;
  const S4_SII_LIST* sii_list = nullptr;

  // The size of each data-register area: in bits for a sector, else in configuration words.
  std::vector<std::uint32_t> dras;
  std::vector<std::uint32_t> dras_order;
  std::uint32_t dra_bits = FBGEN_INVALID_DWORD;
  BYTES dra_bit_info;  // a byte for each of those bits
  BYTES dra_s4_info;   // a byte for each SOF frame; a bit in the GR and legacy flows

  std::uint32_t first_frame_instruction = FBGEN_INVALID_DWORD;
  std::uint32_t last_frame_instruction = FBGEN_INVALID_DWORD;
  std::uint32_t default_frame_instruction = FBGEN_INVALID_DWORD;
  std::uint32_t first_s4_frame_instruction = FBGEN_INVALID_DWORD;
  std::uint32_t last_s4_frame_instruction = FBGEN_INVALID_DWORD;
  std::uint32_t default_s4_frame_instruction = FBGEN_INVALID_DWORD;

  NPCF_ROWS<std::uint8_t> phantomless_map;  // by SOF frame: the reserved bytes, then a bit for each of its bits
  bool sof_in_frame_seq = false;
  bool sof_filled_with_lowest_frame = false;
  bool sof_filled_with_lowest_bit = false;
  std::uint32_t sof_include_edcrc_bits = FBGEN_INVALID_DWORD;
  std::uint32_t parallel_frame_size = FBGEN_INVALID_DWORD;
  BYTES mram_info;  // a bit for each SOF frame

  WORDS lutram_datalines;
  WORDS lutram_remap_addrlines;
  std::uint32_t addrlines_per_row = FBGEN_INVALID_DWORD;
  BYTES lutram_info;  // a byte for each SOF frame
  bool lutram_odd_bit_flip = false;
  std::uint32_t lutram_block_count = FBGEN_INVALID_DWORD;
  std::uint32_t lutram_block_bits = FBGEN_INVALID_DWORD;
  std::uint32_t lutram_block_bits_offset = FBGEN_INVALID_DWORD;
  std::uint32_t lutram_row_size = FBGEN_INVALID_DWORD;

  std::uint32_t rscnt26_bit_col_offset = FBGEN_INVALID_DWORD;
  std::uint32_t rscnt26_bit_row_offset = FBGEN_INVALID_DWORD;
  std::uint32_t fake_edcrc_frame_count = 0;
};

// Fills the member from the device file. A record of the wrong shape is an internal error.
void setup_cram_member(FBGEN_CRAM_MEMBER& m, const NPCF_DEVICE_INFO& device, const FBGEN_BLOCK_CONFIG& config);
// Takes the block's width and image. Throws MSG_USER_ERROR, and changes nothing, when there is no image of the right
// size.
void verify_cram_user_data(FBGEN_CRAM_MEMBER& m, const FBGEN_DBLOCK& block);
// Takes the words of those frame instructions that the block has.
void setup_instruction(FBGEN_CRAM_MEMBER& m, const FBGEN_DBLOCK& block);
// The fields that only the legacy flow has must be unset in the others: an internal error names the first that is not.
void check_no_legacy_fields(const FBGEN_CRAM_MEMBER& m);

// Calls `place(frame, bit)` for each set bit of the image, with its SOF frame and its bit in the frame as the order
// flags lay the image out: frames in sequence or interleaved, each from the lowest or the highest.
template <typename PLACE>
void for_each_sof_bit(const FBGEN_CRAM_MEMBER& m, PLACE place) {
  const std::uint64_t count = m.image_frame_count;
  const std::uint64_t bits = m.image_frame_bits;
  fbgen_for_each_set_bit(m.image_data, m.image_bits, [&](std::uint64_t b) {
    const std::uint64_t f = m.sof_in_frame_seq ? b % count : b / bits;
    const std::uint64_t j = m.sof_in_frame_seq ? b / count : b % bits;
    place(m.sof_filled_with_lowest_frame ? f : count - 1 - f, m.sof_filled_with_lowest_bit ? j : bits - 1 - j);
  });
}

// A frame that is both the first and the last gets the first one's.
std::uint32_t get_instruction(const FBGEN_CRAM_MEMBER& m, bool first, bool last, bool s4);

// Both read 1 to 8 bits from `index` on, the first into bit 0, and leave `index` on the last one read.
std::uint32_t get_bits(const std::uint8_t* data, std::uint32_t& index, std::uint32_t count, bool forward);
std::uint32_t get_bits(std::uint32_t word, std::uint32_t& index, std::uint32_t count);

// Turns a pair of bits into its plain S4 code: exchanged, in bits 3 and 2. True when exactly one of them is set and
// `flag` is not, which is when the device's S4 lists may call for another code.
bool encode_two_bits(std::uint8_t& two_bits, bool flag);

// Faults to inject. The host lists the two device words, then (frame, bit) pairs. Sorted, they are an entry for each
// frame in ascending order: the frame, then its bits in ascending order.
using FBGEN_FI_LOCATIONS = std::span<const std::uint32_t>;
using FBGEN_FI_FRAMES = std::vector<std::vector<std::uint32_t>>;

// A list that is malformed, is for another device, or has a pair out of range injects nothing: these three then answer
// an empty one.
//
// Sorts a list. A pair given twice makes it malformed.
FBGEN_FI_FRAMES process_fi_locations(const NPCF_DEVICE_INFO& device, std::uint32_t frame_count,
                                     std::uint32_t frame_bits, FBGEN_FI_LOCATIONS locations);
// Translate a list into SOF coordinates, without the pairs that have no SOF bit. The maps' lengths are the range.
std::vector<std::uint32_t> convert_bs_to_sof_format(const NPCF_DEVICE_INFO& device,
                                                    std::span<const std::uint32_t> frame_map,
                                                    std::span<const std::uint32_t> bit_map,
                                                    FBGEN_FI_LOCATIONS locations);
std::vector<std::uint32_t> convert_edcrc_to_sof_format(const NPCF_DEVICE_INFO& device,
                                                       std::span<const std::uint32_t> frame_map,
                                                       std::span<const std::uint32_t> bit_map,
                                                       FBGEN_FI_LOCATIONS locations);

// The bits of `frame`, for a caller that asks for frames in ascending or, unless `forward`, descending order. `index`
// starts at 0 and counts the entries passed.
std::span<const std::uint32_t> search_fi_bits(const FBGEN_FI_FRAMES& locations, std::uint32_t frame,
                                              std::uint32_t& index, bool forward);

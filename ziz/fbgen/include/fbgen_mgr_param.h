// The two records through which a host steers a generator and learns what its frame managers found.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "npcf_enums.h"

// A 32-bit value that is not set.
inline constexpr std::uint32_t FBGEN_INVALID_DWORD = 0xFFFFFFFF;

// The bits of FBGEN_MGR_PARAM::two_d_enables.
inline constexpr std::uint32_t FBGEN_2D_CRAM = 1U << 0;
inline constexpr std::uint32_t FBGEN_2D_ERAM = 1U << 1;
inline constexpr std::uint32_t FBGEN_2D_TARGETED = 1U << 3;  // needs cram_bbm_mode as well: see FBGEN_PREDICTION

// The values of FBGEN_MGR_PARAM::pr_mode.
enum FBGEN_OV_PR_MODE : std::uint32_t {
  FBGEN_OV_PR_NONE = 0,    // full configuration
  FBGEN_OV_PR_ROWS = 1,    // whole rows
  FBGEN_OV_PR_SPARSE = 2,  // single frames, with commands interleaved
};

// The values of FBGEN_MGR_PARAM::fw_frame_mode that have rules of their own. In the Fenra flows the first block of a
// thread is the tile's firmware.
enum FBGEN_OV_FW_TYPE : std::uint32_t {
  FBGEN_OV_LSM_FW = 0,
  FBGEN_OV_IO_FW = 2,  // a thread is a pair of blocks: the firmware, then its parameters
  FBGEN_OV_FENRA_FW = 3,
  FBGEN_OV_FENRA_CMD_FW = 4,
  FBGEN_OV_UIB_FW = 5,
  FBGEN_OV_FENRA_PACED_FW = 6,  // here and in the next, the stream pauses after every second frame
  FBGEN_OV_FENRA_PACED_ALT_FW = 7,
  FBGEN_OV_CSSM_FW = 14,
  FBGEN_OV_NO_FW = 15,
  FBGEN_OV_FW_TYPE_MAX = 16,
};

// A frame number for each block type; at first none is set.
struct FBGEN_FRAME_BY_BLOCK : std::array<std::uint32_t, NPCF_BLOCK_MAX> {
  FBGEN_FRAME_BY_BLOCK() { fill(FBGEN_INVALID_DWORD); }
};

// The host's switches; the library only reads them. Every generator has its own: a sector's generator takes a copy of
// its generator's record when it is loaded, so a host sets the switches before process_pcfs; after that the records
// are apart. Byte-wide fields are on when not 0, unless noted.
struct FBGEN_MGR_PARAM {
  std::uint8_t arin_enable = 1;        // with arin_value: CRAM gets ASSERT_ARIN and SKIP_DOWN instructions
  std::uint8_t write_last_enable = 1;  // with write_last_value, eram_write_last_value: the closing frames
  std::array<std::uint8_t, NPCF_BLOCK_MAX> block_skip_flags{};  // the load makes no block of that type
  FBGEN_FRAME_BY_BLOCK block_start_frame;                       // these two narrow the frames that are made
  FBGEN_FRAME_BY_BLOCK block_end_frame;
  std::uint32_t skip_sector_headers = 0;    // sector frames carry no CNOC and CNT headers
  std::uint32_t fw_frame_mode = 15;         // the firmware flow; 15 is none
  std::uint32_t random_filler = 0;          // not 0: its low half is the filler of CRAM trailers
  std::uint8_t compress = 0;                // groups deflate their data
  std::uint32_t two_d_enables = 0;          // FBGEN_2D_ bits
  std::uint8_t comp_level0 = 0;             // deflate at level 0, not 9
  std::uint8_t dr_swap_forward = 1;         // direction of the bit swaps in CRAM golden images
  std::uint32_t fw_chunk_size = 0;          // bytes; 0 for the default
  std::vector<std::uint32_t> fw_size_list;  // a size for each firmware file of a block
  std::uint32_t fw_params_mode = 2;         // 1 leaves out the FW_PARAMS template
  std::uint32_t xcvr_phy_fw_base = 0;       // device address of the transceiver PHY firmware
  std::uint8_t multi_dc = 0;                // sectors are routed over the second bus too
  std::uint8_t sector_group_flag2 = 0;      // sets flag 0x4 of group descriptors
  std::uint8_t regscan_pre_actions = 0;
  std::uint8_t codebook_enable = 0;  // literals are substituted before deflating
  std::uint32_t pr_mode = 0;         // 0 full configuration, 1 whole rows, 2 sparse interleaving
  std::uint32_t four_cnoc_mode = 0;  // the layout: see FBGEN_LAYOUT
  std::uint8_t s4_bit_list_off = 0;  // the S4 form ignores the device's bit lists
  std::uint8_t cram_bbm_mode = 0;    // with two_d_enables and cram_dr_mode, the prediction: see FBGEN_PREDICTION
  std::uint8_t cram_dr_mode = 1;     // 0 to 3: the data-register and S4 mode

  // The rest is for the families whose bitstream is flat.
  std::uint32_t fake_s4_dra_mask = 0;
  std::uint32_t fake_s4_dra_count = 0;
  std::uint8_t arin_value = 1;
  std::uint8_t write_last_value = 1;
  std::uint8_t lutram_remap = 1;
  std::uint8_t lutram_info_switch = 1;
  std::uint8_t skip_user_data = 0;
  std::uint8_t clear_ar_value = 0;
  std::uint8_t unmapped_ones = 0;
  std::uint8_t skip_conv_tolerant = 0;
  std::uint8_t s4_second_bit = 0;
  std::uint8_t s4_second_bit_test = 0;
  std::uint8_t cram_skip_eram_frame = 0;
  std::uint8_t fi_location_kind = 0;        // the coordinates of fi_locations
  std::vector<std::uint32_t> fi_locations;  // faults to inject: two device words, then (frame, bit) pairs
  std::uint8_t column_edcrc_debug = 0;
  std::uint8_t ec_mode = 0;
  std::uint8_t cram_wr_alt = 0;
  std::uint8_t eram_write_last_value = 1;
};

// How the sectors of a device are reached, as four_cnoc_mode selects it: 0 the plain layout, 1 the four-CNOC layout, in
// which four buses reach the sectors and each sector thread takes a column. Any other value sets the mode without the
// layout: the readers that ask only whether the mode is set address the sectors as in the four-CNOC layout, the others
// work as in the plain one.
enum class FBGEN_LAYOUT : std::uint32_t { PLAIN = 0, FOUR_CNOC = 1, FOUR_CNOC_ADDRESSING = 2 };

// How the blocks of a thread share their turns when partial CRAM ranges are interleaved with their commands.
enum class FBGEN_PR_INTERLEAVING {
  RANGES_IN_TURN,  // a command for each range, during which the later blocks pause; ranges grow to equal length
  RANGES,          // the same without the pauses
  RECTANGLES,      // a command for equal ranges in consecutive rows; dummy frames make the blocks equally long
};

// One answer of a table of rules. It has no default, so that a row of the table that leaves one out does not compile.
template <typename T>
struct FBGEN_RULE {
  T value;
  // Both ways implicit, so that a row reads as plain values and a reader asks a rule as the value it is.
  constexpr FBGEN_RULE(T rule) : value(rule) {}
  constexpr operator T() const { return value; }
};

// What a layout sets: one rule for each thing that a reader of four_cnoc_mode asks, named for what it decides.
struct FBGEN_LAYOUT_RULES {
  // The threads of a CRAM, ERAM or register-scan group go by column: a thread takes a column's sectors over one bus,
  // and a host plans its threads so.
  FBGEN_RULE<bool> by_column;
  // The waits of every thread go to the first NOP entry of the sector array, which must be its only one.
  FBGEN_RULE<bool> one_nop_entry;
  // The templates of an interleaved ERAM or register-scan thread are sorted by their key.
  FBGEN_RULE<bool> sorted_interleaved_templates;
  // An ERAM block's templates are the column form, one packet for the data and one closing a row.
  FBGEN_RULE<bool> column_eram_templates;
  // An ERAM frame's header names its column, counted down from the top of the data register, in full configuration
  // too.
  FBGEN_RULE<bool> eram_column_headers;
  // An interleaved ERAM thread of an even count of blocks takes turns by twos, one block on each bus.
  FBGEN_RULE<bool> eram_pairs;
  // A CRAM or ERAM group's descriptor says how the sectors of each thread share its buses.
  FBGEN_RULE<bool> bus_sharing_in_descriptor;
  // The spare rows of a CRAM block lie between the others, not one ahead of row 0, in the prediction records.
  FBGEN_RULE<bool> interior_spare_rows;
  // The CRAM frames of a row are predicted from that row with the four-CNOC geometry, which the decompressor is told.
  FBGEN_RULE<bool> four_cnoc_row_history;
  // The spare rows of an ERAM image lie anywhere, not all at its start, and the frame headers count the memory blocks
  // of a row so that they end at the top of the data register.
  FBGEN_RULE<bool> scattered_eram;
  // The clock network of the bead bus goes through its first phase only.
  FBGEN_RULE<bool> one_clock_phase;
  // The preamble of a firmware download is the four-CNOC one: its enabling command, then the wider reset control.
  FBGEN_RULE<bool> four_cnoc_firmware_preamble;
  // The sector-manager parameters hold no MLAB offsets.
  FBGEN_RULE<bool> no_mlab_offsets;
  // The sector-manager frames of CNOC columns above 31 follow those of all lower columns.
  FBGEN_RULE<bool> upper_columns_last;
  // A NOP template's CNOC header starts from the plain layout's NOP word.
  FBGEN_RULE<bool> plain_nop_word;
  // The pr_mode in which a host asks for a partial bitstream: whole rows, or single frames each range behind its
  // command.
  FBGEN_RULE<FBGEN_OV_PR_MODE> partial_pr_mode;
  // How the blocks of a thread share their turns in sparse interleaving.
  FBGEN_RULE<FBGEN_PR_INTERLEAVING> sparse_interleaving;
  // A partial block's ranges are stitched across its spare rows.
  FBGEN_RULE<bool> stitched_spare_rows;
  // A partial CRAM write waits fixed delays between frames and rows, unless the device has delays of its own.
  FBGEN_RULE<bool> fixed_pr_delays;
  // Under targeted prediction, a partial ERAM write of whole rows sends one sector a thread: the rows of all blocks of
  // a thread are widened to one window, while each block's engine predicted its frames within its own ranges' rows.
  FBGEN_RULE<bool> one_sector_for_targeted_eram_rows;
  // A sparse PR command waits the cycles of the setting fbgen_pr_sparse_cmd_nop, not the fixed count of a range.
  FBGEN_RULE<bool> settable_sparse_command_nop;
  // A partial ERAM write's commands go to each thread's own channel, not to the first thread.
  FBGEN_RULE<bool> eram_command_per_thread;
};

inline constexpr FBGEN_LAYOUT_RULES FBGEN_PLAIN_LAYOUT_RULES{
    .by_column = false,
    .one_nop_entry = false,
    .sorted_interleaved_templates = false,
    .column_eram_templates = false,
    .eram_column_headers = false,
    .eram_pairs = false,
    .bus_sharing_in_descriptor = false,
    .interior_spare_rows = false,
    .four_cnoc_row_history = false,
    .scattered_eram = false,
    .one_clock_phase = false,
    .four_cnoc_firmware_preamble = false,
    .no_mlab_offsets = false,
    .upper_columns_last = true,
    .plain_nop_word = true,
    .partial_pr_mode = FBGEN_OV_PR_ROWS,
    .sparse_interleaving = FBGEN_PR_INTERLEAVING::RANGES_IN_TURN,
    .stitched_spare_rows = false,
    .fixed_pr_delays = false,
    .one_sector_for_targeted_eram_rows = true,
    .settable_sparse_command_nop = false,
    .eram_command_per_thread = false};
inline constexpr FBGEN_LAYOUT_RULES FBGEN_FOUR_CNOC_LAYOUT_RULES{
    .by_column = true,
    .one_nop_entry = true,
    .sorted_interleaved_templates = true,
    .column_eram_templates = true,
    .eram_column_headers = true,
    .eram_pairs = true,
    .bus_sharing_in_descriptor = true,
    .interior_spare_rows = true,
    .four_cnoc_row_history = true,
    .scattered_eram = true,
    .one_clock_phase = true,
    .four_cnoc_firmware_preamble = true,
    .no_mlab_offsets = true,
    .upper_columns_last = false,
    .plain_nop_word = false,
    .partial_pr_mode = FBGEN_OV_PR_SPARSE,
    .sparse_interleaving = FBGEN_PR_INTERLEAVING::RECTANGLES,
    .stitched_spare_rows = true,
    .fixed_pr_delays = true,
    .one_sector_for_targeted_eram_rows = false,
    .settable_sparse_command_nop = true,
    .eram_command_per_thread = true};
// A four_cnoc_mode above 1 addresses as the plain layout does, less the three things that only mode 0 does.
inline constexpr FBGEN_LAYOUT_RULES FBGEN_FOUR_CNOC_ADDRESSING_RULES = [] {
  FBGEN_LAYOUT_RULES rules = FBGEN_PLAIN_LAYOUT_RULES;
  rules.upper_columns_last = false;
  rules.plain_nop_word = false;
  rules.sparse_interleaving = FBGEN_PR_INTERLEAVING::RANGES;
  return rules;
}();

// The value of four_cnoc_mode that selects a layout; of the values that select the last, the first.
inline constexpr std::uint32_t fbgen_four_cnoc_mode(FBGEN_LAYOUT layout) { return static_cast<std::uint32_t>(layout); }

// The layout that the switches select.
inline constexpr FBGEN_LAYOUT fbgen_layout(const FBGEN_MGR_PARAM& params) {
  switch (params.four_cnoc_mode) {
    case 0:
      return FBGEN_LAYOUT::PLAIN;
    case 1:
      return FBGEN_LAYOUT::FOUR_CNOC;
    default:
      return FBGEN_LAYOUT::FOUR_CNOC_ADDRESSING;
  }
}

inline constexpr const FBGEN_LAYOUT_RULES& fbgen_layout_rules(FBGEN_LAYOUT layout) {
  switch (layout) {
    case FBGEN_LAYOUT::PLAIN:
      return FBGEN_PLAIN_LAYOUT_RULES;
    case FBGEN_LAYOUT::FOUR_CNOC:
      return FBGEN_FOUR_CNOC_LAYOUT_RULES;
    case FBGEN_LAYOUT::FOUR_CNOC_ADDRESSING:
      break;
  }
  return FBGEN_FOUR_CNOC_ADDRESSING_RULES;
}

// What the layout of the switches sets.
inline constexpr const FBGEN_LAYOUT_RULES& fbgen_layout_rules(const FBGEN_MGR_PARAM& params) {
  return fbgen_layout_rules(fbgen_layout(params));
}

// How the 2D libraries and the frames they predict are formed, as cram_bbm_mode, the bit FBGEN_2D_TARGETED of
// two_d_enables and cram_dr_mode select it. Which of CRAM and ERAM is predicted at all stays with two_d_enables.
enum class FBGEN_PREDICTION : std::uint32_t {
  UNPADDED = 0,     // cram_bbm_mode 0: the library rows are not padded, and nothing is predicted against targets
  PADDED = 1,       // cram_bbm_mode set, without FBGEN_2D_TARGETED
  TARGETED = 2,     // cram_bbm_mode and FBGEN_2D_TARGETED set, cram_dr_mode 0
  TARGETED_S4 = 3,  // the same with an S4 data register: the libraries are predicted against targets, the frames not
};

// What a prediction sets, one rule for each thing that its readers ask.
struct FBGEN_PREDICTION_RULES {
  // The rows of the 2D libraries are padded, with the sector-manager clocks and bit-map windows that go with them;
  // the CRAM of the sector at OV_UNPREDICTED_CNOC_X, _Y is predicted only so.
  FBGEN_RULE<bool> padded_libraries;
  // The merged libraries are predicted against targets: CRAM by its libraries, a partial ERAM write of whole rows by
  // the rows of its own ranges.
  FBGEN_RULE<bool> targeted_libraries;
  // The CRAM frames are predicted against targets, which their templates and frame headers must both announce.
  FBGEN_RULE<bool> targeted_cram;
};

inline constexpr FBGEN_PREDICTION_RULES FBGEN_UNPADDED_PREDICTION_RULES{
    .padded_libraries = false, .targeted_libraries = false, .targeted_cram = false};
inline constexpr FBGEN_PREDICTION_RULES FBGEN_PADDED_PREDICTION_RULES{
    .padded_libraries = true, .targeted_libraries = false, .targeted_cram = false};
inline constexpr FBGEN_PREDICTION_RULES FBGEN_TARGETED_PREDICTION_RULES{
    .padded_libraries = true, .targeted_libraries = true, .targeted_cram = true};
inline constexpr FBGEN_PREDICTION_RULES FBGEN_TARGETED_S4_PREDICTION_RULES{
    .padded_libraries = true, .targeted_libraries = true, .targeted_cram = false};

// The prediction that the switches select.
inline constexpr FBGEN_PREDICTION fbgen_prediction(const FBGEN_MGR_PARAM& params) {
  if (params.cram_bbm_mode == 0) {
    return FBGEN_PREDICTION::UNPADDED;
  }
  if ((params.two_d_enables & FBGEN_2D_TARGETED) == 0) {
    return FBGEN_PREDICTION::PADDED;
  }
  return params.cram_dr_mode == 0 ? FBGEN_PREDICTION::TARGETED : FBGEN_PREDICTION::TARGETED_S4;
}

inline constexpr const FBGEN_PREDICTION_RULES& fbgen_prediction_rules(FBGEN_PREDICTION prediction) {
  switch (prediction) {
    case FBGEN_PREDICTION::UNPADDED:
      return FBGEN_UNPADDED_PREDICTION_RULES;
    case FBGEN_PREDICTION::PADDED:
      return FBGEN_PADDED_PREDICTION_RULES;
    case FBGEN_PREDICTION::TARGETED:
      return FBGEN_TARGETED_PREDICTION_RULES;
    case FBGEN_PREDICTION::TARGETED_S4:
      break;
  }
  return FBGEN_TARGETED_S4_PREDICTION_RULES;
}

// What the prediction of the switches sets.
inline constexpr const FBGEN_PREDICTION_RULES& fbgen_prediction_rules(const FBGEN_MGR_PARAM& params) {
  return fbgen_prediction_rules(fbgen_prediction(params));
}

struct FBGEN_RELVOX_OVERWRITE_OB {
  std::uint32_t ob_type = 0;  // an NPCF_OB_DATA_TYPE
  std::uint32_t value = 0;
  bool enabled = false;
};

// Written by the frame managers, for the host to read once the blocks are processed.
struct FBGEN_MGR_RELVOX {
  std::vector<FBGEN_RELVOX_OVERWRITE_OB> ob_overwrites;
  // The kinds are 1 periphery bead bus, 3 CRAM, 4 ERAM and 5 clock bead bus.
  std::map<std::uint32_t, std::uint32_t> frame_count_by_kind;
  std::uint32_t pr_write_count = 0;
  std::uint32_t pr_read_count = 0;
  std::uint32_t frame_words = 0;
  std::uint32_t cram_image_crc = FBGEN_INVALID_DWORD;
  bool pr_fail_to_write_last_frame = false;
  // The injected faults in each system of coordinates. An entry is a frame, then its bits.
  std::vector<std::vector<std::uint32_t>> fi_sof_bits;
  std::vector<std::vector<std::uint32_t>> fi_bs_bits;
  std::vector<std::vector<std::uint32_t>> fi_edcrc_bits;
};

/*
 * Fills an FBGEN_CRAM_MEMBER from a block's configuration and checks that its parts agree.
 * setup_cram_member comes first, because verify_cram_user_data compares the user's image with the
 * counts it reads, and check_no_legacy_fields looks at the values it gives to absent parameters.
 * setup_instruction adds the instruction words that get_instruction later picks from. The
 * functions at the end are small bit helpers that do not use the member.
 */
#include "frames/common/fbgen_cram_common.h"

#include <optional>

#include "blocks/fbgen_dblock.h"
#include "util/fbgen_bits.h"
#include "util/fbgen_module.h"

FBGEN_MODULE("fbgen_cram_common");

namespace {

using MEMBER = FBGEN_CRAM_MEMBER;

constexpr const char* ONE_ROW = "uint_arg_list.size() == 1";
constexpr const char* ONE_BYTE_ROW = "byte_arg_list.size() == 1";
constexpr const char* ONE_ROW_OF_SOF_BITS = "arg_width == m.image_frame_bits && uint_arg_list.size() == 1";

// Reads the arguments that consist of one row. One of another shape is the internal error `text`. One that the block
// lacks gives an empty row, which no other does.
class ROW_READER {
 public:
  // Keeps a reference, so the configuration must outlive the reader.
  explicit ROW_READER(const FBGEN_BLOCK_CONFIG& config) : m_config(config) {}

  bool has(NPCF_ARGUMENT_TYPE type) const { return m_config.get_arg(type) != nullptr; }

  MEMBER::WORDS words(NPCF_ARGUMENT_TYPE type, const char* text = ONE_ROW,
                      std::optional<std::uint32_t> width = {}) const {
    return has(type) ? only_row(m_config.get_rows(type), text, width) : MEMBER::WORDS();
  }

  // Fails on a missing argument, where `words` would give an empty row.
  MEMBER::WORDS required_words(NPCF_ARGUMENT_TYPE type, const char* text = ONE_ROW,
                               std::optional<std::uint32_t> width = {}) const {
    FBGEN_ASSERT(has(type), "arg != NULL");
    return words(type, text, width);
  }

  MEMBER::BYTES bytes(NPCF_ARGUMENT_TYPE type, const char* text = ONE_BYTE_ROW,
                      std::optional<std::uint32_t> width = {}) const {
    return has(type) ? only_row(m_config.get_byte_rows(type), text, width) : MEMBER::BYTES();
  }

 private:
  template <typename VALUE>
  static std::span<const VALUE> only_row(NPCF_ROWS<VALUE> rows, const char* text, std::optional<std::uint32_t> width) {
    // Without a `width` the row's own width is compared with itself, so only the number of rows is
    // checked. The result is a view, not a copy, so the argument data must outlive the member that
    // stores it.
    FBGEN_ASSERT(rows.size() == 1 && rows.width() == width.value_or(rows.width()), text);
    return rows[0];
  }

  const FBGEN_BLOCK_CONFIG& m_config;
};

// A missing row gives FBGEN_INVALID_DWORD and not 0, so that a width which is not known cannot
// pass for a real one.
template <typename VALUE>
std::uint32_t width_of(std::span<const VALUE> row) {
  return row.empty() ? FBGEN_INVALID_DWORD : static_cast<std::uint32_t>(row.size());
}

// Runs before the other readers, which check the widths of their arguments against the counts set
// here.
void read_frames(MEMBER& m, const FBGEN_BLOCK_CONFIG& config, const ROW_READER& args) {
  m.algo = config.get_param_value(NPCF_PARAMETER_CRAM_ALGO);
  m.image_frame_count = config.get_param_value(NPCF_PARAMETER_CRAM_FRAME_COUNT);
  m.image_frame_bits = config.get_param_value(NPCF_PARAMETER_CRAM_BIT_COUNT);
  FBGEN_ASSERT(m.image_frame_count > 0, "m.image_frame_count > 0");
  FBGEN_ASSERT(m.image_frame_bits > 0, "m.image_frame_bits > 0");
  // Spare rows are in the image but not in this count. With 1000 image frames and 8 spare rows,
  // the first map below must have 1000 entries and the second 992.
  m.bs_frame_count =
      m.image_frame_count - NPCF_MANAGER::get_total_spare_rows(config.get_arg(NPCF_ARGUMENT_CRAM_SPARE_ROWS));
  m.sof_frame_to_bs_frame_map =
      args.required_words(NPCF_ARGUMENT_CRAM_SOF_FRAME_TO_BS_FRAME_MAP,
                          "arg_width == m.image_frame_count && uint_arg_list.size() == 1", m.image_frame_count);
  m.bs_frame_to_sof_frame_map =
      args.required_words(NPCF_ARGUMENT_CRAM_BS_FRAME_TO_SOF_FRAME_MAP,
                          "arg_width == m.bs_frame_count && uint_arg_list.size() == 1", m.bs_frame_count);
}

// Each map comes with its inverse.
void read_bit_maps(MEMBER& m, const ROW_READER& args) {
  // A forward map must be as wide as an image frame, while the inverse may have another width,
  // which becomes bs_frame_bits. An inverse without its forward map is an error here, as is a
  // forward map without its inverse.
  m.sof_to_rbf_map = args.words(NPCF_ARGUMENT_SOF_TO_RBF_MAP, ONE_ROW_OF_SOF_BITS, m.image_frame_bits);
  if (m.sof_to_rbf_map.empty()) {
    FBGEN_ASSERT(!args.has(NPCF_ARGUMENT_RBF_TO_SOF_MAP), "config->get_arg(NPCF_ARGUMENT_RBF_TO_SOF_MAP) == NULL");
  } else {
    m.rbf_to_sof_map = args.required_words(NPCF_ARGUMENT_RBF_TO_SOF_MAP);
    m.bs_frame_bits = width_of(m.rbf_to_sof_map);
  }

  m.sof_to_rbf_map_rev32 = args.words(NPCF_ARGUMENT_SOF_TO_RBF_MAP_REV32, ONE_ROW_OF_SOF_BITS, m.image_frame_bits);
  if (!m.sof_to_rbf_map_rev32.empty()) {
    m.rbf_to_sof_map_rev32 = args.required_words(NPCF_ARGUMENT_RBF_TO_SOF_MAP_REV32);
    // When both pairs are present, this width replaces the one taken from the first pair. When
    // neither is, bs_frame_bits keeps the value it had before the call.
    m.bs_frame_bits = width_of(m.rbf_to_sof_map_rev32);
  }

  m.s4_sof_to_rbf_map = args.words(NPCF_ARGUMENT_S4_SOF_TO_RBF_MAP);
  if (m.s4_sof_to_rbf_map.empty()) {
    FBGEN_ASSERT(!args.has(NPCF_ARGUMENT_S4_RBF_TO_SOF_MAP),
                 "config->get_arg(NPCF_ARGUMENT_S4_RBF_TO_SOF_MAP) == NULL");
  } else {
    m.s4_rbf_to_sof_map = args.required_words(NPCF_ARGUMENT_S4_RBF_TO_SOF_MAP);
  }
  // Both widths become FBGEN_INVALID_DWORD when the S4 maps are absent.
  m.image_s4_frame_bits = width_of(m.s4_sof_to_rbf_map);
  m.bs_s4_frame_bits = width_of(m.s4_rbf_to_sof_map);
}

// An order makes sense only together with the registers it orders, so it may not come alone and
// must have as many entries as there are registers.
void read_data_registers(MEMBER& m, const FBGEN_BLOCK_CONFIG& config, const ROW_READER& args) {
  const bool ordered = config.get_param(NPCF_PARAMETER_DRAS_ORDER) != nullptr;
  if (config.get_param(NPCF_PARAMETER_DRAS) == nullptr) {
    FBGEN_ASSERT(!ordered, "config->get_param(NPCF_PARAMETER_DRAS_ORDER) == NULL");
  } else {
    m.dras = config.get_param_values(NPCF_PARAMETER_DRAS);
  }
  if (ordered) {
    m.dras_order = config.get_param_values(NPCF_PARAMETER_DRAS_ORDER);
    FBGEN_ASSERT(m.dras_order.size() == m.dras.size(), "param_length == m.dras_count");
  }

  m.dra_bit_info = args.bytes(NPCF_ARGUMENT_DRA_BIT_INFO);
  m.dra_bits = width_of(m.dra_bit_info);

  m.dra_s4_info = args.bytes(NPCF_ARGUMENT_DRA_S4_INFO);
  if (m.dra_s4_info.empty()) {
    return;
  }
  // The algorithm decides how the frames are laid out in this argument. For 1001 frames, these
  // algorithms need 126 bytes, enough for a bit per frame, and the others need 1001, a byte per
  // frame.
  if (m.algo == FBGEN_CRAM_GR_FLOW || m.algo == FBGEN_CRAM_LEGACY_FLOW || m.algo > FBGEN_CRAM_MRC_FLOW) {
    FBGEN_ASSERT(m.dra_s4_info.size() == cvtl_bytes_for_bits(m.image_frame_count),
                 "(m.image_frame_count + 7)/8 == arg_width");
  } else {
    FBGEN_ASSERT(m.dra_s4_info.size() == m.image_frame_count, "m.image_frame_count == arg_width");
  }
}

// Has to follow read_bit_maps, whose bs_frame_bits is the width demanded of the second map.
void read_error_detection(MEMBER& m, const FBGEN_BLOCK_CONFIG& config, const ROW_READER& args) {
  m.sof_to_edcrc_map = args.words(NPCF_ARGUMENT_SOF_TO_EDCRC_MAP, ONE_ROW_OF_SOF_BITS, m.image_frame_bits);
  m.edcrc_to_sof_map = args.words(NPCF_ARGUMENT_EDCRC_TO_SOF_MAP,
                                  "arg_width == m.bs_frame_bits && uint_arg_list.size() == 1", m.bs_frame_bits);
  // This argument may have several rows, so it does not go through the one-row reader. Each row
  // has a fixed number of leading bytes and then a bit for each bit of an image frame: 1001 bits
  // take 126 bytes after the lead.
  m.phantomless_map = config.get_byte_rows(NPCF_ARGUMENT_PHANTOMLESS_MAP);
  FBGEN_ASSERT(
      !args.has(NPCF_ARGUMENT_PHANTOMLESS_MAP) ||
          m.phantomless_map.width() == ZIZ_PHANTOMLESS_INFO_REVERSED_BYTE + cvtl_bytes_for_bits(m.image_frame_bits),
      "(ZIZ_PHANTOMLESS_INFO_REVERSED_BYTE + (m.image_frame_bits + 7)/8) == arg_width");
  // An absent count leaves the field as it was, but a count that is present may not be 0.
  if (const auto count = config.find_param_value(NPCF_PARAMETER_FAKE_EDCRC_FRAME_COUNT)) {
    FBGEN_ASSERT(*count != 0, "m.fake_edcrc_frame_count != 0");
    m.fake_edcrc_frame_count = *count;
  }
}

void read_memories(MEMBER& m, const ROW_READER& args) {
  m.lutram_datalines = args.words(NPCF_ARGUMENT_LUTRAM_DATALINES);
  m.lutram_remap_addrlines = args.words(NPCF_ARGUMENT_LUTRAM_REMAP_ADDRLINES);
  m.addrlines_per_row = width_of(m.lutram_remap_addrlines);
  // The two infos differ in scale: for 1001 frames this one has 126 bytes, and lutram_info below
  // has 1001.
  m.mram_info =
      args.bytes(NPCF_ARGUMENT_MRAM_INFO, "(arg_width == (m.image_frame_count + 7)/8) && byte_arg_list.size() == 1",
                 cvtl_bytes_for_bits(m.image_frame_count));
  m.lutram_info = args.bytes(NPCF_ARGUMENT_LUTRAM_INFO, "arg_width == m.image_frame_count && byte_arg_list.size() == 1",
                             m.image_frame_count);
}

// Pairs a configuration key with the member that receives its value, so that a loop can fill them
// all and a new value needs only a new table line.
template <typename KEY, typename VALUE>
struct FIELD {
  KEY key;
  VALUE MEMBER::*value;
};

constexpr FIELD<NPCF_PARAMETER_TYPE, bool> FLAGS[] = {
    {NPCF_PARAMETER_SOF_IN_FRAME_SEQ, &MEMBER::sof_in_frame_seq},
    {NPCF_PARAMETER_SOF_FILLED_WITH_LOWEST_FRAME, &MEMBER::sof_filled_with_lowest_frame},
    {NPCF_PARAMETER_SOF_FILLED_WITH_LOWEST_BIT, &MEMBER::sof_filled_with_lowest_bit},
    {NPCF_PARAMETER_LUTRAM_ODD_BIT_FLIP, &MEMBER::lutram_odd_bit_flip},
};

// Absent parameters are set to FBGEN_INVALID_DWORD, which check_no_legacy_fields relies on to tell
// them from a given 0.
constexpr FIELD<NPCF_PARAMETER_TYPE, std::uint32_t> NUMBERS[] = {
    {NPCF_PARAMETER_SOF_CRAM_INCLUDE_EDCRC_BITS, &MEMBER::sof_include_edcrc_bits},
    {NPCF_PARAMETER_CRAM_PARALLEL_FRAME_SIZE, &MEMBER::parallel_frame_size},
    {NPCF_PARAMETER_LUTRAM_BLOCK_COUNT, &MEMBER::lutram_block_count},
    {NPCF_PARAMETER_LUTRAM_BLOCK_BITS, &MEMBER::lutram_block_bits},
    {NPCF_PARAMETER_LUTRAM_BLOCK_BITS_OFFSET, &MEMBER::lutram_block_bits_offset},
    {NPCF_PARAMETER_LUTRAM_ROW_SIZE, &MEMBER::lutram_row_size},
    {NPCF_PARAMETER_RSCNT26_BIT_COL_OFFSET, &MEMBER::rscnt26_bit_col_offset},
    {NPCF_PARAMETER_RSCNT26_BIT_ROW_OFFSET, &MEMBER::rscnt26_bit_row_offset},
};

// Read by setup_instruction from the block, not by setup_cram_member from the configuration.
constexpr FIELD<NPCF_INSTRUCTION_TYPE, std::uint32_t> INSTRUCTIONS[] = {
    {NPCF_INSTRUCTION_FIRST_FRAME, &MEMBER::first_frame_instruction},
    {NPCF_INSTRUCTION_LAST_FRAME, &MEMBER::last_frame_instruction},
    {NPCF_INSTRUCTION_DEFAULT_FRAME, &MEMBER::default_frame_instruction},
    {NPCF_INSTRUCTION_FIRST_S4_FRAME, &MEMBER::first_s4_frame_instruction},
    {NPCF_INSTRUCTION_LAST_S4_FRAME, &MEMBER::last_s4_frame_instruction},
    {NPCF_INSTRUCTION_DEFAULT_S4_FRAME, &MEMBER::default_s4_frame_instruction},
};

}  // namespace

// The order of the first calls matters: the frame counts serve all later width checks, and the bit
// maps supply bs_frame_bits for the error detection maps.
void setup_cram_member(FBGEN_CRAM_MEMBER& m, const NPCF_DEVICE_INFO& device, const FBGEN_BLOCK_CONFIG& config) {
  const ROW_READER args(config);
  read_frames(m, config, args);
  read_bit_maps(m, args);
  m.s4_4bit_mask = args.words(NPCF_ARGUMENT_S4_4BIT_MASK);
  m.sector_s4_fs = args.words(NPCF_ARGUMENT_SECTOR_S4_FS);
  m.sii_list = device.get_s4_list();
  read_data_registers(m, config, args);
  read_error_detection(m, config, args);
  read_memories(m, args);
  for (const auto& [key, value] : FLAGS) {
    // A flag that is absent and one given as 0 both read as false.
    m.*value = config.find_param_value(key).value_or(0) != 0;
  }
  for (const auto& [key, value] : NUMBERS) {
    m.*value = config.find_param_value(key).value_or(FBGEN_INVALID_DWORD);
  }
}

// The member takes over the image only after all checks. It keeps the pointer and not a copy, so
// the user's data must stay alive while the member is in use.
void verify_cram_user_data(FBGEN_CRAM_MEMBER& m, const FBGEN_DBLOCK& block) {
  const std::uint32_t width = block.get_config_data_width();
  FBGEN_ASSERT(width == 8 || width == 32, "m.config_data_width == 8 || m.config_data_width == 32");
  const FBGEN_USER_DATA& image = block.user_data(FBGEN_BLOCK_DATA_CRAM);
  msg_require(image.data != nullptr, "m.image_data != NULL");
  // The product is taken in 64 bits: 70000 frames of 70000 bits make 4,900,000,000, which would
  // wrap in 32.
  msg_require(image.bits == std::uint64_t{m.image_frame_count} * m.image_frame_bits,
              "m.image_bits == (m.image_frame_count * m.image_frame_bits)");
  m.config_data_width = width;
  m.config_data_bytes = width / 8;
  m.image_bits = image.bits;
  m.image_data = image.data;
}

// For devices whose configuration must not have these parameters. A parameter given as 0 fails as
// well, since 0 is not FBGEN_INVALID_DWORD; only the flip flag may be present with the value 0.
void check_no_legacy_fields(const FBGEN_CRAM_MEMBER& m) {
  const auto unset = [](std::uint32_t value) { return value == FBGEN_INVALID_DWORD; };
  FBGEN_ASSERT(unset(m.sof_include_edcrc_bits), "m_member.sof_include_edcrc_bits == FBGEN_INVALID_DWORD");
  FBGEN_ASSERT(unset(m.parallel_frame_size), "m_member.parallel_frame_size == FBGEN_INVALID_DWORD");
  FBGEN_ASSERT(!m.lutram_odd_bit_flip, "m_member.lutram_odd_bit_flip == false");
  FBGEN_ASSERT(m.lutram_info.empty(), "m_member.lutram_info == NULL");
  FBGEN_ASSERT(unset(m.lutram_block_count), "m_member.lutram_block_count == FBGEN_INVALID_DWORD");
  FBGEN_ASSERT(unset(m.lutram_block_bits), "m_member.lutram_block_bits == FBGEN_INVALID_DWORD");
  FBGEN_ASSERT(unset(m.lutram_block_bits_offset), "m_member.lutram_block_bits_offset == FBGEN_INVALID_DWORD");
  FBGEN_ASSERT(unset(m.lutram_row_size), "m_member.lutram_row_size == FBGEN_INVALID_DWORD");
  FBGEN_ASSERT(unset(m.rscnt26_bit_col_offset), "m_member.rscnt26_bit_col_offset == FBGEN_INVALID_DWORD");
  FBGEN_ASSERT(unset(m.rscnt26_bit_row_offset), "m_member.rscnt26_bit_row_offset == FBGEN_INVALID_DWORD");
}

// An instruction that the block lacks leaves its member unchanged.
void setup_instruction(FBGEN_CRAM_MEMBER& m, const FBGEN_DBLOCK& block) {
  for (const auto& [key, value] : INSTRUCTIONS) {
    if (const NPCF_INSTRUCTION* instruction = block.get_instruction(key)) {
      m.*value = instruction->word;
    }
  }
}

// `first` is tested before `last`, so a frame that is both gets the first-frame instruction.
std::uint32_t get_instruction(const FBGEN_CRAM_MEMBER& m, bool first, bool last, bool s4) {
  if (first) {
    return s4 ? m.first_s4_frame_instruction : m.first_frame_instruction;
  }
  if (last) {
    return s4 ? m.last_s4_frame_instruction : m.last_frame_instruction;
  }
  return s4 ? m.default_s4_frame_instruction : m.default_frame_instruction;
}

// Leaves `index` on the last bit taken, not past it, so a caller's loop still has to step once.
// Forward from 10 with a count of 4 takes bits 10 to 13 and leaves 13. Backward from 13 takes the
// same bits, with bit 13 as the lowest of the result, and leaves 10.
std::uint32_t get_bits(const std::uint8_t* data, std::uint32_t& index, std::uint32_t count, bool forward) {
  FBGEN_ASSERT(count > 0 && count <= 8, "count > 0 && count <= 8");
  if (forward) {
    const std::uint64_t bits = fbgen_read_bits(data, index, count);
    index += count - 1;
    return static_cast<std::uint32_t>(bits);
  }
  // Keeps the unsigned subtraction below from wrapping when fewer than `count` bits lie at or
  // before `index`.
  FBGEN_ASSERT(index >= count - 1, "index > 0");
  index -= count - 1;
  return static_cast<std::uint32_t>(fbgen_reverse_bits(fbgen_read_bits(data, index, count), count));
}

std::uint32_t get_bits(std::uint32_t word, std::uint32_t& index, std::uint32_t count) {
  // The count is checked before it is subtracted, so 32 - count cannot wrap and the shift stays
  // below 32.
  FBGEN_ASSERT(count > 0 && count <= 8 && index <= 32 - count,
               "count > 0 && count <= 8 && index < 32 && (index + count) <= 32");
  const std::uint64_t bits = word >> index & cvtl_low_mask(count);
  // As in the other overload, `index` ends on the last bit taken.
  index += count - 1;
  return static_cast<std::uint32_t>(bits);
}

// Reverses the pair within four bits, so 1 becomes 8, 2 becomes 4 and 3 becomes 12. The result is
// true when exactly one of the two bits was set and `flag` is false. A nonzero pair is 4 or more
// afterwards, so it cannot be passed in again.
bool encode_two_bits(std::uint8_t& two_bits, bool flag) {
  FBGEN_ASSERT(two_bits < 4, "two_bits < 4");
  const bool one_set = std::has_single_bit(two_bits);
  two_bits = static_cast<std::uint8_t>(fbgen_reverse_bits(two_bits, 4));
  return one_set && !flag;
}

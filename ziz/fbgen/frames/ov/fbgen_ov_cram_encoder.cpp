// In every form, each bit of a frame is a copy of one bit of the image. Only the S4 lists go beyond that, and they name
// the few codes that they change.
#include "frames/ov/fbgen_ov_cram_encoder.h"

#include <algorithm>

#include "util/fbgen_bits.h"
#include "util/fbgen_module.h"

FBGEN_MODULE("fbgen_ov_cram_frame_mgr");

namespace {

constexpr std::uint64_t CODE_BITS = 4;
// An entry of the 4-bit mask names the highest of four bits or, with this flag, the higher of a pair.
constexpr std::uint32_t MASK_PAIR_FLAG = 0x80000000;

[[noreturn]] void report_overflow(std::uint64_t target, std::uint64_t frame_bits) {
  FBGEN_FAIL("Write to out-of-range index %d (max %d)", target, frame_bits);
}

}  // namespace

FBGEN_OV_CRAM_ENCODER::FBGEN_OV_CRAM_ENCODER(const FBGEN_CRAM_MEMBER& member, const FBGEN_OV_CRAM_FORM& form)
    : m_member(member),
      m_image_bits(std::uint64_t{member.image_frame_count} * member.image_frame_bits),
      m_scatter(member.image_frame_bits, 8 * form.core_size, report_overflow) {
  FBGEN_ASSERT(member.dras[0] != 0 && member.dras[1] != 0, "dr0_bits != 0 && dr1_bits != 0");
  if (!form.s4) {
    map_registers(form.rev32 ? member.rbf_to_sof_map_rev32 : member.rbf_to_sof_map, form);
  } else if (form.rev32) {
    map_4bit_mask();
  } else {
    map_pairs(member.rbf_to_sof_map);
  }
  std::ranges::sort(m_pairs, {}, &PAIR::source);
}

void FBGEN_OV_CRAM_ENCODER::map_registers(std::span<const std::uint32_t> bit_map, const FBGEN_OV_CRAM_FORM& form) {
  FBGEN_ASSERT(bit_map.size() >= m_member.image_frame_bits, "bit_map.size() >= image_frame_bits");
  for (std::uint32_t bit = 0; bit < m_member.image_frame_bits; ++bit) {
    if (fbgen_is_sof_bit(bit_map[bit])) {
      const std::size_t free_bytes = form.before_dr0 + (bit < m_member.dras[0] ? 0 : form.before_dr1);
      m_scatter.add(bit_map[bit], 8 * free_bytes + bit);
    }
  }
}

void FBGEN_OV_CRAM_ENCODER::map_pairs(std::span<const std::uint32_t> bit_map) {
  for (std::uint32_t code = 0; code < m_member.image_frame_bits / 2; ++code) {
    const std::size_t bit = 2 * code;
    FBGEN_ASSERT(bit < bit_map.size(), "bit_map.size() >= image_frame_bits");
    if (fbgen_is_sof_bit(bit_map[bit])) {
      add_pair(bit_map[bit], code);
    }
  }
}

void FBGEN_OV_CRAM_ENCODER::map_4bit_mask() {
  for (std::uint32_t code = 0; code < m_member.s4_4bit_mask.size(); ++code) {
    const std::uint32_t entry = m_member.s4_4bit_mask[code];
    if ((entry & MASK_PAIR_FLAG) == 0) {
      for (std::uint32_t k = 0; k < CODE_BITS; ++k) {
        m_scatter.add(std::int64_t{entry} - k, CODE_BITS * code + k);
      }
    } else if (entry != FBGEN_INVALID_DWORD) {
      FBGEN_ASSERT(entry % 2 != 0, "(src_bit & 0x1) != 0");
      add_pair((entry & ~MASK_PAIR_FLAG) - 1, code);
    }
  }
}

void FBGEN_OV_CRAM_ENCODER::add_pair(std::uint32_t source, std::uint32_t code) {
  m_scatter.add(source, CODE_BITS * code);
  m_scatter.add(std::int64_t{source} + 1, CODE_BITS * code + 1);
  m_pairs.push_back({source, code});
}

void FBGEN_OV_CRAM_ENCODER::fill_core_frame_data(std::uint8_t* core, const std::uint8_t* image, std::uint32_t sof_frame,
                                                 const S4_BIT_LIST* s4_bits) const {
  const std::uint64_t row_start = std::uint64_t{sof_frame} * m_member.image_frame_bits;
  m_scatter.apply(image, m_image_bits, row_start, core);
  if (s4_bits == nullptr) {
    return;
  }
  // A list is searched from its start, so a record that does not ascend is hidden by one before it.
  std::uint64_t lowest_visible = 0;
  for (const S4_SII_BIT& listed : *s4_bits) {
    if (listed.m_index >= lowest_visible) {
      lowest_visible = std::uint64_t{listed.m_index} + 1;
      recode_listed_bit(core, image, row_start, listed);
    }
  }
}

// A listed bit matters to the pairs in which it is the only one set.
void FBGEN_OV_CRAM_ENCODER::recode_listed_bit(std::uint8_t* core, const std::uint8_t* image, std::uint64_t row_start,
                                              const S4_SII_BIT& listed) const {
  const std::uint64_t bit = listed.m_index;
  if (row_start + bit >= m_image_bits || !cvtl_get_bit(image, row_start + bit)) {
    return;
  }
  auto pair = std::ranges::partition_point(m_pairs, [&](const PAIR& other) { return other.source + 1 < bit; });
  for (; pair != m_pairs.end() && pair->source <= bit; ++pair) {
    if (std::has_single_bit(fbgen_read_bits(image, row_start + pair->source, 2))) {
      recode(core, image, pair->code, listed.m_records);
    }
  }
}

// The first condition whose bit of the image is set gives the code.
void FBGEN_OV_CRAM_ENCODER::recode(std::uint8_t* core, const std::uint8_t* image, std::uint32_t code,
                                   std::span<const S4_SI> conditions) const {
  for (const S4_SI& condition : conditions) {
    const std::uint64_t source_bit = std::uint64_t{condition.m_row} * m_member.image_frame_bits + condition.m_column;
    FBGEN_ASSERT(source_bit < m_image_bits, "s4_source_bit < image_bits");
    if (cvtl_get_bit(image, source_bit)) {
      fbgen_write_bits(core, CODE_BITS * code, CODE_BITS, condition.m_value << 2 | 1U << condition.m_flag | 1U);
      return;
    }
  }
}

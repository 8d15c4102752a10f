/*
 * Builds the frames that load a sector's bead chains: clock phase frames of chain 0 with parts of
 * it masked, then plain frames of the chains asked for. setup_data must run first; it fills the
 * chain sizes and offsets, the variant segments, the bits to force and the header blocks that
 * create_frame writes through. A whole run clears the block and is then a partial run over chain 0
 * alone. Masks are applied to a scratch copy, so the host's chains stay as given.
 */
#include "frames/ov/fbgen_ov_bbus_frame_mgr.h"

#include "frames/common/fbgen_user_data.h"
#include "util/fbgen_module.h"
#include "util/fbgen_util.h"

FBGEN_MODULE("fbgen_ov_bbus_frame_mgr");

namespace {

constexpr std::uint32_t WRITE_CHAIN = 6;
constexpr std::uint32_t CHAIN_AREG = 2;
constexpr std::uint32_t CHANNEL_CHAIN_0 = 2;
constexpr std::uint32_t CHANNEL_OTHER_CHAIN = 3;
constexpr std::uint32_t OPERATION_PHASE = 3;
constexpr std::uint32_t OPERATION_PLAIN = 0;

// The columns of CLK_NTW_SEGMENTS.
constexpr std::uint32_t SEGMENT_BITS = 0;
constexpr std::uint32_t SEGMENT_KIND = 1;
constexpr std::uint32_t SEGMENT_COLUMNS = 3;

// A value of BBUS_BIT_OVERWRITE: the sector's column and row, and a bit of its chain 0.
constexpr std::uint32_t overwrite_x(std::uint32_t value) { return value >> 28; }
// Bits 20 to 23 belong to no field. 0x12000045 is column 1, row 2, bit 69.
constexpr std::uint32_t overwrite_y(std::uint32_t value) { return value >> 24 & 0xF; }
constexpr std::uint32_t overwrite_bit(std::uint32_t value) { return value & 0xFFFFF; }

// Bit 0 is the lowest bit of the first byte. There is no check of the range, so callers must keep
// it within the chain.
void clear_bits(std::span<std::uint8_t> chain, std::uint64_t first, std::uint64_t count) {
  for (std::uint64_t bit = first; bit < first + count; ++bit) {
    chain[bit / 8] &= static_cast<std::uint8_t>(~(1U << bit % 8));
  }
}

// Of a segment of kind 2, only the triplets of ones stay.
void keep_triplets_of_ones(std::span<std::uint8_t> chain, std::uint64_t first, std::uint64_t count) {
  // The count must be a multiple of 3, or the last triplet would reach into the next segment. Bits
  // 111 011 become 111 000.
  for (std::uint64_t triplet = first; triplet < first + count; triplet += 3) {
    if (!FBGEN_UTIL::all_bits_set(chain.data(), triplet, 3)) {
      clear_bits(chain, triplet, 3);
    }
  }
}

}  // namespace

bool FBGEN_OV_BBUS_FRAME_MGR::setup_data(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config) {
  const FBGEN_EBLOCK& array = fbgen_array_of(block);
  // The sizes are read once and kept by later calls, while the variants are read anew whenever the
  // block has them.
  if (m_chain_sizes.empty()) {
    read_chain_sizes(array, config.get_param_value(NPCF_PARAMETER_BBUS_BIT_COUNT));
  }
  if (config.get_param_size(NPCF_PARAMETER_CLK_NTW_VARIANTS) > 0) {
    read_variants(config);
  }
  // This must follow read_chain_sizes, as each bit is checked against the size of chain 0.
  read_overwrite_bits(array);

  m_headers = FBGEN_PACKET_HEADERS(generator());
  m_bbus_hdr_blk = generator().find_block_as<FBGEN_SBLOCK>(NPCF_BLOCK_BBUS_HEADER);
  FBGEN_ASSERT(m_bbus_hdr_blk != nullptr && m_headers.found(),
               "m_bbus_hdr_blk != NULL && m_cnt_blk != NULL && m_cnoc_blk != NULL");
  return true;
}

// The sizes are a row of the array's table for each sector, found by its position.
void FBGEN_OV_BBUS_FRAME_MGR::read_chain_sizes(const FBGEN_EBLOCK& array, std::uint32_t chains) {
  const FBGEN_MBLOCK& sector = fbgen_sector_of(*parent());
  FBGEN_ASSERT(array.config().get_arg(NPCF_ARGUMENT_BBUS_CHAIN_SIZES) != nullptr, "arg != NULL");
  const NPCF_ROWS<std::uint32_t> rows = array.config().get_rows(NPCF_ARGUMENT_BBUS_CHAIN_SIZES);
  FBGEN_ASSERT(rows.width() == chains, "arg_width == m_total_frames");
  // The table runs along x first: with an array count of 4, the sector at x 1, y 2 has row 4 * 2 +
  // 1 = 9.
  const std::uint64_t row =
      std::uint64_t{array.config().get_param_value(NPCF_PARAMETER_ARRAY_COUNT)} * sector.array_y() + sector.array_x();
  FBGEN_ASSERT(chains == 0 || row < rows.size(), "BBUS_CHAIN_SIZES has no row %u", row);
  if (chains == 0) {
    return;
  }
  m_chain_sizes.assign(rows[row].begin(), rows[row].end());
  // There is one more offset than there are chains, so chain i spans offsets i to i + 1 and the
  // last entry is the total in bytes. Chains of 10 and 16 bits give 0, 2, 4.
  m_chain_offsets = {0};
  for (const std::uint32_t bits : m_chain_sizes) {
    m_chain_offsets.push_back(m_chain_offsets.back() + cvtl_bytes_for_bits(bits));
  }
}

// The segments of all variants follow one another, and each variant is the sum of its own.
void FBGEN_OV_BBUS_FRAME_MGR::read_variants(const FBGEN_BLOCK_CONFIG& config) {
  const std::vector<std::uint32_t> variants = config.get_param_values(NPCF_PARAMETER_CLK_NTW_VARIANTS);
  FBGEN_ASSERT(config.get_arg(NPCF_ARGUMENT_CLK_NTW_SEGMENTS) != nullptr, "arg != NULL");
  const NPCF_ROWS<std::uint32_t> rows = config.get_rows(NPCF_ARGUMENT_CLK_NTW_SEGMENTS);
  FBGEN_ASSERT(rows.width() == SEGMENT_COLUMNS, "arg_width == 3");

  m_variant_segs.clear();
  m_variant_map.clear();
  std::size_t variant = 0;
  std::uint32_t start = 0;
  std::uint64_t sum = 0;
  // Segments are added up until they reach the current variant's size exactly, which closes its
  // range. Variants 30 and 20 with segments 10, 20, 5, 15 get the ranges 0 to 1 and 2 to 3; a sum
  // that steps over the size is an error.
  for (std::uint32_t i = 0; i < rows.size(); ++i) {
    FBGEN_ASSERT(variant < variants.size(), "NPCF incorrect bbus segment chain size");
    m_variant_segs.push_back({.bits = rows[i][SEGMENT_BITS], .kind = rows[i][SEGMENT_KIND]});
    sum += rows[i][SEGMENT_BITS];
    FBGEN_ASSERT(sum <= variants[variant], "NPCF incorrect bbus variant size");
    if (sum == variants[variant]) {
      // Of two variants with the same size, the first keeps its range, since the map is keyed by
      // size alone.
      m_variant_map.try_emplace(variants[variant], SEGMENT_RANGE{.first = start, .last = i});
      start = i + 1;
      sum = 0;
      ++variant;
    }
  }
}

void FBGEN_OV_BBUS_FRAME_MGR::read_overwrite_bits(const FBGEN_EBLOCK& array) {
  // The table is optional; without it no bits are read for forcing.
  if (array.config().get_arg(NPCF_ARGUMENT_BBUS_BIT_OVERWRITE) == nullptr) {
    return;
  }
  const NPCF_ROWS<std::uint32_t> rows = array.config().get_rows(NPCF_ARGUMENT_BBUS_BIT_OVERWRITE);
  FBGEN_ASSERT(rows.width() == 1, "arg_width == 1");
  const FBGEN_MBLOCK& sector = fbgen_sector_of(*parent());
  m_overwrite_bits.clear();
  for (const std::uint32_t value : rows.values()) {
    if (overwrite_x(value) == sector.array_x() && overwrite_y(value) == sector.array_y()) {
      // apply_phase_mask sets these bits in chain 0 without a check of its own.
      FBGEN_ASSERT(!m_chain_sizes.empty() && overwrite_bit(value) < m_chain_sizes[0],
                   "(val & 0xFFFFF) < m_chain_sizes[0]");
      m_overwrite_bits.push_back(overwrite_bit(value));
    }
  }
}

const std::uint8_t* FBGEN_OV_BBUS_FRAME_MGR::verify_user_data() const {
  const FBGEN_USER_DATA& given = parent()->user_data(FBGEN_BLOCK_DATA_BBUS);
  const std::uint64_t chain_bytes = m_chain_offsets.empty() ? 0 : m_chain_offsets.back();
  const std::uint64_t given_bytes = cvtl_bytes_for_bits(given.bits);
  // Sizes are compared in bytes, so 13 bits given for a 16-bit chain pass. Zero bits mean no data,
  // which the callers see as null and not as an error.
  msg_require(given.bits == 0 || given_bytes == chain_bytes,
              "Mismatch in user data size: bbus_user_size (%d bytes) != bbus_pcf_size (%d bytes)", given_bytes,
              chain_bytes);
  return given.bits == 0 ? nullptr : given.data;
}

// The chain's size alone picks its variant, so a phase frame needs a variant of exactly that size.
void FBGEN_OV_BBUS_FRAME_MGR::apply_phase_mask(std::span<std::uint8_t> chain, std::uint32_t bits, PHASE phase) const {
  const auto variant = m_variant_map.find(bits);
  FBGEN_ASSERT(variant != m_variant_map.end(), "Variant size not found");
  const SEGMENT_RANGE range = variant->second;
  FBGEN_ASSERT(range.first < m_variant_segs.size() && range.last < m_variant_segs.size(),
               "start_idx < m_VariantsSegs.size() && end_idx < m_VariantsSegs.size()");
  // The segments of a variant add up to its bits, and the chain has those.
  FBGEN_ASSERT(chain.size() * 8 >= bits, "chain.size() * 8 >= bits");

  std::uint64_t pos = 0;
  for (std::uint32_t i = range.first; i <= range.last; ++i) {
    const auto [size, kind] = m_variant_segs[i];
    // Kind 0 stays untouched in all phases. Phase 0 clears every other kind; phase 1 clears kinds
    // 1 and 3 and thins out kind 2; phase 2 clears kind 3 alone. A kind 2 segment 111 011 is thus
    // sent as 000 000, then 111 000, then 111 011.
    if (kind != 0 && (phase == PHASE_0 || kind == 3 || (kind == 1 && phase == PHASE_1))) {
      clear_bits(chain, pos, size);
    } else if (kind == 2 && phase == PHASE_1) {
      FBGEN_ASSERT(size % 3 == 0, "(seg_size % 3) == 0");
      keep_triplets_of_ones(chain, pos, size);
    }
    // The position moves on for kept segments too, or the later ones would be masked in the wrong
    // place.
    pos += size;
  }
  // The forced bits come after the clearing, which would otherwise wipe those in a masked segment.
  // Later phases do not force them.
  if (phase == PHASE_0) {
    for (const std::uint32_t bit : m_overwrite_bits) {
      chain[bit / 8] |= static_cast<std::uint8_t>(1U << bit % 8);
    }
  }
}

// The header block is shared by all frames: its fields are set for this chain and then copied out,
// so the read must come last. dest needs room for the whole header block.
void FBGEN_OV_BBUS_FRAME_MGR::write_bbus_header(std::uint32_t chain, PHASE phase, std::uint8_t* dest) const {
  const auto write_field = [&](NPCF_OB_DATA_TYPE field, std::uint32_t value) {
    return m_bbus_hdr_blk->write_field(field, NPCF_DYN_DATA_BBUS_HEADER, value, nullptr) == FBGEN_NO_ERROR;
  };
  FBGEN_ASSERT(write_field(NPCF_OB_DATA_BBUS_HDR_CH, chain == 0 ? CHANNEL_CHAIN_0 : CHANNEL_OTHER_CHAIN),
               "ch_opt_size > 0");
  // A header without an operation field leaves it to the chain number.
  write_field(NPCF_OB_DATA_BBUS_HDR_OP, phase == PHASE_NONE ? OPERATION_PLAIN : OPERATION_PHASE);
  FBGEN_ASSERT(write_field(NPCF_OB_DATA_BBUS_HDR_SDL, m_chain_sizes[chain]), "sdl_size > 0");
  m_bbus_hdr_blk->read_block_data(dest);
}

FBGEN_FRAME FBGEN_OV_BBUS_FRAME_MGR::create_frame(const std::uint8_t* chains, std::uint32_t chain, PHASE phase) const {
  const std::uint32_t bits = m_chain_sizes[chain];
  const std::size_t chain_bytes = cvtl_bytes_for_bits(bits);
  // When sector headers are skipped, the bead bus header moves to the very start of the core.
  const bool headers = mgr_param().skip_sector_headers == 0;
  const std::size_t hdr_size = headers ? m_headers.size() : 0;
  const std::size_t bbus_hdr_size = m_bbus_hdr_blk->get_block_size();

  FBGEN_FRAME frame;
  // The core is padded to whole 32-bit words: an 8-byte bead bus header and a 70-bit chain of 9
  // bytes, without sector headers, take 20 bytes.
  const auto core = frame.add_frame_segment(
      {FBGEN_FRAME_SEGMENT_CORE, cvtl_round_up(hdr_size + bbus_hdr_size + chain_bytes, FBGEN_DWORD_BYTES)});
  if (headers) {
    // The first length is the whole core in bytes, headers and padding included; the second counts
    // just the 32-bit words of the chain, 3 for 70 bits.
    const FBGEN_CNT_WRITE packet{.cnoc_length = static_cast<std::uint32_t>(core.size()),
                                 .operation = WRITE_CHAIN,
                                 .cnt_length = cvtl_ceil_div(bits, FBGEN_DWORD_BITS),
                                 .areg = CHAIN_AREG};
    m_headers.write(fbgen_sector_of(*parent()), packet, core.data());
  }
  write_bbus_header(chain, phase, core.data() + hdr_size);

  std::vector<std::uint8_t> scratch(chains + m_chain_offsets[chain], chains + m_chain_offsets[chain + 1]);
  if (phase != PHASE_NONE) {
    apply_phase_mask(scratch, bits, phase);
  }
  // Segments and forced bits are placed by their position in the host's order, so masking has to
  // be done before the bits are reversed.
  FBGEN_UTIL::reverse_bit_copy(scratch.data(), 0, core.data() + hdr_size + bbus_hdr_size, 0, bits);
  return frame;
}

bool FBGEN_OV_BBUS_FRAME_MGR::create_partial_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG&, std::uint32_t first,
                                                    std::uint32_t last) {
  const std::uint8_t* chains = verify_user_data();
  // Without data the call succeeds whatever the range, since the range is looked at only
  // afterwards.
  if (chains == nullptr) {
    return true;
  }
  // A last chain out of range is reported by the return value and adds no frame. This also makes
  // sure that chain 0 exists for the phase frames below.
  if (last >= m_chain_sizes.size()) {
    return false;
  }
  // The clock network goes through its phases before any chain is loaded, whichever chains they are.
  const bool one_phase = fbgen_layout_rules(mgr_param()).one_clock_phase;
  // Frames are gathered here and handed to the block together at the end.
  std::vector<FBGEN_FRAME> frames;
  for (const PHASE phase : {PHASE_0, PHASE_1, PHASE_2}) {
    if (phase == PHASE_0 || !one_phase) {
      frames.push_back(create_frame(chains, 0, phase));
    }
  }
  // The last chain is included. A first past last adds no plain frame, but the phase frames still
  // go out.
  for (std::uint64_t chain = first; chain <= last; ++chain) {
    frames.push_back(create_frame(chains, static_cast<std::uint32_t>(chain), PHASE_NONE));
  }
  block.append_frames(std::move(frames));
  return true;
}

// Only chain 0 goes into a whole run: the others are loaded by partial runs.
bool FBGEN_OV_BBUS_FRAME_MGR::create_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config) {
  verify_user_data();
  block.clear_frames();
  // The range 0 to 0 gives the phase frames and one plain frame of chain 0: four frames, or two if
  // the layout has one clock phase.
  return create_partial_frames(block, config, 0, 0);
}

void FBGEN_OV_BBUS_FRAME_MGR::dump_expected_data(const std::string& path) {
  msg_require(!path.empty(), "!path.empty()");
  if (const std::uint8_t* chains = verify_user_data()) {
    // The chains are dumped as the host gave them, with no mask applied. Data that passed the
    // check has a total above 0, so the offsets have a last entry to read.
    fbgen_dump_chains(path, chains, m_chain_offsets.back(), m_chain_offsets);
  }
}

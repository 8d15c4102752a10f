#include "frames/dvmm/fbgen_ov_hnocdvmm_frame_mgr.h"

#include <array>
#include <string_view>

#include "cfg_sys.h"
#include "frames/common/fbgen_user_data.h"
#include "programming_sequence.pb.h"
#include "util/fbgen_module.h"
#include "util/fbgen_util.h"

FBGEN_MODULE("fbgen_ov_hnocdvmm_frame_mgr");

namespace {

const CFG_SWITCH SINGLE_SEGMENT{"fbgen_dvmm_single_segment", false,
                                "Packs the data of a hard-NoC DVMM block as one segment."};

// Where a NoC section's registers lie on a bus.
struct NOC_SECTION {
  std::string_view name;
  std::uint32_t dvmm_base;
};

constexpr std::array<NOC_SECTION, 8> TOP_DVMM{{
    {"nocssmpll", 0x4010000},
    {"noctw8_io96b0_pln", 0x4020000},
    {"noctw8_io96b1_fn", 0x4022000},
    {"noctw8_uib0_fn", 0x4024000},
    {"noctw8_uib1_fn", 0x4026000},
    {"noctw8_uib2_fn", 0x4028000},
    {"noctw8_io96b3_fn", 0x402A000},
    {"noctw8_hps_fn", 0x402C000},
}};
constexpr std::array<NOC_SECTION, 7> TOP_AXI4LITE{{
    {"noctw8_io96b0_pln", 0x5001000},
    {"noctw8_io96b1_fn", 0x5002000},
    {"noctw8_uib0_fn", 0x5004000},
    {"noctw8_uib1_fn", 0x5005000},
    {"noctw8_uib2_fn", 0x5006000},
    {"noctw8_io96b3_fn", 0x5007000},
    {"noctw8_hps_fn", 0x5009000},
}};
constexpr std::array<NOC_SECTION, 9> BOTTOM_DVMM{{
    {"nocssmpll", 0x4010000},
    {"noctw8_sdm_pln", 0x4020000},
    {"noctw8_io96b1_fn", 0x4022000},
    {"noctw8_io96b2_fn", 0x4024000},
    {"noctw8_uib0_fn", 0x4026000},
    {"noctw8_uib1_fn", 0x4028000},
    {"noctw8_uib2_fn", 0x402A000},
    {"noctw8_io96b3_fn", 0x402C000},
    {"noctw8_io96b4_pln", 0x402E000},
}};
constexpr std::array<NOC_SECTION, 8> BOTTOM_AXI4LITE{{
    {"noctw8_sdm_pln", 0x5000000},
    {"noctw8_io96b1_fn", 0x5002000},
    {"noctw8_io96b2_fn", 0x5003000},
    {"noctw8_uib0_fn", 0x5004000},
    {"noctw8_uib1_fn", 0x5005000},
    {"noctw8_uib2_fn", 0x5006000},
    {"noctw8_io96b3_fn", 0x5007000},
    {"noctw8_io96b4_pln", 0x5008000},
}};

std::span<const NOC_SECTION> noc_sections(bool bottom, NPCF_FRAME_TYPE type) {
  FBGEN_ASSERT(type == NPCF_FRAME_OV_HNOC_DVMM || type == NPCF_FRAME_OV_HNOC_AXI4LITE, "Unsupported frame type");
  if (type == NPCF_FRAME_OV_HNOC_DVMM) {
    return bottom ? std::span<const NOC_SECTION>(BOTTOM_DVMM) : TOP_DVMM;
  }
  return bottom ? std::span<const NOC_SECTION>(BOTTOM_AXI4LITE) : TOP_AXI4LITE;
}

// The sector at the bottom edge has the CNOC row 1.
constexpr std::uint32_t BOTTOM_ROW = 1;

}  // namespace

std::span<const std::uint8_t> FBGEN_OV_HNOCDVMM_FRAME_MGR::verify_user_data() const {
  return fbgen_word_user_data(*parent(), FBGEN_BLOCK_DATA_HNOC, "Mismatch in user data size");
}

const PB::BLOCKS_PROGRAMMING_SEQUENCE_BLOCK_SECTIONS& FBGEN_OV_HNOCDVMM_FRAME_MGR::get_pro_seq_info(
    const std::string& name, bool bottom, std::uint32_t& base) const {
  const PB::BLOCKS_PROGRAMMING_SEQUENCE* sequence = parent()->programming_seq();
  const std::string_view type = parent()->frame_type() == NPCF_FRAME_OV_HNOC_DVMM ? "DVMM" : "AXI4LITE";
  // The fixed text comes first; what follows says what the SOF lacks.
  msg_require(sequence != nullptr,
              "SOF do not contains HNOC programming sequence, please regenerate SOF with latest corvane version: it "
              "has no virtual section of the programming sequence, which the assembly of a design writes; a SOF "
              "written from an image that nothing was assembled into, as open_part gives, has none");
  for (const PB::BLOCKS_PROGRAMMING_SEQUENCE_BLOCK& block : sequence->blocks()) {
    if (block.name() != name) {
      continue;
    }
    const auto section =
        std::ranges::find(block.sections(), type, &PB::BLOCKS_PROGRAMMING_SEQUENCE_BLOCK_SECTIONS::type);
    if (section == block.sections().end()) {
      continue;
    }
    // A sequence that has no place for the section at this edge may have one in a later block.
    const PB::BLOCKS_PROGRAMMING_SEQUENCE_BLOCK_OFFSET& place = section->base();
    if (bottom ? place.has_second() : place.has_first()) {
      base = bottom ? place.second() : place.first();
      return *section;
    }
  }
  msg_fail(
      "SOF do not contains HNOC programming sequence, please regenerate SOF with latest corvane version: its "
      "programming sequence has no %s section of block %s with a base for the %s edge",
      type, name, bottom ? "bottom" : "top");
}

std::vector<FBGEN_DVMM_SEG_INFO> FBGEN_OV_HNOCDVMM_FRAME_MGR::segments(std::uint64_t data_bytes) const {
  const bool bottom = fbgen_sector_of(*parent()).cnoc_y() == BOTTOM_ROW;
  std::vector<FBGEN_DVMM_SEG_INFO> segments;
  for (const auto [name, dvmm_base] : noc_sections(bottom, parent()->frame_type())) {
    std::uint32_t base = 0;
    const PB::BLOCKS_PROGRAMMING_SEQUENCE_BLOCK_SECTIONS& section = get_pro_seq_info(std::string(name), bottom, base);
    for (const PB::BLOCKS_PROGRAMMING_SEQUENCE_BLOCK_OFFSET& range : section.offsets()) {
      const std::uint64_t start = FBGEN_DWORD_BYTES * (std::uint64_t{base} + range.first());
      const std::uint64_t end = start + FBGEN_DWORD_BYTES * std::uint64_t{range.second()};
      msg_require(end <= data_bytes, "(seg_size + start_offset) <= user_data_size");
      segments.push_back(fbgen_dvmm_segment(static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end),
                                            dvmm_base + FBGEN_DWORD_BYTES * range.first(), frame_size(), headers()));
    }
  }
  return segments;
}

std::vector<FBGEN_FRAME> FBGEN_OV_HNOCDVMM_FRAME_MGR::make_frames() {
  const std::span<const std::uint8_t> data = verify_user_data();
  std::vector<FBGEN_FRAME> frames;
  if (!data.empty()) {
    FBGEN_DVMM2_PACKER packer(FBGEN_DVMM2_LAYOUT::HARD_NOC, headers(), frame_size(), {});
    packer.set_single_segment(SINGLE_SEGMENT.is_on());
    packer.pack(data, segments(data.size()), frames);
    msg_vdebug(MSG_D_MED, "Total number of dvmm2 frames generated : %d", packer.packets());
  }
  return frames;
}

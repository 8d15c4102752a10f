#include "frames/dvmm/fbgen_ov_xcvr_dvmm_frame_mgr.h"

#include <array>

#include "frames/common/fbgen_user_data.h"
#include "programming_sequence.pb.h"
#include "util/fbgen_module.h"
#include "util/fbgen_util.h"

FBGEN_MODULE("fbgen_ov_xcvr_dvmm_frame_mgr");

namespace {

constexpr std::uint32_t MARKER = 0xFFFFFFFF;
// The command at a marker of the sequence.
constexpr std::uint32_t QUAD_STEP_COMMAND = 0x300E;

// The registers of a quad, as byte ranges of its slice, when the block has no sequence.
struct RANGE {
  std::uint32_t start;
  std::uint32_t end;
};
constexpr std::array<RANGE, 7> DEFAULT_QUAD_RANGES{{
    {0x0, 0x2000},
    {0x2040, 0x2140},
    {0x5080, 0x6000},
    {0x6200, 0x17200},
    {0x1D000, 0x1D800},
    {0x1F000, 0x123000},
    {0x20F000, 0x210000},
}};

}  // namespace

// The first sector of the array has its own quad count; all others share the second. Positions in the array count
// here, not CNOC addresses.
bool FBGEN_OV_XCVR_DVMM_FRAME_MGR::setup_data(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config) {
  if (!FBGEN_DVMM_FRAME_MGR::setup_data(block, config)) {
    return false;
  }
  const FBGEN_EBLOCK& array = fbgen_array_of(block);
  const FBGEN_MBLOCK& sector = fbgen_sector_of(block);
  const bool first_sector = sector.array_x() == 0 && sector.array_y() == 0;
  m_quad_count = array.config().get_param_value(NPCF_PARAMETER_QUAD_COUNT, first_sector ? 0 : 1);
  m_quad_size = array.config().get_param_value(NPCF_PARAMETER_QUAD_SIZE);
  return true;
}

std::span<const std::uint8_t> FBGEN_OV_XCVR_DVMM_FRAME_MGR::verify_user_data() const {
  return fbgen_word_user_data(*parent(), FBGEN_BLOCK_DATA_DVMM, "Mismatch in user data size");
}

std::vector<FBGEN_FRAME> FBGEN_OV_XCVR_DVMM_FRAME_MGR::make_frames() {
  const std::span<const std::uint8_t> data = verify_user_data();
  return data.empty() ? std::vector<FBGEN_FRAME>{} : create_cssm_dvmm_frames(data);
}

std::vector<FBGEN_FRAME> FBGEN_OV_XCVR_DVMM_FRAME_MGR::create_cssm_dvmm_frames(std::span<const std::uint8_t> data) {
  FBGEN_ASSERT(m_quad_size != 0, "QUAD size from database is zero");
  FBGEN_DVMM2_PACKER packer(FBGEN_DVMM2_LAYOUT::TRANSCEIVER, headers(), frame_size(), {});
  std::vector<FBGEN_FRAME> frames;
  std::vector<FBGEN_DVMM_SEG_INFO> segments;
  const auto add = [&](std::uint64_t start, std::uint64_t end) {
    msg_require(end <= data.size(), "(seg_size + start_offset) <= user_data_size");
    const auto offset = static_cast<std::uint32_t>(start);
    segments.push_back(fbgen_dvmm_segment(offset, static_cast<std::uint32_t>(end), offset, frame_size(), headers()));
  };

  const PB::BLOCKS_PROGRAMMING_SEQUENCE* sequence = parent()->programming_seq();
  if (sequence == nullptr) {
    msg_vdebug(MSG_D_MED, "XCVR_DVMM using default address list quad_count=%d quad_size=%d", m_quad_count, m_quad_size);
  }
  for (std::uint64_t quad = 0; quad < m_quad_count; ++quad) {
    const std::uint64_t slice = quad * m_quad_size;
    if (sequence == nullptr) {
      for (const auto [start, end] : DEFAULT_QUAD_RANGES) {
        add(slice + start, slice + end);
      }
      continue;
    }
    for (const PB::BLOCKS_PROGRAMMING_SEQUENCE_BLOCK& block : sequence->blocks()) {
      msg_require(block.sections_size() == 1 && block.sections(0).type() == "DVMM",
                  "Fail to locate the expected programming sequence for DVMM");
      msg_vdebug(MSG_D_MED, "Block Section Type : %s", block.sections(0).type().c_str());
      for (const PB::BLOCKS_PROGRAMMING_SEQUENCE_BLOCK_OFFSET& range : block.sections(0).offsets()) {
        if (range.first() == MARKER && range.second() == MARKER) {
          packer.pack(data, segments, frames);
          segments.clear();
          frames.push_back(FBGEN_DVMM2_PACKER::transceiver_command(QUAD_STEP_COMMAND));
        } else {
          const std::uint64_t start = slice + std::uint64_t{FBGEN_DWORD_BYTES} * range.first();
          add(start, start + std::uint64_t{FBGEN_DWORD_BYTES} * range.second());
        }
      }
    }
  }
  packer.pack(data, segments, frames);
  m_packet_count = packer.packets();
  msg_vdebug(MSG_D_MED, "Total number of XCVR DVMM frames generated : %d", m_packet_count);
  return frames;
}

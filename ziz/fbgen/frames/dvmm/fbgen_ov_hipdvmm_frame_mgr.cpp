#include "frames/dvmm/fbgen_ov_hipdvmm_frame_mgr.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "frames/common/fbgen_user_data.h"
#include "programming_sequence.pb.h"
#include "util/fbgen_module.h"
#include "util/fbgen_util.h"

FBGEN_MODULE("fbgen_ov_hipdvmm_frame_mgr");

namespace {

constexpr std::string_view FRAME_SIZE_MEANING =
    "The bytes of a DVMM2 frame for tiles of that flow. A size without room for a record is an input error that names "
    "the block.";
constexpr CFG_DEFAULT_IN_WORDS BLOCK_FRAME_SIZE{"the block's frame size"};
const CFG_COUNT KBR_FRAME_SIZE{"fbgen_kbr_dvmm2_frame_size", BLOCK_FRAME_SIZE, FRAME_SIZE_MEANING};
const CFG_COUNT JVL_FRAME_SIZE{"fbgen_jvl_dvmm2_frame_size", BLOCK_FRAME_SIZE, FRAME_SIZE_MEANING};
const CFG_COUNT PXN_FRAME_SIZE{"fbgen_pxn_dvmm2_frame_size", BLOCK_FRAME_SIZE, FRAME_SIZE_MEANING};
const CFG_SWITCH PXN_FRAMES_BY_SEQUENCE{
    "fbgen_pxn_dvmm2_frm_prog_seq", true,
    "Cuts the frames of a PXN tile by the device's programming sequence, where it has one."};

constexpr std::uint32_t MARKER = 0xFFFFFFFF;

// The tile kinds, as the host names them by their tile type, and their names in the programming sequence.
enum TILE_KIND : std::uint32_t { TILE_PLAIN = 0, TILE_KBR = 5, TILE_PXN = 6, TILE_JVL = 7 };
struct FBGEN_FENRA_VARIANT_INFO {
  std::uint32_t kind;
  std::string_view tile_name;
  std::string_view tile_type;
  TILE_KIND flow;
};
constexpr std::array<FBGEN_FENRA_VARIANT_INFO, 10> FBGEN_TILE_TYPE_TO_VARIANT_MAP_LIST{{
    {1, "t4400a", "15000", TILE_PLAIN},
    {2, "t4402a", "15020", TILE_PLAIN},
    {3, "t4401a", "15010", TILE_PLAIN},
    {4, "t4445a", "15450", TILE_PLAIN},
    {5, "t4465a", "15650", TILE_KBR},
    {6, "t4477a", "15770", TILE_PXN},
    {7, "t4478a", "15780", TILE_JVL},
    {8, "t4478b", "15781", TILE_JVL},
    {9, "t4477b", "15771", TILE_PXN},
    {10, "t4577a", "16773", TILE_JVL},
}};
constexpr FBGEN_FENRA_VARIANT_INFO UNKNOWN_TILE{0, "", "", TILE_PLAIN};

const FBGEN_FENRA_VARIANT_INFO& tile_of(const std::string& tile_type) {
  const auto* found =
      std::ranges::find(FBGEN_TILE_TYPE_TO_VARIANT_MAP_LIST, tile_type, &FBGEN_FENRA_VARIANT_INFO::tile_type);
  return found == FBGEN_TILE_TYPE_TO_VARIANT_MAP_LIST.end() ? UNKNOWN_TILE : *found;
}

// Entry 7 of the frame information: how plain frames are framed.
constexpr std::uint32_t FENRA_CHANNELS = 1;
constexpr std::uint32_t FENRA_COMMAND = 2;

// The commands to the tile's firmware, at the markers of the sequence.
constexpr std::uint32_t CONFIGURE_COMMAND = 0x3035;
constexpr std::uint32_t START_COMMAND = 0x3037;
constexpr std::int32_t CONFIGURE_MARKER = -100;
constexpr std::int32_t START_MARKER = -50;

constexpr std::uint32_t END_FRAME_BYTES = 16;

// Plain frames.
constexpr std::uint32_t FENRA3_MAX_CH_COUNT = 34;
constexpr std::uint32_t FENRA_CHANNEL_HEADER_BYTES = 48;
constexpr std::uint32_t FENRA_TYPE1_BLOCK = 0x800;
constexpr std::uint32_t FIRMWARE_MESSAGE = 0x2020;
constexpr std::uint32_t FENRA_WRITE = 0x3300;
constexpr std::uint32_t ADDR_DATA_HEADER_BYTES = 16;
constexpr std::uint32_t CNT_READ_BACK = 3;
constexpr std::uint32_t CNT_WRITE = 4;
constexpr std::uint32_t CNT_WRITE_LAST = 6;

std::uint32_t fenra3_channel_type(std::uint32_t channel) { return channel < 24 ? 0 : channel < 28 ? 1 : 2; }
std::uint32_t fenra3_channel_map(std::uint32_t channel) {
  return channel < 24 ? channel : channel < 28 ? channel - 24 : channel - 28;
}

FBGEN_DVMM_SEG_INFO range(std::uint32_t start, std::uint32_t end) {
  return {.start_offset = start, .end_offset = end, .address = start};
}

// The built-in order of the PXN tiles: four groups of ranges, then the rest of the register space without them.
const FBGEN_DVMM_RANGES PXN_FIRST{range(0x200000, 0x20FFFC)};
const FBGEN_DVMM_RANGES PXN_FIRST_SKIPS{range(0x2000E4, 0x2000E8), range(0x2000F0, 0x200114)};
const FBGEN_DVMM_RANGES PXN_QUADS{range(0x2C72000, 0x2C85028), range(0x2D72000, 0x2D85028), range(0x2E72000, 0x2E85028),
                                  range(0x2F72000, 0x2F85028)};
const FBGEN_DVMM_RANGES PXN_QUAD_WORDS{range(0x2CF0004, 0x2CF0008), range(0x2DF0004, 0x2DF0008),
                                       range(0x2EF0004, 0x2EF0008), range(0x2FF0004, 0x2FF0008)};
const FBGEN_DVMM_RANGES PXN_COMMON_WORD{range(0x2AC0004, 0x2AC0008)};
const FBGEN_DVMM_SEG_INFO PXN_REST = range(0x2000000, 0x3100000);
const FBGEN_DVMM_RANGES PXN_REST_SKIPS{range(0x2C70054, 0x2C7008C), range(0x2D70054, 0x2D7008C),
                                       range(0x2E70054, 0x2E7008C), range(0x2F70054, 0x2F7008C)};
// A revision of the image, which the first SOF segment names, moves one window.
constexpr std::uint32_t PXN_REVISION_9 = 9;
const FBGEN_DVMM_SEG_INFO PXN_WINDOW_REV9 = range(0x306196C, 0x30619AC);
const FBGEN_DVMM_SEG_INFO PXN_WINDOW = range(0x3061964, 0x306199C);
const FBGEN_DVMM_SEG_INFO PXN_LAST_WORD = range(0x30F0400, 0x30F0404);

// The columns of SOF_OFFSETS: the first and last register of a segment, and where it starts in the data, in words.
constexpr std::uint32_t SOF_FIRST = 0;
constexpr std::uint32_t SOF_LAST = 1;
constexpr std::uint32_t SOF_DATA_WORD = 2;
constexpr std::uint32_t SOF_REVISION = 3;

}  // namespace

FBGEN_DVMM_RANGES fbgen_skip_addr_ranges(const FBGEN_DVMM_RANGES& ranges, const FBGEN_DVMM_RANGES& skips) {
  FBGEN_DVMM_RANGES work = ranges;
  std::size_t removed = 0;
  for (const FBGEN_DVMM_SEG_INFO& skip : skips) {
    FBGEN_DVMM_RANGES next;
    for (const FBGEN_DVMM_SEG_INFO& r : work) {
      if (skip.start_offset < r.start_offset || r.end_offset < skip.end_offset) {
        next.push_back(r);
      } else {
        next.push_back(range(r.start_offset, skip.start_offset));
        next.push_back(range(skip.end_offset, r.end_offset));
        ++removed;
      }
    }
    work = std::move(next);
  }
  FBGEN_ASSERT(removed == skips.size(),
               "The number of address range that need to be excluded does not match the actual number of address range "
               "that has been excluded.");
  std::ranges::stable_sort(work, {}, &FBGEN_DVMM_SEG_INFO::start_offset);
  return work;
}

std::span<const std::uint8_t> FBGEN_OV_HIPDVMM_FRAME_MGR::verify_user_data() const {
  return fbgen_word_user_data(*parent(), FBGEN_BLOCK_DATA_DVMM, "Mismatch in user data size");
}

// A tile's setting may choose its own frame size; only then is a size without room the host's fault.
FBGEN_DVMM2_PACKER FBGEN_OV_HIPDVMM_FRAME_MGR::packer(const CFG_COUNT& frame_size_setting) const {
  const std::int64_t size = frame_size_setting.get_or(static_cast<int>(frame_size()));
  return {FBGEN_DVMM2_LAYOUT::HARD_IP, headers(), size,
          size != frame_size() ? parent()->type_name() : std::string_view{}};
}

std::vector<FBGEN_OV_HIPDVMM_FRAME_MGR::SOF_SEGMENT> FBGEN_OV_HIPDVMM_FRAME_MGR::sof_segments() const {
  const NPCF_ROWS<std::uint32_t> rows = parent()->config().get_rows(NPCF_ARGUMENT_SOF_OFFSETS);
  FBGEN_ASSERT(rows.width() > 0, "seg_arg_width > 0");
  FBGEN_ASSERT(rows.width() > SOF_DATA_WORD, "SOF_OFFSETS has %d columns", rows.width());
  std::vector<SOF_SEGMENT> segments;
  for (std::size_t row = 0; row < rows.size(); ++row) {
    const std::span<const std::uint32_t> values = rows[row];
    const std::uint64_t start = std::uint64_t{FBGEN_DWORD_BYTES} * values[SOF_DATA_WORD];
    const std::int64_t words = std::int64_t{values[SOF_LAST]} - values[SOF_FIRST];
    segments.push_back(
        {start, start + FBGEN_DWORD_BYTES * static_cast<std::uint64_t>(std::max<std::int64_t>(words, 0))});
  }
  return segments;
}

std::uint32_t FBGEN_OV_HIPDVMM_FRAME_MGR::create_dvmm2_frames(std::span<const std::uint8_t> data,
                                                              FBGEN_DVMM2_PACKER& packer,
                                                              std::vector<FBGEN_FRAME>& frames) const {
  FBGEN_DVMM_RANGES segments;
  for (const SOF_SEGMENT& segment : sof_segments()) {
    msg_require(segment.end <= data.size(), "(seg_size + start_offset) <= user_data_size");
    segments.push_back(fbgen_dvmm_segment(static_cast<std::uint32_t>(segment.start),
                                          static_cast<std::uint32_t>(segment.end),
                                          static_cast<std::uint32_t>(segment.start), frame_size(), headers()));
  }
  packer.pack(data, segments, frames);
  return packer.packets();
}

std::uint32_t FBGEN_OV_HIPDVMM_FRAME_MGR::create_dvmm2_frames_frm_progseq(
    const PB::BLOCKS_PROGRAMMING_SEQUENCE& sequence, std::span<const std::uint8_t> data, std::uint32_t kind,
    FBGEN_DVMM2_PACKER& packer, std::vector<FBGEN_FRAME>& frames) const {
  const FBGEN_FENRA_VARIANT_INFO& tile = FBGEN_TILE_TYPE_TO_VARIANT_MAP_LIST.at(kind - 1);
  const bool pxn = tile.flow == TILE_PXN;
  bool started = false;
  FBGEN_DVMM_RANGES segments;
  for (const PB::BLOCKS_PROGRAMMING_SEQUENCE_BLOCK& block : sequence.blocks()) {
    if (block.name() != tile.tile_name) {
      continue;
    }
    msg_require(block.sections_size() == 1 && block.sections(0).type() == "DVMM",
                "Fail to locate the expected programming sequence for DVMM");
    msg_vdebug(MSG_D_MED, "Block Section Type : %s", block.sections(0).type().c_str());
    for (const PB::BLOCKS_PROGRAMMING_SEQUENCE_BLOCK_OFFSET& entry : block.sections(0).offsets()) {
      if (pxn && entry.first() == MARKER && entry.second() == MARKER) {
        packer.pack(data, segments, frames);
        segments.clear();
        msg_require(entry.marker() == CONFIGURE_MARKER || entry.marker() == START_MARKER, "Mismatch in user data size");
        started = started || entry.marker() == START_MARKER;
        frames.push_back(FBGEN_DVMM2_PACKER::hard_ip_command(
            headers(), entry.marker() == CONFIGURE_MARKER ? CONFIGURE_COMMAND : START_COMMAND));
        continue;
      }
      const std::uint64_t start = std::uint64_t{FBGEN_DWORD_BYTES} * entry.first();
      const std::uint64_t end = start + std::uint64_t{FBGEN_DWORD_BYTES} * entry.second();
      msg_require(end <= data.size(), "(seg_size + start_offset) <= user_data_size");
      segments.push_back(fbgen_dvmm_segment(static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end),
                                            static_cast<std::uint32_t>(start), frame_size(), headers()));
    }
  }
  packer.pack(data, segments, frames);
  if (pxn && !started) {
    frames.push_back(FBGEN_DVMM2_PACKER::hard_ip_command(headers(), START_COMMAND));
  }
  return packer.packets();
}

// One segment index serves all ranges, which come in the order of the segments: each range's search starts where the
// last one ended.
void FBGEN_OV_HIPDVMM_FRAME_MGR::generate_dvmm2_frames_from_addr_range(const FBGEN_DVMM_RANGES& ranges,
                                                                       std::span<const std::uint8_t> data,
                                                                       const std::vector<SOF_SEGMENT>& segments,
                                                                       FBGEN_DVMM2_PACKER& packer,
                                                                       std::vector<FBGEN_FRAME>& frames) const {
  FBGEN_DVMM_RANGES chunks;
  std::size_t i = 0;
  for (const FBGEN_DVMM_SEG_INFO& addr : ranges) {
    const std::uint64_t start = addr.start_offset;
    const std::uint64_t end = addr.end_offset;
    FBGEN_ASSERT(end >= start, "end_addr >= addr.start_offset");
    msg_require(start < data.size(), "addr.start_offset < user_data_size");
    msg_require(end <= data.size(), "end_addr <= user_data_size");
    if (i == segments.size()) {
      i = 0;
    }
    bool continuing = false;
    while (i < segments.size()) {
      const auto [seg_start, seg_end] = segments[i];
      msg_require(seg_end <= data.size(), "valid_end_offset <= user_data_size");
      std::uint64_t chunk_start = 0;
      if (continuing) {
        // A range that goes on past a segment takes the next ones from their starts, up to its end.
        if (seg_start >= end) {
          --i;
          break;
        }
        if (seg_start >= seg_end) {
          ++i;
          continue;
        }
        chunk_start = seg_start;
      } else if (seg_start <= start && start < seg_end) {
        chunk_start = start;
      } else if (start < seg_start && seg_start < end) {
        chunk_start = seg_start;
      } else {
        ++i;
        continue;
      }
      const std::uint64_t chunk_end = std::min(seg_end, end);
      chunks.push_back(fbgen_dvmm_segment(static_cast<std::uint32_t>(chunk_start),
                                          static_cast<std::uint32_t>(chunk_end),
                                          static_cast<std::uint32_t>(chunk_start), frame_size(), headers()));
      if (!continuing && chunk_end == end) {
        if (end != seg_end && i > 0) {
          --i;
        }
        break;
      }
      continuing = true;
      ++i;
    }
  }
  packer.pack(data, chunks, frames);
}

std::uint32_t FBGEN_OV_HIPDVMM_FRAME_MGR::create_pxn_dvmm2_frames(std::span<const std::uint8_t> data,
                                                                  FBGEN_DVMM2_PACKER& packer,
                                                                  std::vector<FBGEN_FRAME>& frames) const {
  const std::vector<SOF_SEGMENT> segments = sof_segments();
  const auto send = [&](const FBGEN_DVMM_RANGES& ranges) {
    generate_dvmm2_frames_from_addr_range(ranges, data, segments, packer, frames);
  };
  send(fbgen_skip_addr_ranges(PXN_FIRST, PXN_FIRST_SKIPS));
  send(PXN_QUADS);
  send(PXN_QUAD_WORDS);
  send(PXN_COMMON_WORD);
  frames.push_back(FBGEN_DVMM2_PACKER::hard_ip_command(headers(), CONFIGURE_COMMAND));

  const bool revision_9 = parent()->get_arg_value(NPCF_ARGUMENT_SOF_OFFSETS, 0, SOF_REVISION) == PXN_REVISION_9;
  FBGEN_DVMM_RANGES skips = PXN_COMMON_WORD;
  skips.insert(skips.end(), PXN_REST_SKIPS.begin(), PXN_REST_SKIPS.end());
  skips.push_back(revision_9 ? PXN_WINDOW_REV9 : PXN_WINDOW);
  skips.push_back(PXN_LAST_WORD);
  skips.insert(skips.end(), PXN_QUADS.begin(), PXN_QUADS.end());
  skips.insert(skips.end(), PXN_QUAD_WORDS.begin(), PXN_QUAD_WORDS.end());
  send(fbgen_skip_addr_ranges({PXN_REST}, skips));
  return packer.packets();
}

// Without Fenra framing the frames carry a list: the register count, then for each register its address and value.
std::uint32_t FBGEN_OV_HIPDVMM_FRAME_MGR::create_plain_frames(std::span<const std::uint8_t> data,
                                                              std::vector<FBGEN_FRAME>& frames) const {
  FBGEN_ASSERT(frame_size() > 0, "frame_size() > 0");
  const FBGEN_DBLOCK& block = *parent();
  const std::int64_t registers = std::int64_t{block.get_arg_value(NPCF_ARGUMENT_SOF_OFFSETS, 0, SOF_LAST)} -
                                 block.get_arg_value(NPCF_ARGUMENT_SOF_OFFSETS, 0, SOF_FIRST) + 1;
  msg_require(registers >= 0 && static_cast<std::uint64_t>(registers) <= data.size() / FBGEN_DWORD_BYTES,
              "config_regs_cnt <= user_data_wrds");

  const std::uint32_t fenra = block.frame_info().variant;
  std::vector<std::uint8_t> addr_data;
  std::span<const std::uint8_t> sent = data;
  if (fenra == FENRA_CHANNELS) {
    sent = data.first(data.size() / FENRA_TYPE1_BLOCK * FENRA_TYPE1_BLOCK);
  } else if (fenra != FENRA_COMMAND) {
    addr_data.resize(2 * data.size() + ADDR_DATA_HEADER_BYTES);
    FBGEN_UTIL::write_dword_safely(static_cast<std::uint32_t>(registers), addr_data.data());
    const std::uint32_t first_address =
        FBGEN_DWORD_BYTES * block.get_arg_value(NPCF_ARGUMENT_SOF_OFFSETS, 0, SOF_DATA_WORD);
    std::uint8_t* at = addr_data.data() + ADDR_DATA_HEADER_BYTES;
    for (std::int64_t r = 0; r < registers; ++r) {
      at = FBGEN_UTIL::write_dword_safely(first_address + FBGEN_DWORD_BYTES * static_cast<std::uint32_t>(r), at);
      at = std::copy_n(data.begin() + FBGEN_DWORD_BYTES * r, FBGEN_DWORD_BYTES, at);
    }
    sent = addr_data;
  }
  const std::uint64_t count = cvtl_ceil_div(sent.size(), frame_size());
  for (std::uint64_t frame = 0; frame < count; ++frame) {
    frames.push_back(create_plain_frame(sent, static_cast<std::uint32_t>(frame), frame + 1 == count));
  }
  return static_cast<std::uint32_t>(count);
}

FBGEN_FRAME FBGEN_OV_HIPDVMM_FRAME_MGR::create_plain_frame(std::span<const std::uint8_t> data, std::uint32_t frame,
                                                           bool last) const {
  const std::uint32_t fenra = parent()->frame_info().variant;
  const std::uint64_t offset = std::uint64_t{frame} * frame_size();
  const auto bytes = static_cast<std::uint32_t>(std::min<std::uint64_t>(frame_size(), data.size() - offset));
  const bool outer = mgr_param().skip_sector_headers == 0;
  const std::uint32_t outer_bytes = outer ? headers().size() : 0;
  const std::uint32_t framing = fenra == FENRA_CHANNELS  ? 4 + FENRA_CHANNEL_HEADER_BYTES
                                : fenra == FENRA_COMMAND ? 8
                                                         : 4;
  const std::uint32_t frame_bytes = outer_bytes + headers().size() + bytes + framing;

  FBGEN_FRAME result;
  const auto core = result.add_frame_segment({FBGEN_FRAME_SEGMENT_CORE, frame_bytes});
  std::uint8_t* at = core.data();
  if (outer) {
    headers().write(fbgen_sector_of(*parent()),
                    {.cnoc_length = frame_bytes,
                     .operation = CNT_READ_BACK,
                     .cnt_length = cvtl_ceil_div(frame_size(), FBGEN_DWORD_BYTES)},
                    at);
    at += outer_bytes;
  }
  const auto inner_headers = [&](std::uint32_t operation, std::uint32_t length, std::uint32_t areg,
                                 std::uint32_t cnt_offset) {
    FBGEN_UTIL::WriteCnocBlock(headers().cnoc_block(), 0, 0, 0, 0, 0, at);
    FBGEN_UTIL::WriteCntBlock(headers().cnt_block(), operation, length, areg, cnt_offset, 0,
                              at + headers().cnoc_size());
    at += headers().size();
  };
  // The sequence number is ORed in as it is.
  const std::uint32_t control = (headers().size() + bytes) / 4 << 8 | (frame + 1);
  const auto cnt_offset = static_cast<std::uint32_t>(offset);
  if (fenra == FENRA_COMMAND) {
    at = FBGEN_UTIL::write_dword_safely(FIRMWARE_MESSAGE, at);
    inner_headers(CNT_WRITE_LAST, 0, 1, cnt_offset);
    at = FBGEN_UTIL::write_dword_safely(FENRA_WRITE, at);
  } else if (fenra == FENRA_CHANNELS) {
    msg_require(frame < FENRA3_MAX_CH_COUNT, "frame_no < FENRA3_MAX_CH_COUNT");
    at = FBGEN_UTIL::write_dword_safely(control, at);
    inner_headers(CNT_WRITE_LAST, bytes, 4, 0);
    for (const std::uint32_t word :
         {1U, frame_bytes, 1U, 0U, 0U, 0U, 0U, 0U, 1U,
          fenra3_channel_type(frame) << 24 | 1U << fenra3_channel_map(frame), frame_size(), 0U}) {
      at = FBGEN_UTIL::write_dword_safely(word, at);
    }
  } else {
    at = FBGEN_UTIL::write_dword_safely(control, at);
    inner_headers(last && bytes < frame_size() ? CNT_WRITE_LAST : CNT_WRITE, bytes, 5, cnt_offset);
  }
  std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(offset), bytes, at);
  return result;
}

std::vector<FBGEN_FRAME> FBGEN_OV_HIPDVMM_FRAME_MGR::make_frames() {
  const std::span<const std::uint8_t> data = verify_user_data();
  std::vector<FBGEN_FRAME> frames;
  if (data.empty()) {
    return frames;
  }
  const FBGEN_FENRA_VARIANT_INFO& tile = tile_of(parent()->fenra_variant());
  const PB::BLOCKS_PROGRAMMING_SEQUENCE* sequence = parent()->programming_seq();
  std::uint32_t count = 0;
  if (tile.flow == TILE_KBR) {
    FBGEN_DVMM2_PACKER kbr = packer(KBR_FRAME_SIZE);
    count = sequence == nullptr ? create_dvmm2_frames(data, kbr, frames)
                                : create_dvmm2_frames_frm_progseq(*sequence, data, tile.kind, kbr, frames);
  } else if (tile.flow == TILE_JVL) {
    FBGEN_DVMM2_PACKER jvl = packer(JVL_FRAME_SIZE);
    jvl.set_wait_after_packet(FBGEN_JVL_DVMM2_INTERRUPT_WAIT.is_on());
    msg_require(sequence != nullptr, "Fail to locate the expected JVL programming sequence for DVMM in SOF");
    count = create_dvmm2_frames_frm_progseq(*sequence, data, tile.kind, jvl, frames);
  } else if (tile.flow == TILE_PXN) {
    FBGEN_DVMM2_PACKER pxn = packer(PXN_FRAME_SIZE);
    pxn.set_wait_after_packet(FBGEN_PXN_DVMM2_INTERRUPT_WAIT.is_on());
    count = sequence != nullptr && PXN_FRAMES_BY_SEQUENCE.is_on()
                ? create_dvmm2_frames_frm_progseq(*sequence, data, tile.kind, pxn, frames)
                : create_pxn_dvmm2_frames(data, pxn, frames);
  } else {
    count = create_plain_frames(data, frames);
  }
  msg_vdebug(MSG_D_MED, "Total number of dvmm2 frames generated : %d", count);
  if (parent()->frame_info().variant != FENRA_COMMAND) {
    FBGEN_FRAME& end = frames.emplace_back();
    FBGEN_UTIL::write_dword_safely((count + 1) % 256,
                                   end.add_frame_segment({FBGEN_FRAME_SEGMENT_CORE, END_FRAME_BYTES}).data());
  }
  return frames;
}

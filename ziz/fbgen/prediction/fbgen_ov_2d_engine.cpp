// Hashing a block's frames, and the records that say what became of them.
#include "prediction/fbgen_ov_2d_engine.h"

#include <algorithm>
#include <functional>

#include "blocks/fbgen_dblock.h"
#include "blocks/fbgen_gen.h"
#include "blocks/fbgen_mblock.h"
#include "cvtl_bits.h"
#include "prediction/fbgen_2d_engine_factory.h"
#include "util/fbgen_module.h"

FBGEN_MODULE("fbgen_ov_2d_engine");

namespace {

constexpr std::uint32_t NIBBLES_PER_QWORD = 16;

// The reflected CRC of the polynomial 0x88010000. None of its three terms comes back to bit 0 within 16 steps, so that
// many bits are taken at once and without a table, which suits runs as short as an IP's.
std::uint32_t continue_crc(std::uint32_t crc, const std::uint8_t* bytes, std::uint32_t size) {
  // The state passes from call to call, so the frames of an IP chain into one hash. `out` holds
  // the 16 bits that leave at the low end, and the three shifts place the polynomial's terms for
  // all of them together.
  for (; size >= 2; size -= 2, bytes += 2) {
    const std::uint32_t out = (crc ^ cvtl_load<std::uint16_t>(bytes)) & 0xFFFF;
    crc = crc >> 16 ^ out << 16 ^ out << 12 ^ out << 1;
  }
  // The same for the last byte of an odd width, in 8 steps, so the shifts are larger by 8. From a
  // state of 0, the byte 0x01 gives 0x01100200.
  if (size != 0) {
    const std::uint32_t out = (crc ^ *bytes) & 0xFF;
    crc = crc >> 8 ^ out << 24 ^ out << 20 ^ out << 9;
  }
  return crc;
}

// True for an empty range too, as when the IPs fill the whole frame.
bool is_zero(std::span<const std::uint8_t> bytes) { return std::ranges::none_of(bytes, std::identity()); }

// Relies on the numeric order of the codes: whatever is numbered from FBGEN_2D_ROW_HISTORY up
// counts as sent.
bool is_sent(std::uint8_t code) { return code == FBGEN_2D_PLAIN || code >= FBGEN_2D_ROW_HISTORY; }

// Even indices take the low half of a byte: index 3 is the high half of byte 1. It only sets bits,
// so the target must be zeroed beforehand.
void or_nibble(std::uint8_t* bytes, std::size_t index, std::uint32_t value) {
  bytes[index / 2] |= static_cast<std::uint8_t>((value & 0xF) << (4 * (index % 2)));
}

}  // namespace

std::unique_ptr<FBGEN_I2D_ENGINE> fbgen_make_2d_engine(FBGEN_DBLOCK& block, bool cram) {
  return std::make_unique<FBGEN_OV_2D_ENGINE>(block, cram);
}

std::unique_ptr<FBGEN_I2D_ENGINE> FBGEN_OV_2D_ENGINE::unregister_from_block() { return m_blk.release_2d_engine(); }

FBGEN_OV_2D_ENGINE::SECTOR FBGEN_OV_2D_ENGINE::sector() const {
  // A generator without an FBGEN_MBLOCK gets a default SECTOR.
  const FBGEN_MBLOCK* mblock = m_blk.get_parent()->get_mblock();
  return mblock != nullptr ? SECTOR{mblock->cnoc_x(), mblock->cnoc_y()} : SECTOR{};
}

// Hashing

void FBGEN_OV_2D_ENGINE::reset() {
  m_frames.clear();
  m_FullHashInfo.clear();
  m_sent.clear();
  m_TargetMap.clear();
  m_BBM.clear();
  m_Segments.clear();
  // Its emptiness is a state too: check_can_merge takes it to mean that write_bbm has not run
  // since the last reset.
  m_row_starts.clear();
}

void FBGEN_OV_2D_ENGINE::run() {
  reset();
  // The frames were made with the switches as they are now.
  m_layout = FBGEN_2D_LAYOUT(m_blk, m_layout.is_cram());
  check_frames();
  // With an incomplete set of frames nothing is hashed. The instance list stays empty, and
  // write_bbm then gives every instance the default code.
  if (m_blk.frames().size() != std::size_t{m_layout.num_rows()} * m_layout.ip_height()) {
    return;
  }
  msg_vdebug(MSG_D_MED, "Running 2D engine on sector x:%u y:%u", sector().x, sector().y);
  for (FBGEN_FRAME& frame : m_blk.frames()) {
    // These point into the block's own frames, so they hold only as long as those bytes stay where
    // they are.
    m_frames.push_back(frame.segment_bytes(FBGEN_FRAME_SEGMENT_CORE).data());
  }
  // reset emptied the list, so every instance starts from its default code and CRC.
  m_FullHashInfo.resize(m_layout.num_rows() * m_layout.ips().size());
  for (std::uint32_t row = 0; row < m_layout.num_rows(); ++row) {
    hash_row(row);
  }
  find_sent_frames();
}

// The frames between two of a region's are sent too when the stream takes whole rows.
void FBGEN_OV_2D_ENGINE::find_sent_frames() {
  m_sent = m_blk.region_frames();
  const auto first = std::ranges::find(m_sent, true);
  if (first == m_sent.end() || m_blk.get_parent()->get_mgr_param()->pr_mode != FBGEN_OV_PR_ROWS) {
    return;
  }
  // The search runs backwards, and the subtraction turns its result into a forward index. In 10
  // frames with the last mark at 6, the distance to rend is 7, and one less is 6.
  const auto last = static_cast<std::uint32_t>(m_sent.rend() - std::find(m_sent.rbegin(), m_sent.rend(), true) - 1);
  const FBGEN_FRAME_RANGE rows =
      fbgen_whole_rows({static_cast<std::uint32_t>(first - m_sent.begin()), last}, m_layout.whole_row_frames());
  // The last row may reach past the end of the block, so the fill stops at the last frame.
  std::fill(m_sent.begin() + rows.first, m_sent.begin() + std::min<std::size_t>(m_sent.size(), rows.last + 1), true);
}

// Tells whether row history may be used for an instance in a partial bitstream: each predicted
// frame that is sent needs its source to be sent as well. With a distance of 4, sending frame 6
// without frame 2 rules it out. Without a list of sent frames there is no restriction.
bool FBGEN_OV_2D_ENGINE::has_sent_history(PLACE place) const {
  if (m_sent.empty()) {
    return true;
  }
  const auto is_sent = [&](std::size_t frame) { return frame < m_sent.size() && m_sent[frame]; };
  const FBGEN_OV_IP_TYPE type = m_layout.ips()[place.ip].type;
  const std::uint32_t distance = m_layout.history_distance(type);
  const std::size_t first = std::size_t{place.row} * m_layout.ip_height();
  for (std::uint32_t frame = 0; frame < m_layout.ip_height(); ++frame) {
    const std::size_t at = first + frame;
    // The comparison with the distance comes before the subtraction, which would wrap in the first
    // ERAM row.
    if (m_layout.has_history(type, frame) && at >= distance && is_sent(at) && !is_sent(at - distance)) {
      return false;
    }
  }
  return true;
}

// Only what lies in an IP is sent.
void FBGEN_OV_2D_ENGINE::check_frames() const {
  const std::uint32_t ip_bytes = m_layout.frame_bytes();
  for (const FBGEN_FRAME& frame : m_blk.frames()) {
    const std::span<const std::uint8_t> bytes = frame.segment_bytes(FBGEN_FRAME_SEGMENT_CORE);
    // Must hold before the tail is cut off below, since subspan needs an offset within the frame.
    FBGEN_ASSERT(ip_bytes <= bytes.size(), "ip_bytes <= frame_size");
    msg_require(is_zero(bytes.subspan(ip_bytes)),
                "2D prediction would lose data: a %s frame has %u bytes, but its IPs end after %u", m_blk.type_name(),
                bytes.size(), ip_bytes);
  }
  // Fails when the extra IP was counted but found no place among the IPs.
  FBGEN_ASSERT(m_layout.ips().size() == m_layout.num_blocks(), "m_FullHashInfo.size() == (m_NumRows * m_NumBlocks)");
}

void FBGEN_OV_2D_ENGINE::hash_row(std::uint32_t row) {
  const std::span<const FBGEN_2D_LAYOUT::IP> ips = m_layout.ips();
  const std::span frames(row_frames(row), m_layout.ip_height());
  const std::span instances(&instance({row, 0}), ips.size());

  // Instances that are not zero and whose type has libraries. Other nonzero instances keep their
  // default code and get no hash.
  std::vector<std::uint32_t> hashed;
  for (std::uint32_t i = 0; i < ips.size(); ++i) {
    const auto is_zero_in = [&](const std::uint8_t* frame) { return is_zero({frame + ips[i].start, ips[i].width}); };
    if (std::ranges::all_of(frames, is_zero_in)) {
      instances[i].code = FBGEN_2D_ZERO;
      msg_vdebug(MSG_D_MED, "\t All zero ip found, row:%u ip_index:%u", row, i);
    } else if (fbgen_has_libs(ips[i].type)) {
      hashed.push_back(i);
    }
  }
  // Frame by frame, so that the processor works on the CRCs of several IPs at once.
  for (const std::uint8_t* frame : frames) {
    for (const std::uint32_t i : hashed) {
      instances[i].crc = continue_crc(instances[i].crc, frame + ips[i].start, ips[i].width);
    }
  }
}

void FBGEN_OV_2D_ENGINE::check_can_merge() const {
  // Once write_bbm has run, m_row_starts has entries, and the block must go through run again
  // before its hashes can be merged.
  msg_require(m_row_starts.empty(),
              "The %s frames of sector x:%u y:%u were predicted against earlier 2D libraries, and must be made again",
              m_blk.type_name(), sector().x, sector().y);
  if (m_FullHashInfo.empty()) {
    check_frames();
  }
}

// What is left to send

void FBGEN_OV_2D_ENGINE::write_bbm() {
  const std::vector<FBGEN_2D_LAYOUT::IP>& ips = m_layout.ips();
  // Zeroed because or_nibble only adds bits.
  m_BBM.assign(get_bbm_size(), 0);
  m_Segments.clear();
  // Holds one entry more than there are rows: the segments of row r run from entry r up to entry r
  // + 1, which may be equal.
  m_row_starts.assign(1, 0);
  for (std::uint32_t row = 0; row < m_layout.num_rows(); ++row) {
    // The ERAM form has a row size of 0, so the map stays at the start and the row number picks
    // the nibble.
    std::uint8_t* map = m_BBM.data() + std::size_t{row} * m_layout.bbm_row_size();
    bool in_segment = false;
    for (std::uint32_t i = 0; i < ips.size(); ++i) {
      const std::uint8_t code = m_FullHashInfo.empty() ? INSTANCE().code : instance({row, i}).code;
      or_nibble(map, m_layout.is_cram() ? i : row, code);
      // Neighbouring sent IPs merge into one segment. Of IPs at 0 to 6, 6 to 12 and 12 to 24, all
      // sent give 0 to 24; without the middle one they give 0 to 6 and 12 to 24.
      if (is_sent(code)) {
        if (!in_segment) {
          m_Segments.push_back({ips[i].start, ips[i].start});
        }
        m_Segments.back().end += ips[i].width;
      }
      in_segment = is_sent(code);
    }
    m_row_starts.push_back(m_Segments.size());
  }
}

std::span<const FBGEN_I2D_ENGINE::SEGMENT> FBGEN_OV_2D_ENGINE::get_frame_segments(std::uint32_t frame) const {
  // The frames of a row share their segments: with 4 frames in a row, frame 9 belongs to row 2.
  // Before write_bbm there are no entries, and the assertion fails.
  const std::size_t row = frame / m_layout.ip_height();
  FBGEN_ASSERT(row + 1 < m_row_starts.size(), "it != two_d_segs.end()");
  return std::span(m_Segments).subspan(m_row_starts[row], m_row_starts[row + 1] - m_row_starts[row]);
}

// The set-up records. They name an IP type by its number plus one.

std::uint32_t FBGEN_OV_2D_ENGINE::copy_bstruct(std::uint8_t* dst) const {
  std::fill_n(dst, BSTRUCT_SIZE, 0);
  for (FBGEN_OV_IP_TYPE type = 0; type < OV_IP_TYPE_MAX; ++type) {
    const std::uint32_t bits = 8 * m_layout.get_ip_width(type);
    // Height, width in bits and type number share a word: 4 frames of 6 bytes for type 0 give
    // 0x40301. read_rows keeps the height within its 16 bits.
    cvtl_store<std::uint32_t>(dst + 4 * type, m_layout.ip_height() << 16 | bits << 4 | (type + 1));
  }
  return BSTRUCT_SIZE;
}

std::uint32_t FBGEN_OV_2D_ENGINE::copy_fstruct(std::uint8_t* dst) const {
  if (!m_layout.is_cram()) {
    return 0;
  }
  std::fill_n(dst, get_fstruct_size(), 0);
  for (std::size_t i = 0; i < m_layout.ips().size(); ++i) {
    // Adding one leaves 0 for the unused nibbles at the end.
    or_nibble(dst, i, m_layout.ips()[i].type + 1);
  }
  return get_fstruct_size();
}

std::uint32_t FBGEN_OV_2D_ENGINE::get_bbm_size() const {
  const std::uint32_t rows = m_layout.num_rows();
  // ERAM packs its rows into whole quadwords: 16 rows take 8 bytes, 17 take 16.
  return m_layout.is_cram() ? rows * m_layout.bbm_row_size() : 8 * cvtl_ceil_div(rows, NIBBLES_PER_QWORD);
}

// Before write_bbm, the map says that everything is sent.
std::uint32_t FBGEN_OV_2D_ENGINE::copy_BBM(std::uint8_t* dst) const {
  std::fill_n(dst, get_bbm_size(), 0);
  // m_BBM is either empty or exactly as long as the range just zeroed, because run clears it
  // before it changes the layout.
  std::ranges::copy(m_BBM, dst);
  return get_bbm_size();
}

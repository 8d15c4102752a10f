#include "frames/dvmm/fbgen_dvmm2.h"

#include <algorithm>

#include "msg_check.h"
#include "util/fbgen_module.h"
#include "util/fbgen_util.h"

FBGEN_MODULE("fbgen_dvmm2");

namespace {

constexpr std::uint32_t PACKET_MARKER = 1;
constexpr std::uint32_t RECORD_HEADER_BYTES = 8;  // address and length
constexpr std::uint32_t PACKET_HEADER_BYTES = 8;  // marker and size
constexpr std::uint32_t CONTROL_WORD_BYTES = 4;
constexpr std::uint64_t MAX_CONTROL_WORDS = 0x10000;
// What a record carries at most, besides its data, for the estimate of a range.
constexpr std::int64_t RECORD_OVERHEAD_BYTES = 20;

constexpr std::uint32_t CNT_WRITE = 6;
constexpr std::uint32_t CNT_AREG_DVMM = 4;
constexpr std::uint32_t CNT_AREG_FIRMWARE = 1;
constexpr std::uint32_t FIRMWARE_MESSAGE = 0x2020;
constexpr std::uint32_t FIRMWARE_WAIT = 0x202B;

// The CNOC and CNT headers of a hard IP's bus, which reach every sector the same way.
void write_hard_ip_headers(const FBGEN_PACKET_HEADERS& headers, std::uint32_t areg, std::uint8_t* dest) {
  FBGEN_UTIL::WriteCnocBlock(headers.cnoc_block(), 0, 0, 0, 0, 0, dest);
  FBGEN_UTIL::WriteCntBlock(headers.cnt_block(), CNT_WRITE, 0, areg, 0, 0, dest + headers.cnoc_size());
}

std::span<std::uint8_t> core_of(FBGEN_FRAME& frame, std::size_t bytes) {
  return frame.add_frame_segment({FBGEN_FRAME_SEGMENT_CORE, bytes});
}

}  // namespace

FBGEN_DVMM_SEG_INFO fbgen_dvmm_segment(std::uint32_t start, std::uint32_t end, std::uint32_t address,
                                       std::uint32_t frame_size, const FBGEN_PACKET_HEADERS& headers) {
  const std::int64_t max_payload = std::int64_t{frame_size} - RECORD_OVERHEAD_BYTES - headers.size();
  const std::int64_t length = std::int64_t{end} - start;
  return {.start_offset = start,
          .end_offset = end,
          .address = address,
          .frame_count = max_payload > 0 ? static_cast<std::uint32_t>((length + max_payload - 1) / max_payload) : 0,
          .max_payload = max_payload};
}

FBGEN_DVMM2_PACKER::FBGEN_DVMM2_PACKER(FBGEN_DVMM2_LAYOUT layout, const FBGEN_PACKET_HEADERS& headers,
                                       std::int64_t frame_size, std::string_view set_by)
    : m_layout(layout), m_headers(headers), m_frame_size(frame_size) {
  const std::int64_t needed = records_base() + RECORD_HEADER_BYTES;
  if (!set_by.empty()) {
    msg_require(frame_size > needed,
                "The DVMM2 frame size %d set for block %s leaves no room for a record: it must exceed %d", frame_size,
                set_by, needed);
  }
  FBGEN_ASSERT(frame_size > needed, "frame_size > base + 8");
}

std::uint32_t FBGEN_DVMM2_PACKER::records_base() const {
  switch (m_layout) {
    case FBGEN_DVMM2_LAYOUT::HARD_IP:
      return CONTROL_WORD_BYTES + m_headers.size() + PACKET_HEADER_BYTES;
    case FBGEN_DVMM2_LAYOUT::TRANSCEIVER:
      return m_headers.size() + PACKET_HEADER_BYTES;
    case FBGEN_DVMM2_LAYOUT::HARD_NOC:
      break;
  }
  return PACKET_HEADER_BYTES;
}

void FBGEN_DVMM2_PACKER::pack(std::span<const std::uint8_t> data, std::span<const FBGEN_DVMM_SEG_INFO> segments,
                              std::vector<FBGEN_FRAME>& frames) {
  const auto limit = static_cast<std::uint64_t>(m_frame_size);
  std::size_t next = 0;
  std::uint64_t done = 0;  // bytes of segments[next] already sent
  std::vector<FBGEN_DVMM_SEG_INFO> chunks;
  while (next < segments.size()) {
    chunks.clear();
    std::uint64_t used = records_base();
    do {
      const FBGEN_DVMM_SEG_INFO& segment = segments[next];
      FBGEN_ASSERT(segment.start_offset <= segment.end_offset && segment.end_offset <= data.size(),
                   "segment.end_offset <= user_data_size");
      const std::uint64_t left = segment.length() - done;
      const std::uint64_t room = limit - (used + RECORD_HEADER_BYTES);
      const auto bytes = static_cast<std::uint32_t>(std::min(left, room));
      chunks.push_back({.start_offset = static_cast<std::uint32_t>(segment.start_offset + done),
                        .end_offset = static_cast<std::uint32_t>(segment.start_offset + done + bytes),
                        .address = static_cast<std::uint32_t>(segment.address + done)});
      if (room < left) {
        done += room;
      } else {
        ++next;
        done = 0;
      }
      used += RECORD_HEADER_BYTES + bytes;
    } while (used < limit - RECORD_HEADER_BYTES && next < segments.size() && !m_single_segment);
    frames.push_back(write_packet(data, chunks, used));
    ++m_packets;
    if (m_wait) {
      frames.push_back(hard_ip_wait());
    }
  }
}

FBGEN_FRAME FBGEN_DVMM2_PACKER::write_packet(std::span<const std::uint8_t> data,
                                             std::span<const FBGEN_DVMM_SEG_INFO> chunks, std::uint64_t used) const {
  const std::uint64_t frame_bytes = m_layout == FBGEN_DVMM2_LAYOUT::TRANSCEIVER ? used - m_headers.size() : used;
  FBGEN_FRAME frame;
  const auto core = core_of(frame, frame_bytes);
  std::uint8_t* at = core.data();
  if (m_layout == FBGEN_DVMM2_LAYOUT::HARD_IP) {
    const std::uint64_t words = (frame_bytes - CONTROL_WORD_BYTES) / 4;
    msg_require(words < MAX_CONTROL_WORDS, "data_len_words < 0x10000");
    at = FBGEN_UTIL::write_dword_safely(static_cast<std::uint32_t>(words << 8 | (m_packets + 1) % 256), at);
    write_hard_ip_headers(m_headers, CNT_AREG_DVMM, at);
    at += m_headers.size();
  }
  at = FBGEN_UTIL::write_dword_safely(PACKET_MARKER, at);
  at = FBGEN_UTIL::write_dword_safely(static_cast<std::uint32_t>(core.data() + frame_bytes - (at - 4)), at);
  for (const FBGEN_DVMM_SEG_INFO& chunk : chunks) {
    at = FBGEN_UTIL::write_dword_safely(chunk.address, at);
    at = FBGEN_UTIL::write_dword_safely(chunk.length(), at);
    at = std::copy_n(data.begin() + chunk.start_offset, chunk.length(), at);
  }
  return frame;
}

FBGEN_FRAME FBGEN_DVMM2_PACKER::hard_ip_command(const FBGEN_PACKET_HEADERS& headers, std::uint32_t argument) {
  FBGEN_FRAME frame;
  std::uint8_t* at = core_of(frame, 12 + headers.size()).data();
  at = FBGEN_UTIL::write_dword_safely(FIRMWARE_MESSAGE, at);
  write_hard_ip_headers(headers, CNT_AREG_FIRMWARE, at);
  at = FBGEN_UTIL::write_dword_safely(argument, at + headers.size());
  FBGEN_UTIL::write_dword_safely(1, at);
  frame.mark_cmd_msg();
  return frame;
}

FBGEN_FRAME FBGEN_DVMM2_PACKER::hard_ip_wait() {
  FBGEN_FRAME frame;
  FBGEN_UTIL::write_dword_safely(FIRMWARE_WAIT, core_of(frame, 12).data());
  frame.mark_cmd_msg(true);
  return frame;
}

FBGEN_FRAME FBGEN_DVMM2_PACKER::transceiver_command(std::uint32_t command) {
  FBGEN_FRAME frame;
  FBGEN_UTIL::write_dword_safely(1, FBGEN_UTIL::write_dword_safely(command, core_of(frame, 8).data()));
  frame.mark_cmd_msg(true);
  return frame;
}

// DVMM2 packets: register writes to the memory-mapped bus of a hard block.
//
// A packet is the word 1, its size in bytes, and records one after another: a bus address, a length L, and L bytes of
// the block's data. Each packet is a frame of its own, and what else the frame holds depends on the block:
//
//   hard IP      a control word (the words that follow, and a sequence number), CNOC and CNT headers, the packet
//   transceiver  the packet, though the frame size also counts the CNOC and CNT headers that the device adds
//   hard NoC     the packet
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "blocks/fbgen_frame.h"
#include "cfg_setting.h"
#include "frames/common/fbgen_sector.h"

// A wait for a flow-controlled tile's interrupt after each packet, read by its frames and by the waits of the stream.
inline constexpr std::string_view FBGEN_DVMM2_INTERRUPT_WAIT_MEANING =
    "A wait for the tile's interrupt after each DVMM2 packet of that flow, and flow control of its frames.";
inline const CFG_SWITCH FBGEN_JVL_DVMM2_INTERRUPT_WAIT{"fbgen_enable_jvl_dvmm2_interrupt_wait", true,
                                                       FBGEN_DVMM2_INTERRUPT_WAIT_MEANING};
inline const CFG_SWITCH FBGEN_PXN_DVMM2_INTERRUPT_WAIT{"fbgen_enable_pxn_dvmm2_interrupt_wait", true,
                                                       FBGEN_DVMM2_INTERRUPT_WAIT_MEANING};

// A range of the block's data, and where it goes on the bus.
struct FBGEN_DVMM_SEG_INFO {
  std::uint32_t start_offset = 0;
  std::uint32_t end_offset = 0;  // not below the start
  std::uint32_t address = 0;
  // What the range would take alone: packets, and the data of one record in each. Only for the reader.
  std::uint32_t frame_count = 0;
  std::int64_t max_payload = 0;

  std::uint32_t length() const { return end_offset - start_offset; }
};

enum class FBGEN_DVMM2_LAYOUT : std::uint8_t { HARD_IP, TRANSCEIVER, HARD_NOC };

// A range whose bus address is its offset, with its estimate for frames of `frame_size` bytes.
FBGEN_DVMM_SEG_INFO fbgen_dvmm_segment(std::uint32_t start, std::uint32_t end, std::uint32_t address,
                                       std::uint32_t frame_size, const FBGEN_PACKET_HEADERS& headers);

// Packs ranges of a block's data into packets of at most a frame size, in order. A range that does not fit what is
// left of a packet is cut, and goes on in the next packet at the address where it stopped.
class FBGEN_DVMM2_PACKER {
 public:
  // The frame size must leave room for a record: an input error that names the block when the host's setting for that
  // block gives it (`set_by`), else (empty) an internal error.
  FBGEN_DVMM2_PACKER(FBGEN_DVMM2_LAYOUT layout, const FBGEN_PACKET_HEADERS& headers, std::int64_t frame_size,
                     std::string_view set_by);

  // One record a packet.
  void set_single_segment(bool single) { m_single_segment = single; }
  // A wait for the interrupt of the hard block after each packet.
  void set_wait_after_packet(bool wait) { m_wait = wait; }

  // Appends the packet frames of the ranges to `frames`. A range beyond the data is an internal error.
  void pack(std::span<const std::uint8_t> data, std::span<const FBGEN_DVMM_SEG_INFO> segments,
            std::vector<FBGEN_FRAME>& frames);
  // So far.
  std::uint32_t packets() const { return m_packets; }

  // Firmware messages between packets. A hard-IP one to the block's controller, with an argument:
  static FBGEN_FRAME hard_ip_command(const FBGEN_PACKET_HEADERS& headers, std::uint32_t argument);
  // the wait of a hard IP for its interrupt;
  static FBGEN_FRAME hard_ip_wait();
  // and a transceiver's command, which it waits for.
  static FBGEN_FRAME transceiver_command(std::uint32_t command);

 private:
  // Bytes of the frame in front of the records.
  std::uint32_t records_base() const;
  FBGEN_FRAME write_packet(std::span<const std::uint8_t> data, std::span<const FBGEN_DVMM_SEG_INFO> chunks,
                           std::uint64_t used) const;

  FBGEN_DVMM2_LAYOUT m_layout;
  const FBGEN_PACKET_HEADERS& m_headers;
  std::int64_t m_frame_size;
  bool m_single_segment = false;
  bool m_wait = false;
  std::uint32_t m_packets = 0;
};

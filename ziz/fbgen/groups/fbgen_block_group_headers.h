#pragma once

#include <cstdint>
#include <memory>

#include "blocks/fbgen_gen.h"
#include "blocks/fbgen_sblock.h"

// A node of the configuration network (CNOC).
struct FBGEN_CNOC_ADDRESS {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
};

enum class FBGEN_CNOC_MESSAGE : std::uint32_t { UNICAST = 0, MULTICAST = 2 };

// The operation of a packet at the node (CNT) that it reaches.
enum class FBGEN_CNT_OP : std::uint32_t {
  SCAN = 3,
  WRITE = 4,
  SCAN_SELECTED = 5,  // of the counters that the group's pre actions selected
  WRITE_LAST = 6,     // a write that completes a transfer
};

// The register area of that node which a packet addresses. What lies behind one depends on the kind of node, so the
// names give its commonest use.
enum class FBGEN_CNT_AREA : std::uint32_t {
  BASE = 0,
  COMMAND = 1,
  BUS = 2,
  PARAMS = 3,
  DATA = 4,
  MAPPED = 5,
  CSR = 6,
};

// Within the data area of a sector.
inline constexpr std::uint32_t FBGEN_CRAM_LAST_OFFSET = 0x1000;
inline constexpr std::uint32_t FBGEN_ERAM_OFFSET = 0x2000;

// The packet headers inside a descriptor, laid out by private copies of the family's static blocks.
//
// The descriptor has fixed places for them, so a block that is missing or of another size is an internal error.
class FBGEN_GROUP_HEADERS {
 public:
  // Of a CNOC and a CNT header together.
  static constexpr std::uint32_t PACKET_HEADER_BYTES = 12;

  explicit FBGEN_GROUP_HEADERS(FBGEN_GEN& gen);

  std::uint32_t cnoc(FBGEN_CNOC_ADDRESS address, std::uint32_t words = 0,
                     FBGEN_CNOC_MESSAGE message = FBGEN_CNOC_MESSAGE::UNICAST);
  // The fields of an empty unicast, written over `word`.
  std::uint32_t cnoc_over(std::uint32_t word, FBGEN_CNOC_ADDRESS address);
  std::uint64_t cnt(FBGEN_CNT_OP op, FBGEN_CNT_AREA area, std::uint32_t offset = 0);
  // Writes one block of memory in that column.
  std::uint64_t eram(std::uint32_t column);

  // Of one DC thread parameter record.
  std::uint32_t record_size() const { return m_record_size; }

 private:
  std::unique_ptr<FBGEN_SBLOCK> m_cnoc_blk;
  std::unique_ptr<FBGEN_SBLOCK> m_cnt_blk;
  std::unique_ptr<FBGEN_SBLOCK> m_eram_hdr_blk;
  std::uint32_t m_record_size = 0;
};

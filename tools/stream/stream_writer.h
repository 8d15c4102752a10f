// The pieces of a sectored bitstream in the order of the stream: what no record says, the 2D libraries, then for each
// memory its codebook and its groups; merged by route with hash blocks into a top bitstream that the host writes.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "fbgen_igen.h"
#include "fbgen_imblock_group.h"
#include "fbgen_itop_bitstream.h"
#include "stream_memories.h"
#include "stream_plan.h"
#include "stream_switches.h"

// The group of one plan's threads, collected: each sector's frames marked, in a partial bitstream. `block` names the
// group's type. A failure of ostrel is an input error with its text.
std::unique_ptr<FBGEN_IMBLOCK_GROUP> stream_collect_group(FBGEN_IGEN& gen, const std::string& block,
                                                          const STREAM_GROUP& threads);

// `gen` has processed its blocks and outlives the writer. A failure of ostrel is an input error with its text.
class STREAM_WRITER {
 public:
  STREAM_WRITER(FBGEN_IGEN& gen, const STREAM_SETTINGS& settings);

  // Where the libraries of each IP type lie, the row-history geometry and the modes; then each thread's 2D libraries.
  void add_header();
  // The codebook of the memory's block type, for each thread, then each group as planned.
  void add_memory(const STREAM_MEMORY& memory, const std::vector<STREAM_GROUP>& groups);
  // Merges the pieces with hash blocks. Answers the digest of the first block, which no hash block covers.
  std::vector<std::uint8_t> finish();

  // To be written once finished. The top bitstream keeps pointers into the writer's pieces.
  FBGEN_ITOP_BITSTREAM& top() const { return *m_top; }

 private:
  void add(std::vector<std::uint8_t> bytes, FBGEN_OV_BLOCK_ROUTING route);
  void add_setup_record(std::uint32_t thread, FBGEN_IMBLOCK_GROUP* group, std::uint32_t block_type);
  void add_group(const std::string& block, const STREAM_GROUP& threads);

  FBGEN_IGEN& m_gen;
  const STREAM_SETTINGS& m_settings;
  const std::unique_ptr<FBGEN_ITOP_BITSTREAM> m_top;
  std::deque<std::vector<std::uint8_t>> m_pieces;
};

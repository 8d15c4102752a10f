#pragma once

#include <cstdint>
#include <deque>
#include <list>
#include <span>
#include <string>
#include <vector>

#include "fbgen_itop_bitstream.h"
#include "ziz_digest.h"

// The top bitstream of the devices that have a decompression engine.
class FBGEN_OV_TOP_BITSTREAM final : public FBGEN_ITOP_BITSTREAM {
 public:
  // A run of the stream. Its bytes are the host's, or lie in a block that the bitstream owns.
  struct OV_BITFIELD {
    FBGEN_OV_BLOCK_ROUTING routing;
    std::uint8_t* data;
    std::uint32_t size;
    bool hashed;

    std::span<const std::uint8_t> bytes() const;
    // The digest of `length` bytes, of which those past the end count as 0.
    std::vector<std::uint8_t> digest(std::uint32_t length, FBGEN_SHA_MODE mode) const;
  };
  using BITFIELDS = std::deque<OV_BITFIELD>;
  using BLOCKS = std::list<std::vector<std::uint8_t>>;

  std::uint32_t add_bitfield(std::uint8_t* data, std::uint32_t size, FBGEN_OV_BLOCK_ROUTING routing, bool at_end,
                             bool hashed) override;
  std::vector<std::uint32_t> merge_by_routing(std::uint32_t block_size, std::uint32_t first, std::uint32_t last,
                                              bool add_hash, FBGEN_SHA_MODE mode) override;
  bool insert_block_hash_to_address(std::uint32_t index, std::uint32_t size, FBGEN_SHA_MODE mode,
                                    std::uint8_t* dest) const override;
  std::uint32_t get_bitfield_count() const override;
  std::uint32_t get_bitfield_size(std::uint32_t index) const override;
  std::uint8_t* get_bitfield_data(std::uint32_t index) const override;
  void clear(bool) override {}
  std::uint32_t write_to_file(const std::string& path, FBGEN_OUTPUT_FORMAT format, std::uint32_t first,
                              std::uint32_t last, bool append) const override;
  std::vector<std::uint32_t> get_bitfiled_routings(std::uint32_t first, std::uint32_t last) const override;

 private:
  BITFIELDS m_BitFieldList;
  BLOCKS m_blocks;
};

// The bitfields that a merge has just made: `count` blocks of `block_size` bytes from position `first` on.
struct FBGEN_MERGED_RANGE {
  std::uint32_t first;
  std::uint32_t count;
  std::uint32_t block_size;
};

// Inserts the hash chain that starts in front of `range`, and keeps its bytes in `blocks`. Gives the positions of the
// hash blocks as merge_by_routing does. Throws MSG_USER_ERROR, before it changes anything, when no valid chain exists.
std::vector<std::uint32_t> insert_hash_blocks_to_list(FBGEN_OV_TOP_BITSTREAM::BITFIELDS& list,
                                                      FBGEN_OV_TOP_BITSTREAM::BLOCKS& blocks,
                                                      const FBGEN_MERGED_RANGE& range, FBGEN_SHA_MODE mode);

constexpr std::uint32_t fbgen_digest_size(FBGEN_SHA_MODE mode) {
  return mode == FBGEN_SHA_256 ? ZIZ_SHA256_BYTES : ZIZ_SHA384_BYTES;
}

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fbgen_iblock.h"

// The two-bit code that tells the device where a block of the stream goes.
enum FBGEN_OV_BLOCK_ROUTING : std::uint32_t {
  FBGEN_OV_ROUTE_ACTION = 0,  // descriptors and other records
  FBGEN_OV_ROUTE_DATA = 1,    // the data that those records announce
  FBGEN_OV_ROUTE_HASH = 2,    // hash blocks
  FBGEN_OV_ROUTE_SPARE = 3,
};

// Any value other than FBGEN_SHA_256 selects SHA-384.
enum FBGEN_SHA_MODE : std::uint32_t {
  FBGEN_SHA_256 = 1,
  FBGEN_SHA_384 = 2,
};

// The final configuration stream: an ordered list of byte runs (bitfields), each with a route.
//
// The host gets it from FBGEN_IGEN::create_top_bitstream and deletes it. The bytes that the host adds are not copied
// and must outlive it; the blocks that it makes itself live as long as it does.
//
// A call that fails answers false, 0 or an empty vector and leaves the reason in msg_last_error().
class FBGEN_ITOP_BITSTREAM {
 public:
  virtual ~FBGEN_ITOP_BITSTREAM() = default;

  // Adds a bitfield at the end or at the front, and answers the new count. A `hashed` one gets a digest.
  virtual std::uint32_t add_bitfield(std::uint8_t* data, std::uint32_t size, FBGEN_OV_BLOCK_ROUTING routing,
                                     bool at_end, bool hashed) = 0;

  // Packs the bitfields `first` to `last` into zero-padded blocks of `block_size` bytes; neighbours share a block when
  // they agree in route and in being hashed. With `add_hash` it then inserts a chain of hash blocks, which covers the
  // hashed bitfields from `first` to the end of the list. The result holds the positions of the hash blocks, last one
  // first, as they were before any was inserted.
  //
  // A range that is not in the list changes nothing. Nor does a failure: a bitfield longer than a block, a block too
  // small for its digests, or more unhashed blocks than the device can queue routes for.
  virtual std::vector<std::uint32_t> merge_by_routing(std::uint32_t block_size, std::uint32_t first, std::uint32_t last,
                                                      bool add_hash, FBGEN_SHA_MODE mode) = 0;

  // Writes the digest (32 or 48 bytes) of the first `size` bytes of a bitfield. Bytes past its end count as 0.
  virtual bool insert_block_hash_to_address(std::uint32_t index, std::uint32_t size, FBGEN_SHA_MODE mode,
                                            std::uint8_t* dest) const = 0;

  virtual std::uint32_t get_bitfield_count() const = 0;
  // 0 and null for an index beyond the list.
  virtual std::uint32_t get_bitfield_size(std::uint32_t index) const = 0;
  virtual std::uint8_t* get_bitfield_data(std::uint32_t index) const = 0;

  // Has no effect.
  virtual void clear(bool) = 0;

  // Writes the bitfields `first` to `last` as DAT text or raw bytes, and answers 1. It answers 0 for another format, a
  // range that is not in the list, or a failed write; the file is then as it was.
  virtual std::uint32_t write_to_file(const std::string& path, FBGEN_OUTPUT_FORMAT format, std::uint32_t first,
                                      std::uint32_t last, bool append) const = 0;

  // The routes of the bitfields `first` to `last`, as far as the list goes. Hosts call it by this spelling.
  virtual std::vector<std::uint32_t> get_bitfiled_routings(std::uint32_t first, std::uint32_t last) const = 0;
};

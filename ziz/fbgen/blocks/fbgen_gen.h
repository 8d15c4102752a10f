#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "fbgen_igen.h"
#include "npcf_enums.h"

class FBGEN_I2D_ENGINE;
class FBGEN_MBLOCK;
class FBGEN_SBLOCK;
struct NPCF_DEVICE_INFO;

// A generator as the library's own blocks, frame managers and groups see it. It is implemented in generator/.
//
// They look blocks and sectors up with the operations below, which are typed and cheap, and take a wrong request for
// what it is when the library makes it: faulty device data, an internal error.
class FBGEN_GEN : public FBGEN_IGEN {
 public:
  // Bits in a configuration word; 0 before the load.
  virtual std::uint32_t get_config_data_width() const = 0;

  // The first block of that type, or null.
  virtual FBGEN_BLOCK* find_block(NPCF_BLOCK_TYPE type) const = 0;
  // The same, but null too when the block is of another kind: find_block_as<FBGEN_SBLOCK>(NPCF_BLOCK_CNT_HEADER).
  template <typename KIND>
  KIND* find_block_as(NPCF_BLOCK_TYPE type) const {
    return dynamic_cast<KIND*>(find_block(type));
  }
  // A processed private copy of a block, which must be static. Null when there is no block of that type.
  virtual std::unique_ptr<FBGEN_SBLOCK> clone_block(NPCF_BLOCK_TYPE type) = 0;
  // The sector at an array position, null outside the array. `array` must be a sector array of this generator.
  virtual FBGEN_MBLOCK* find_sector(NPCF_BLOCK_TYPE array, std::uint32_t x, std::uint32_t y) const = 0;

  // The sector that this generator was made for; null at the top level. The sector sets it.
  virtual FBGEN_MBLOCK* get_mblock() const = 0;
  virtual void set_mblock(FBGEN_MBLOCK* mblock) = 0;

  // Null before the load.
  virtual const NPCF_DEVICE_INFO* get_device_info() const = 0;
  virtual const std::string& get_device_name() const = 0;
  // The last component of the device file's path, without ".ddb".
  virtual std::string get_device_pcf_name() const = 0;
  // Whether the whole device (for a sector, the one that it is part of) is OV_MINICHIP, OV_MINIMINICHIP or OV5. These
  // predate S4. The generator must be loaded.
  virtual bool is_early_orvik_device() const = 0;

  // Lists an engine, once, for the next library merge. Its block must belong to a sector of this generator.
  virtual void add_2d_engine(FBGEN_I2D_ENGINE& engine) = 0;
};

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "npcf_enums.h"

class FBGEN_BLOCK_CONFIG;
class FBGEN_DBLOCK;

// Turns a data block's user data into frames; there is a class for each frame type. The block owns its manager, and
// calls set_parent and then init, once each, before anything else. See docs/frame-managers.md.
//
// What the host can get wrong is thrown as MSG_USER_ERROR. A run that fails adds no frame.
class FBGEN_FRAME_MGR {
 public:
  virtual ~FBGEN_FRAME_MGR() = default;

  // Replaces the block's frames with those of a whole run.
  virtual bool create_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config) = 0;
  // Appends the frames `first` to `last`.
  virtual bool create_partial_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config, std::uint32_t first,
                                     std::uint32_t last) = 0;

  virtual void set_parent(FBGEN_DBLOCK* block) = 0;
  virtual FBGEN_DBLOCK* parent() const = 0;
  // The frames of a whole run when no count is imposed.
  virtual std::uint32_t potential_frames() const = 0;
  // Reads and checks the block's configuration. False when the manager cannot work with it.
  virtual bool init() = 0;

  virtual void set_random_filler(std::uint16_t filler) = 0;
  // Whole runs stop after `count` frames. 0, or more than there are, imposes nothing.
  virtual void set_user_frame_count(std::uint32_t count) = 0;
  // Writes what a read-back of the block should give.
  virtual void dump_expected_data(const std::string& path) = 0;

  // Lists the block's 2D engine, if it has one, for the next library merge.
  virtual void register_2d_engine(FBGEN_DBLOCK& /*block*/) {}
  // A pseudo-random filler for a range of frames.
  virtual std::uint32_t get_lfsr(FBGEN_DBLOCK& /*block*/, std::uint32_t /*first*/, std::uint32_t /*last*/,
                                 std::uint64_t /*seed*/, std::uint32_t /*width*/) {
    return 0;
  }
  // For each potential frame, whether it sends a bit that `mask` sets. `mask` is laid out like the user data that the
  // manager reads, and has `bits` bits; another size is an input error. None from a manager that cannot tell.
  virtual std::optional<std::vector<bool>> frames_of_bits(const std::uint8_t* /*mask*/, std::uint64_t /*bits*/) const {
    return std::nullopt;
  }
};

// A new manager for that frame type, or null when the type has none. The table is in frames/.
std::unique_ptr<FBGEN_FRAME_MGR> fbgen_make_frame_mgr(NPCF_FRAME_TYPE type);

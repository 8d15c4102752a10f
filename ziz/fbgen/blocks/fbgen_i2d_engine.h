#pragma once

#include <cstdint>
#include <span>

// A data block's 2D prediction engine, as the block that owns it and the groups see it. It is implemented in
// prediction/.
class FBGEN_I2D_ENGINE {
 public:
  // The bytes [start, end) of a frame.
  struct SEGMENT {
    std::uint32_t start = 0;
    std::uint32_t end = 0;

    bool operator==(const SEGMENT&) const = default;
  };

  // The size of the record that copy_bstruct writes.
  static constexpr std::uint32_t BSTRUCT_SIZE = 64;

  virtual ~FBGEN_I2D_ENGINE() = default;

  // Forgets all that it knew of the block's frames. The block calls it whenever they are made again, in whole or part.
  virtual void reset() = 0;
  // Hashes the block's frames. Throws MSG_USER_ERROR when a frame has data behind its last IP.
  virtual void run() = 0;

  // The parts of a frame that are still sent, found in constant time. It is an internal error to ask before the
  // generator has built its libraries, or for a frame beyond the engine's rows.
  virtual std::span<const SEGMENT> get_frame_segments(std::uint32_t frame) const = 0;

  // The IPs in a frame.
  virtual std::uint32_t get_num_blocks() const = 0;

  // The three records that set up the decompressor: IP types, frame layout (none for ERAM) and prediction bit map. Each
  // copy answers the size of its record.
  virtual std::uint32_t get_fstruct_size() const = 0;
  virtual std::uint32_t get_bbm_size() const = 0;
  virtual std::uint32_t copy_bstruct(std::uint8_t* dst) const = 0;
  virtual std::uint32_t copy_fstruct(std::uint8_t* dst) const = 0;
  virtual std::uint32_t copy_BBM(std::uint8_t* dst) const = 0;
};

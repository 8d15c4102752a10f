// The blocks of a bitstream as the host sees them. Hosts load the library at run time, so the order of the operations
// in these interfaces must stay.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "export_sys.h"
#include "npcf_enums.h"

class FBGEN_IGEN;

namespace PB {
class BLOCKS_PROGRAMMING_SEQUENCE;
}

// A writer that does not have a format writes nothing for it.
enum FBGEN_OUTPUT_FORMAT : std::uint32_t {
  FBGEN_OUTPUT_DAT = 1,   // hexadecimal text, a 16-bit word on each line
  FBGEN_OUTPUT_RBF = 2,   // raw binary
  FBGEN_OUTPUT_BITS = 3,  // '0' and '1', the least significant bit of each byte first
};

// The kinds of user data. A data block has a slot for each; 5 and 6 are stored, but no frame type reads them.
enum FBGEN_BLOCK_DATA_TYPE : std::uint32_t {
  FBGEN_BLOCK_DATA_CRAM = 0,
  FBGEN_BLOCK_DATA_ERAM = 1,
  FBGEN_BLOCK_DATA_MCU = 2,
  FBGEN_BLOCK_DATA_CSR = 3,
  FBGEN_BLOCK_DATA_BBUS = 4,
  FBGEN_BLOCK_DATA_REGSCAN = 7,
  FBGEN_BLOCK_DATA_DVMM = 8,
  FBGEN_BLOCK_DATA_BRAM = 9,
  FBGEN_BLOCK_DATA_HNOC = 10,
  FBGEN_BLOCK_DATA_UIBMMR = 11,
  FBGEN_BLOCK_DATA_IOVDMM = 12,
  FBGEN_BLOCK_DATA_IOAHB = 13,
  FBGEN_BLOCK_DATA_MAX = 14,
};

// The frames `first` to `last` of a block; none when `last` is the smaller. The host finds a region's frames and marks
// a partial bitstream's in runs of this kind.
struct FBGEN_FRAME_RANGE {
  std::uint32_t first = 0;
  std::uint32_t last = 0;

  bool operator==(const FBGEN_FRAME_RANGE&) const = default;
};

// A note that the host may leave on a block. The library gives its values no meaning.
enum FBGEN_BLOCK_REPETITION : std::uint32_t { FBGEN_BLOCK_REPETITION_NONE = 0 };

// The results of FBGEN_IBLOCK::write_option_bits.
enum FBGEN_OPTION_STATUS : std::uint32_t {
  FBGEN_NO_ERROR = 0,
  FBGEN_OPTION_TOO_WIDE = 5,
  FBGEN_OPTION_NOT_FOUND = 6,
};

// A block is static (a fixed image with named values), a data block (frames made from user data) or a sector array.
// An operation that its kind does not have does nothing, and answers 0, false or null.
//
// A call that fails answers in the same way, and leaves the reason in msg_last_error().
class CORVANE_EXPORT FBGEN_IBLOCK {
 public:
  virtual ~FBGEN_IBLOCK() = default;

  // Static blocks: a dynamic data is a named value, and an option is a named field of one. Offsets and sizes are in
  // bits. A write goes to `image`, a buffer laid out like the block, or to the block itself when that is null.
  //
  // These two answer the number of bits copied.
  virtual std::uint32_t write_dyn_value(const std::string& dyn, const std::uint8_t* value, std::uint32_t offset,
                                        std::uint32_t bits, std::uint8_t* image) = 0;
  virtual std::uint32_t read_dyn_value(const std::string& dyn, std::uint8_t* value, std::uint32_t offset,
                                       std::uint32_t bits) const = 0;
  virtual std::uint32_t get_dyn_value_size(const std::string& dyn) const = 0;
  // Answers an FBGEN_OPTION_STATUS.
  virtual std::uint32_t write_option_bits(const std::string& option, const std::string& dyn, const std::uint8_t* value,
                                          std::uint32_t bits, std::uint8_t* image) = 0;
  virtual std::uint32_t read_option_bits(const std::string& option, const std::string& dyn, std::uint8_t* value,
                                         std::uint32_t bits) const = 0;
  virtual std::uint32_t get_option_size(const std::string& option, const std::string& dyn) const = 0;
  // An option whose bits are all set in `mask` keeps its value when the block is processed; the others get their
  // defaults. The first mask of a dynamic data stays, and must live until then. Fails for a mask of 0 bits.
  virtual bool set_option_shadow_mask(const std::string& dyn, const std::uint8_t* mask, std::uint32_t bits) = 0;
  // Answers the size.
  virtual std::uint32_t get_option_info(const std::string& option, const std::string& dyn, std::uint32_t& index,
                                        std::uint32_t& second, std::uint32_t& size) const = 0;

  // Data blocks: what the frames are made from. User data and the sequence are not copied, and must live as long as
  // the block may read them.
  virtual void set_fenra_variant(std::string variant) = 0;
  // Answers `bits`, the size of `data` and of `aux`, which may be null. Fails for an unknown kind.
  virtual std::uint32_t set_data(FBGEN_BLOCK_DATA_TYPE kind, const std::uint8_t* data, std::uint32_t bits,
                                 const std::uint8_t* aux) = 0;
  virtual void set_programming_seq_vdata(const PB::BLOCKS_PROGRAMMING_SEQUENCE* sequence) = 0;
  // Adds a file to the block's list, whatever the kind.
  virtual void set_data_from_file(FBGEN_BLOCK_DATA_TYPE kind, const std::string& path) = 0;
  virtual void set_custom_frame_sizes(const std::uint32_t* sizes, std::uint32_t count) = 0;
  virtual void set_custom_interframe_delay(std::uint32_t delay) = 0;

  // Data blocks: the frames. Sizes are in bytes, and a frame that does not exist has none.
  virtual std::uint32_t get_number_of_frames() const = 0;
  // How many a whole run makes when no count is imposed.
  virtual std::uint32_t get_number_of_potential_frames() const = 0;
  virtual std::uint32_t get_frame_size(std::uint32_t frame) const = 0;
  virtual std::uint32_t get_frame_data(std::uint32_t frame, std::uint8_t* out) const = 0;
  // The frame's first segment, which is all of a frame that has only one.
  virtual const std::uint8_t* get_frame_data_ptr(std::uint32_t frame) const = 0;
  // These two count `byte` from the start of the frame's core data.
  virtual bool get_frame_single_byte(std::uint32_t frame, std::uint32_t byte, std::uint8_t& value) const = 0;
  virtual bool update_frame_data(std::uint32_t frame, std::uint32_t byte, std::uint8_t value) = 0;

  virtual void set_repetition_mode(FBGEN_BLOCK_REPETITION mode) = 0;

  // The block as it is sent: an image with its CRC word, or all frames back to back.
  virtual std::uint32_t get_block_size() const = 0;
  virtual void read_block_data(std::uint8_t* out) const = 0;

  // NPCF_FRAME_MAX for a block without frames.
  virtual NPCF_FRAME_TYPE frame_type() const = 0;
  // An NPCF_BLOCK_TYPE. A sector array answers 0.
  virtual std::uint32_t block_type() const = 0;

  // Data blocks and sector arrays: what the device file says of them. The sizes are 0 for what the block lacks. An
  // unknown name fails, as does asking for a value of a missing parameter or beyond a size.
  virtual std::uint32_t get_param_value(const std::string& param, std::uint32_t offset) const = 0;
  virtual std::uint32_t get_param_value(const std::string& param, std::string entry) const = 0;
  virtual std::uint32_t get_param_size(const std::string& param) const = 0;
  virtual std::uint32_t get_arg_value(const std::string& arg, std::uint32_t index, std::uint32_t column) const = 0;
  virtual std::uint32_t get_arg_size(const std::string& arg) const = 0;
  virtual std::uint32_t get_arg_width(const std::string& arg) const = 0;

  // Makes a static block forget its constants, dynamic data, masks and links. Its image stays.
  virtual void clean_up() = 0;
  // Computes a static block's CRC word again.
  virtual void crc_update() = 0;
  // The 16 bits in front of each CRC. Fails for a frame type that cannot take them.
  virtual bool set_random_filler(std::uint16_t filler) = 0;

  virtual void dump(std::ofstream& out, FBGEN_OUTPUT_FORMAT format) const = 0;

  // Builds the image, the frames, or all blocks of all sectors. With `defer_2d`, a data block leaves the listing of its
  // 2D engine to register_2d_engine, and is not processed again before reset_process.
  virtual bool process(bool defer_2d) = 0;

  // Inverts a byte of a static block's image, or of a data block's core data, counted as if all frames were as long as
  // the first. A data block also tells the length of a frame header. Fails when there is no such byte.
  virtual bool invert_byte_data(std::uint32_t byte, int& header_bytes) = 0;
  virtual std::uint32_t get_user_data_lfsr(std::uint32_t first_frame, std::uint32_t last_frame, std::uint64_t seed,
                                           std::uint32_t width) = 0;

  virtual void reset_process() = 0;
  virtual void register_2d_engine() = 0;

  // No kind of block writes anything for this form.
  virtual void dump(std::ofstream* out, FBGEN_OUTPUT_FORMAT format) const = 0;

  // Writes the lengths of other blocks into a static block's link options. It leaves the CRC word as it is.
  virtual void update_links() = 0;

  // Data blocks of CRAM and ERAM of a loaded device, processed or not: sets bit f of `frames` (one for each potential
  // frame, the lowest bit of a byte first) when frame f sends a bit that `mask` sets, and clears it when not. `mask` is
  // laid out like the block's user data, and has `bits` bits; `frames` has `frame_bytes` bytes. Fails, writing nothing,
  // for a mask of another size, for fewer bytes than the potential frames need, and for a block whose frames cannot
  // say.
  virtual bool get_frames_of_bits(const std::uint8_t* mask, std::uint64_t bits, std::uint8_t* frames,
                                  std::uint32_t frame_bytes) const = 0;

  // Data blocks of CRAM and ERAM in a partial bitstream, before they are processed: the frames that hold the region's
  // bits, as get_frames_of_bits writes them for the block's `count` potential frames. They keep the block's 2D
  // prediction within the frames that the stream sends, so that the stream rebuilds its frames by itself
  // (docs/bitstream.md, "Partial bitstreams"). A full bitstream tells nothing. Fails for another count.
  virtual bool set_region_frames(const std::uint8_t* frames, std::uint32_t count) = 0;
};

// Makes single blocks that belong to no family. The caller owns them, and they may outlive the factory.
class CORVANE_EXPORT FBGEN_IBLOCK_FACTORY {
 public:
  virtual ~FBGEN_IBLOCK_FACTORY() = default;

  // A data block. `gen` must come from this library and outlive it. It has no frame type, so processing it fails.
  virtual FBGEN_IBLOCK* create_block(std::uint32_t type, FBGEN_IGEN* gen) = 0;
  // A static block of `config_words` 32-bit words.
  virtual FBGEN_IBLOCK* create_block(std::uint32_t type, bool has_crc, std::uint32_t config_words, bool fill_ones) = 0;
};

// The process's factory. A host may delete it; the next call then makes another. The first call takes no lock.
extern "C" CORVANE_EXPORT FBGEN_IBLOCK_FACTORY* fbgen_get_block_factory();

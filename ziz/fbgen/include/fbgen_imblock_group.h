#pragma once

#include <bit>
#include <cstdint>
#include <iosfwd>
#include <string>

#include "fbgen_iblock.h"
#include "fbgen_mgr_param.h"

class FBGEN_IMBLOCK;

// The data streams of the device's decompression engine. They are not software threads.
inline constexpr std::uint32_t OV_MAX_DC_THREADS = 2;
// The blocks of one of those streams that its descriptor records, bus selectors and PR ranges have room for. It is the
// limit of a CRAM or ERAM thread, of any thread on the second bus, and of a partial thread in a layout that stitches PR
// ranges across spare rows (stitched_spare_rows); collect_data refuses more, and set_sector_frame_range a PR range of a
// block past it. Of a thread's blocks on the second bus, whose records begin at the third, collect_data refuses more
// than two. A host plans every thread within these.
inline constexpr std::uint32_t OV_MAX_BLOCKS_PER_THREAD = 4;
// A full bead-bus or register-scan thread has no such records, but a template slot for each block, of which there are
// this many: the library takes such a thread of up to this many blocks and refuses one more. A host need not go past
// OV_MAX_BLOCKS_PER_THREAD, and the converter does not.
inline constexpr std::uint32_t OV_MAX_TEMPLATE_SLOTS_PER_THREAD = 8;
// Group data reaches the device in pages of this many bytes.
inline constexpr std::uint32_t OV_PAGE_SIZE = 4096;

// The limits of a group's threads. collect_data refuses a group that passes one, as each comment says; what a comment
// calls the planner's choice the library does not check. A host that plans its groups asks these.

// In the four-CNOC layout a thread reaches a column over one bus. collect_data refuses more than this many sectors of
// one column in a thread, a column's sectors that do not follow each other, and a column in two threads; that they lie
// one below the other is the planner's choice.
inline constexpr std::uint32_t OV_MAX_SECTORS_PER_COLUMN = 2;
// A CRAM template of targeted prediction flags itself with a bit of its slot, which leaves room for this many sectors
// on a bus; collect_data refuses one more.
inline constexpr std::uint32_t OV_MAX_TARGETED_CRAM_SECTORS_PER_BUS = 2;
// A partial ERAM write outside the four-CNOC layout puts the column into the frame headers, where the sector would be,
// and gives all templates of a bus to its first sector; collect_data refuses a second sector on the bus.
inline constexpr std::uint32_t OV_MAX_PLAIN_PARTIAL_ERAM_SECTORS_PER_BUS = 1;
// Unless library rows are padded, the CRAM of the sector at this CNOC address is not predicted. The descriptor says so
// for a whole group, so collect_data refuses a group in which that sector has company, in its thread or in the other.
inline constexpr std::uint32_t OV_UNPREDICTED_CNOC_X = 5;
inline constexpr std::uint32_t OV_UNPREDICTED_CNOC_Y = 2;

// Whether the CRAM of the sector at a CNOC address goes unpredicted under predicted CRAM.
inline bool ov_cram_is_exempt_from_2d(const FBGEN_MGR_PARAM& params, std::uint32_t cnoc_x, std::uint32_t cnoc_y) {
  return (params.two_d_enables & FBGEN_2D_CRAM) != 0 && !fbgen_prediction_rules(params).padded_libraries &&
         cnoc_x == OV_UNPREDICTED_CNOC_X && cnoc_y == OV_UNPREDICTED_CNOC_Y;
}

// The most sectors of a group of `block_type` that one bus of a thread reaches in the plain layout.
inline std::uint32_t ov_max_plain_sectors_per_bus(std::uint32_t block_type, const FBGEN_MGR_PARAM& params) {
  if (block_type == NPCF_BLOCK_CRAM && fbgen_prediction_rules(params).targeted_cram) {
    return OV_MAX_TARGETED_CRAM_SECTORS_PER_BUS;
  }
  if (block_type == NPCF_BLOCK_ERAM && params.pr_mode != FBGEN_OV_PR_NONE) {
    return OV_MAX_PLAIN_PARTIAL_ERAM_SECTORS_PER_BUS;
  }
  return OV_MAX_BLOCKS_PER_THREAD;
}

// A bead-bus thread's frames take turns on channels masked by its count of blocks less one, so a thread of more than
// one block must be interleaved and hold a power of two of them.
inline constexpr bool ov_is_bead_bus_thread_size(std::uint32_t blocks, bool interleaved) {
  return blocks == 1 || (interleaved && std::has_single_bit(blocks));
}

// The blocks of one configuration action (the CRAM of some sectors, a firmware load, a register scan), turned into a
// descriptor and the data of up to two decompression threads.
//
// The host gets a group from FBGEN_IGEN::create_group and deletes it. It sets the type, adds processed blocks, calls
// collect_data once, and reads the results. The generator and its blocks must outlive the group.
//
// A call that fails answers false, 0 or null and leaves the reason in msg_last_error(). Every call that takes a thread
// fails for an index of OV_MAX_DC_THREADS or more.
class FBGEN_IMBLOCK_GROUP {
 public:
  virtual ~FBGEN_IMBLOCK_GROUP() = default;

  // Adds a sector. collect_data takes the sector's block that is named like the group's type.
  virtual bool add_mblock(FBGEN_IMBLOCK* block, std::uint32_t thread) = 0;
  // Adds a data block itself. The sectors of a thread that has such blocks are not searched for more.
  virtual bool add_dblock(FBGEN_IBLOCK* block, std::uint32_t thread) = 0;
  // Removes the sectors. The data blocks stay, so a group cannot be filled a second time.
  virtual void clear_group() = 0;
  // The number of sectors of a thread, and one of them (null when there is no such sector).
  virtual std::uint32_t group_num_blocks(std::uint32_t thread) const = 0;
  virtual FBGEN_IMBLOCK* block(int index, std::uint32_t thread) const = 0;

  // `type` is a block type's name, or "FW". The subtypes "IO" and "IO_CONF" send firmware to the IO array.
  virtual void set_group_type(const std::string& type, const std::string& subtype) = 0;
  // With interleaving the blocks of a thread take turns frame by frame; without, they follow each other whole.
  virtual void enable_interleaving(bool on) = 0;

  // The descriptor and all pages of group data, in bytes.
  virtual std::uint32_t get_group_full_size() const = 0;
  virtual std::uint32_t get_group_descriptor_size() const = 0;
  virtual std::uint32_t get_thread_size(std::uint32_t thread) const = 0;
  virtual std::string get_group_type() const = 0;

  // Writes the compressed threads page by page, taking turns; nothing when compression is off. `dest` must hold the
  // full size less the descriptor, whatever `size` says, and should be zeroed: the rest of a short page is left alone.
  virtual void get_group_data(std::uint8_t* dest, std::uint32_t size) const = 0;
  // Writes at most `size` bytes of the compressed stream. With compression off it writes all the thread's frames in
  // stream order, and `dest` must hold get_thread_size bytes.
  virtual bool get_thread_data(std::uint8_t* dest, std::uint32_t size, std::uint32_t thread) const = 0;
  // Writes the first `bytes` bytes of the descriptor. Fails when it has fewer.
  virtual bool get_group_descriptor_data(std::uint8_t* dest, std::uint32_t bytes) const = 0;
  // A group has no dump form: this writes nothing.
  virtual void dump(std::ofstream& out, FBGEN_OUTPUT_FORMAT format) const = 0;

  // Marks the frames `start` to `end` of one sector of a thread for partial reconfiguration. With `skip_spare_rows` the
  // frame numbers count the spare rows of the sector's block `type` ("CRAM" or "ERAM"), and may not touch them.
  virtual bool set_sector_frame_range(std::uint32_t start, std::uint32_t end, std::uint32_t thread,
                                      std::uint32_t sector, std::uint32_t opcode, const std::string& type,
                                      bool skip_spare_rows) = 0;
  // Routes the sectors, builds and compresses the threads, and writes the descriptor. After a failure the group has no
  // descriptor and no data. The work is done on the caller's thread: `multithread` only shows in the debug output.
  virtual bool collect_data(bool multithread) = 0;

  virtual bool is_thread_active(std::uint32_t thread) const = 0;
  // In percent; always 100.
  virtual std::uint32_t get_comp_ratio(std::uint32_t thread) const = 0;

  // The 2D prediction records of a thread's blocks: their size, and their bytes (answers the number written).
  virtual std::uint32_t get_2d_setup_size(std::uint32_t thread) const = 0;
  virtual std::uint32_t get_2d_setup_data(std::uint8_t* dest, std::uint32_t thread) const = 0;

  // A byte for the host to write before collect_data. When it is not 0, a register scan is multicast.
  virtual std::uint8_t* get_sg_param() = 0;
};

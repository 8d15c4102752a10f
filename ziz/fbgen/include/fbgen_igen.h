// The bitstream generator as its host sees it. Hosts load the library at run time, so the order of the operations in
// these interfaces must stay.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "export_sys.h"
#include "fbgen_mgr_param.h"

class FBGEN_BLOCK;
class FBGEN_IBLOCK;
class FBGEN_IGEN;
class FBGEN_IMBLOCK_GROUP;
class FBGEN_ITOP_BITSTREAM;
enum FBGEN_OUTPUT_FORMAT : std::uint32_t;

// The results of FBGEN_IGEN::process_pcfs.
enum FBGEN_LOAD_RESULT : std::uint32_t {
  FBGEN_LOAD_OK = 0,
  FBGEN_LOAD_NO_FAMILY_FILE = 1,  // the device's, or a sector's
  FBGEN_LOAD_UNUSABLE_FILE = 2,
  FBGEN_LOAD_FRAME_MGR_FAILED = 7,
};

// One sector of a sector-array block, which owns it.
class FBGEN_IMBLOCK {
 public:
  virtual ~FBGEN_IMBLOCK() = default;

  // The sector's own generator, which holds its blocks.
  virtual FBGEN_IGEN* generator() const = 0;
  virtual FBGEN_BLOCK* eblock() const = 0;
};

// Turns a family file and a device file into blocks, and makes what the blocks' data is sent with.
//
// The host sets the paths and its switches, calls process_pcfs, gives the blocks their data, calls do_all_blocks, and
// then reads the blocks or gathers them into groups. One thread at a time may use a generator and what came from it.
//
// A call that fails answers false, 0 or null and leaves the reason in msg_last_error(). Asking for a block that does
// not exist is no failure: such calls answer null or false, or do nothing.
class FBGEN_IGEN {
 public:
  virtual ~FBGEN_IGEN() = default;

  virtual void set_family_pcf(const std::string& path) = 0;
  virtual void set_device_pcf(const std::string& path) = 0;
  // The family file that describes the generator's blocks, for a caller that must name it.
  virtual const std::string& family_pcf() const = 0;

  // The sector at an array position, null outside the array. Fails when `name` is no sector array.
  virtual FBGEN_IMBLOCK* get_meta_block(std::string name, std::uint32_t x, std::uint32_t y) = 0;
  // The first block of that name or type. With `clone`, a processed copy of it that the caller owns; only static blocks
  // can be cloned.
  virtual FBGEN_IBLOCK* get_block(const std::string& name, bool clone) = 0;
  virtual FBGEN_IBLOCK* get_block(std::uint32_t type, bool clone) = 0;
  virtual FBGEN_IBLOCK* get_block_by_index(std::uint32_t index) = 0;

  // Loads the two files and those of all sectors, and answers an FBGEN_LOAD_RESULT. With `use_data_server` the paths
  // are names in the device database. With `without_s4_list` the device's S4 list is left out, or borrowed from
  // `s4_source`, an NPCF_DEVICE_INFO. A host passes null and 0 for the last two arguments.
  //
  // After a missing or unusable file the generator is as it was, and can be loaded again. Otherwise it loads only once.
  virtual std::uint32_t process_pcfs(bool use_data_server, bool without_s4_list, bool server_option, void* s4_source,
                                     std::uint32_t top_device_type) = 0;

  // Processes the blocks in order until one fails. Then, either way, it updates the links between blocks and builds the
  // 2D libraries, which rewrites the predicted frames.
  virtual bool do_all_blocks() = 0;
  virtual void reset_all_blocks() = 0;
  virtual void register_all_blocks_2d_engine() = 0;
  virtual bool do_block(const std::string& name) = 0;
  // Makes only the frames `first` to `last` of a data block.
  virtual bool do_partial_block(const std::string& name, std::uint32_t first, std::uint32_t last) = 0;
  // Has a data block stop after `count` frames.
  virtual bool adjust_num_frames(const std::string& name, std::uint32_t count) = 0;
  // From now on, processing leaves the block alone.
  virtual void skip_block_processing(const std::string& name) = 0;
  // Before the load: gives one sector of an array another type. The first override of a sector counts.
  virtual void overwrite_block_param_type(const std::string& name, std::uint32_t x, std::uint32_t y,
                                          std::uint32_t type) = 0;

  // FBGEN_INVALID_DWORD when there is no such block.
  virtual std::uint32_t block_index(const std::string& name) = 0;
  // The number of blocks, and the sum of their sizes in bytes.
  virtual std::uint32_t max_block_index() = 0;
  virtual std::uint32_t bt_size() = 0;

  // The caller owns these. A group must not outlive its generator.
  virtual FBGEN_IMBLOCK_GROUP* create_group() = 0;
  virtual FBGEN_ITOP_BITSTREAM* create_top_bitstream() = 0;

  // Writes all blocks as DAT text, the only format that it takes.
  virtual bool write_to_file(const std::string& path, FBGEN_OUTPUT_FORMAT format) = 0;

  // Both records live as long as the generator.
  virtual FBGEN_MGR_PARAM* get_mgr_param() = 0;
  virtual FBGEN_MGR_RELVOX* get_mgr_relvox() = 0;

  // 0 to 5, for all generators of the process. Above 0, notes are printed to standard error.
  virtual void set_util_debug_level(std::uint32_t level) = 0;
  // Writes what a read-back of each data block should give to `dir`/<block>.img; a sector's files go into a directory
  // such as `dir`/SECTOR_ARRAYX0Y1.
  virtual bool dump_expected_data(const std::string& dir) = 0;

  // The 2D libraries that do_all_blocks built.
  virtual std::uint32_t get_2d_libs_size() = 0;
  virtual bool copy_2d_libs(std::uint8_t* addr, std::uint32_t bytes) = 0;
  // They lie in areas: one for each of the IP types 0 to 3, then one for ERAM. An offset is in units of 8 bytes.
  virtual std::uint32_t get_2d_ip_libs_count() = 0;
  virtual std::uint32_t get_ip_offset(std::uint32_t ip) = 0;
  // Drops the libraries and every 2D engine.
  virtual void clear_2d_data() = 0;
  // Word 0 or 1 of the row-history geometry.
  virtual std::uint32_t get_2d_pred_settings(std::uint32_t wrd_idx) = 0;

  // The record that sets up the device's S4 decoder; only Orvik and Brismark have one.
  virtual std::uint32_t get_s4_setup_size() = 0;
  virtual bool copy_s4_setup(std::uint8_t* addr, std::uint32_t bytes) = 0;

  // The record that announces data to a decompression thread: the 2D setup of `group`, else the codebook of
  // `block_type`, else the 2D libraries. It answers 24 in the long form too.
  virtual std::uint32_t get_decomp_setup_size(bool long_form) = 0;
  virtual std::uint32_t copy_decomp_setup(std::uint8_t* addr, std::uint32_t bytes, std::uint32_t thread,
                                          FBGEN_IMBLOCK_GROUP* group, std::uint32_t block_type, bool long_form) = 0;

  // A block type's literal codebook: 8 bytes for each literal, with the code in the lowest or the highest of them. Both
  // answer its size in bytes, which is 0 for a type without one.
  virtual std::uint32_t get_morvik_codebook_size(std::uint32_t block_type) = 0;
  virtual std::uint32_t copy_morvik_codebook(std::uint8_t* addr, std::uint32_t bytes, std::uint32_t block_type,
                                             bool low_byte) = 0;
  // The block types that have one. A generator without blocks leaves `types` alone.
  virtual bool get_morvik_codebook_types(std::vector<std::uint32_t>& types) = 0;

  // Some delays depend on the name.
  virtual void set_device_name(std::string name) = 0;
};

class FBGEN_IGEN_FACTORY {
 public:
  virtual ~FBGEN_IGEN_FACTORY() = default;

  // The caller owns the generator.
  virtual FBGEN_IGEN* create_generator() = 0;
};

// The process's factory. A host may delete it; the next call then makes another. The first call takes no lock.
extern "C" CORVANE_EXPORT FBGEN_IGEN_FACTORY* fbgen_get_factory();

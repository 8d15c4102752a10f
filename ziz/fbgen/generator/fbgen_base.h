#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "blocks/fbgen_block.h"
#include "blocks/fbgen_gen.h"
#include "generator/fbgen_2d_libs.h"
#include "npcf_data_export.h"

class FBGEN_EBLOCK;

// The generator of a device, or of one of its sectors. It owns its two loaded files and the blocks that are made from
// them; through its sector arrays, it owns the generators of its sectors too.
class FBGEN_GENERATOR final : public FBGEN_GEN {
 public:
  // Loading: fbgen_base_load.cpp

  void set_family_pcf(const std::string& path) override { m_family_pcf = path; }
  void set_device_pcf(const std::string& path) override { m_device_pcf = path; }
  const std::string& family_pcf() const override { return m_family_pcf; }
  void set_device_name(std::string name) override { m_device_name = std::move(name); }
  void overwrite_block_param_type(const std::string& name, std::uint32_t x, std::uint32_t y,
                                  std::uint32_t type) override;
  std::uint32_t process_pcfs(bool use_data_server, bool without_s4_list, bool server_option, void* s4_source,
                             std::uint32_t top_device_type) override;

  // Blocks and output: fbgen_base.cpp

  FBGEN_IMBLOCK* get_meta_block(std::string name, std::uint32_t x, std::uint32_t y) override;
  FBGEN_IBLOCK* get_block(const std::string& name, bool clone) override;
  FBGEN_IBLOCK* get_block(std::uint32_t type, bool clone) override;
  FBGEN_IBLOCK* get_block_by_index(std::uint32_t index) override;
  std::uint32_t block_index(const std::string& name) override;
  std::uint32_t max_block_index() override { return static_cast<std::uint32_t>(m_Blocks.size()); }
  std::uint32_t bt_size() override;

  bool do_all_blocks() override;
  void reset_all_blocks() override;
  void register_all_blocks_2d_engine() override;
  bool do_block(const std::string& name) override;
  bool do_partial_block(const std::string& name, std::uint32_t first, std::uint32_t last) override;
  bool adjust_num_frames(const std::string& name, std::uint32_t count) override;
  void skip_block_processing(const std::string& name) override;

  FBGEN_IMBLOCK_GROUP* create_group() override;
  FBGEN_ITOP_BITSTREAM* create_top_bitstream() override;
  bool write_to_file(const std::string& path, FBGEN_OUTPUT_FORMAT format) override;
  bool dump_expected_data(const std::string& dir) override;

  FBGEN_MGR_PARAM* get_mgr_param() override { return &m_mgr_param; }
  FBGEN_MGR_RELVOX* get_mgr_relvox() override { return &m_mgr_relvox; }
  void set_util_debug_level(std::uint32_t level) override;

  std::uint32_t get_config_data_width() const override;
  FBGEN_BLOCK* find_block(NPCF_BLOCK_TYPE type) const override;
  std::unique_ptr<FBGEN_SBLOCK> clone_block(NPCF_BLOCK_TYPE type) override;
  FBGEN_MBLOCK* find_sector(NPCF_BLOCK_TYPE array, std::uint32_t x, std::uint32_t y) const override;
  FBGEN_MBLOCK* get_mblock() const override { return m_mblock; }
  void set_mblock(FBGEN_MBLOCK* mblock) override { m_mblock = mblock; }
  const NPCF_DEVICE_INFO* get_device_info() const override { return m_device_info ? &*m_device_info : nullptr; }
  const std::string& get_device_name() const override { return m_device_name; }
  std::string get_device_pcf_name() const override;
  bool is_early_orvik_device() const override;

  // What sets up the device's decompressor: fbgen_base_setup.cpp

  void add_2d_engine(FBGEN_I2D_ENGINE& engine) override;
  std::uint32_t get_2d_libs_size() override { return static_cast<std::uint32_t>(m_2d_libs.bytes.size()); }
  bool copy_2d_libs(std::uint8_t* addr, std::uint32_t bytes) override;
  std::uint32_t get_2d_ip_libs_count() override { return FBGEN_2D_LIBS::AREAS; }
  std::uint32_t get_ip_offset(std::uint32_t ip) override;
  void clear_2d_data() override;
  std::uint32_t get_2d_pred_settings(std::uint32_t wrd_idx) override;

  std::uint32_t get_s4_setup_size() override;
  bool copy_s4_setup(std::uint8_t* addr, std::uint32_t bytes) override;
  std::uint32_t get_decomp_setup_size(bool long_form) override;
  std::uint32_t copy_decomp_setup(std::uint8_t* addr, std::uint32_t bytes, std::uint32_t thread,
                                  FBGEN_IMBLOCK_GROUP* group, std::uint32_t block_type, bool long_form) override;
  std::uint32_t get_morvik_codebook_size(std::uint32_t block_type) override;
  std::uint32_t copy_morvik_codebook(std::uint8_t* addr, std::uint32_t bytes, std::uint32_t block_type,
                                     bool low_byte) override;
  bool get_morvik_codebook_types(std::vector<std::uint32_t>& types) override;

 private:
  // How one generator loads. The server is shared with all that lie below it.
  struct LOAD {
    NPCF_DATA_SERVER& server;
    bool use_data_server;
    bool without_s4_list;
    bool server_option;
    const NPCF_DEVICE_INFO* s4_source;
    NPCF_DEVICE_TYPE top_device_type;
  };

  // By the path of a device file, the sector that holds its S4 list for all others that load it.
  using S4_OWNERS = std::map<std::string, const NPCF_DEVICE_INFO*>;

  // These throw MSG_USER_ERROR for a missing or unusable file. Those with a result answer whether every frame manager
  // can work.
  bool load(const LOAD& how);
  void read_family_pcf(const LOAD& how);
  std::unique_ptr<FBGEN_BLOCK> make_block(NPCF_BLOCK_DESCRIPTOR& descriptor);
  void process_device_parameters(const LOAD& how);
  void post_process();
  bool init_sectors(const LOAD& how);
  bool load_sectors(FBGEN_EBLOCK& array, const LOAD& how, S4_OWNERS& s4_owners);
  std::string sector_type_name(FBGEN_EBLOCK& array, std::uint32_t x, std::uint32_t y) const;
  bool load_sector(FBGEN_GENERATOR& sector, const LOAD& how, S4_OWNERS& s4_owners) const;
  bool init_frame_mgrs();
  void unload();

  FBGEN_BLOCK* find_named_block(const std::string& name) const;
  // Null at the top level.
  const FBGEN_GENERATOR* generator_above() const;
  // It is an internal error if the family or the device is not known.
  NPCF_FAMILY_TYPE known_family() const;

  void do_block_links();
  void merge_and_create_2d_libs();

  std::string m_family_pcf;
  std::string m_device_pcf;
  std::string m_device_name;
  // The new type of a sector, by its array's name and its position.
  std::map<std::tuple<std::string, std::uint32_t, std::uint32_t>, std::uint32_t> m_overwrite_block_types;
  FBGEN_MGR_PARAM m_mgr_param;
  FBGEN_MGR_RELVOX m_mgr_relvox;
  FBGEN_MBLOCK* m_mblock = nullptr;

  // The blocks point into these two, and so come after them.
  std::optional<NPCF_FAMILY_INFO> m_family_info;
  std::optional<NPCF_DEVICE_INFO> m_device_info;
  std::vector<std::unique_ptr<FBGEN_BLOCK>> m_Blocks;
  std::array<FBGEN_BLOCK*, NPCF_BLOCK_MAX> m_TypeToBlockMap{};  // the first block of each type

  std::vector<FBGEN_OV_2D_ENGINE*> m_2d_engines;  // their blocks own them
  FBGEN_2D_LIBS m_2d_libs;
  std::vector<std::uint8_t> m_s4_setup;  // built on first use
};

#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "blocks/fbgen_configured_block.h"
#include "blocks/fbgen_mblock.h"

// A grid of sectors, each with a generator and parameter files of its own. The array has no bytes itself: it owns the
// sectors and passes its operations on to their generators.
class FBGEN_EBLOCK final : public FBGEN_CONFIGURED_BLOCK {
 public:
  FBGEN_EBLOCK(std::uint32_t block_type, FBGEN_GEN* parent);

  // Makes the sector type names of a family known to the whole process. A family without core sectors leaves those of
  // the one before it.
  static void init_static_data(NPCF_FAMILY_TYPE family);
  // The name that a type of sector has in its device file's name, for an array prefix such as "sector_" or "io_". Empty
  // when either is unknown.
  static std::string_view get_npcf_mapped_name(std::string_view prefix, std::uint32_t type);

  // Makes the sectors, row by row, with generators that are not yet loaded. Neither count may be 0.
  void create_sectors(std::uint32_t x_count, std::uint32_t y_count);
  std::uint32_t x_sector_count() const { return m_XSectorCount; }
  std::uint32_t y_sector_count() const { return m_YSectorCount; }
  // By array position; null outside the array.
  FBGEN_MBLOCK* get_sector(std::uint32_t x, std::uint32_t y) const;

  bool arg_exists(const std::string& name) const;
  // The number of rows. It leaves `width` alone when the block has no such argument.
  std::uint32_t get_arg_depth(const std::string& name, std::uint32_t& width) const;

  // Has each sector's generator dump into the directory `path` + "X<x>Y<y>". Throws MSG_USER_ERROR.
  void dump_expected_data(const std::string& path);

  using FBGEN_BLOCK::dump;
  void dump(std::ofstream&, FBGEN_OUTPUT_FORMAT) const override {}
  // Stops at the first sector that fails.
  bool process(bool) override;
  bool invert_byte_data(std::uint32_t, int&) override { return false; }
  void reset_process() override;
  void register_2d_engine() override;

 private:
  std::string describe_bad_access(NPCF_ARGUMENT_TYPE arg, std::uint32_t index, std::uint32_t column) const override;

  static std::map<std::string, std::span<const std::string_view>, std::less<>> s_npcf_map;

  std::vector<std::unique_ptr<FBGEN_MBLOCK>> m_sectors;
  std::uint32_t m_XSectorCount = 0;
  std::uint32_t m_YSectorCount = 0;
};

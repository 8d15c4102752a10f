#pragma once

// Device types with their grids of sectors, and the type factory that owns everything of one database file.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "asmmdb_sector.h"
#include "export_sys.h"

CORVANE_PLATFORM_BEGIN

class ASMMDB_ITYPE_FACTORY;

// One sector of a device: its id, with its name and its type.
class ASMMDB_TYPE_SECTOR_INSTANCE final : public ASMMDB_TYPE_SECTOR_ID {
 public:
  using ASMMDB_TYPE_SECTOR_ID::ASMMDB_TYPE_SECTOR_ID;

  // The instance symbol, such as "CORE_0_0".
  ASMMDB_SYMBOL get_instance() const { return m_instance; }

  // -1 and null only in the id that stands for no sector.
  int get_sector_type_index() const { return m_sector_type_index; }
  const ASMMDB_ITYPE_SECTOR* get_sector_type() const { return m_sector_type; }

  // That of the placed block of its sector type's index; 0 where there is none.
  ASMMDB_SYMBOL get_instance_uid(int pblock_index) const {
    const auto index = static_cast<std::size_t>(pblock_index);
    return index < m_instance_uids.size() ? m_instance_uids[index] : ASMMDB_SYMBOL();
  }

 private:
  friend class ASMMDB_DEVICE_LOADER;
  friend class ASMMDB_ITYPE_SECTORS;

  ASMMDB_SYMBOL m_instance;
  int m_sector_type_index = -1;
  const ASMMDB_ITYPE_SECTOR* m_sector_type = nullptr;
  std::vector<ASMMDB_SYMBOL> m_instance_uids;  // by placed block
};

struct ASMMDB_TYPE_GRID_SIZE {
  int m_num_x0 = 0;
  int m_num_x1 = 0;
};

// The sector layout of a device. A place of a grid holds no sector, one, or several variants with different tile
// symbols.
class ASMMDB_ITYPE_SECTORS {
 public:
  using SECTOR_IDS = std::span<const ASMMDB_TYPE_SECTOR_INSTANCE* const>;

  // The sector kinds that have a grid, ascending.
  const std::vector<POF_SECTOR_TYPE>& get_kinds() const { return m_kinds; }

  // 0 by 0 for a kind that the device lacks.
  ASMMDB_TYPE_GRID_SIZE get_grid_size(POF_SECTOR_TYPE kind) const;

  // The sector types, in order. Their names are what scripts call tile types.
  const ASMMDB_TYPE_LIST<ASMMDB_ITYPE_SECTOR>& get_sector_types() const { return m_sector_types; }

  // The sectors at a place; none outside the grid.
  SECTOR_IDS get_sectors_at(POF_SECTOR_TYPE kind, int x0, int x1) const;

  // The sectors of the sector type of that name, in order.
  SECTOR_IDS get_sector_ids(ASMMDB_SYMBOL sector_type_name) const;

  // Null outside the grid, at an empty place and for a variant that the place lacks. Tile 0 also finds a place's only
  // sector.
  const ASMMDB_ITYPE_SECTOR* get_sector_type(POF_SECTOR_TYPE kind, int x0, int x1, ASMMDB_SYMBOL tile = {}) const;
  const ASMMDB_ITYPE_SECTOR* get_sector_type(const ASMMDB_ITYPE_SECTOR_ID& id) const;

  // The sector of an instance symbol or of an instance uid. Any other symbol gives an id of kind MAX_TYPE.
  const ASMMDB_TYPE_SECTOR_INSTANCE& get_sector_id(ASMMDB_SYMBOL symbol) const;

  // The same sector by its number, for a caller that keeps the number in place of the symbol; -1 for any other symbol.
  int find_sector_index(ASMMDB_SYMBOL symbol) const { return m_sector_of_symbol.find(symbol); }
  int get_sector_count() const { return static_cast<int>(m_sectors.size()); }
  // Throws std::out_of_range for a number outside the list.
  const ASMMDB_TYPE_SECTOR_INSTANCE& get_sector(int index) const {
    return m_sectors.at(static_cast<std::size_t>(index));
  }

  // Sectors share their types, so each gives its placed blocks names of their own: the placed uid, another name, or 0
  // for none. It is also 0 when there is no such sector, or when its block of that index has another placed uid.
  ASMMDB_SYMBOL get_instance_uid(const ASMMDB_ITYPE_SECTOR_ID& id, ASMMDB_SYMBOL placed_uid, int pblock_index) const;

  bool has_multiple_sectors() const { return m_sectors.size() > 1; }

 private:
  friend class ASMMDB_DEVICE_LOADER;

  using SECTOR_LIST = std::vector<const ASMMDB_TYPE_SECTOR_INSTANCE*>;

  struct GRID {
    ASMMDB_TYPE_GRID_SIZE m_size;
    std::vector<SECTOR_LIST> m_places;  // x0 * m_num_x1 + x1
  };

  const ASMMDB_TYPE_SECTOR_INSTANCE* find_sector(POF_SECTOR_TYPE kind, int x0, int x1, ASMMDB_SYMBOL tile) const;

  std::vector<POF_SECTOR_TYPE> m_kinds;
  std::array<GRID, POF_NUM_SECTOR_TYPES> m_grids;
  ASMMDB_TYPE_LIST<ASMMDB_ITYPE_SECTOR> m_sector_types;
  std::vector<ASMMDB_TYPE_SECTOR_INSTANCE> m_sectors;
  std::vector<SECTOR_LIST> m_sectors_of_type;
  ASMMDB_SYMBOL_INDEX m_sector_of_symbol;
  ASMMDB_TYPE_SECTOR_INSTANCE m_no_sector{POF_SECTOR_TYPE::MAX_TYPE, -1, -1};
};

// What identifies a device. The family is in lower case; the two ICD symbols may be 0.
struct ASMMDB_TYPE_DEVICE_INFO {
  ASMMDB_SYMBOL m_name;
  ASMMDB_SYMBOL m_family;
  ASMMDB_SYMBOL m_icd_device;
  ASMMDB_SYMBOL m_icd_version;
};

class ASMMDB_ITYPE_DEVICE {
 public:
  ASMMDB_SYMBOL get_name() const { return m_info.m_name; }
  const ASMMDB_TYPE_DEVICE_INFO& get_info() const { return m_info; }
  const ASMMDB_ITYPE_FACTORY& get_type_factory() const { return *m_factory; }
  const ASMMDB_ITYPE_SECTORS& get_sectors() const { return m_sectors; }

 private:
  friend class ASMMDB_DEVICE_LOADER;

  ASMMDB_TYPE_DEVICE_INFO m_info;
  const ASMMDB_ITYPE_FACTORY* m_factory = nullptr;
  ASMMDB_ITYPE_SECTORS m_sectors;
};

// The contents of one database file. It has no operation that changes it, and any thread may read it.
class ASMMDB_ITYPE_FACTORY {
 public:
  ASMMDB_ITYPE_FACTORY() = default;
  ASMMDB_ITYPE_FACTORY(const ASMMDB_ITYPE_FACTORY&) = delete;
  ASMMDB_ITYPE_FACTORY& operator=(const ASMMDB_ITYPE_FACTORY&) = delete;

  const ASMMDB_ISYMBOLS& get_symbols() const { return m_symbols; }
  const ASMMDB_ITYPE_BLOCKS& get_blocks() const { return m_blocks; }
  const ASMMDB_TYPE_LIST<ASMMDB_ITYPE_DEVICE>& get_devices() const { return m_devices; }

  // The family, in lower case. Asked with a device name, it is 0 unless the factory has that device.
  ASMMDB_SYMBOL get_family() const { return m_family; }
  ASMMDB_SYMBOL get_family(std::string_view device_name) const;

 private:
  friend class ASMMDB_DEVICE_LOADER;
  friend class ASMMDB_FACTORY_LOADER;

  // A block type, and the address width of the section of each kind that it has.
  using OFFSETS_KEY = std::pair<ASMMDB_SYMBOL, std::vector<std::uint32_t>>;

  ASMMDB_ISYMBOLS m_symbols;
  ASMMDB_SYMBOL m_family;
  ASMMDB_ITYPE_BLOCKS m_blocks;
  ASMMDB_TYPE_LIST<ASMMDB_ITYPE_DEVICE> m_devices;
  std::map<OFFSETS_KEY, std::vector<std::uint32_t>> m_abit_offsets;
};

// Loads a "<device>_asmm.ddb", in binary or text form, and checks every index and position in it. A file that is
// missing, damaged or inconsistent is an input error that names it.
std::unique_ptr<ASMMDB_ITYPE_FACTORY> asmmdb_load_type_factory(const std::string& path);

// The same for the bytes of such a file; errors call it `name`.
std::unique_ptr<ASMMDB_ITYPE_FACTORY> asmmdb_parse_type_factory(std::string_view bytes, const std::string& name);

CORVANE_PLATFORM_END

// The structure of a design: which block instances it has, of which type, and in which sector.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "dbcm_device_data.h"
#include "export_sys.h"

CORVANE_PLATFORM_BEGIN

// The instances as a tree whose root has one child for each. An id that is not in the tree throws std::out_of_range.
class DBCM_TREE {
 public:
  using ID = int;
  static constexpr ID INVALID = -1;

  // INVALID when the tree has that uid already.
  ID add_child(DBCM_SYMBOL uid, DBCM_SYMBOL block_type);

  // 0, 1, 2 and so on: the instances in the order of the design file.
  std::vector<ID> get_children() const;

  // INVALID for a uid that the design does not have. Takes constant time.
  ID find(DBCM_SYMBOL uid) const;

  // The instance's block type.
  DBCM_SYMBOL name(ID id) const { return m_nodes.at(static_cast<std::size_t>(id)).block_type; }
  DBCM_SYMBOL get_uid(ID id) const { return m_nodes.at(static_cast<std::size_t>(id)).uid; }

  // The path's one component is the uid. The root has no name, so `with_root` adds nothing.
  std::vector<CVSYM> get_path(ID id, bool /*with_root*/) const { return {get_uid(id)}; }

 private:
  struct NODE {
    DBCM_SYMBOL uid;
    DBCM_SYMBOL block_type;
  };

  std::vector<NODE> m_nodes;
  std::unordered_map<DBCM_SYMBOL, ID> m_ids;
};

struct DBCM_SECTOR {
  DBCM_SYMBOL name;         // as the device database names the sector: "CORE_0_0"
  DBCM_SYMBOL second_name;  // only ever printed

  // In the order of the design file, which decides between two weak values of one bit.
  std::vector<DBCM_SYMBOL> uids;
};

// The device as one design populates it. Immutable, and safe to read from many threads.
class DBCM_DEVICE {
 public:
  DBCM_DEVICE(DBCM_SYMBOL name, std::shared_ptr<const DBCM_DEVICE_ASM_DATA> asm_data, DBCM_TREE tree,
              std::vector<DBCM_SECTOR> sectors);

  // The device's name in the part catalogue.
  DBCM_SYMBOL get_name() const { return m_name; }

  // Null for a block type without an intent.
  const DBCM_INTENT* get_intent(DBCM_SYMBOL block_type) const { return m_asm_data->get_intent(block_type); }
  const DBCM_DEVICE_ASM_DATA& get_asm_data() const { return *m_asm_data; }

  const DBCM_TREE& get_tree() const { return m_tree; }

  std::uint32_t get_nsectors() const { return static_cast<std::uint32_t>(m_sectors.size()); }
  const DBCM_SECTOR& get_sector(std::uint32_t index) const { return m_sectors.at(index); }

  // The RPI keys whose owner is in the design, in ascending order.
  const std::vector<std::int64_t>& get_rpi_keys() const { return m_rpi_keys; }

  // DBCM_TREE::INVALID for any other key.
  DBCM_TREE::ID get_rpi_instance(std::int64_t key) const;

  // A key that the device does not have throws std::out_of_range.
  const std::string& get_rpi_uid(std::int64_t key) const { return m_asm_data->get_rpi_table().at(key).uid; }
  const std::string& get_rpi_signal(std::int64_t key) const { return m_asm_data->get_rpi_table().at(key).signal; }

 private:
  DBCM_SYMBOL m_name;
  std::shared_ptr<const DBCM_DEVICE_ASM_DATA> m_asm_data;
  DBCM_TREE m_tree;
  std::vector<DBCM_SECTOR> m_sectors;
  std::vector<std::int64_t> m_rpi_keys;
};

CORVANE_PLATFORM_END

#include "dbcm_device.h"

#include <numeric>

DBCM_TREE::ID DBCM_TREE::add_child(DBCM_SYMBOL uid, DBCM_SYMBOL block_type) {
  const auto id = static_cast<ID>(m_nodes.size());
  if (!m_ids.emplace(uid, id).second) {
    return INVALID;
  }
  m_nodes.push_back({uid, block_type});
  return id;
}

std::vector<DBCM_TREE::ID> DBCM_TREE::get_children() const {
  std::vector<ID> ids(m_nodes.size());
  std::iota(ids.begin(), ids.end(), 0);
  return ids;
}

DBCM_TREE::ID DBCM_TREE::find(DBCM_SYMBOL uid) const {
  const auto found = m_ids.find(uid);
  return found == m_ids.end() ? INVALID : found->second;
}

DBCM_DEVICE::DBCM_DEVICE(DBCM_SYMBOL name, std::shared_ptr<const DBCM_DEVICE_ASM_DATA> asm_data, DBCM_TREE tree,
                         std::vector<DBCM_SECTOR> sectors)
    : m_name(name), m_asm_data(std::move(asm_data)), m_tree(std::move(tree)), m_sectors(std::move(sectors)) {
  for (const auto& [key, record] : m_asm_data->get_rpi_table()) {
    if (m_tree.find(record.owner) != DBCM_TREE::INVALID) {
      m_rpi_keys.push_back(key);
    }
  }
}

DBCM_TREE::ID DBCM_DEVICE::get_rpi_instance(std::int64_t key) const {
  const auto found = m_asm_data->get_rpi_table().find(key);
  return found == m_asm_data->get_rpi_table().end() ? DBCM_TREE::INVALID : m_tree.find(found->second.owner);
}

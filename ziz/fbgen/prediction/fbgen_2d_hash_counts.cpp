/*
 * Tallies the hashes of plain instances by IP type, engine after engine, and then hands them out
 * from the most frequent down. A hash that is returned is also removed, so repeated calls walk
 * down the ranking until the type has none left.
 */
#include "prediction/fbgen_2d_hash_counts.h"

#include <algorithm>

#include "prediction/fbgen_ov_2d_engine.h"
#include "util/fbgen_module.h"

FBGEN_MODULE("fbgen_ov_2d_engine");

void FBGEN_2D_HASH_COUNTS::merge_hashes(const FBGEN_OV_2D_ENGINE& engine) {
  const std::vector<FBGEN_2D_LAYOUT::IP>& ips = engine.layout().ips();
  for (auto instance = engine.instances().begin(); instance != engine.instances().end();) {
    for (const FBGEN_2D_LAYOUT::IP& ip : ips) {
      if (fbgen_has_libs(ip.type) && instance->code == FBGEN_2D_PLAIN) {
        ++m_HashCounts[ip.type][instance->crc];
      }
      ++instance;
    }
  }
}

std::optional<std::uint32_t> FBGEN_2D_HASH_COUNTS::find_and_clear_top_hash(FBGEN_OV_IP_TYPE type) {
  FBGEN_ASSERT(type < OV_IP_TYPE_MAX || type == OV_IP_TYPE_ERAM,
               "(ip_type < OV_IP_TYPE_MAX) || (ip_type == OV_IP_TYPE_ERAM)");
  auto& counts = m_HashCounts[type];
  const auto top = std::ranges::max_element(counts, [](const auto& a, const auto& b) {
    // The larger hash ranks lower on a tie, so the result does not depend on the map's order: of
    // 0x10 and 0x20, both counted 5 times, 0x10 wins.
    return a.second != b.second ? a.second < b.second : a.first > b.first;
  });
  if (top == counts.end()) {
    return std::nullopt;
  }
  msg_vdebug(MSG_D_MED, "\tFound %u lib instances", top->second);
  const std::uint32_t hash = top->first;
  counts.erase(top);
  return hash;
}

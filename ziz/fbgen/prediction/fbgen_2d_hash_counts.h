#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>

#include "prediction/fbgen_2d_layout.h"

class FBGEN_OV_2D_ENGINE;

// How often each pattern occurs in a whole device, by IP type and hash. Instances that are all zeros are not counted.
class FBGEN_2D_HASH_COUNTS {
 public:
  // Adds the instances of an engine that has not marked any since it ran.
  void merge_hashes(const FBGEN_OV_2D_ENGINE& engine);
  // Takes out the most frequent hash of a type: of equally frequent ones, the smallest.
  std::optional<std::uint32_t> find_and_clear_top_hash(FBGEN_OV_IP_TYPE type);

 private:
  std::array<std::unordered_map<std::uint32_t, std::uint32_t>, OV_IP_TYPE_TOTAL_CNT> m_HashCounts;
};

// The lists of faults that a host has injected into CRAM frames.
#include <algorithm>
#include <utility>

#include "frames/common/fbgen_cram_common.h"
#include "util/fbgen_module.h"

FBGEN_MODULE("fbgen_cram_common");

namespace {

// A frame and a bit.
using LOCATION = std::pair<std::uint32_t, std::uint32_t>;

// None unless the list is well formed, is for this device, and is in range throughout.
std::vector<LOCATION> read_locations(const NPCF_DEVICE_INFO& device, std::size_t frame_count, std::size_t frame_bits,
                                     FBGEN_FI_LOCATIONS words) {
  if (words.size() < 4 || words.size() % 2 != 0 || words[0] != device.family_type || words[1] != device.device_type) {
    return {};
  }
  std::vector<LOCATION> locations;
  for (std::size_t i = 2; i < words.size(); i += 2) {
    if (words[i] >= frame_count || words[i + 1] >= frame_bits) {
      return {};
    }
    locations.emplace_back(words[i], words[i + 1]);
  }
  return locations;
}

std::vector<std::uint32_t> convert(const NPCF_DEVICE_INFO& device, std::span<const std::uint32_t> frame_map,
                                   std::span<const std::uint32_t> bit_map, FBGEN_FI_LOCATIONS words,
                                   bool (*is_bit)(std::uint32_t)) {
  std::vector<std::uint32_t> converted;
  for (const auto& [frame, bit] : read_locations(device, frame_map.size(), bit_map.size(), words)) {
    if (is_bit(bit_map[bit])) {
      converted.insert(converted.end(), {frame_map[frame], bit_map[bit]});
    }
  }
  if (!converted.empty()) {
    converted.insert(converted.begin(), {device.family_type, device.device_type});
  }
  return converted;
}

}  // namespace

FBGEN_FI_FRAMES process_fi_locations(const NPCF_DEVICE_INFO& device, std::uint32_t frame_count,
                                     std::uint32_t frame_bits, FBGEN_FI_LOCATIONS locations) {
  std::vector<LOCATION> sorted = read_locations(device, frame_count, frame_bits, locations);
  std::ranges::sort(sorted);
  if (std::ranges::adjacent_find(sorted) != sorted.end()) {
    return {};
  }
  FBGEN_FI_FRAMES frames;
  for (const auto& [frame, bit] : sorted) {
    if (frames.empty() || frames.back().front() != frame) {
      frames.push_back({frame});
    }
    frames.back().push_back(bit);
  }
  return frames;
}

std::vector<std::uint32_t> convert_bs_to_sof_format(const NPCF_DEVICE_INFO& device,
                                                    std::span<const std::uint32_t> frame_map,
                                                    std::span<const std::uint32_t> bit_map,
                                                    FBGEN_FI_LOCATIONS locations) {
  return convert(device, frame_map, bit_map, locations, fbgen_is_sof_bit);
}

std::vector<std::uint32_t> convert_edcrc_to_sof_format(const NPCF_DEVICE_INFO& device,
                                                       std::span<const std::uint32_t> frame_map,
                                                       std::span<const std::uint32_t> bit_map,
                                                       FBGEN_FI_LOCATIONS locations) {
  return convert(device, frame_map, bit_map, locations, [](std::uint32_t bit) { return bit != FBGEN_INVALID_DWORD; });
}

std::span<const std::uint32_t> search_fi_bits(const FBGEN_FI_FRAMES& locations, std::uint32_t frame,
                                              std::uint32_t& index, bool forward) {
  FBGEN_ASSERT(index <= locations.size(), "index <= DWORD(locations.size())");
  while (index < locations.size()) {
    const std::vector<std::uint32_t>& entry = locations[forward ? index : locations.size() - 1 - index];
    FBGEN_ASSERT(entry.size() > 1, "(*iter).size() > 1");
    if (forward ? entry.front() > frame : entry.front() < frame) {
      break;
    }
    ++index;
    if (entry.front() == frame) {
      return std::span(entry).subspan(1);
    }
  }
  return {};
}

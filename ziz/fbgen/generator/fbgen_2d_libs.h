#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "fbgen_mgr_param.h"
#include "prediction/fbgen_2d_layout.h"

class FBGEN_OV_2D_ENGINE;

// The 2D libraries of a device: its most frequent IP patterns. They lie in an area for each CRAM type that has
// libraries, with up to two each, and one for ERAM, with up to one. A library that was not found takes no space.
struct FBGEN_2D_LIBS {
  static constexpr std::uint32_t ERAM_AREA = OV_2D_MAX_IP_LIBS;
  static constexpr std::uint32_t AREAS = ERAM_AREA + 1;

  std::vector<std::uint8_t> bytes;
  std::array<std::uint32_t, AREAS> offsets{};  // in bytes
};

// Chooses the libraries from the hashes of all engines, of which there must be one, and has each engine predict its
// block's frames against them. It throws MSG_USER_ERROR, with nothing changed, if an engine's frames were predicted
// before.
FBGEN_2D_LIBS fbgen_create_2d_libs(std::span<FBGEN_OV_2D_ENGINE* const> engines, const FBGEN_MGR_PARAM& switches);

#pragma once

#include <array>
#include <string_view>

// The printable names of the three kinds of frame.
inline constexpr std::array<std::string_view, 3> FBGEN_FRAME_TYPE_NAME{
    "FBGEN IOCSR FRAME",
    "FBGEN CRAM FRAME",
    "FBGEN ERAM FRAME",
};

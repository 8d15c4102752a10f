// What the reading and the writing gzip streams share.
#pragma once

#include <cstddef>
#include <string_view>

#define ZLIB_CONST
#include <zlib.h>

inline constexpr std::string_view GZIP_MAGIC = "\x1f\x8b";

// The 16 asks zlib for the gzip wrapper.
inline constexpr int GZIP_WINDOW_BITS = MAX_WBITS + 16;

inline constexpr std::size_t GZIP_BUFFER_BYTES = std::size_t{1} << 16;

// zlib counts in 32 bits.
inline constexpr std::size_t GZIP_MAX_PIECE = std::size_t{1} << 30;

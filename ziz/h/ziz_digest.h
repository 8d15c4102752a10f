// SHA-2 digests, from OpenSSL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "export_sys.h"

CORVANE_PLATFORM_BEGIN

struct evp_md_ctx_st;

inline constexpr std::size_t ZIZ_SHA256_BYTES = 32;
inline constexpr std::size_t ZIZ_SHA384_BYTES = 48;

// A digest of bytes that come in pieces.
class ZIZ_DIGEST {
 public:
  // The length picks the algorithm; any but the two above is an internal error.
  explicit ZIZ_DIGEST(std::size_t length);

  void update(std::span<const std::uint8_t> bytes);
  // Once, after the last piece.
  std::vector<std::uint8_t> finish();

 private:
  std::size_t m_length;
  std::unique_ptr<evp_md_ctx_st, void (*)(evp_md_ctx_st*)> m_context;
};

namespace ZIZ_COMMON {
std::vector<std::uint8_t> get_block_sha(const std::uint8_t* data, std::size_t size, std::size_t length);
}

CORVANE_PLATFORM_END

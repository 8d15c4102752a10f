/*
 * Computes SHA-256 or SHA-384 through OpenSSL's EVP interface, with the digest's length in bytes
 * choosing the algorithm. An object is constructed, fed by update() as often as needed and ended
 * by one finish(); get_block_sha() does all three for a single block.
 */
#include "ziz_digest.h"

#include <openssl/evp.h>

#include "msg_check.h"

namespace {
constexpr MSG_MODULE MODULE{"ZIZ", "ziz/h/ziz_digest"};
}

ZIZ_DIGEST::ZIZ_DIGEST(std::size_t length) : m_length(length), m_context(EVP_MD_CTX_new(), EVP_MD_CTX_free) {
  MSG_ASSERT(MODULE, length == ZIZ_SHA256_BYTES || length == ZIZ_SHA384_BYTES, "No digest has %u bytes", length);
  const EVP_MD* algorithm = length == ZIZ_SHA256_BYTES ? EVP_sha256() : EVP_sha384();
  // EVP_MD_CTX_new() returns null when it fails, so the context is tested before use.
  const bool started = m_context && EVP_DigestInit_ex(m_context.get(), algorithm, nullptr) == 1;
  MSG_ASSERT(MODULE, started, "EVP_DigestInit_ex failed");
}

void ZIZ_DIGEST::update(std::span<const std::uint8_t> bytes) {
  const int status = EVP_DigestUpdate(m_context.get(), bytes.data(), bytes.size());
  MSG_ASSERT(MODULE, status == 1, "EVP_DigestUpdate failed");
}

std::vector<std::uint8_t> ZIZ_DIGEST::finish() {
  std::vector<std::uint8_t> digest(m_length);
  // The length output can be null because the constructor tied m_length to the algorithm, so the
  // buffer fits exactly.
  const int status = EVP_DigestFinal_ex(m_context.get(), digest.data(), nullptr);
  MSG_ASSERT(MODULE, status == 1, "EVP_DigestFinal_ex failed");
  return digest;
}

std::vector<std::uint8_t> ZIZ_COMMON::get_block_sha(const std::uint8_t* data, std::size_t size, std::size_t length) {
  ZIZ_DIGEST digest(length);
  digest.update({data, size});
  return digest.finish();
}

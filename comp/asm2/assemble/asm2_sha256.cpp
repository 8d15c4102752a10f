/*
 * Feeds byte ranges through one OpenSSL digest context and hands back the 32 bytes, or nothing.
 * The context pointer doubles as the failure flag: check() releases it, and later calls find it
 * null and skip OpenSSL.
 */
#include "assemble/asm2_sha256.h"

#include <openssl/evp.h>

#include "gen_string.h"
#include "support/asm2_module.h"

ASM2_MODULE("asm2_all_assemble");

ASM2_SHA256::ASM2_SHA256(const FAILURE_LINES& lines) : m_lines(lines), m_context(EVP_MD_CTX_new(), EVP_MD_CTX_free) {
  ASM2_ASSERT(m_context != nullptr, "ctx != nullptr");
  check(EVP_DigestInit_ex(m_context.get(), EVP_sha256(), nullptr), m_lines.m_init);
}

void ASM2_SHA256::update(BYTES bytes) {
  if (!has_failed()) {
    check(EVP_DigestUpdate(m_context.get(), bytes.data(), bytes.size()), m_lines.m_update);
  }
}

std::optional<ASM2_SHA256::DIGEST> ASM2_SHA256::finish() {
  DIGEST digest{};
  if (!has_failed()) {
    check(EVP_DigestFinal_ex(m_context.get(), digest.data(), nullptr), m_lines.m_final);
  }
  return has_failed() ? std::nullopt : std::optional(digest);
}

void ASM2_SHA256::check(int result, const char* failure_line) {
  // OpenSSL answers 1 for success, so 0 and negative results both count as failures.
  if (result != 1) {
    msg_vdebug(MSG_D_MED, "%s", MORVIK::fmt_sprintf(failure_line, result).c_str());
    m_context.reset();
  }
}

bool calculate_sha256_incremental_hash(const std::vector<ASM2_SHA256::BYTES>& chunks, std::string& out) {
  ASM2_SHA256 hash;
  for (const ASM2_SHA256::BYTES chunk : chunks) {
    hash.update(chunk);
  }
  const auto digest = hash.finish();
  // Without this test a failed digest would be dereferenced, and `out` would be overwritten.
  if (digest) {
    out = gen_to_hex(*digest);
  }
  return digest.has_value();
}

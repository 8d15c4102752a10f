// SHA-256 for the design hashes, where a failure of the digest is no failure of the assembly.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct evp_md_ctx_st;

// The first failure is written as a debug line. From then on nothing more is hashed, and there is no digest.
class ASM2_SHA256 {
 public:
  using BYTES = std::span<const std::uint8_t>;
  using DIGEST = std::array<std::uint8_t, 32>;

  // The line for each call that can fail, with a place for its result.
  struct FAILURE_LINES {
    const char* m_init;
    const char* m_update;
    const char* m_final;
  };

  static constexpr FAILURE_LINES PLAIN_FAILURE_LINES{"EVP_DigestInit_ex Failed - return_val:%d",
                                                     "EVP_DigestUpdate Failed - return_val:%d",
                                                     "EVP_DigestFinal_ex Failed - return_val:%d"};

  explicit ASM2_SHA256(const FAILURE_LINES& lines = PLAIN_FAILURE_LINES);

  bool has_failed() const { return m_context == nullptr; }

  void update(BYTES bytes);
  void update(std::uint8_t byte) { update({&byte, 1}); }
  // Once, after the last bytes.
  std::optional<DIGEST> finish();

 private:
  void check(int result, const char* failure_line);

  FAILURE_LINES m_lines;
  std::unique_ptr<evp_md_ctx_st, void (*)(evp_md_ctx_st*)> m_context;
};

// The digest of the chunks, one after the other, in lower-case hexadecimal. On a failure `out` stays as it is.
bool calculate_sha256_incremental_hash(const std::vector<ASM2_SHA256::BYTES>& chunks, std::string& out);

// What the fuzz targets share: a scratch file for readers that take a path, and the repair of a container's CRCs, so
// that a mutated file is read past them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include <errno.h>

#include "cvtl_bits.h"
#include "pof_sums.h"

// A folder of the fuzz target's own, which each of its runs uses again. libFuzzer's forked runs come one at a time.
inline const std::string& fuzz_folder() {
  static const std::string s_folder = [] {
    std::string folder = std::string("/tmp/corvane_") + program_invocation_short_name;
    std::filesystem::create_directories(folder);
    return folder;
  }();
  return s_folder;
}

// Writes the bytes to `name` in the folder and gives its path.
inline std::string fuzz_write(const std::string& name, std::span<const std::uint8_t> bytes) {
  const std::string path = fuzz_folder() + "/" + name;
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path;
}

// A container's header and manifest each end in a sized field and a CRC, and the file ends in the payload's CRC. Each
// CRC runs over all bytes before it but the earlier CRCs. A compressed file is left as it is.
inline void fuzz_repair_container(std::vector<std::uint8_t>& bytes) {
  constexpr std::size_t MAGIC_BYTES = 8;
  constexpr std::size_t NAME_SIZE_AT = MAGIC_BYTES + 2 + 2;
  constexpr std::size_t WORD = 4;
  if (bytes.size() < NAME_SIZE_AT + WORD || bytes[0] != 'C') {
    return;
  }
  const std::span<std::uint8_t> all(bytes);
  std::uint32_t crc = 0;
  std::size_t from = 0;
  // Sums up to `at`, stores the CRC there when it fits, and moves past it.
  const auto close_at = [&](std::size_t at) {
    if (at < from || at + WORD > all.size()) {
      return false;
    }
    crc = pof_crc32(all.subspan(from, at - from), crc);
    cvtl_store<std::uint32_t>(&all[at], crc);
    from = at + WORD;
    return true;
  };
  const auto sized_end = [&](std::size_t size_at) {
    return size_at + WORD > all.size() ? all.size() : size_at + WORD + cvtl_load<std::uint32_t>(&all[size_at]);
  };
  const std::size_t header_end = sized_end(NAME_SIZE_AT);
  if (!close_at(header_end)) {
    return;
  }
  if (!close_at(sized_end(from))) {
    return;
  }
  if (all.size() >= from + WORD) {
    close_at(all.size() - WORD);
  }
}

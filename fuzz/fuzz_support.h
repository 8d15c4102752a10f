// What the fuzz targets share: a scratch folder for readers that take a path, and the repair of a container's CRCs, so
// that a mutated file is read past them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include <errno.h>

#include "cvtl_bits.h"
#include "pof_sums.h"

// A fresh folder for one run of a fuzz target, in the system's temporary directory, removed when the run ends. Runs
// of the same target, one after another or side by side (libFuzzer's -fork and -jobs), share nothing. A run that a
// finding ends leaves its folder, which then holds the input as the target last wrote it.
class FUZZ_FOLDER {
 public:
  FUZZ_FOLDER() {
    const std::filesystem::path pattern =
        std::filesystem::temp_directory_path() / (std::string("corvane_") + program_invocation_short_name + ".XXXXXX");
    m_path = pattern.string();
    if (mkdtemp(m_path.data()) == nullptr) {
      std::perror(pattern.c_str());
      std::abort();
    }
  }
  ~FUZZ_FOLDER() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  FUZZ_FOLDER(const FUZZ_FOLDER&) = delete;
  FUZZ_FOLDER& operator=(const FUZZ_FOLDER&) = delete;

  const std::string& path() const { return m_path; }

 private:
  std::string m_path;
};

// The folder of this run, made at the first call.
inline const std::string& fuzz_folder() {
  static const FUZZ_FOLDER s_folder;
  return s_folder.path();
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

#include "frames/common/fbgen_user_data.h"

#include <algorithm>
#include <vector>

#include "fio_output_file.h"
#include "util/fbgen_module.h"
#include "util/fbgen_util.h"

FBGEN_MODULE("fbgen_frame_mgr");

FBGEN_USER_DATA fbgen_checked_user_data(const FBGEN_DBLOCK& block, FBGEN_BLOCK_DATA_TYPE kind,
                                        std::uint64_t expected_bits, const char* mismatch_text) {
  const FBGEN_USER_DATA& given = block.user_data(kind);
  msg_require(given.bits == 0 || given.bits == expected_bits, mismatch_text, given.bits, expected_bits);
  return given.bits == 0 || given.data == nullptr ? FBGEN_USER_DATA{} : given;
}

std::span<const std::uint8_t> fbgen_word_user_data(const FBGEN_DBLOCK& block, FBGEN_BLOCK_DATA_TYPE kind,
                                                   const char* misaligned_text) {
  const FBGEN_USER_DATA& given = block.user_data(kind);
  msg_require(given.bits % 32 == 0, misaligned_text);
  if (given.bits == 0 || given.data == nullptr) {
    return {};
  }
  return {given.data, given.bits / 8};
}

void fbgen_write_expected_data(const std::string& path, const std::function<void(std::ostream&)>& write) {
  FIO_OUTPUT_FILE file(path);
  write(file.stream());
  file.finish_or_fail("Cannot write the expected data to " + path);
}

void fbgen_dump_chains(const std::string& path, const std::uint8_t* data, std::uint64_t bytes,
                       std::span<const std::uint64_t> offsets) {
  fbgen_write_expected_data(path, [&](std::ostream& out) {
    for (std::size_t chain = 0; chain + 1 < offsets.size(); ++chain) {
      std::vector<std::uint8_t> line(offsets[chain + 1] - offsets[chain]);
      if (offsets[chain + 1] <= bytes) {
        std::copy_n(data + offsets[chain], line.size(), line.begin());
      }
      FBGEN_UTIL::dump_to_file(out, FBGEN_OUTPUT_BITS, line.data(), line.size(), "");
    }
  });
}

void fbgen_dump_image_rows(std::ostream& out, const std::uint8_t* image, std::uint32_t rows, std::uint32_t cols,
                           const std::function<void(std::span<std::uint8_t>)>& rearrange) {
  std::vector<std::uint8_t> row(cvtl_bytes_for_bits(cols));
  std::vector<std::uint8_t> line(row.size());
  for (std::size_t r = 0; r < rows; ++r) {
    FBGEN_UTIL::bit_copy(image, r * cols, row.data(), 0, cols);
    if (rearrange) {
      rearrange(row);
    }
    FBGEN_UTIL::reverse_bit_copy(row.data(), 0, line.data(), 0, 8 * row.size());
    FBGEN_UTIL::dump_to_file(out, FBGEN_OUTPUT_BITS, line.data(), line.size(), "");
  }
}

// Writes a part of the top bitstream to a file.
#include <functional>
#include <vector>

#include "fbgen_itop_bitstream.h"
#include "fio_output_file.h"
#include "util/fbgen_module.h"
#include "util/fbgen_util.h"

FBGEN_MODULE("fbgen_util");

namespace {

using BYTES = std::span<const std::uint8_t>;

// `last` is included, so one bitfield is the least that can be asked for. The spans point into the
// stream's own data and must not outlive it.
std::vector<BYTES> get_bitfields(const FBGEN_ITOP_BITSTREAM* top, std::uint32_t first, std::uint32_t last) {
  FBGEN_ASSERT(top != nullptr, "top != nullptr");
  msg_require(first <= last && last < top->get_bitfield_count(),
              "Bitfields %d to %d are not among the %d of the stream", first, last, top->get_bitfield_count());
  std::vector<BYTES> bitfields;
  for (std::uint32_t index = first; index <= last; ++index) {
    const std::uint8_t* const data = top->get_bitfield_data(index);
    const std::uint32_t size = top->get_bitfield_size(index);
    // Null is accepted for an empty bitfield, which still takes its place in the result as an
    // empty span.
    FBGEN_ASSERT(data != nullptr || size == 0, "blk_data != nullptr");
    bitfields.emplace_back(data, size);
  }
  return bitfields;
}

// The result is 1 whenever the function returns; a failed write is reported by finish_or_fail
// instead.
std::uint32_t write_file(const std::string& path, bool append, const std::function<void(std::ostream&)>& write) {
  FIO_OUTPUT_FILE file(path, append ? FIO_OUTPUT_FILE::MODE::APPEND : FIO_OUTPUT_FILE::MODE::REPLACE);
  write(file.stream());
  file.finish_or_fail("Cannot write the bitstream to " + path);
  return 1;
}

}  // namespace

std::uint32_t FBGEN_UTIL::write_dat_top_bitstream(const FBGEN_ITOP_BITSTREAM* top, std::uint32_t first,
                                                  std::uint32_t last, const std::string& path, bool append) {
  return msg_guard([&] {
    // A line may take its two bytes from two bitfields.
    std::vector<std::uint8_t> run;
    // Joining comes first because each dump starts on a new line: bitfields of 3 and 5 bytes give
    // four full lines together, but five if dumped singly.
    for (const BYTES bytes : get_bitfields(top, first, last)) {
      run.insert(run.end(), bytes.begin(), bytes.end());
    }
    return write_file(path, append, [&](std::ostream& out) {
      // print_to_dat asserts that there is data. If all the bitfields are empty, the file is still
      // opened and finished, with nothing added.
      if (!run.empty()) {
        dump_to_file(out, FBGEN_OUTPUT_DAT, run.data(), run.size(), "");
      }
    });
  });
}

std::uint32_t FBGEN_UTIL::write_rbf_top_bitstream(const FBGEN_ITOP_BITSTREAM* top, std::uint32_t first,
                                                  std::uint32_t last, const std::string& path, bool append) {
  return msg_guard([&] {
    // The range is checked before write_file opens the path, so a bad range does not touch an
    // existing file.
    const std::vector<BYTES> bitfields = get_bitfields(top, first, last);
    return write_file(path, append, [&](std::ostream& out) {
      for (const BYTES bytes : bitfields) {
        print_to_rbf(out, bytes.data(), bytes.size());
      }
    });
  });
}

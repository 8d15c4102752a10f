// Writes seeds of the region target from real regions: for each SOF and PMSF of a PR assembly, the PMSF's masks as
// mask runs of region_form.h, under every choice of the first byte, once alone and once with a flip of the SOF's first
// byte under each run. A run starts where the form can say, at or just after the mask's own run, so a seed's region is
// close to the assembly's and not always equal.
//
//   fuzz_region_seeds FOLDER SOF PMSF [SOF PMSF...]

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

#include "convert_sof.h"
#include "cvtl_bits.h"
#include "msg_check.h"
#include "region_form.h"

namespace {

constexpr int FIRST_BYTES = 16;  // the part, the prediction and the codebook

std::uint16_t start_of(const FUZZ_MASKED& masked, std::uint64_t bit) {
  const std::uint64_t start = (bit * FUZZ_START_SCALE + masked.bits() - 1) / masked.bits();
  return static_cast<std::uint16_t>(std::min<std::uint64_t>(start, FUZZ_START_SCALE - 1));
}

void add_run(std::vector<std::uint8_t>& input, std::uint8_t kind, std::size_t mask, std::uint16_t start,
             std::uint64_t units) {
  input.insert(input.end(), {static_cast<std::uint8_t>(kind | mask), static_cast<std::uint8_t>(start & 0xFF),
                             static_cast<std::uint8_t>(start >> 8), static_cast<std::uint8_t>(units - 1)});
}

// The runs of one mask's set bits, `with_flips` adding a flip of 8 SOF bits at the start of each.
void add_mask(std::vector<std::uint8_t>& input, const FUZZ_MASKED& masked, std::size_t index, bool with_flips) {
  const std::uint8_t* mask = masked.m_mask->get_data();
  for (std::uint64_t bit = 0; bit < masked.bits();) {
    if (!cvtl_get_bit(mask, bit)) {
      ++bit;
      continue;
    }
    std::uint64_t end = bit;
    while (end < masked.bits() && cvtl_get_bit(mask, end)) {
      ++end;
    }
    for (std::uint64_t first = bit; first < end;) {
      const std::uint16_t start = start_of(masked, first);
      const std::uint64_t from = fuzz_run_first(masked, start);
      const std::uint64_t steps =
          std::min(FUZZ_MAX_RUN_UNITS, std::max<std::uint64_t>(1, (end - from + masked.step() - 1) / masked.step()));
      add_run(input, 0, index, start, steps);
      if (with_flips) {
        add_run(input, FUZZ_RUN_FLIPS_SOF, index, start, 8);
      }
      first = std::max(first + 1, from + steps * masked.step());
    }
    bit = end;
  }
}

void write_seeds(const std::string& folder, const std::string& sof_path, const std::string& pmsf_path, int pair) {
  const CONVERT_SOF sof = convert_read_sof(sof_path);
  const CONVERT_REGION region = convert_read_region(pmsf_path, sof);
  const std::vector<FUZZ_MASKED> masks = fuzz_masks_of(*region.m_sectors, sof);
  for (const bool with_flips : {false, true}) {
    std::vector<std::uint8_t> runs;
    for (std::size_t index = 0; index < masks.size(); ++index) {
      add_mask(runs, masks[index], index, with_flips);
    }
    for (int first = 0; first < FIRST_BYTES; ++first) {
      const std::string path =
          folder + "/seed_region" + std::to_string(pair) + (with_flips ? "_flips_" : "_") + std::to_string(first);
      std::ofstream file(path, std::ios::binary | std::ios::trunc);
      file.put(static_cast<char>(first));
      file.write(reinterpret_cast<const char*>(runs.data()), static_cast<std::streamsize>(runs.size()));
      msg_require(file.good(), "Cannot write %s", path);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc % 2 != 0) {
    std::fputs("usage: fuzz_region_seeds FOLDER SOF PMSF [SOF PMSF...]\n", stderr);
    return 2;
  }
  try {
    for (int at = 2; at + 1 < argc; at += 2) {
      write_seeds(argv[1], argv[at], argv[at + 1], at / 2);
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "Error: %s\n", error.what());
    return 1;
  }
  return 0;
}

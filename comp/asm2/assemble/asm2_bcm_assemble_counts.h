#pragma once

#include <cstdint>

#include "support/asm2_statistics.h"

// What a BCM assembler has processed. The statistics have 32 bits for each, so the counts wrap.
struct ASM2_BCM_COUNTS {
  std::int64_t blocks = 0;
  std::int64_t attributes = 0;
  std::int64_t bits = 0;

  void operator+=(const ASM2_BCM_COUNTS& other) {
    blocks += other.blocks;
    attributes += other.attributes;
    bits += other.bits;
  }

  void report() const {
    ASM2_ISTATISTICS::get_instance()->report({"bcm", static_cast<std::int32_t>(blocks),
                                              static_cast<std::int32_t>(attributes), static_cast<std::int32_t>(bits)});
  }
};

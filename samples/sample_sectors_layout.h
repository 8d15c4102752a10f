#pragma once

// The smallest layout of a programming file's sectors that has a place of every shape: one core sector whose two
// sections are listed out of the order of their kinds, and an HSSI grid with two variants and an empty place. A
// container's format is "kind: <KIND>" followed by it. The tests of the containers read and write by it, and so does
// their fuzzing.
inline constexpr const char* SAMPLE_SECTORS_LAYOUT = R"(
  grids { kind: "CORE" width0: 1 width1: 1 }
  grids { kind: "HSSI" width0: 1 width1: 2 }
  sectors { kind: "CORE" module: "default"
            sections { type: "CRAM" name: "cram" bits: 21 bytes: 4 width0: 3 width1: 7 }
            sections { type: "OPTIONS" name: "options" bits: 8 bytes: 1 } }
  sectors { kind: "HSSI" fenra_type: "fast"
            sections { type: "CFF" name: "cff" bits: 24 bytes: 3 subsections { offset: 1 bits: 11 bytes: 2 } } }
  sectors { kind: "HSSI" fenra_type: "slow" sections { type: "CFF" name: "cff" bits: 8 bytes: 1 } }
)";

// Builds an ACR configuration: register blocks are sorted into programming steps, and the steps become a message.
//
// What a user's registers can get wrong is an input error. A decode row that does not fit the device is an internal
// one.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "acr/asm2_acr_csv_parser.h"
#include "acr/asm2_acr_xml_parser.h"
#include "acr_configuration.pb.h"

class ASMM_IDEVICE;
class POF_ISECTORS;

// The register blocks of one programming step.
class ASM2_ACR_STEP {
 public:
  using BLOCK = PB::ACR_CONFIGURATION_REGISTER_BLOCK;

  void add(BLOCK block);

  // The last address of the lowest block that holds `address`; of blocks that start alike, the one added first. Null
  // when no block holds it.
  const std::uint64_t* find_block_end(std::uint64_t address) const;

  // Ascending by address, and otherwise in the order added.
  std::vector<const BLOCK*> get_sorted_blocks() const;

 private:
  std::vector<BLOCK> m_blocks;
  // From last address to first, for each block that reaches further than all that start before it. No other block can
  // be the lowest to hold an address.
  std::map<std::uint64_t, std::uint64_t> m_reach;
};

// By sequence number and action.
using ASM2_ACR_STEPS = std::map<std::pair<std::int32_t, std::int32_t>, ASM2_ACR_STEP>;

// The bytes of a section of the sector that holds a block.
std::span<const std::uint8_t> asm2_get_acr_data(const std::string& uid, const std::string& section_name,
                                                const ASMM_IDEVICE& asmm_device, const POF_ISECTORS* sectors);

// Adds a block for each decode row, from the assembled sectors.
void asm2_populate_acr_pb_from_maindie(const ASMM_IDEVICE& asmm_device, const POF_ISECTORS* sectors,
                                       const std::vector<ASM2_ACR_DBCM_DECODE_CONFIGURATION>& configurations,
                                       const ASM2_ACR_PROG_SEQ_PARSER& sequence, ASM2_ACR_STEPS& steps);

// Adds each register that does not start in a block added before it. One that does must end there too.
void asm2_populate_acr_pb_from_list(const std::vector<ASM2_ACR_REGISTER>& registers,
                                    const ASM2_ACR_PROG_SEQ_PARSER& sequence, ASM2_ACR_STEPS& steps);

// Appends a section for each step. No two steps may share a sequence number.
void asm2_build_configuration_pb_from_map(const ASM2_ACR_STEPS& steps, PB::ACR_CONFIGURATION& configuration);

// Joins the blocks of a section that touch. They must not overlap.
void asm2_merge_acr_pb(PB::ACR_CONFIGURATION& configuration);

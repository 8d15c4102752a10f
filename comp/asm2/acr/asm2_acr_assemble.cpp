/*
 * Collects register blocks under the programming step that their addresses belong to, writes the
 * steps into a protobuf message and joins blocks that touch. Blocks come from decode rows, which
 * copy bytes out of the assembled sectors, and from a plain list of registers. The list is checked
 * against what the steps already hold, so the decode rows have to go in first if they are to win.
 * The merge runs last, on the finished message, and relies on the ascending order in which the
 * build step writes the blocks.
 */
#include "acr/asm2_acr_assemble.h"

#include <algorithm>

#include "asmm_idevice.h"
#include "gen_string.h"
#include "pof_sys.h"
#include "support/asm2_module.h"
#include "support/asm2_util.h"

ASM2_MODULE("asm2_acr_assemble");

namespace {

using BLOCK = ASM2_ACR_STEP::BLOCK;

// An empty block ends where it starts, and none reaches past the end of the address space.
std::uint64_t last_address(std::uint64_t address, std::uint64_t length) {
  // ~address is the distance to the top of the address space. From 0xFFFFFFFFFFFFFFF0, a length of
  // 0x20 is cut from 0x1F to 0xF further bytes and ends at the very top. Length 0 needs its own
  // case, because length - 1 would wrap and reach the top as well.
  return length == 0 ? address : address + std::min(length - 1, ~address);
}

// The length repeats the number of data bytes. Both the search for covering blocks and the merge
// go by the length alone, so the two must stay equal.
BLOCK asm2_create_acr_register(const ASM2_ACR_REGISTER& setting) {
  BLOCK block;
  block.set_address(setting.m_address);
  block.set_data(setting.m_value);
  block.set_length(static_cast<std::uint32_t>(setting.m_value.size()));
  return block;
}

void add_to_step(const ASM2_ACR_REGISTER& setting, const ASM2_ACR_PROG_SEQ_PARSER& sequence, ASM2_ACR_STEPS& steps) {
  const std::uint64_t last = last_address(setting.m_address, setting.m_value.size());
  // The whole range must lie in the sequence entry that holds its start. A step comes into being
  // with its first block, so the map has no empty steps.
  steps[sequence.get_seq_num_action(setting.m_address, last)].add(asm2_create_acr_register(setting));
}

// A register that starts below a block and reaches into it is not found here: the merge reports it.
bool asm2_register_exist_in_acr_configuration_pb_map(const ASM2_ACR_REGISTER& setting, const ASM2_ACR_STEPS& steps) {
  // Looks through all steps, as the block that holds the address may be filed under any of them.
  for (const auto& [key, step] : steps) {
    if (const std::uint64_t* end = step.find_block_end(setting.m_address)) {
      // With a block at 0x100 to 0x10F, a register of 8 bytes at 0x108 ends at 0x10F and counts as
      // present. One of 16 bytes would end at 0x117 and is an error.
      msg_require(last_address(setting.m_address, setting.m_value.size()) <= *end,
                  "ACR Register from XML does not align with the maindie register range definition");
      return true;
    }
  }
  return false;
}

const POF_ISECTIONS& find_sector(const std::string& uid, const ASMMDB_ITYPE_DEVICE& type, const POF_ISECTORS& sectors) {
  const ASMMDB_SYMBOL symbol = type.get_type_factory().get_symbols().find(uid);
  ASM2_ASSERT(symbol.is_not_null(), "Unknown uid = %s", uid);

  const ASMMDB_ITYPE_SECTOR_ID& id = type.get_sectors().get_sector_id(symbol);
  // A sector without a fenra type is looked up under a name of its own, so the search below always
  // gets all four keys.
  const char* fenra_type = id.get_fenra_type().is_null() ? POF_NO_FENRA_TYPE : id.get_fenra_type().str().c_str();
  msg_vdebug(MSG_D_MED, "uid=%s, sector_type=%s, x0=%d, x1=%d, fenra=%s", uid.c_str(), id.get_sector_type_name(),
             id.get_x0(), id.get_x1(), fenra_type);

  const POF_ISECTIONS* sector =
      sectors.get_sector(ASM2_UTIL::get_sector(id.get_type()), id.get_x0(), id.get_x1(), fenra_type);
  ASM2_ASSERT(sector != nullptr, "Not able to locate sector from uid %s", uid);
  return *sector;
}

ASM2_ACR_REGISTER decode(const ASM2_ACR_DBCM_DECODE_CONFIGURATION& row, const ASMM_IDEVICE& asmm_device,
                         const POF_ISECTORS* sectors) {
  ASM2_ASSERT(row.decode_func, "configuration.decode_func");
  const std::span<const std::uint8_t> source = asm2_get_acr_data(row.uid, row.section_name, asmm_device, sectors);
  ASM2_ASSERT(source.data(), "src_data");
  // The sum is formed in 64 bits. In 32 bits, 0xFFFFFFF0 + 0x20 would wrap to 0x10 and pass the
  // test.
  ASM2_ASSERT(source.size() >= std::uint64_t{row.src_starting_address} + row.src_size,
              "size >= configuration.src_starting_address + configuration.src_size");

  std::vector<std::uint8_t> bytes(row.dst_size);
  const bool success =
      row.decode_func(source.data() + row.src_starting_address, row.src_size, bytes.data(), row.dst_size);
  ASM2_ASSERT(success, "success");
  msg_vdebug(MSG_D_MED, "Copied %u ACR data = %08x ...", row.dst_size, bytes.empty() ? 0U : bytes.front());
  return {row.dst_address, std::string(gen_as_text(bytes))};
}

// Appends `next` to `block` if it starts right at its end.
bool try_merge(const PB::ACR_CONFIGURATION_ACR_SECTION& section, BLOCK& block, const BLOCK& next) {
  // Needs next to start no lower than block, which the sorted order ensures. For a block at 0x100
  // of length 4, a next block at 0x104 touches, one at 0x102 overlaps and one at 0x108 stays
  // apart.
  const std::uint64_t distance = next.address() - block.address();
  const bool touches = distance == block.length();
  const bool overlaps = distance < block.length();
  const char* outcome = touches ? "merged" : "don't merge";
  msg_vdebug(MSG_D_MED, "seq_num=%d, action=%d, merging %lx to %lx, length=%u (%s)", section.seq_num(),
             section.action(), next.address(), block.address(), block.length(), overlaps ? "IE" : outcome);
  msg_require(!overlaps, "ACR Configuration address overlaped!!!");
  if (touches) {
    // Data and length grow together, so that the following block is measured against the new end.
    block.mutable_data()->append(next.data());
    block.set_length(block.length() + next.length());
  }
  return touches;
}

}  // namespace

void ASM2_ACR_STEP::add(BLOCK block) {
  // Both ends are worked out first, since the block is moved away below. An empty block is stored
  // but never enters m_reach, as it holds no address.
  const std::uint64_t first = block.address();
  const std::uint64_t last = last_address(first, block.length());
  if (m_blocks.emplace_back(std::move(block)).length() == 0) {
    return;
  }
  // The entry found has the nearest end at or beyond the new one. If it also starts no later, it
  // covers the new block, and no search could ever return that block.
  if (const auto further = m_reach.lower_bound(last); further != m_reach.end() && further->second <= first) {
    return;
  }

  // The blocks that start later and end no later are hidden from now on.
  const auto beyond = m_reach.upper_bound(last);
  // Starts ascend along with ends in m_reach, so the hidden entries lie side by side just before
  // `beyond`. With 0x100 to 0x10F and 0x140 to 0x14F present, adding 0x120 to 0x17F removes the
  // second and keeps the first. An entry with the same start stays, so the earlier block still
  // answers for its addresses.
  while (beyond != m_reach.begin() && std::prev(beyond)->second > first) {
    m_reach.erase(std::prev(beyond));
  }
  m_reach.emplace_hint(beyond, last, first);
}

const std::uint64_t* ASM2_ACR_STEP::find_block_end(std::uint64_t address) const {
  // The first entry that ends at or after the address also has the lowest start of those that do.
  // If even that one starts later, no block holds the address. The result points into the map and
  // lasts until a later add() removes the entry.
  const auto found = m_reach.lower_bound(address);
  return found != m_reach.end() && found->second <= address ? &found->first : nullptr;
}

std::vector<const BLOCK*> ASM2_ACR_STEP::get_sorted_blocks() const {
  std::vector<const BLOCK*> sorted;
  sorted.reserve(m_blocks.size());
  for (const BLOCK& block : m_blocks) {
    sorted.push_back(&block);
  }
  // The pointers refer to m_blocks, so they hold only until the next add().
  std::ranges::stable_sort(sorted, {}, &BLOCK::address);
  return sorted;
}

std::span<const std::uint8_t> asm2_get_acr_data(const std::string& uid, const std::string& section_name,
                                                const ASMM_IDEVICE& asmm_device, const POF_ISECTORS* sectors) {
  ASM2_ASSERT(sectors != nullptr, "sectors != NULL");
  const POF_ISECTIONS& sector = find_sector(uid, asmm_device.get_type(), *sectors);
  for (int index = 0; index < sector.get_n_sections(); ++index) {
    const POF_ISECTION& section = sector.get_section_by_index(index);
    if (section.get_type().get_section_name() == section_name) {
      msg_vdebug(MSG_D_MED, "section_name=%s, size=%u bytes, dataPtr=%p", section_name.c_str(),
                 static_cast<unsigned>(section.get_type().get_num_bytes()),
                 static_cast<const void*>(section.get_data()));
      // Hands out a span rather than a copy, so the caller must not outlive the memory behind it.
      return section.bytes();
    }
  }
  ASM2_FAIL("Unknown nspace = %s in uid = %s", section_name, uid);
}

void asm2_populate_acr_pb_from_maindie(const ASMM_IDEVICE& asmm_device, const POF_ISECTORS* sectors,
                                       const std::vector<ASM2_ACR_DBCM_DECODE_CONFIGURATION>& configurations,
                                       const ASM2_ACR_PROG_SEQ_PARSER& sequence, ASM2_ACR_STEPS& steps) {
  for (const ASM2_ACR_DBCM_DECODE_CONFIGURATION& row : configurations) {
    // Rows are not compared with each other here. An overlap within one step comes to light in
    // asm2_merge_acr_pb.
    add_to_step(decode(row, asmm_device, sectors), sequence, steps);
  }
}

void asm2_populate_acr_pb_from_list(const std::vector<ASM2_ACR_REGISTER>& registers,
                                    const ASM2_ACR_PROG_SEQ_PARSER& sequence, ASM2_ACR_STEPS& steps) {
  for (const ASM2_ACR_REGISTER& setting : registers) {
    // Registers added earlier from this same list count too, so the first of two equal ones is
    // kept.
    if (asm2_register_exist_in_acr_configuration_pb_map(setting, steps)) {
      msg_vdebug(MSG_D_MED, "Skip populating register that exist from maindie copy 0x%zx", setting.m_address);
    } else {
      add_to_step(setting, sequence, steps);
    }
  }
}

void asm2_build_configuration_pb_from_map(const ASM2_ACR_STEPS& steps, PB::ACR_CONFIGURATION& configuration) {
  const PB::ACR_CONFIGURATION_ACR_SECTION* previous = nullptr;
  for (const auto& [key, step] : steps) {
    const auto [seq_num, action] = key;
    // The map sorts by sequence number first, so steps that share one are neighbours and a look at
    // the previous section is enough. Keys (1, 0) and (1, 2) fail at the second. Registers outside
    // every sequence entry use (0, 0) and take part in this rule.
    msg_require(previous == nullptr || previous->seq_num() != seq_num, "Having same seq_num with different action");
    // Checked before the cast, as the action is a plain number up to here.
    ASM2_ASSERT(PB::ACR_CONFIGURATION_ACTION_IsValid(action), "PB::ACR_CONFIGURATION_ACTION_IsValid(%d)", action);

    PB::ACR_CONFIGURATION_ACR_SECTION& section = *configuration.add_sections();
    section.set_seq_num(seq_num);
    section.set_action(static_cast<PB::ACR_CONFIGURATION_ACTION>(action));
    for (const BLOCK* block : step.get_sorted_blocks()) {
      *section.add_blocks() = *block;
    }
    previous = &section;
  }
}

void asm2_merge_acr_pb(PB::ACR_CONFIGURATION& configuration) {
  for (PB::ACR_CONFIGURATION_ACR_SECTION& section : *configuration.mutable_sections()) {
    auto& blocks = *section.mutable_blocks();
    // The first `kept` blocks are finished, and only the last of them can touch or overlap the
    // next one. For blocks of 4 bytes at 0x100, 0x104 and 0x110, the second joins the first, the
    // third is swapped into slot 1, and kept ends at 2.
    int kept = 0;
    for (int next = 0; next < blocks.size(); ++next) {
      if (kept == 0 || !try_merge(section, blocks[kept - 1], blocks[next])) {
        blocks.SwapElements(kept++, next);
      }
    }
    // What remains behind the kept blocks has already been merged into them.
    blocks.DeleteSubrange(kept, blocks.size() - kept);
  }
}

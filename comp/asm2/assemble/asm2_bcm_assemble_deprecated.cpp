/*
 * Assembles the blocks of a design one after the other through the external converter. assemble()
 * walks the direct children of the device tree and drops those that the database does not know or
 * the control leaves out. Each remaining instance is flattened, converted to attribute values,
 * turned into bits and added to one fixed sector. The first bit conflict ends the step with an
 * error, and the counts are reported once the whole tree is done.
 */
#include "assemble/asm2_bcm_assemble_deprecated.h"

#include <iostream>

#include "assemble/asm2_assemble_control.h"
#include "assemble/asm2_convert_dbcm.h"
#include "gen_profile.h"
#include "support/asm2_module.h"
#include "support/asm2_vdebug.h"

ASM2_MODULE("asm2_bcm_assemble");

namespace {

// Lets a kind of line be written only the first few times in a process.
class LINE_ALLOWANCE {
 public:
  // True for the first ten calls, false from the eleventh on. The counter stops at 0, so further
  // calls cannot make it underflow.
  bool take() { return m_left > 0 && m_left-- > 0; }

 private:
  int m_left = 10;
};

// Each kind of line has its own allowance, so many unknown names do not use up the lines for
// missing blocks.
LINE_ALLOWANCE s_unknown_lines;
LINE_ALLOWANCE s_missing_lines;
LINE_ALLOWANCE s_skipping_lines;

// The scope ends after the result has been made, so the profile covers the whole body.
template <typename BODY>
auto profiled(const char* name, const BODY& body) {
  const GEN_PROFILE_SCOPE step("ASM2", name);
  return body();
}

}  // namespace

void ASM2_BCM_ASSEMBLE_DEPRECATED::assemble(ASM2_IASSEMBLE_CONTROL& control, const DBCM_CHIP& chip,
                                            const DBCM_DEVICE& dbcm_device, ASMM_IDEVICE& device,
                                            const ASM2_IPARTITIONS& /*partitions*/, ASM2_IBIT_LISTENER* /*listener*/) {
  init_control(control);
  // Tells place() what to do with a uid that the sector lacks: skip it with a warning, or pass it
  // on to the assembler.
  m_skip_unknown_uids = ASM2_POPULATE_MISSING_ATTRIBUTES.is_on();

  const DBCM_TREE& tree = dbcm_device.get_tree();
  for (const DBCM_TREE::ID id : tree.get_children()) {
    ASM2_ASSERT(id != DBCM_TREE::INVALID, "instance_id != DBCM_TREE::INVALID");
    const std::string uid = CVSYM_PATH::to_string(tree.get_path(id, false), "", true);
    const DBCM_SYMBOL block_type = tree.name(id);
    // is_known() comes first, so the control is never asked about a null block type.
    if (is_known(uid, block_type) && control.is_assemble(m_symbols.find(block_type.name()))) {
      assemble_instance(chip, chip.get_instance(id), m_symbols.find(uid), device);
    }
  }
  m_counts.report();
}

bool ASM2_BCM_ASSEMBLE_DEPRECATED::is_known(const std::string& uid, DBCM_SYMBOL block_type) const {
  const ASMMDB_SYMBOL type_symbol = m_symbols.find(block_type.name());
  const ASMMDB_SYMBOL uid_symbol = m_symbols.find(uid);
  // Both names are looked up before the test, so that the debug line can tell which of the two is
  // unknown.
  if (type_symbol.is_null() || uid_symbol.is_null()) {
    if (s_unknown_lines.take()) {
      IASM2::s_vdebug_min << (type_symbol.is_null() ? "<BLOCK Unknown>:" : "<BLOCK OK>:")
                          << (uid_symbol.is_null() ? "<UID Unknown>" : "<UID OK>") << ' ' << block_type << ':' << uid
                          << '\n';
    }
    return false;
  }
  // A name can be a symbol of the database without being a block type, so the look-up above is not
  // enough.
  if (m_instance.get_type_factory().get_blocks().find_index(type_symbol) == -1) {
    if (s_missing_lines.take()) {
      IASM2::s_vdebug_min << "Missing block: " << block_type << '\n';
    }
    return false;
  }
  return true;
}

void ASM2_BCM_ASSEMBLE_DEPRECATED::assemble_instance(const DBCM_CHIP& chip, const DBCM_INSTANCE& instance,
                                                     ASMMDB_SYMBOL uid, ASMM_IDEVICE& device) {
  // Not const, because the converter may write default values into it.
  DBCM_FLATTENED_INSTANCE flattened = profiled("DBCM flatten", [&] { return chip.flatten(instance); });

  // The converter made the attributes and must also take them back. As the deleter of the
  // unique_ptr this happens on an error in place() too.
  const auto release = [this](ASMM_IATTRIBUTES* attributes) { m_convert.release(attributes); };
  const std::unique_ptr<ASMM_IATTRIBUTES, decltype(release)> attributes(
      profiled("DBCM convert to ASMM", [&] { return m_convert.create_from(instance.get_block_type(), flattened); }),
      release);
  // A block type without attributes yields no bits to place, but the block still counts.
  if (!attributes->get_type().empty()) {
    place(uid, *attributes, device);
  }
  ++m_counts.blocks;
}

void ASM2_BCM_ASSEMBLE_DEPRECATED::place(ASMMDB_SYMBOL uid, const ASMM_IATTRIBUTES& attributes, ASMM_IDEVICE& device) {
  ASMM_IASSEMBLER& assembler = m_instance.get_assembler();
  const std::unique_ptr<ASMM_IBITS> bits(
      m_instance.get_value_factory().create_empty_bits(attributes.get_type().get_type()));

  const GEN_PROFILE_SCOPE step("ASM2", "attributes_to_bits");
  assembler.attributes_to_bits_deprecated(attributes, *bits);
  m_counts.attributes += attributes.get_type().size();

  // Each pass writes all placed blocks of the uid, so the later ones change nothing but the count.
  ASMM_ISECTOR& sector = device.get_sector(0, 0, ASMMDB_SYMBOL());
  // The index -1 marks a uid that the sector does not know.
  for (const int pblock_index : sector.get_type().get_pblocks().get_indexes(uid)) {
    if (pblock_index == -1 && m_skip_unknown_uids) {
      if (s_skipping_lines.take()) {
        std::cout << "== WARNING: UNKNOWN UID = " << uid << " (Skipping)\n";
      }
      continue;
    }
    const GEN_PROFILE_SCOPE placing("ASM2", "add_bits_to_device");
    ASMM_CONFLICTS conflicts;
    assembler.add_bits_to_sector(uid, *bits, &conflicts, device, sector);
    if (!conflicts.empty()) {
      msg_fail("%s", assembler.explain_conflict(attributes, *bits, conflicts, &device));
    }
    // Added once in each pass: a uid with two indexes and a block type of 100 bits adds 200.
    m_counts.bits += bits->get_type().size();
  }
}

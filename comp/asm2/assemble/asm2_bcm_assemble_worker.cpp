/*
 * Turns the block instances of one design sector into bits in one device sector. For each uid the
 * worker moves a cursor, checks the attributes, converts them into a buffer kept for the block
 * type, compares the result with the older conversion if asked, and places it. Conversion and
 * placing both leave their conflicts in m_conflicts, and explain_conflicts() must deal with them
 * before the next step. Workers share the constant job and a process-wide report of missing
 * attributes, which has its own lock.
 */
#include "assemble/asm2_bcm_assemble_worker.h"

#include <algorithm>
#include <atomic>
#include <iostream>
#include <mutex>

#include "asm2_ibit_listener.h"
#include "assemble/asm2_convert_dbcm.h"
#include "cfg_setting.h"
#include "gen_profile.h"
#include "support/asm2_module.h"
#include "support/asm2_vdebug.h"

ASM2_MODULE("asm2_bcm_assemble");

namespace {

const CFG_SWITCH ASSEMBLE_HSSI{"asm2_assemble_hssi", false, "Assembles the transceiver blocks of the device `ov5u`."};
const CFG_SWITCH CONFLICT_DEBUG{
    "asm_conflict_debug", false,
    "Prints each bit conflict and goes on with the earlier value. Not for the deprecated assembler."};

// Workers share the streams, and only a single write is safe on them.
void write_whole(std::ostream& out, const std::string& text) {
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void write_debug_line(IASM2::VDEBUG_STREAM& stream, const char* text, ASMMDB_SYMBOL symbol) {
  // Tested first, so that no text is built for a stream that is off.
  if (stream.is_on()) {
    write_whole(stream, text + symbol.str() + '\n');
  }
}

// Names the first attributes that the designs of this process leave out, under one header.
class MISSING_ATTRIBUTES_REPORT {
 public:
  // Most designs fill the report at once, and from then on need not even ask what is missing.
  bool is_full() const { return m_lines.load(std::memory_order_relaxed) >= MAX_LINES; }

  void write_invalid_message(std::ostream& out, ASMMDB_SYMBOL type, const DBCM_FLAT_INTENT& intent,
                             const std::vector<int>& missing) {
    // Held over both counting and writing, so that the header comes before the first lines and the
    // limit holds across threads.
    const std::lock_guard lock(m_mutex);
    std::string text = m_lines == 0 ? header(type) : "";
    // Stops at the limit in the middle of a block: with 28 lines written and five attributes
    // missing, two more are named.
    for (auto index = missing.begin(); index != missing.end() && !is_full(); ++index, ++m_lines) {
      text += "Block: << " + type.str() + " Missing attribute: " + intent.get_attribute_name(*index) + '\n';
    }
    write_whole(out, text);
  }

 private:
  static constexpr int MAX_LINES = 30;

  static std::string header(ASMMDB_SYMBOL type) {
    const std::string rule = "============================\n";
    return rule + "INVALID SOF                 \n" + rule + "Missing attributes in block " + type.str() + '\n' + rule;
  }

  std::mutex m_mutex;
  // Changed under the lock, but atomic because is_full() reads it without.
  std::atomic<int> m_lines = 0;
};

MISSING_ATTRIBUTES_REPORT s_missing_attributes;

// The transceiver blocks of "ov5u" are assembled only on request.
std::vector<ASMMDB_SYMBOL> find_skipped_types(const ASMMDB_ISYMBOLS& symbols, const ASMM_IDEVICE& device) {
  if (ASSEMBLE_HSSI.is_on() || device.get_type().get_name() != symbols.find("ov5u")) {
    return {};
  }
  return {symbols.find("t4402a"), symbols.find("t4402b")};
}

}  // namespace

// The job keeps references to the design, the target and the parts of the instance, so these must
// outlive it.
ASM2_BCM_JOB::ASM2_BCM_JOB(ASMM_IINSTANCE& instance, const ASM2_DBCM& design, ASMM_IDEVICE& target,
                           ASM2_IBIT_LISTENER* bit_listener, bool compare_converters)
    : assembler(instance.get_assembler()),
      value_factory(instance.get_value_factory()),
      dbcm(design),
      device(target),
      listener(bit_listener),
      compare(compare_converters),
      populate_missing_attributes(ASM2_POPULATE_MISSING_ATTRIBUTES.is_on()),
      print_conflicts(CONFLICT_DEBUG.is_on()),
      partial_type(instance.get_type_factory().get_symbols().find("cs_css")),
      skipped_types(find_skipped_types(instance.get_type_factory().get_symbols(), target)) {}

void ASM2_BCM_WORKER::assemble_sector(const DBCM_SECTOR& source, ASMM_ISECTOR& sector) {
  m_conflicts.clear();  // a sector that failed may have left some
  if (m_job.listener != nullptr) {
    m_job.listener->begin_sector_listen(sector.get_instance());
  }
  // One cursor serves the whole sector; update_instance() moves it from uid to uid.
  ASM2_DBCM::INSTANCE cursor;
  for (const DBCM_SYMBOL uid : source.uids) {
    m_job.dbcm.update_instance(&cursor, uid);
    assemble_instance(cursor, sector);
  }
  if (m_job.listener != nullptr) {
    m_job.listener->end_sector_listen(sector.get_instance());
  }
}

void ASM2_BCM_WORKER::assemble_instance(ASM2_DBCM::INSTANCE& cursor, ASMM_ISECTOR& sector) {
  if (!cursor.attributes.is_assemblable()) {
    write_debug_line(IASM2::s_vdebug_max, "Unassemblable uid : ", cursor.uid);
    return;
  }
  const ASMMDB_SYMBOL type = cursor.attributes.get_type().get_type();
  // The skipped types are tested first, so their missing attributes are not reported.
  // is_valid_attributes() also sets whether defaults are used, so it must run before convert().
  if (std::ranges::count(m_job.skipped_types, type) > 0 || !is_valid_attributes(type, cursor.attributes)) {
    return;
  }

  // Refers to the worker's buffer for this type, which the next block of the same type overwrites.
  const ASMM_IBITS& bits = convert(type, cursor.attributes);
  if (m_job.compare) {
    compare_bits_deprecated(cursor, bits);
  }
  // A single unknown index keeps the whole block out of the sector: indexes 4 and -1 place
  // nothing. The block has been converted by then, and is still counted.
  if (std::ranges::count(sector.get_type().get_pblocks().get_indexes(cursor.uid), -1) > 0) {
    write_debug_line(IASM2::s_vdebug_min, "Unknown UID  = ", cursor.uid);
  } else {
    place(cursor, bits, sector);
  }
  ++m_counts.blocks;
}

// False only for a block without any attributes. Missing ones are reported but do not reject the
// block. Although const, it changes the instance behind `attributes`.
bool ASM2_BCM_WORKER::is_valid_attributes(ASMMDB_SYMBOL type, ASM2_DBCM_ATTRIBUTES& attributes) const {
  // Returns before the defaults are set, so that the undefined attributes of this type stay
  // undefined.
  if (type == m_job.partial_type) {
    return true;
  }
  DBCM_FLAT_INSTANCE& instance = attributes.get_flat_instance();
  if (instance.get_intent().get_nattributes() == 0) {
    write_debug_line(IASM2::s_vdebug_min, "Missing all attributes for block: ", type);
    return false;
  }

  // Must come before the early return below, or blocks would go without this setting once the
  // report is full.
  instance.set_use_default_values(m_job.populate_missing_attributes);
  if (s_missing_attributes.is_full()) {
    return true;
  }
  if (const std::vector<int> missing = instance.get_missing_attributes(); !missing.empty()) {
    // With defaults filling the gaps this is a debug matter; without them the user sees it on the
    // console.
    std::ostream& out = m_job.populate_missing_attributes ? IASM2::s_vdebug_min : std::cout;
    s_missing_attributes.write_invalid_message(out, type, instance.get_intent(), missing);
  }
  return true;
}

const ASMM_IBITS& ASM2_BCM_WORKER::convert(ASMMDB_SYMBOL type, const ASMM_IATTRIBUTES& attributes) {
  // Creates an empty entry when the worker first meets the type. Later blocks reuse the buffer,
  // which must be reset so that no bit of the previous block remains.
  std::unique_ptr<ASMM_IBITS>& bits = m_bits[type];
  if (bits) {
    bits->init(IASMMDB::BIT_UNSET);
  } else {
    bits.reset(m_job.value_factory.create_empty_bits(type));
  }

  const GEN_PROFILE_SCOPE step("ASM2", "attributes_to_bits");
  m_job.assembler.attributes_to_bits(attributes, *bits, &m_conflicts, type == m_job.partial_type);
  // Throws on a conflict unless they are only printed. Either way, place() is never reached with
  // conflicts left over from here.
  explain_conflicts(attributes, *bits);
  m_counts.attributes += attributes.get_type().size();
  return *bits;
}

void ASM2_BCM_WORKER::compare_bits_deprecated(const ASM2_DBCM::INSTANCE& cursor, const ASMM_IBITS& bits) const {
  const ASMMDB_ITYPE_BITS& type = bits.get_type();
  // A buffer of its own, since `bits` still has to be placed after the comparison.
  const std::unique_ptr<ASMM_IBITS> bits_deprecated(m_job.value_factory.create_empty_bits(type.get_type()));
  m_job.assembler.attributes_to_bits_deprecated(cursor.attributes, *bits_deprecated);

  for (int index = 0; index < type.size(); ++index) {
    const int value = bits.get_value(index);
    const int value_deprecated = bits_deprecated->get_value(index);
    if (value != value_deprecated) {
      write_whole(std::cout,
                  msg_text("%s(%s):%s: bv = %d bv_deprecated = %d\n", cursor.uid.str(), type.get_type().str(),
                           type.get(index).get_name().str(), value, value_deprecated));
      // Stops at the first bit that differs; the line above names its uid, block type and bit.
      ASM2_FAIL("COMPARE ERROR");
    }
  }
}

void ASM2_BCM_WORKER::place(const ASM2_DBCM::INSTANCE& cursor, const ASMM_IBITS& bits, ASMM_ISECTOR& sector) {
  const GEN_PROFILE_SCOPE step("ASM2", "add_bits_to_device");
  // Takes no lock: plan_tasks() puts all items of a sector into one task, so no other worker
  // writes to this sector meanwhile.
  m_job.assembler.add_bits_to_sector(cursor.uid, bits, &m_conflicts, m_job.device, sector);
  explain_conflicts(cursor.attributes, bits);
  m_counts.bits += bits.get_type().size();
}

void ASM2_BCM_WORKER::explain_conflicts(const ASMM_IATTRIBUTES& attributes, const ASMM_IBITS& bits) {
  if (m_conflicts.empty()) {
    return;
  }
  const std::string explanation = m_job.assembler.explain_conflict(attributes, bits, m_conflicts, &m_job.device);
  // Throws unless conflicts are to be printed. The list then stays filled, which is why
  // assemble_sector() clears it at its start.
  msg_require(m_job.print_conflicts, "%s", explanation);
  write_whole(std::cout, explanation + '\n');
  std::cout.flush();
  // Without this, the next check would report the same conflicts again for another block.
  m_conflicts.clear();
}

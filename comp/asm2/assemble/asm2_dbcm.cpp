/*
 * Presents the design's block attributes under the database's indexes and symbols. Construction
 * builds one record for each block type that has an intent, which maps attribute indexes to the
 * flattened intent and design values to database symbols. update_instance then points a caller's
 * cursor at one block instance and its record, and the attribute getters read through both. The
 * records stay as they are after construction; what changes from instance to instance is in the
 * cursor.
 */
#include "assemble/asm2_dbcm.h"

#include <algorithm>
#include <ostream>

#include "asmmdb_sys.h"
#include "cfg_sys.h"
#include "dev_sys.h"
#include "support/asm2_module.h"

ASM2_MODULE("asm2_dbcm");

namespace {

const CFG_SWITCH HSSI_ASSEMBLE_ABSENT_TILE{
    "asm2_hssi_assemble_absent_tile", true,
    "Off skips an HSSI sector unless its first instance sets `is_present` to `TRUE`."};

DEV_FAMILY_ENUM family_of(DBCM_SYMBOL device_name) {
  return DEV_PART_MANAGER().get_family_of(dstr_get_dev_device_enum_by_string(device_name.name()));
}

std::string indent(std::size_t levels) { return std::string(3 * levels, ' '); }

}  // namespace

ASM2_DBCM_FLAT_INTENT_ATTRIBUTES::ASM2_DBCM_FLAT_INTENT_ATTRIBUTES(const ASMMDB_ITYPE_ATTRIBUTES& type,
                                                                   DBCM_FLAT_INTENT intent)
    : m_type(type), m_intent(std::move(intent)) {
  // Each pass adds one entry to m_intent_indexes and one to m_enum_values, so position i in both
  // belongs to the database's attribute i. An attribute that the intent lacks stops the
  // construction.
  for (const ASMMDB_ITYPE_ATTRIBUTE& attribute : type) {
    const std::string flat_name = asmmdb_get_name_convert().to_flat_name(attribute.get_name().str());
    const int index = m_intent.get_attribute_index(flat_name);
    ASM2_ASSERT(index != -1, "Unknown flat name %s for block %s", flat_name, type.get_type().str());
    m_intent_indexes.push_back(index);

    std::vector<ENUM_VALUE>& values = m_enum_values.emplace_back();
    for (const ASMMDB_SYMBOL value : attribute.get_value_type().get_values()) {
      values.emplace_back(DBCM_SYMBOL(value.str()), value);
    }
    // The binary search in get_enum relies on this order.
    std::ranges::sort(values, std::less(), &ENUM_VALUE::first);
  }
}

ASMMDB_SYMBOL ASM2_DBCM_FLAT_INTENT_ATTRIBUTES::get_enum(int attribute, DBCM_SYMBOL value) const {
  const std::vector<ENUM_VALUE>& values = m_enum_values.at(static_cast<std::size_t>(attribute));
  const auto found = std::ranges::lower_bound(values, value, std::less(), &ENUM_VALUE::first);
  // The search gives the first value that is not less than the one sought. With B sought among A
  // and C it stops at C, so the comparison is needed as well as the test for the end.
  if (found == values.end() || found->first != value) {
    msg_fail("Could not find enum for %s", value.cname());
  }
  return found->second;
}

// Like the other getters, this goes through m_record, which is null for an instance that cannot be
// assembled. Ask is_assemblable first.
bool ASM2_DBCM_ATTRIBUTES::is_defined(int index) const {
  return m_instance.is_attribute_defined(m_record->get_intent_index(index));
}

ASMMDB_SYMBOL ASM2_DBCM_ATTRIBUTES::get_enum(int index) const {
  const DBCM_SYMBOL value = m_instance.get_custom_attribute_value(m_record->get_intent_index(index));
  // A null value is passed on as a null symbol, as looking it up would end in an error.
  return value.is_null() ? ASMMDB_SYMBOL() : m_record->get_enum(index, value);
}

void ASM2_DBCM_ATTRIBUTES::set_enum(int /*index*/, ASMMDB_SYMBOL /*value*/) { ASM2_FAIL("Not available"); }

const CVTL_BOOL_VECTOR& ASM2_DBCM_ATTRIBUTES::get_bits(int index) const {
  return m_instance.get_direct_attribute_value(m_record->get_intent_index(index));
}

void ASM2_DBCM_ATTRIBUTES::set_bits(int /*index*/, const CVTL_BOOL_VECTOR& /*bits*/) { ASM2_FAIL("Not available"); }

bool ASM2_DBCM_ATTRIBUTES::is_custom_used(int index) const {
  return m_instance.is_symbol_used(m_record->get_intent_index(index));
}

CVTL_BOOL_VECTOR ASM2_DBCM_ATTRIBUTES::is_direct_used(int index) const {
  return m_instance.get_bitvec_used_mask(m_record->get_intent_index(index));
}

ASM2_DBCM::ASM2_DBCM(const DBCM_CHIP& chip, const ASMMDB_ITYPE_FACTORY& factory)
    : m_symbols(factory.get_symbols()), m_chip(chip) {
  // do_assemble is not asked here, since a virtual call from this constructor would not reach an
  // override in a derived class. update_instance asks it later.
  for (const ASMMDB_ITYPE_BLOCK& block : factory.get_blocks()) {
    init_attributes(block.get_attributes());
  }
}

void ASM2_DBCM::init_attributes(const ASMMDB_ITYPE_ATTRIBUTES& type) {
  // Must be in force before the symbols below and those in the record's constructor are made, as
  // they may add names to the namespace.
  const CVSYM_MODIFY_NAMESPACE_SCOPE adding_names(BCM_NAMESPACE::get());
  const DBCM_SYMBOL block_type(type.get_type().str());
  const DBCM_INTENT* intent = m_chip.get_device().get_intent(block_type);
  // A block type without an intent is no error. It gets no record, and update_instance later marks
  // its instances as not assemblable.
  if (intent == nullptr) {
    msg_vdebug(MSG_D_MED, "Missing DBCM INTENT for %s", block_type.cname());
    return;
  }
  // The map never moves its elements, so cursors can keep pointers to the records. A block type
  // that comes twice from the factory fails the assertion.
  const bool is_new = m_attributes.try_emplace(block_type, type, DBCM_FLATTENER().flatten(*intent)).second;
  ASM2_ASSERT(is_new, "emplace_result.second");
}

std::vector<ASM2_DBCM::SECTOR_ID_AND_UID> ASM2_DBCM::find_sector_id_and_uids() const {
  const bool assemble_absent_tiles = HSSI_ASSEMBLE_ABSENT_TILE.is_on();
  const DBCM_DEVICE& device = m_chip.get_device();
  const DEV_FAMILY_ENUM family = family_of(device.get_name());

  std::vector<SECTOR_ID_AND_UID> items;
  items.reserve(device.get_nsectors());
  for (std::uint32_t index = 0; index < device.get_nsectors(); ++index) {
    const DBCM_SECTOR& sector = device.get_sector(index);
    // The design's own sector name is tried first, and the family's database name only when that
    // is unknown.
    ASMMDB_SYMBOL symbol = m_symbols.find(sector.name.name());
    if (symbol.is_null()) {
      symbol = m_symbols.find(dev_database_sector_name(family, sector.name.name()));
    }
    if (symbol.is_not_null() && (assemble_absent_tiles || !is_absent_tile(sector))) {
      msg_vdebug(MSG_D_MED, "DBCM Sector %u = %s (%s)", index, sector.name.cname(), sector.second_name.cname());
      // The index is the sector's place in the design, not in the result: if sector 1 of 0 to 2 is
      // left out, the items hold 0 and 2.
      items.push_back({index, symbol});
    }
  }
  return items;
}

// The first instance of an HSSI sector stands for its tile.
bool ASM2_DBCM::is_absent_tile(const DBCM_SECTOR& sector) const {
  if (!sector.name.name().starts_with("HSSI_") || sector.uids.empty()) {
    return false;
  }
  const DBCM_INSTANCE tile = m_chip.get_instance(sector.uids.front());
  // Any value other than TRUE counts as absent.
  if (tile.get_symbol(DBCM_SYMBOL("is_present")) == DBCM_SYMBOL("TRUE")) {
    msg_vdebug(MSG_D_MED, "Added for assembling the present tile hssi inst: %s", tile.get_name().cname());
    return false;
  }
  msg_vdebug(MSG_D_MED, "Skipped assembling absent tile hssi inst: %s", tile.get_name().cname());
  return true;
}

void ASM2_DBCM::update_instance(INSTANCE* cursor, DBCM_SYMBOL uid) const {
  cursor->instance = m_chip.get_instance(uid);
  cursor->uid = m_symbols.find(uid.name());

  ASM2_DBCM_ATTRIBUTES& attributes = cursor->attributes;
  const DBCM_SYMBOL block_type = cursor->instance.get_block_type();
  // For a run of instances of one type only the uid changes. Types X, X, Y take the full path for
  // the first and third, and this short one for the second. do_assemble is not asked again here,
  // so its answer should depend on the type alone.
  if (block_type == cursor->cached_type) {
    attributes.m_instance.set_uid(uid);
    return;
  }

  const auto found = m_attributes.find(block_type);
  if (found == m_attributes.end() || !do_assemble(found->second.get_type().get_type())) {
    attributes.m_record = nullptr;
    // Clearing the type along with the record keeps a following instance of the same type off the
    // short path, which would leave the record null.
    cursor->cached_type = DBCM_SYMBOL();
    return;
  }
  attributes.m_record = &found->second;
  attributes.m_instance = DBCM_FLAT_INSTANCE(found->second.get_intent(), &m_chip, uid);
  cursor->cached_type = block_type;
}

std::ostream& operator<<(std::ostream& out, const ASM2_DBCM_FLAT_INTENT_ATTRIBUTES& record) {
  out << indent(1) << "{\n";
  // Prints the address of the type, not its contents.
  out << indent(2) << "m_type = " << &record.m_type << '\n';
  out << indent(2) << "m_intent = " << record.m_intent << '\n';
  out << indent(2) << "m_intent_indexes = {\n ";
  for (std::size_t i = 0; i < record.m_intent_indexes.size(); ++i) {
    out << indent(3) << '[' << i << "] = " << record.m_intent_indexes[i] << '\n';
    out << indent(3) << "{\n";
    for (const auto& [design_value, database_value] : record.m_enum_values[i]) {
      out << indent(4) << database_value << " : " << design_value << '\n';
    }
    out << indent(3) << "}\n";
  }
  return out << indent(2) << "}\n" << indent(1) << "}\n";
}

// The records come in the order of the map's keys.
std::ostream& operator<<(std::ostream& out, const ASM2_DBCM& dbcm) {
  out << "ASM2_DBCM{\n" << indent(1) << "m_attributes = {\n";
  for (const auto& [block_type, record] : dbcm.m_attributes) {
    out << record << '\n';
  }
  return out << indent(1) << "}\n}\n";
}

std::ostream& operator<<(std::ostream& out, const DBCM_FLAT_INTENT& intent) {
  intent.write(out);
  return out;
}

std::ostream& operator<<(std::ostream& out, const DBCM_FLAT_INSTANCE& instance) {
  instance.write(out);
  return out;
}

/*
 * Gives the database's small value types their names, checked accessors and printed forms. Section
 * kinds are found by enumerator name, and the printers build on one another: a position prints its
 * section kind, then its offset.
 */
#include "asmmdb_values.h"

#include <memory>
#include <ostream>

#include "asmmdb_module.h"
#include "gen_enum.h"

BOOST_DESCRIBE_ENUM(IASMMDB_PARSE_SECTION_TYPE, OPTION, SHADOW_OPTION, CRAM, CFF, ERAM, MCU, BEADBUS, HIPI, IOCSR, DVMM,
                    MMR, DVMM2, BEADBUS_0, BEADBUS_1, AXI4LITE, AHB, VDMM0, DV2BB, MAX_NSPACE)

std::optional<IASMMDB::NSPACE_TYPE> ASMMDB_TYPE_NSPACE::find(std::string_view name) {
  // MAX_NSPACE is described with the others but is no section kind, so its name counts as unknown.
  // An empty optional differs from it and is returned as it is.
  const auto nspace = gen_enum_from_name<IASMMDB::NSPACE_TYPE>(name);
  return nspace == IASMMDB::NSPACE_TYPE::MAX_NSPACE ? std::nullopt : nspace;
}

const char* ASMMDB_TYPE_NSPACE::get_name() const { return gen_enum_name(m_nspace); }

// Two kinds read differently here than in `get_name`, so this text is for display and not for
// `find`.
const char* ASMMDB_TYPE_NSPACE::str() const {
  switch (m_nspace) {
    case IASMMDB::NSPACE_TYPE::OPTION:
      return "Option";
    case IASMMDB::NSPACE_TYPE::SHADOW_OPTION:
      return "Shadow Option";
    default:
      return get_index() <= ASMMDB_NUM_NSPACES ? get_name() : "<UNDEFINED>";
  }
}

// The same two fields serve both forms of position: size 1 means chain and index, size 2 means
// data and address. The assertions keep one from being read as the other.
int ASMMDB_TYPE_BPOS::get_chain() const {
  MSG_ASSERT(ASMMDB_MODULE, m_size == 1, "m_size == 1");
  return m_a0;
}

int ASMMDB_TYPE_BPOS::get_index() const {
  MSG_ASSERT(ASMMDB_MODULE, m_size == 1, "m_size == 1");
  return m_a1;
}

int ASMMDB_TYPE_BPOS::get_data() const {
  MSG_ASSERT(ASMMDB_MODULE, m_size == 2, "m_size == 2");
  return m_a0;
}

int ASMMDB_TYPE_BPOS::get_address() const {
  MSG_ASSERT(ASMMDB_MODULE, m_size == 2, "m_size == 2");
  return m_a1;
}

// The caller owns the returned object.
ASMMDB_ITYPE_SECTOR_ID* create_sector_id(POF_SECTOR_TYPE type, int x0, int x1) {
  return std::make_unique<ASMMDB_TYPE_SECTOR_ID>(type, x0, x1).release();
}

std::ostream& operator<<(std::ostream& out, ASMMDB_SYMBOL symbol) { return out << symbol.str(); }

std::ostream& operator<<(std::ostream& out, IASMMDB::BIT_VALUE value) {
  return out << static_cast<std::int32_t>(value);
}

std::ostream& operator<<(std::ostream& out, ASMMDB_TYPE_NSPACE nspace) { return out << nspace.str(); }

// Offset 17 of the option section prints as Option[17].
std::ostream& operator<<(std::ostream& out, ASMMDB_TYPE_DPOS position) {
  if (!position.is_valid()) {
    return out << "<INVALID>";
  }
  return out << position.get_nspace() << '[' << position.get_offset() << ']';
}

std::ostream& operator<<(std::ostream& out, const ASMMDB_ITYPE_SECTOR_ID& id) {
  out << id.get_sector_type_name() << '(' << id.get_x0() << ',' << id.get_x1();
  // The third item appears only when it is set, so the text has two or three items in its
  // brackets.
  if (id.get_fenra_type().is_not_null()) {
    out << ',' << id.get_fenra_type();
  }
  return out << ')';
}

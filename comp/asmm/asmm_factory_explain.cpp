/*
 * Turns a list of conflicts into a text report, one section for each conflict. A section first
 * says where the conflict arose, then shows the old and the new value, and last runs two searches:
 * one for attributes that share the named bit, one for abits that share the position. Throughout,
 * -1 marks an index that the conflict does not have, and the lines that depend on it are left out.
 * Everything is read through references, so the blocks, values and conflicts must outlive the
 * call.
 */
#include "asmm_factory_explain.h"

#include <sstream>

#include "lumet_module.h"

LUMET_MODULE("asmm_factory");

namespace {

constexpr const char* INDENT = "   ";

// Writes the report of one conflict.
class EXPLANATION {
 public:
  EXPLANATION(std::ostream& out, const ASMMDB_ITYPE_BLOCKS& blocks, const ASMM_IATTRIBUTES& attributes,
              const ASMM_IBITS& bits, const ASMM_CONFLICT& conflict)
      : m_out(out),
        m_block(conflict.m_block_index != -1 ? &blocks.get(conflict.m_block_index) : nullptr),
        m_attributes(attributes),
        m_bits(bits),
        m_conflict(conflict) {}

  void write() const {
    if (m_block != nullptr) {
      write_identity();
    }
    // A position needs all three parts; a conflict found while converting attributes has not
    // reached a sector and was given none by the converter.
    if (m_conflict.m_nspace != -1 && m_conflict.m_a0 != -1 && m_conflict.m_a1 != -1) {
      m_out << INDENT << get_position_text();
    }
    LUMET_ASSERT(
        m_conflict.m_existing_value != ASMM_CONFLICT::NO_VALUE && m_conflict.m_new_value != ASMM_CONFLICT::NO_VALUE,
        "(conflict.m_existing_value != -1) && (conflict.m_new_value != -1)");
    m_out << " { " << m_conflict.m_existing_value << " --> " << m_conflict.m_new_value << " }\n";
    const int bit_aliases = explain_bit_alias();
    const int address_aliases = explain_address_alias();
    // A search that is skipped also counts 0, so a conflict without a block always gets this line.
    // A search that finds a single entry is enough to suppress it.
    if (bit_aliases + address_aliases == 0) {
      m_out << INDENT << "No aliases found - Must be ERROR in Configuration or Software\n";
    }
  }

 private:
  void write_identity() const {
    m_out << INDENT << "Sector UID = " << m_conflict.m_sector_uid << '\n';
    m_out << INDENT << "Block UID = " << m_conflict.m_block_uid << '\n';
    m_out << INDENT << "Block Type = " << m_block->get_name() << '\n';
    if (m_conflict.m_attribute_index != -1) {
      write_attribute(m_block->get_attributes().get(m_conflict.m_attribute_index));
    }
    // The converter fills in the bit index and the placement the abit index, so which of these
    // lines appears also tells which step met the conflict.
    if (const int bit = m_conflict.m_bit_index; bit != -1) {
      m_out << INDENT << "Bit " << m_block->get_bits().get(bit).get_name() << '(' << bit << ") ";
    }
    if (const int abit = m_conflict.m_abit_index; abit != -1) {
      m_out << INDENT << "ABit " << m_block->get_abits().get(abit).get_name() << '(' << abit << ") ";
    }
  }

  void write_attribute(const ASMMDB_ITYPE_ATTRIBUTE& attribute) const {
    m_out << INDENT << "Attribute Name = " << attribute.get_name() << '\n';
    // The converter sets a value index for a custom attribute only, and an attribute bit for a
    // direct one only, so its conflicts show one of the two lines.
    if (m_conflict.m_value_index != -1) {
      const auto value_index = static_cast<std::size_t>(m_conflict.m_value_index);
      m_out << INDENT << INDENT << "Attribute Value = " << attribute.get_value_type().get_values().at(value_index)
            << '\n';
    }
    if (m_conflict.m_attribute_bit != -1) {
      m_out << INDENT << INDENT << "Attribute Index = [" << m_conflict.m_attribute_bit << "]\n";
    }
  }

  std::string get_position_text() const {
    return MORVIK::fmt_sprintf("[m_nspace=%d, m_a0=%d, m_a1=%d]", m_conflict.m_nspace, m_conflict.m_a0,
                               m_conflict.m_a1);
  }

  // Lists the attributes that drive the conflict's named bit, and gives their number.
  int explain_bit_alias() const {
    if (m_block == nullptr || m_conflict.m_bit_index == -1) {
      return 0;
    }
    m_out << INDENT << "Searching for attribute aliases of "
          << m_block->get_bits().get(m_conflict.m_bit_index).get_name() << ":\n";
    int count = 0;
    for (const ASMMDB_TYPE_BIT_ALIAS& alias : m_block->get_bit_aliases()) {
      if (alias.m_bit_index == m_conflict.m_bit_index) {
        m_out << INDENT << INDENT << ++count << ") ";
        write_bit_alias(alias);
      }
    }
    // A list of one holds just the attribute that drives the bit, with no second one to clash
    // with. With two drivers the count is 2 and the line is left out.
    if (count <= 1) {
      m_out << INDENT << INDENT << "No Bit Name aliases Found\n";
    }
    return count;
  }

  void write_bit_alias(const ASMMDB_TYPE_BIT_ALIAS& alias) const {
    const int attribute = alias.m_attribute_index;
    m_out << "Attribute " << m_attributes.get_type().get(attribute).get_name();
    // Here -1 means that the attribute drives the bit by its setting as a whole, so the setting is
    // shown instead of a single vector bit.
    if (alias.m_attribute_bit == -1) {
      m_out << " = " << m_attributes.get_enum(attribute);
    } else if (const CVTL_BOOL_VECTOR& value = m_attributes.get_bits(attribute); value.empty()) {
      m_out << "[ Unset Attribute ]";
    } else {
      write_vector_bit(value, static_cast<unsigned>(alias.m_attribute_bit));
    }
    m_out << '\n';
  }

  // Lists the abits at the conflict's position, and gives their number.
  int explain_address_alias() const {
    if (m_block == nullptr || m_conflict.m_abit_index == -1) {
      return 0;
    }
    m_out << INDENT << "Searching for Address aliases of " << get_position_text() << " :\n";
    int count = 0;
    for (const ASMMDB_TYPE_ADDRESS_ALIAS& alias : m_block->get_address_aliases()) {
      // These are positions within the block, not the sector: the placement copies them from the
      // abit's own position, which makes them comparable with the block's aliases.
      if (static_cast<int>(alias.m_nspace) == m_conflict.m_nspace && alias.m_a0 == m_conflict.m_a0 &&
          alias.m_a1 == m_conflict.m_a1) {
        m_out << INDENT << INDENT << ++count << ") ";
        write_address_alias(m_block->get_abits().get(alias.m_abit_index));
      }
    }
    if (count <= 1) {
      m_out << INDENT << INDENT << "No Bit Address aliases Found\n";
    }
    return count;
  }

  void write_address_alias(const ASMMDB_ITYPE_ABIT& abit) const {
    const int bit = m_bits.get_type().find_index(abit.get_name());
    m_out << "Bit " << abit.get_name() << '(' << bit << ')';
    // The abit is looked up by name among the named bits. Without a match it is still listed, as
    // (-1), but has no value to read.
    if (bit != -1) {
      m_out << " = " << m_bits.get_value(bit);
    }
    m_out << '\n' << INDENT << "         Controlled by Attributes: \n";
    for (const ASMMDB_SYMBOL name : abit.get_controlling_attributes()) {
      m_out << INDENT << "            Attribute " << name;
      if (const int attribute = m_attributes.get_type().find_index(name); attribute != -1) {
        write_control(attribute, bit);
      }
      m_out << '\n';
    }
  }

  // The part of an attribute's value that drives a named bit.
  void write_control(int attribute, int bit) const {
    // The rows of this table stand in attribute order, as the converter also relies on, so the
    // attribute's index finds its row.
    const ASMMDB_ITYPE_A2B_ROW& row = m_block->get_a2b().get(attribute);
    if (row.get_kind() == ASMMDB_ITYPE_A2B_ROW::CUSTOM) {
      m_out << " = " << m_attributes.get_enum(attribute);
      return;
    }
    const CVTL_BOOL_VECTOR& value = m_attributes.get_bits(attribute);
    if (value.empty()) {
      m_out << "[ Unset Attribute ] \n";
      return;
    }
    // The two lists run in parallel. With bit indexes {7, 9} and positions {0, 1}, bit 9 is driven
    // by vector bit 1, and a set bit there prints "[1] = 1". A bit of -1 matches no entry, so
    // nothing is added.
    for (std::size_t k = 0; k < row.get_bit_indexes().size(); ++k) {
      if (static_cast<int>(row.get_bit_indexes()[k]) == bit) {
        write_vector_bit(value, row.get_positions()[k]);
      }
    }
  }

  void write_vector_bit(const CVTL_BOOL_VECTOR& value, unsigned position) const {
    m_out << '[' << position << "] = " << (value[position] ? '1' : '0');
  }

  std::ostream& m_out;
  const ASMMDB_ITYPE_BLOCK* m_block;  // null for a conflict that only a sector has seen
  const ASMM_IATTRIBUTES& m_attributes;
  const ASMM_IBITS& m_bits;
  const ASMM_CONFLICT& m_conflict;
};

}  // namespace

std::string lumet_explain_conflicts(const ASMMDB_ITYPE_BLOCKS& blocks, const ASMM_IATTRIBUTES& attributes,
                                    const ASMM_IBITS& bits, const ASMM_CONFLICTS& conflicts) {
  if (conflicts.empty()) {
    return "No Conflict";
  }
  std::ostringstream out;
  out << "Bit Conflict:\n";
  for (const ASMM_CONFLICT& conflict : conflicts) {
    // The temporary only borrows the conflict and the stream, and each one appends its section to
    // the same text in the list's order.
    EXPLANATION(out, blocks, attributes, bits, conflict).write();
  }
  return out.str();
}

/*
 * Holds the values of one block instance in three forms: attributes, named bits and addressable
 * bits. Each container sizes its storage from its type object when it is constructed and keeps a
 * reference to that type, which must therefore outlive it. Attributes and named bits are reached
 * through a bounds-checked list access. Addressable bits go from index to abit, then to the block
 * of its section kind, and finally to an offset in that block's bytes.
 */
#include "asmm_value_factory_values.h"

#include <algorithm>
#include <utility>

#include "lumet_module.h"

LUMET_MODULE("asmm_value_factory");

namespace {

// A negative index becomes one that no list has.
template <class LIST>
auto& element(LIST& list, int index) {
  return list.at(static_cast<std::size_t>(index));
}

// Both writers of named bits pass through here, so the value is checked before it is narrowed to a
// byte.
std::uint8_t to_byte(IASMMDB::BIT_VALUE value) {
  asmm_check_value(value);
  return static_cast<std::uint8_t>(value);
}

}  // namespace

// The bit vector gets its full width here, and set_bits keeps that width. An enumeration gets a
// vector of size 0. m_is_enum must stay declared before m_bits, whose initializer reads it.
ASMM_ATTRIBUTE::ASMM_ATTRIBUTE(const ASMMDB_ITYPE_AVALUE& type)
    : m_is_enum(type.get_kind() != ASMMDB_ITYPE_AVALUE::BIT_VECTOR), m_bits(m_is_enum ? 0 : type.get_width()) {}

ASMMDB_SYMBOL ASMM_ATTRIBUTE::get_enum() const {
  LUMET_ASSERT(m_is_enum, "m_is_enum");
  return m_enum;
}

void ASMM_ATTRIBUTE::set_enum(ASMMDB_SYMBOL value) {
  LUMET_ASSERT(m_is_enum, "m_is_enum");
  m_enum = value;
}

const CVTL_BOOL_VECTOR& ASMM_ATTRIBUTE::get_bits() const {
  LUMET_ASSERT(!m_is_enum, "!m_is_enum");
  return m_bits;
}

void ASMM_ATTRIBUTE::set_bits(const CVTL_BOOL_VECTOR& bits) {
  // Calling get_bits() instead of reading m_bits also applies the check that this is no
  // enumeration.
  msg_require(get_bits().size() == bits.size(), "m_bits.size() == bits.size()");
  m_bits = bits;
}

ASMM_ATTRIBUTES::ASMM_ATTRIBUTES(const ASMMDB_ITYPE_ATTRIBUTES& type) : m_type(type) {
  m_attributes.reserve(static_cast<std::size_t>(type.size()));
  for (const ASMMDB_ITYPE_ATTRIBUTE& attribute : type) {
    // Appending in type order makes index i here the attribute i of the type.
    m_attributes.emplace_back(attribute.get_value_type());
  }
}

// These three answer the same for every attribute, but like the others only for an attribute that there is.
bool ASMM_ATTRIBUTES::is_defined(int index) const {
  element(m_attributes, index);
  return true;
}

bool ASMM_ATTRIBUTES::is_custom_used(int index) const {
  element(m_attributes, index);
  return true;
}

CVTL_BOOL_VECTOR ASMM_ATTRIBUTES::is_direct_used(int index) const {
  element(m_attributes, index);
  return {};
}

ASMMDB_SYMBOL ASMM_ATTRIBUTES::get_enum(int index) const { return element(m_attributes, index).get_enum(); }

void ASMM_ATTRIBUTES::set_enum(int index, ASMMDB_SYMBOL value) { element(m_attributes, index).set_enum(value); }

const CVTL_BOOL_VECTOR& ASMM_ATTRIBUTES::get_bits(int index) const { return element(m_attributes, index).get_bits(); }

void ASMM_ATTRIBUTES::set_bits(int index, const CVTL_BOOL_VECTOR& bits) { element(m_attributes, index).set_bits(bits); }

// m_used takes its size from m_values, so m_values must stay declared first.
ASMM_BITS::ASMM_BITS(const ASMMDB_ITYPE_BITS& type)
    : m_type(type),
      m_values(static_cast<std::size_t>(type.size()), IASMMDB::BIT_UNSET),
      m_used(m_values.size(), true) {}

bool ASMM_BITS::is_used(int index) const { return element(m_used, index) != 0; }

void ASMM_BITS::init(IASMMDB::BIT_VALUE value) { std::fill(m_values.begin(), m_values.end(), to_byte(value)); }

IASMMDB::BIT_VALUE ASMM_BITS::get_value(int index) const {
  return static_cast<IASMMDB::BIT_VALUE>(element(m_values, index));
}

void ASMM_BITS::set_value(int index, IASMMDB::BIT_VALUE value, bool used) {
  element(m_values, index) = to_byte(value);
  element(m_used, index) = used;
}

void ASMM_OWNED_BITBLOCK::allocate(const ASMMDB_ITYPE_ABITS& type, IASMMDB::NSPACE_TYPE nspace) {
  const ASMMDB_ITYPE_SECTION& section = type.get_bounds().get_section(nspace);
  m_dimension = section.get_size();
  LUMET_ASSERT(section.get_width() > 0, "Tried to create %s:%s with 0 bits %s", type.get_type().str(),
               ASMMDB_TYPE_NSPACE(nspace).str(), m_dimension == 1 ? "width" : "add_width or data_width");
  // resize fills with zeros, so every bit starts as 0 and not defined. Both buffers must have
  // their final size before attach receives their pointers; resizing them later could leave the
  // view pointing at freed bytes.
  m_values.resize(cvtl_bytes_for_bits(section.get_width()));
  m_defined.resize(m_values.size());
  if (m_dimension == 1) {
    m_view_1d.attach(section.get_width(), m_values.data(), m_defined.data());
  } else {
    m_view_2d.attach(section.get_address_width(), section.get_data_width(), m_values.data(), m_defined.data());
  }
}

const ASMM_DEFINED_BITBLOCK& ASMM_OWNED_BITBLOCK::get_view() const {
  if (m_dimension == 1) {
    return m_view_1d;
  }
  // Dimension 0 would also end up here, with a view that was never attached, so callers go through
  // checked_index first.
  return m_view_2d;
}

ASMM_DEFINED_BITBLOCK& ASMM_OWNED_BITBLOCK::get_view() {
  // Casting const away is valid because this overload runs only on a non-const object.
  return const_cast<ASMM_DEFINED_BITBLOCK&>(std::as_const(*this).get_view());
}

ASMM_ABITS::ASMM_ABITS(const ASMMDB_ITYPE_ABITS& type) : m_type(type) {
  // Kinds outside the footprint keep dimension 0, which is how checked_index recognizes them.
  for (const IASMMDB::NSPACE_TYPE nspace : type.get_bounds().get_nspaces()) {
    m_blocks[ASMMDB_TYPE_NSPACE(nspace).get_index()].allocate(type, nspace);
  }
}

bool ASMM_ABITS::get_bit(int index) const {
  const ASMMDB_ITYPE_ABIT& abit = m_type.get(index);
  return m_blocks[checked_index(abit.get_nspace(), "get bit")].get_view().get_raw(get_offset(abit));
}

void ASMM_ABITS::set_bit(int index, bool value) {
  const ASMMDB_ITYPE_ABIT& abit = m_type.get(index);
  m_blocks[checked_index(abit.get_nspace(), "set bit")].get_view().overwrite(get_offset(abit), value);
}

const ASMM_IBITDATA& ASMM_ABITS::get_data(IASMMDB::NSPACE_TYPE nspace) const {
  return m_blocks[checked_index(nspace, "get data")].get_view();
}

std::size_t ASMM_ABITS::checked_index(IASMMDB::NSPACE_TYPE nspace, const char* action) const {
  // The validity test must come first: it keeps an invalid kind from indexing m_blocks.
  const ASMMDB_TYPE_NSPACE kind(nspace);
  LUMET_ASSERT(kind.is_valid() && m_blocks[kind.get_index()].is_used(), "Trying to %s in undefined block in %s", action,
               kind.str());
  return kind.get_index();
}

// The offset counts from the block's own bounds, not the sector's. get_bit and set_bit share it,
// so they address the same bit.
unsigned ASMM_ABITS::get_offset(const ASMMDB_ITYPE_ABIT& abit) const {
  return static_cast<unsigned>(m_type.get_bounds().get_offset(abit.get_nspace(), abit.get_position()));
}

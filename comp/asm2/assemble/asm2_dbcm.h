// The design as lumet wants to see it: attribute values by the database's indexes and symbols, read in place.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <utility>
#include <vector>

#include "asmm_iinstance.h"
#include "asmmdb_device.h"
#include "dbcm_instance_sys.h"

// Leads from the database's attributes of one block type to those of its intent, and from their values back. An index
// out of range throws std::out_of_range.
class ASM2_DBCM_FLAT_INTENT_ATTRIBUTES {
 public:
  ASM2_DBCM_FLAT_INTENT_ATTRIBUTES(const ASMMDB_ITYPE_ATTRIBUTES& type, DBCM_FLAT_INTENT intent);

  const ASMMDB_ITYPE_ATTRIBUTES& get_type() const { return m_type; }
  const DBCM_FLAT_INTENT& get_intent() const { return m_intent; }
  int get_intent_index(int attribute) const { return m_intent_indexes.at(static_cast<std::size_t>(attribute)); }

  // Throws MSG_USER_ERROR for a value that the database does not have for the attribute.
  ASMMDB_SYMBOL get_enum(int attribute, DBCM_SYMBOL value) const;

  friend std::ostream& operator<<(std::ostream& out, const ASM2_DBCM_FLAT_INTENT_ATTRIBUTES& record);

 private:
  using ENUM_VALUE = std::pair<DBCM_SYMBOL, ASMMDB_SYMBOL>;

  const ASMMDB_ITYPE_ATTRIBUTES& m_type;
  DBCM_FLAT_INTENT m_intent;
  std::vector<int> m_intent_indexes;
  std::vector<std::vector<ENUM_VALUE>> m_enum_values;  // each sorted
};

// The values of one block instance. They cannot be set.
class ASM2_DBCM_ATTRIBUTES final : public ASMM_IATTRIBUTES {
 public:
  // Nothing else may be asked of an instance that cannot be assembled.
  bool is_assemblable() const { return m_record != nullptr; }

  DBCM_FLAT_INSTANCE& get_flat_instance() { return m_instance; }
  const DBCM_FLAT_INSTANCE& get_flat_instance() const { return m_instance; }

  const ASMMDB_ITYPE_ATTRIBUTES& get_type() const override { return m_record->get_type(); }
  bool is_defined(int index) const override;
  ASMMDB_SYMBOL get_enum(int index) const override;
  void set_enum(int index, ASMMDB_SYMBOL value) override;
  const CVTL_BOOL_VECTOR& get_bits(int index) const override;
  void set_bits(int index, const CVTL_BOOL_VECTOR& bits) override;
  bool is_custom_used(int index) const override;
  CVTL_BOOL_VECTOR is_direct_used(int index) const override;

 private:
  friend class ASM2_DBCM;

  const ASM2_DBCM_FLAT_INTENT_ATTRIBUTES* m_record = nullptr;
  DBCM_FLAT_INSTANCE m_instance;
};

// The chip and the factory must outlive it. Once made it is only read, so workers share one, each with its own cursor.
class ASM2_DBCM {
 public:
  // A cursor, valid while its ASM2_DBCM lives.
  struct INSTANCE {
    ASM2_DBCM_ATTRIBUTES attributes;
    ASMMDB_SYMBOL uid;  // 0 when the database does not know it
    DBCM_INSTANCE instance;
    DBCM_SYMBOL cached_type;  // the block type that `attributes` is set up for
  };

  // A sector of the design, and the database's symbol for it.
  struct SECTOR_ID_AND_UID {
    std::uint32_t index;
    ASMMDB_SYMBOL symbol;
  };

  ASM2_DBCM(const DBCM_CHIP& chip, const ASMMDB_ITYPE_FACTORY& factory);
  virtual ~ASM2_DBCM() = default;

  // The sectors to assemble, in the design's order. Those that the database does not know are left out.
  std::vector<SECTOR_ID_AND_UID> find_sector_id_and_uids() const;

  // The design must have that uid.
  void update_instance(INSTANCE* cursor, DBCM_SYMBOL uid) const;

  virtual bool do_assemble(ASMMDB_SYMBOL /*block_type*/) const { return true; }

  friend std::ostream& operator<<(std::ostream& out, const ASM2_DBCM& dbcm);

 private:
  void init_attributes(const ASMMDB_ITYPE_ATTRIBUTES& type);
  bool is_absent_tile(const DBCM_SECTOR& sector) const;

  const ASMMDB_ISYMBOLS& m_symbols;
  const DBCM_CHIP& m_chip;
  std::map<DBCM_SYMBOL, ASM2_DBCM_FLAT_INTENT_ATTRIBUTES> m_attributes;  // of the block types that have an intent
};

std::ostream& operator<<(std::ostream& out, const DBCM_FLAT_INTENT& intent);
std::ostream& operator<<(std::ostream& out, const DBCM_FLAT_INSTANCE& instance);

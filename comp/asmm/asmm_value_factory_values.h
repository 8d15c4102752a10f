// The values of one block instance.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "asmm_ivalues.h"
#include "asmm_value_factory_bitblock.h"

// The value of one attribute: an enumeration that starts unset, or a bit vector that starts as zeros.
class ASMM_ATTRIBUTE {
 public:
  explicit ASMM_ATTRIBUTE(const ASMMDB_ITYPE_AVALUE& type);

  ASMMDB_SYMBOL get_enum() const;
  void set_enum(ASMMDB_SYMBOL value);
  const CVTL_BOOL_VECTOR& get_bits() const;
  void set_bits(const CVTL_BOOL_VECTOR& bits);

 private:
  bool m_is_enum;
  ASMMDB_SYMBOL m_enum;
  CVTL_BOOL_VECTOR m_bits;
};

// Every attribute counts as defined and used.
class ASMM_ATTRIBUTES final : public ASMM_IATTRIBUTES {
 public:
  explicit ASMM_ATTRIBUTES(const ASMMDB_ITYPE_ATTRIBUTES& type);

  const ASMMDB_ITYPE_ATTRIBUTES& get_type() const override { return m_type; }
  bool is_defined(int index) const override;
  ASMMDB_SYMBOL get_enum(int index) const override;
  void set_enum(int index, ASMMDB_SYMBOL value) override;
  const CVTL_BOOL_VECTOR& get_bits(int index) const override;
  void set_bits(int index, const CVTL_BOOL_VECTOR& bits) override;
  bool is_custom_used(int index) const override;
  CVTL_BOOL_VECTOR is_direct_used(int index) const override;

 private:
  const ASMMDB_ITYPE_ATTRIBUTES& m_type;
  std::vector<ASMM_ATTRIBUTE> m_attributes;
};

// A byte for each value and for each used flag. It holds none but the five bit values.
class ASMM_BITS final : public ASMM_IBITS {
 public:
  // For inner loops: the same bits, with no check of index or value.
  struct UNCHECKED {
    IASMMDB::BIT_VALUE get_value(int index) const { return static_cast<IASMMDB::BIT_VALUE>(m_values[index]); }

    void set_value(int index, IASMMDB::BIT_VALUE value, bool used) const {
      m_values[index] = static_cast<std::uint8_t>(value);
      m_used[index] = used;
    }

    std::uint8_t* m_values;
    std::uint8_t* m_used;
  };

  explicit ASMM_BITS(const ASMMDB_ITYPE_BITS& type);

  const ASMMDB_ITYPE_BITS& get_type() const override { return m_type; }
  bool get_bit(int index) const override { return get_value(index) == IASMMDB::BIT_STRONG_1; }
  void set_bit(int index, bool value) override { set_value(index, asmmdb_strong_value(value), is_used(index)); }
  bool is_used(int index) const override;
  void init(IASMMDB::BIT_VALUE value) override;
  IASMMDB::BIT_VALUE get_value(int index) const override;
  void set_value(int index, IASMMDB::BIT_VALUE value, bool used) override;

  UNCHECKED get_unchecked() { return {m_values.data(), m_used.data()}; }
  std::span<const std::uint8_t> get_values() const { return m_values; }
  std::span<const std::uint8_t> get_used() const { return m_used; }

 private:
  const ASMMDB_ITYPE_BITS& m_type;
  std::vector<std::uint8_t> m_values;
  std::vector<std::uint8_t> m_used;
};

// One section of a block's footprint, with bytes of its own. Only the view of its dimension is attached.
class ASMM_OWNED_BITBLOCK {
 public:
  ASMM_OWNED_BITBLOCK() = default;
  ASMM_OWNED_BITBLOCK(const ASMM_OWNED_BITBLOCK&) = delete;
  ASMM_OWNED_BITBLOCK& operator=(const ASMM_OWNED_BITBLOCK&) = delete;

  void allocate(const ASMMDB_ITYPE_ABITS& type, IASMMDB::NSPACE_TYPE nspace);

  // False for a kind that the block does not use, which has no view.
  bool is_used() const { return m_dimension != 0; }
  const ASMM_DEFINED_BITBLOCK& get_view() const;
  ASMM_DEFINED_BITBLOCK& get_view();

 private:
  int m_dimension = 0;
  std::vector<std::uint8_t> m_values;
  std::vector<std::uint8_t> m_defined;
  ASMM_DEFINED_BITBLOCK1D m_view_1d;
  ASMM_DEFINED_BITBLOCK2D m_view_2d;
};

class ASMM_ABITS final : public ASMM_IABITS {
 public:
  explicit ASMM_ABITS(const ASMMDB_ITYPE_ABITS& type);

  const ASMMDB_ITYPE_ABITS& get_type() const override { return m_type; }
  bool get_bit(int index) const override;
  void set_bit(int index, bool value) override;
  const ASMM_IBITDATA& get_data(IASMMDB::NSPACE_TYPE nspace) const override;

 private:
  // The index of a kind that the block uses. `action` goes into the internal error for any other.
  std::size_t checked_index(IASMMDB::NSPACE_TYPE nspace, const char* action) const;
  unsigned get_offset(const ASMMDB_ITYPE_ABIT& abit) const;

  const ASMMDB_ITYPE_ABITS& m_type;
  std::array<ASMM_OWNED_BITBLOCK, ASMMDB_NUM_NSPACES> m_blocks;
};

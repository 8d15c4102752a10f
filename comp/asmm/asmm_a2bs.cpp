#include "asmm_a2bs.h"

#include <array>
#include <span>

#include "asmm_value_factory_values.h"
#include "asmmdb_sys.h"
#include "lumet_module.h"
#include "lumet_util.h"

LUMET_MODULE("asmm_a2bs");

namespace {

enum ACTION : std::uint8_t { WRITE, IGNORE, CONFLICT };

constexpr std::size_t NUM_BIT_VALUES = 5;

// What becomes of a named bit, by the value that it has and the value that is offered. A write also replaces the used
// flag, which is all that tells weak 0 on weak 0 from weak 1 on weak 1.
constexpr std::array<std::array<ACTION, NUM_BIT_VALUES>, NUM_BIT_VALUES> TRANSITIONS{{
    // offered: unset, weak 0, weak 1, strong 0, strong 1
    {WRITE, WRITE, WRITE, WRITE, WRITE},         // unset
    {IGNORE, WRITE, CONFLICT, WRITE, WRITE},     // weak 0
    {IGNORE, CONFLICT, IGNORE, WRITE, WRITE},    // weak 1
    {IGNORE, IGNORE, IGNORE, IGNORE, CONFLICT},  // strong 0
    {IGNORE, IGNORE, IGNORE, CONFLICT, IGNORE},  // strong 1
}};

std::size_t table_index(IASMMDB::BIT_VALUE value) {
  const std::size_t index = static_cast<std::uint32_t>(value);
  LUMET_ASSERT(index < NUM_BIT_VALUES, "Should not reach here");
  return index;
}

// Gives any implementation of ASMM_IBITS the form of ASMM_BITS::UNCHECKED.
struct FOREIGN_BITS {
  IASMMDB::BIT_VALUE get_value(int index) const { return m_bits->get_value(index); }
  void set_value(int index, IASMMDB::BIT_VALUE value, bool used) const { m_bits->set_value(index, value, used); }

  ASMM_IBITS* m_bits;
};

// A bit vector whose words and size an inner loop keeps in registers. Unchecked, it is for positions that are known to
// lie inside.
template <bool IS_CHECKED>
class VECTOR_VIEW {
 public:
  explicit VECTOR_VIEW(const CVTL_BOOL_VECTOR& vector) : m_words(vector.words().data()), m_size(vector.size()) {}

  unsigned operator[](std::size_t position) const {
    if (IS_CHECKED && position >= m_size) [[unlikely]] {
      CVTL_BOOL_VECTOR::throw_out_of_range();
    }
    constexpr std::size_t WORD_BITS = CVTL_BOOL_VECTOR::WORD_BITS;
    return static_cast<unsigned>((m_words[position / WORD_BITS] >> (position % WORD_BITS)) & 1);
  }

 private:
  const std::uint64_t* m_words;
  std::size_t m_size;
};

// Stands in for the used mask of an attribute that has none.
struct ALL_USED {
  unsigned operator[](std::size_t /*position*/) const { return 1; }
};

// Which attribute is being converted, for the conflicts that it causes.
struct SOURCE {
  int m_block_index;
  int m_attribute_index;
  int m_value_index = -1;
};

[[gnu::cold]] void add_conflict(ASMM_CONFLICTS& conflicts, SOURCE source, int bit, IASMMDB::BIT_VALUE existing,
                                IASMMDB::BIT_VALUE offered) {
  conflicts.push_back({.m_block_index = source.m_block_index,
                       .m_attribute_index = source.m_attribute_index,
                       .m_value_index = source.m_value_index,
                       .m_bit_index = bit,
                       .m_existing_value = existing,
                       .m_new_value = offered});
}

// Writes one attribute to the named bits. The database has checked that a row's lists are equally long.
template <class BITS>
class ASMM_A2B_BITS {
 public:
  ASMM_A2B_BITS(BITS bits, ASMM_CONFLICTS& conflicts, SOURCE source)
      : m_bits(bits), m_conflicts(conflicts), m_source(source) {}

  // Goes on after a conflict.
  void custom_to_bits(std::span<const unsigned> bits, std::span<const IASMMDB::BIT_VALUE> values, bool used) const {
    for (std::size_t k = 0; k < bits.size(); ++k) {
      set_bit(static_cast<int>(bits[k]), values[k], used);
    }
  }

  // Stops at the first conflict.
  template <class VALUE, class USED_MASK>
  void direct_to_bits(std::span<const unsigned> bits, std::span<const unsigned> positions, VALUE value,
                      USED_MASK used) const {
    for (std::size_t k = 0; k < bits.size(); ++k) {
      const unsigned position = positions[k];
      const auto offered = static_cast<IASMMDB::BIT_VALUE>(IASMMDB::BIT_STRONG_0 + value[position]);
      if (!set_valid_bit(static_cast<int>(bits[k]), offered, used[position] != 0)) {
        m_conflicts.back().m_attribute_bit = static_cast<std::int32_t>(position);
        return;
      }
    }
  }

 private:
  // False when it appended a conflict.
  [[gnu::always_inline]] bool set_bit(int bit, IASMMDB::BIT_VALUE value, bool used) const {
    LUMET_ASSERT(static_cast<std::uint32_t>(value) < NUM_BIT_VALUES, "Should not reach here");
    return set_valid_bit(bit, value, used);
  }

  // For one of the five values.
  [[gnu::always_inline]] bool set_valid_bit(int bit, IASMMDB::BIT_VALUE value, bool used) const {
    const IASMMDB::BIT_VALUE existing = m_bits.get_value(bit);
    // Most bits have one attribute, and spare the table.
    const ACTION action =
        existing == IASMMDB::BIT_UNSET ? WRITE : TRANSITIONS[table_index(existing)][static_cast<std::size_t>(value)];
    if (action == WRITE) [[likely]] {
      m_bits.set_value(bit, value, used);
    } else if (action == CONFLICT) {
      add_conflict(m_conflicts, m_source, bit, existing, value);
    }
    return action != CONFLICT;
  }

  BITS m_bits;
  ASMM_CONFLICTS& m_conflicts;
  SOURCE m_source;
};

// The conversion of one block instance.
struct CONVERSION {
  template <class BITS>
  void run(const ASMMDB_ITYPE_A2B& table, BITS bits) const {
    int index = 0;
    for (const ASMMDB_ITYPE_A2B_ROW& row : table) {
      if (m_check_defined && !m_attributes.is_defined(index)) {
        warn("WARNING: %s:%s attribute is not defined\n", row);
      } else if (row.get_kind() == ASMMDB_ITYPE_A2B_ROW::CUSTOM) {
        convert_custom(index, row, bits);
      } else {
        LUMET_ASSERT(row.get_kind() == ASMMDB_ITYPE_A2B_ROW::DIRECT, "Should not reach here");
        convert_direct(index, row, bits);
      }
      ++index;
    }
  }

  template <class BITS>
  void convert_custom(int index, const ASMMDB_ITYPE_A2B_ROW& row, BITS bits) const {
    const ASMMDB_SYMBOL setting = m_attributes.get_enum(index);
    if (setting.is_null()) {
      warn_unset(row);
      return;
    }
    const int value_index = row.get_value_type().find_index(setting);
    msg_require(value_index >= 0, "value_index cannot be negative");
    const bool used = !m_is_listening || m_attributes.is_custom_used(index);
    const ASMM_A2B_BITS<BITS> target(bits, m_conflicts, {m_block_index, index, value_index});
    target.custom_to_bits(row.get_bit_indexes(), row.get_settings()[static_cast<std::size_t>(value_index)], used);
  }

  template <class BITS>
  void convert_direct(int index, const ASMMDB_ITYPE_A2B_ROW& row, BITS bits) const {
    const CVTL_BOOL_VECTOR& value = m_attributes.get_bits(index);
    if (value.empty()) {
      warn_unset(row);
      return;
    }
    const ASMM_A2B_BITS<BITS> target(bits, m_conflicts, {m_block_index, index});
    const CVTL_BOOL_VECTOR used = m_is_listening ? m_attributes.is_direct_used(index) : CVTL_BOOL_VECTOR();
    // The database has seen to it that the positions lie below the attribute's width.
    if (!used.empty()) {
      target.direct_to_bits(row.get_bit_indexes(), row.get_positions(), VECTOR_VIEW<true>(value),
                            VECTOR_VIEW<true>(used));
    } else if (value.size() < row.get_value_type().get_width()) {
      target.direct_to_bits(row.get_bit_indexes(), row.get_positions(), VECTOR_VIEW<true>(value), ALL_USED());
    } else {
      target.direct_to_bits(row.get_bit_indexes(), row.get_positions(), VECTOR_VIEW<false>(value), ALL_USED());
    }
  }

  void warn_unset(const ASMMDB_ITYPE_A2B_ROW& row) const { warn("Warning: Skipping Unset attribute %s:%s\n", row); }

  [[gnu::cold]] void warn(const char* format, const ASMMDB_ITYPE_A2B_ROW& row) const {
    asmmdb_get_iasmmdb().warn(
        MORVIK::fmt_sprintf(format, m_attributes.get_type().get_type().str(), row.get_name().str()));
  }

  const ASMM_IATTRIBUTES& m_attributes;
  ASMM_CONFLICTS& m_conflicts;
  int m_block_index;
  bool m_check_defined;
  bool m_is_listening;  // nobody but a listener looks at the used flags
};

class ASMM_A2BS final : public ASMM_IA2BS {
 public:
  void set_instance(ASMM_IINSTANCE& instance) override {
    m_blocks = &instance.get_type_factory().get_blocks();
    m_assembler = &instance.get_assembler();
  }

  void attributes_to_bits(const ASMM_IATTRIBUTES& attributes, ASMM_IBITS& bits, ASMM_CONFLICTS& conflicts,
                          bool check_defined) override {
    const ASMMDB_ITYPE_BITS& type_bits = bits.get_type();
    LUMET_ASSERT(attributes.get_type().get_type() == type_bits.get_type(), "type == type_bits.get_type()");
    const int block_index = get_block_index(type_bits.get_type());
    const ASMMDB_ITYPE_BLOCK& block = m_blocks->get(block_index);
    const CONVERSION conversion{attributes, conflicts, block_index, check_defined,
                                m_assembler->get_listener() != nullptr};
    // The table's bit indexes are known to be good only for bits of its own block type.
    auto* own_bits = lumet_exact_cast<ASMM_BITS>(bits);
    if (own_bits != nullptr && &type_bits == &block.get_bits()) {
      conversion.run(block.get_a2b(), own_bits->get_unchecked());
    } else {
      conversion.run(block.get_a2b(), FOREIGN_BITS{&bits});
    }
  }

  const std::vector<ASMMDB_SYMBOL>& get_bit_names_from_attribute_name(ASMMDB_SYMBOL block,
                                                                      ASMMDB_SYMBOL attribute) const override {
    return get_row(block, attribute).get_bit_names();
  }

  ASMMDB_SYMBOL get_custom_attribute_value(ASMMDB_SYMBOL block, ASMMDB_SYMBOL attribute,
                                           const std::vector<bool>& bits) override {
    return get_row(block, attribute).match_setting(bits);
  }

 private:
  int get_block_index(ASMMDB_SYMBOL block) const {
    const int block_index = m_blocks->find_index(block);
    LUMET_ASSERT(block_index != -1, "block_index != -1");
    return block_index;
  }

  const ASMMDB_ITYPE_A2B_ROW& get_row(ASMMDB_SYMBOL block, ASMMDB_SYMBOL attribute) const {
    const ASMMDB_ITYPE_A2B_ROW* row = m_blocks->get(get_block_index(block)).get_a2b().find(attribute);
    LUMET_ASSERT(row, "attribute_index != -1");
    return *row;
  }

  const ASMMDB_ITYPE_BLOCKS* m_blocks = nullptr;
  ASMM_IASSEMBLER* m_assembler = nullptr;
};

}  // namespace

std::unique_ptr<ASMM_IA2BS> lumet_create_a2bs() { return std::make_unique<ASMM_A2BS>(); }

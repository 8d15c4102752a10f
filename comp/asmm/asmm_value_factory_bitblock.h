// Bit blocks: the bits of one section, as views of bytes that somebody else owns.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "asmm_conflicts.h"
#include "asmm_ivalues.h"
#include "cvtl_bits.h"

// Stops with an internal error unless it is one of the five bit values.
void asmm_check_value(IASMMDB::BIT_VALUE value);

// A run of bits. It starts empty and is attached once; an index outside it is an internal error.
class ASMM_BITBUFFER {
 public:
  void attach(unsigned width, std::uint8_t* data);

  unsigned get_width() const { return m_width; }
  std::uint8_t* get_data() const { return m_data; }

  bool get(unsigned x) const {
    check(x);
    return cvtl_get_bit(m_data, x);
  }

  void set(unsigned x, bool value) {
    check(x);
    cvtl_set_bit(m_data, x, value);
  }

  void check(unsigned x) const {
    if (x >= m_width) [[unlikely]] {
      fail_outside(x);
    }
  }

 private:
  [[noreturn]] void fail_outside(unsigned x) const;

  unsigned m_width = 0;
  std::uint8_t* m_data = nullptr;
};

// The shape of a 2-D section: width0 addresses of width1 data bits. It starts empty and is set once.
class ASMM_SHAPE2D {
 public:
  void init(unsigned width0, unsigned width1);

  unsigned get_width0() const { return m_width0; }
  unsigned get_width1() const { return m_width1; }
  unsigned get_width() const { return m_width0 * m_width1; }

  // The bits of one data bit lie together, in the order of their addresses.
  unsigned get_offset(unsigned x0, unsigned x1) const;

 private:
  unsigned m_width0 = 0;
  unsigned m_width1 = 0;
};

// The rule by which a section takes a value. It checks neither offset nor value, and is passed by value so that an
// inner loop keeps it in registers.
struct ASMM_SECTION_WRITER {
  // The first value that is not unset defines the bit. False when a later strong value differs from it.
  bool offer(unsigned offset, IASMMDB::BIT_VALUE value) const {
    const unsigned byte = offset / 8;
    unsigned values = m_values[byte];
    unsigned defined = m_defined[byte];
    if (!offer_in_byte(values, defined, offset % 8, value)) {
      return false;
    }
    m_values[byte] = static_cast<std::uint8_t>(values);
    m_defined[byte] = static_cast<std::uint8_t>(defined);
    return true;
  }

  // The same for bit `shift` of a byte of values and its byte of defined marks.
  static bool offer_in_byte(unsigned& values, unsigned& defined, unsigned shift, IASMMDB::BIT_VALUE value) {
    return offer_code_in_byte(values, defined, shift, CODES[static_cast<std::size_t>(value)]);
  }

  // A value as a section takes it. A design's values follow no pattern, so they must not steer a branch: a compiler
  // turns a test of the value into one, and a table into none.
  enum CODE : std::uint8_t { WRITES_ONE = 1, DEFINES = 2, IS_STRONG = 4 };
  static constexpr std::array<std::uint8_t, 5> CODES{0, DEFINES, DEFINES | WRITES_ONE, DEFINES | IS_STRONG,
                                                     DEFINES | IS_STRONG | WRITES_ONE};

  static bool offer_code_in_byte(unsigned& values, unsigned& defined, unsigned shift, unsigned code) {
    const unsigned one = (code & WRITES_ONE) << shift;
    if (((defined >> shift) & 1) != 0) [[unlikely]] {
      return (code & IS_STRONG) == 0 || (values & (1U << shift)) == one;
    }
    const unsigned taken = ((code & DEFINES) >> 1) << shift;
    values = (values & ~taken) | one;
    defined |= taken;
    return true;
  }

  // Writes the bits from `offset` on, bit k of the masks being code bits WRITES_ONE and DEFINES of the k-th value,
  // when none of them is defined yet; else it writes nothing and says so. At most MAX_STRETCH bits.
  bool offer_stretch(unsigned offset, unsigned length, std::uint64_t ones, std::uint64_t defines) const {
    const unsigned byte = offset / 8;
    const unsigned shift = offset % 8;
    const unsigned num_bytes = cvtl_bytes_for_bits(shift + length);
    const std::uint64_t defined = load(m_defined + byte, num_bytes);
    if ((defined & (((std::uint64_t{1} << length) - 1) << shift)) != 0) {
      return false;
    }
    const std::uint64_t values = load(m_values + byte, num_bytes);
    store(m_values + byte, num_bytes, (values & ~(defines << shift)) | (ones << shift));
    store(m_defined + byte, num_bytes, defined | (defines << shift));
    return true;
  }

  static constexpr unsigned MAX_STRETCH = 56;  // so that a stretch and its place within a byte fit in 64 bits

  std::uint8_t* m_values;
  std::uint8_t* m_defined;

 private:
  // Byte i is bits 8i to 8i + 7.
  static std::uint64_t load(const std::uint8_t* bytes, unsigned num_bytes) {
    std::uint64_t word = 0;
    for (unsigned i = 0; i < num_bytes; ++i) {
      word |= std::uint64_t{bytes[i]} << (8 * i);
    }
    return word;
  }

  static void store(std::uint8_t* bytes, unsigned num_bytes, std::uint64_t word) {
    for (unsigned i = 0; i < num_bytes; ++i) {
      bytes[i] = static_cast<std::uint8_t>(word >> (8 * i));
    }
  }
};

// The same rule for a run of writes, most of which fall into the byte of the one before: it keeps that byte in
// registers, since a store and a load of the same byte would make each bit wait for the last. Whatever else reads or
// writes the section in between must come after store() and be followed by load().
class ASMM_SECTION_CURSOR {
 public:
  explicit ASMM_SECTION_CURSOR(ASMM_SECTION_WRITER section) : m_section(section) { load(); }

  // `code` is one of ASMM_SECTION_WRITER::CODES.
  bool offer_code(unsigned offset, unsigned code) {
    if (offset / 8 != m_byte) {
      store();
      m_byte = offset / 8;
      load();
    }
    return ASMM_SECTION_WRITER::offer_code_in_byte(m_values, m_defined, offset % 8, code);
  }

  void store() const {
    m_section.m_values[m_byte] = static_cast<std::uint8_t>(m_values);
    m_section.m_defined[m_byte] = static_cast<std::uint8_t>(m_defined);
  }

  void load() {
    m_values = m_section.m_values[m_byte];
    m_defined = m_section.m_defined[m_byte];
  }

 private:
  ASMM_SECTION_WRITER m_section;
  unsigned m_byte = 0;  // an attached section has it
  unsigned m_values = 0;
  unsigned m_defined = 0;
};

// Value bits with a defined mark for each, by linear offset: what 1-D and 2-D blocks have in common.
class ASMM_DEFINED_BITBLOCK : public ASMM_IBITDATA {
 public:
  bool is_attached() const { return m_values.get_data() != nullptr; }

  // False, and `value` is untouched, for a bit that is not defined.
  bool get_by_offset(unsigned offset, bool& value) const;

  // The value bit, defined or not.
  bool get_raw(unsigned offset) const { return m_values.get(offset); }

  // Overwrites the bit and marks it defined.
  void overwrite(unsigned offset, bool value);

  // Writes by the rule of ASMM_SECTION_WRITER. True when it appended a conflict.
  bool set_by_offset(ASMM_CONFLICTS* conflicts, unsigned offset, IASMMDB::BIT_VALUE value);

  ASMM_SECTION_WRITER get_writer() { return {m_values.get_data(), m_defined.get_data()}; }

 protected:
  ~ASMM_DEFINED_BITBLOCK() = default;

  void attach_buffers(unsigned width, std::uint8_t* values, std::uint8_t* defined);
  unsigned get_bit_count() const { return m_values.get_width(); }

 private:
  ASMM_BITBUFFER m_values;
  ASMM_BITBUFFER m_defined;
};

class ASMM_DEFINED_BITBLOCK1D final : public ASMM_DEFINED_BITBLOCK {
 public:
  void attach(unsigned width, std::uint8_t* values, std::uint8_t* defined) { attach_buffers(width, values, defined); }

  unsigned get_width0() const override { return get_bit_count(); }
  unsigned get_width1() const override { return 1; }
  bool get_bit(int x, int /*x1*/, bool& value) const override { return get_by_offset(static_cast<unsigned>(x), value); }
};

class ASMM_DEFINED_BITBLOCK2D final : public ASMM_DEFINED_BITBLOCK {
 public:
  void attach(unsigned width0, unsigned width1, std::uint8_t* values, std::uint8_t* defined);

  unsigned get_width0() const override { return m_shape.get_width0(); }
  unsigned get_width1() const override { return m_shape.get_width1(); }

  // Of data bit x1 at address x0.
  bool get_bit(int x0, int x1, bool& value) const override {
    return get_by_offset(m_shape.get_offset(static_cast<unsigned>(x0), static_cast<unsigned>(x1)), value);
  }

 private:
  ASMM_SHAPE2D m_shape;
};

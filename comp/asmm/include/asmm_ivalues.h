// The values of one block instance: its attributes, its named bits and its addressable bits. Index i of a value is
// index i of its type. In the values that lumet makes, an index outside the type throws std::out_of_range.
#pragma once

#include "asmmdb_block.h"
#include "cvtl_bool_vector.h"
#include "export_sys.h"

// A read view of the bits of one section. It belongs to the object that handed it out.
class CORVANE_EXPORT ASMM_IBITDATA {
 public:
  // The bits of a 1-D section, or the addresses of a 2-D one.
  virtual unsigned get_width0() const = 0;

  // 1 for a 1-D section, or the data bits of a 2-D one.
  virtual unsigned get_width1() const = 0;

  // False, and `value` is untouched, for a bit that was never written.
  virtual bool get_bit(int x0, int x1, bool& value) const = 0;

 protected:
  ~ASMM_IBITDATA() = default;
};

// An attribute is an enumeration ("custom") or a bit vector ("direct"); asking one as the other is an internal error.
class CORVANE_EXPORT ASMM_IATTRIBUTES {
 public:
  virtual ~ASMM_IATTRIBUTES() = default;

  virtual const ASMMDB_ITYPE_ATTRIBUTES& get_type() const = 0;
  virtual bool is_defined(int index) const = 0;

  // 0 when unset.
  virtual ASMMDB_SYMBOL get_enum(int index) const = 0;
  virtual void set_enum(int index, ASMMDB_SYMBOL value) = 0;

  // Empty when unset. Setting a vector of another size is an input error.
  virtual const CVTL_BOOL_VECTOR& get_bits(int index) const = 0;
  virtual void set_bits(int index, const CVTL_BOOL_VECTOR& bits) = 0;

  // The used flags that a bit listener hears with the attribute's bits; they are asked only while one is set. An empty
  // vector means that every bit is used.
  virtual bool is_custom_used(int index) const = 0;
  virtual CVTL_BOOL_VECTOR is_direct_used(int index) const = 0;
};

// Named bits, each with a value and a used flag. They start unset and used.
class CORVANE_EXPORT ASMM_IBITS {
 public:
  virtual ~ASMM_IBITS() = default;

  virtual const ASMMDB_ITYPE_BITS& get_type() const = 0;

  // True only for a strong 1.
  virtual bool get_bit(int index) const = 0;

  // Writes a strong value and leaves the used flag.
  virtual void set_bit(int index, bool value) = 0;

  virtual bool is_used(int index) const = 0;

  // Gives every bit the value and leaves the used flags.
  virtual void init(IASMMDB::BIT_VALUE value) = 0;

  virtual IASMMDB::BIT_VALUE get_value(int index) const = 0;
  virtual void set_value(int index, IASMMDB::BIT_VALUE value, bool used) = 0;
};

// Addressable bits: the same bits at their positions in the block's own footprint.
class CORVANE_EXPORT ASMM_IABITS {
 public:
  virtual ~ASMM_IABITS() = default;

  virtual const ASMMDB_ITYPE_ABITS& get_type() const = 0;

  // False for a bit that was never written.
  virtual bool get_bit(int index) const = 0;
  virtual void set_bit(int index, bool value) = 0;

  // A kind outside the footprint is an internal error.
  virtual const ASMM_IBITDATA& get_data(IASMMDB_PARSE_SECTION_TYPE nspace) const = 0;
};

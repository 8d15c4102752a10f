/*
 * Writes assembly data to a stream as readable text, through overloads of one operator. Bits and
 * attributes are walked by index: the type gives the name, and the object gives the value at that
 * same index. Each overload returns the stream, so calls chain, and nothing is kept between calls.
 */
#include <ostream>

#include "asmm_printers.h"
#include "lumet_module.h"

LUMET_MODULE("lumet_util");

namespace {

char digit(bool bit) { return bit ? '1' : '0'; }

// As a Verilog literal: the highest position comes first.
void print_vector(std::ostream& out, const CVTL_BOOL_VECTOR& bits) {
  out << bits.size() << "'b";
  // Counts down from the size and tests before subtracting, as the index is unsigned. Three bits
  // with only position 0 set print as 3'b001, and an empty vector as 0'b.
  for (std::size_t position = bits.size(); position > 0; --position) {
    out << digit(bits[position - 1]);
  }
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const ASMM_IBITDATA& data) {
  const int rows = static_cast<int>(data.get_width0());
  const int columns = static_cast<int>(data.get_width1());
  // A 1-D block counts as one column, so it too is headed "2D". Its bits share one line.
  out << (columns != 0 ? 2 : 1) << "D(" << rows << ',' << columns << ") {\n";
  // A position for which get_bit returns false prints as X, whatever it left in value.
  const auto character = [&](int row, int column) {
    bool value = false;
    return data.get_bit(row, column, value) ? digit(value) : 'X';
  };
  // Column 0 is printed outside the inner loop, so a row still gives one character when the column
  // count is 0.
  for (int row = 0; row < rows; ++row) {
    out << character(row, 0);
    for (int column = 1; column < columns; ++column) {
      out << character(row, column);
    }
    if (columns > 1) {
      out << '\n';
    }
  }
  return out << '}';
}

std::ostream& operator<<(std::ostream& out, const ASMM_IBITS& bits) {
  const ASMMDB_ITYPE_BITS& type = bits.get_type();
  for (int index = 0; index < type.size(); ++index) {
    out << type.get(index).get_name() << " = " << bits.get_bit(index) << '\n';
  }
  return out;
}

std::ostream& operator<<(std::ostream& out, const ASMM_IATTRIBUTES& attributes) {
  const ASMMDB_ITYPE_ATTRIBUTES& type = attributes.get_type();
  for (int index = 0; index < type.size(); ++index) {
    const ASMMDB_ITYPE_ATTRIBUTE& attribute = type.get(index);
    out << attribute.get_name() << " = ";
    switch (attribute.get_value_type().get_kind()) {
      case ASMMDB_ITYPE_AVALUE::ENUMERATION:
        out << attributes.get_enum(index);
        break;
      case ASMMDB_ITYPE_AVALUE::BIT_VECTOR:
        print_vector(out, attributes.get_bits(index));
        break;
      // Reached by a kind with no printed form here, after the name has already gone out.
      default:
        LUMET_FAIL("Illegal Usage");
    }
    out << '\n';
  }
  return out;
}

std::ostream& operator<<(std::ostream& out, const ASMM_IABITS& abits) {
  for (const IASMMDB::NSPACE_TYPE nspace : abits.get_type().get_bounds().get_nspaces()) {
    out << ASMMDB_TYPE_NSPACE(nspace).str() << ":\n" << abits.get_data(nspace);
  }
  return out;
}

std::ostream& operator<<(std::ostream& out, const ASMM_IDEVICE& /*device*/) { return out; }

/*
 * Turns a path-like query, such as /devices/D/blocks, into one call on the object that writes the
 * answer. A table pairs patterns with small functions; at construction its rows are wrapped as
 * action objects and registered with a pattern set in table order. For a query, the printer first
 * stores the output stream and the query text, then asks the set for a match, and the chosen
 * action passes the matched tokens on as text or integers. That order matters, because the answer
 * goes to the stored stream. When no row fits, a separate action writes the help text.
 */
#include "scripting/asm2_url.h"

#include <array>
#include <deque>
#include <memory>

#include "scripting/asm2_pattern_set.h"
#include "scripting/asm2_url_print.h"
#include "support/asm2_module.h"

ASM2_MODULE("asm2_url");

namespace {

// Written by no_match after its heading. Nothing derives this text from PATTERNS, so a pattern
// that is added or changed there has to be changed here by hand.
constexpr std::string_view HELP = R"(  /devices
  /parts
  /devices/DEVICE[/blocks | /dimensions | /info | /json | /parts]
  /devices/DEVICE/BLOCK_TYPE[/attributes | /bits | /uids | /aliases | /abits]
  /devices/DEVICE/UID/addrs[/BIT]
  /devices/DEVICE[/SECTOR_KIND/X/Y]/SECTION/OFFSET
  /devices/DEVICE[/SECTOR_KIND/X/Y]/SECTION/DATA/ADDRESS
  /sof/HANDLE
  /sof/HANDLE/UID[/attributes[/ATTRIBUTE] | /bits[/BIT]]
  /sof/HANDLE[/SECTOR_KIND/X/Y]/SECTION/OFFSET
  /sof/HANDLE[/SECTOR_KIND/X/Y]/SECTION/DATA/ADDRESS
  /metadata/HANDLE[/FIELD])";

// Each action hands the tokens of its pattern to one print operation.
namespace ASM2_URL_ACTIONS {

using PRINT = ASM2_IURL_PRINT&;
using MATCH = const ASM2_IMATCH&;
using FUNCTION = void (*)(PRINT, MATCH);
constexpr int NO_HANDLE = ASM2_IURL_PRINT::NO_HANDLE;

void A1_1(PRINT p, MATCH /*m*/) { p.print_devices(); }
void A1_2(PRINT p, MATCH /*m*/) { p.print_parts(); }

void A2_1(PRINT p, MATCH m) { p.print_device(m.text(0)); }
void A2_2(PRINT p, MATCH m) { p.print_device_blocks(m.text(0)); }
void A2_3(PRINT p, MATCH m) { p.print_device_dimensions(m.text(0)); }
void A2_4(PRINT p, MATCH m) { p.print_device_info(m.text(0)); }
void A2_5(PRINT p, MATCH m) { p.print_device_json(m.text(0)); }
void A2_6(PRINT p, MATCH m) { p.print_device_parts(m.text(0)); }

void A3_1(PRINT p, MATCH m) { p.print_block(m.text(0), m.text(1)); }
void A3_2(PRINT p, MATCH m) { p.print_block_attributes(m.text(0), m.text(1)); }
void A3_3(PRINT p, MATCH m) { p.print_block_bits(m.text(0), m.text(1)); }
void A3_4(PRINT p, MATCH m) { p.print_block_uids(m.text(0), m.text(1)); }
void A3_5(PRINT p, MATCH m) { p.print_block_aliases(m.text(0), m.text(1)); }
void A3_6(PRINT p, MATCH m) { p.print_block_abits(m.text(0), m.text(1)); }

void A4_1(PRINT p, MATCH m) { p.print_uid(m.text(0), NO_HANDLE, m.text(1)); }
// The flag true asks for bits rather than attributes, and the null name asks for all of them.
void A4_2(PRINT p, MATCH m) { p.print_uid(m.text(0), NO_HANDLE, m.text(1), true, nullptr); }
void A4_3(PRINT p, MATCH m) { p.print_uid(m.text(0), NO_HANDLE, m.text(1), true, m.text(2)); }

// A query without a sector means sector core at 0, 0. In /devices/D/cram/12, text(1) is cram and
// value(2) is the offset 12.
void A5_1(PRINT p, MATCH m) { p.print_sector_1d(m.text(0), NO_HANDLE, "core", 0, 0, m.text(1), m.value(2)); }
void A5_2(PRINT p, MATCH m) {
  p.print_sector_2d(m.text(0), NO_HANDLE, "core", 0, 0, m.text(1), m.value(2), m.value(3));
}
void A5_3(PRINT p, MATCH m) {
  p.print_sector_1d(m.text(0), NO_HANDLE, m.text(1), m.value(2), m.value(3), m.text(4), m.value(5));
}
// Tokens are numbered from 0 by wildcard, not by path part. In /devices/D/core/1/2/cram/3/40,
// text(1) is core, values 2 and 3 are 1 and 2, text(4) is cram, and values 5 and 6 are 3 and 40.
void A5_4(PRINT p, MATCH m) {
  p.print_sector_2d(m.text(0), NO_HANDLE, m.text(1), m.value(2), m.value(3), m.text(4), m.value(5), m.value(6));
}

void A6_1(PRINT p, MATCH m) { p.print_sof(m.value(0)); }
// The overload without a flag means all bits, so /sof/3/U gives the same answer as /sof/3/U/bits.
void A6_2(PRINT p, MATCH m) { p.print_uid(nullptr, m.value(0), m.text(1)); }
void A6_3(PRINT p, MATCH m) { p.print_uid(nullptr, m.value(0), m.text(1), false, nullptr); }
void A6_4(PRINT p, MATCH m) { p.print_uid(nullptr, m.value(0), m.text(1), false, m.text(2)); }
void A6_5(PRINT p, MATCH m) { p.print_uid(nullptr, m.value(0), m.text(1), true, nullptr); }
void A6_6(PRINT p, MATCH m) { p.print_uid(nullptr, m.value(0), m.text(1), true, m.text(2)); }

void A7_1(PRINT p, MATCH m) { p.print_sector_2d(nullptr, m.value(0), "core", 0, 0, m.text(1), m.value(2), m.value(3)); }
void A7_2(PRINT p, MATCH m) { p.print_sector_1d(nullptr, m.value(0), "core", 0, 0, m.text(1), m.value(2)); }
void A7_3(PRINT p, MATCH m) {
  p.print_sector_2d(nullptr, m.value(0), m.text(1), m.value(2), m.value(3), m.text(4), m.value(5), m.value(6));
}
void A7_4(PRINT p, MATCH m) {
  p.print_sector_1d(nullptr, m.value(0), m.text(1), m.value(2), m.value(3), m.text(4), m.value(5));
}

void A8_1(PRINT p, MATCH m) { p.print_metadata_fields(m.value(0)); }
void A8_2(PRINT p, MATCH m) { p.print_metadata_field(m.value(0), m.text(1)); }

// Has no row in PATTERNS: it is registered apart, as the action for a query that fits none of
// them.
void NM(PRINT p, MATCH /*m*/) { p.no_match(); }

struct ROW {
  const char* pattern;
  FUNCTION function;
};

// Of two patterns that match, the earlier wins.
constexpr std::array PATTERNS{
    ROW{"/devices", A1_1},
    ROW{"/parts", A1_2},
    ROW{"/devices/~S", A2_1},
    ROW{"/devices/~S/blocks", A2_2},
    ROW{"/devices/~S/dimensions", A2_3},
    ROW{"/devices/~S/info", A2_4},
    ROW{"/devices/~S/json", A2_5},
    ROW{"/devices/~S/parts", A2_6},
    ROW{"/devices/~S/~S", A3_1},
    ROW{"/devices/~S/~S/attributes", A3_2},
    ROW{"/devices/~S/~S/bits", A3_3},
    ROW{"/devices/~S/~S/uids", A3_4},
    ROW{"/devices/~S/~S/aliases", A3_5},
    ROW{"/devices/~S/~S/abits", A3_6},
    // The same pattern as a block type's, which therefore always wins.
    ROW{"/devices/~S/~S", A4_1},
    ROW{"/devices/~S/~S/addrs", A4_2},
    ROW{"/devices/~S/~S/addrs/~A", A4_3},
    ROW{"/devices/~S/~S/~I/~I", A5_2},
    ROW{"/devices/~S/~S/~I", A5_1},
    ROW{"/devices/~S/~S/~I/~I/~S/~I/~I", A5_4},
    ROW{"/devices/~S/~S/~I/~I/~S/~I", A5_3},
    ROW{"/sof/~I", A6_1},
    ROW{"/sof/~I/~S", A6_2},
    ROW{"/sof/~I/~S/attributes", A6_3},
    ROW{"/sof/~I/~S/attributes/~A", A6_4},
    ROW{"/sof/~I/~S/bits", A6_5},
    ROW{"/sof/~I/~S/bits/~A", A6_6},
    ROW{"/sof/~I/~S/~I/~I", A7_1},
    ROW{"/sof/~I/~S/~I", A7_2},
    ROW{"/sof/~I/~S/~I/~I/~S/~I/~I", A7_3},
    ROW{"/sof/~I/~S/~I/~I/~S/~I", A7_4},
    ROW{"/metadata/~I", A8_1},
    ROW{"/metadata/~I/~S", A8_2},
};

// Binds one table function to the print object, since a plain function pointer cannot carry the
// object that it is to write through.
class A final : public ASM2_IACTION {
 public:
  A(PRINT print, FUNCTION function) : m_print(print), m_function(function) {}

  void action(ASM2_IMATCH& match) override { m_function(m_print, match); }

 private:
  PRINT m_print;
  FUNCTION m_function;
};

}  // namespace ASM2_URL_ACTIONS

class ASM2_URL_PATTERNS {
 public:
  explicit ASM2_URL_PATTERNS(ASM2_IURL_PRINT& print) {
    for (const auto& [pattern, function] : ASM2_URL_ACTIONS::PATTERNS) {
      // The set receives a reference to the action just stored, so the action has to live in
      // m_actions and not in a local variable.
      m_set->add_pattern(pattern, m_actions.emplace_back(print, function));
    }
    m_set->set_no_match(m_actions.emplace_back(print, ASM2_URL_ACTIONS::NM));
  }

  bool match(const char* query) { return m_set->match(query); }

 private:
  // A deque, because emplace_back leaves references to its existing elements valid. A vector would
  // move the actions as it grows, and those already registered would dangle.
  std::deque<ASM2_URL_ACTIONS::A> m_actions;
  // Declared after the actions, so it is destroyed before them and never outlives what it was
  // given.
  std::unique_ptr<ASM2_IPATTERN_SET> m_set{vantor_create_ipattern_set()};
};

class ASM2_URL_PRINTER final : public ASM2_IURL_PRINTER {
 public:
  explicit ASM2_URL_PRINTER(ASM2_ISTATE& state) : m_print(state, HELP), m_patterns(m_print) {}

  bool fprint(std::ostream* out, const char* query) override {
    // Has to come before the match, which runs the action at once: the stream pointer is null
    // before the first query and would otherwise still be the previous one.
    m_print.begin_query(out, query);
    return m_patterns.match(query);
  }

 private:
  // Declared before m_patterns, whose constructor stores references to it in its actions.
  ASM2_URL_PRINT m_print;
  ASM2_URL_PATTERNS m_patterns;
};

}  // namespace

ASM2_IURL_PRINTER* vantor_create_iurl_printer(ASM2_ISTATE& state) {
  return std::make_unique<ASM2_URL_PRINTER>(state).release();
}

void ASM2_URL_PRINT::no_match() {
  *m_out << "print(" << m_query << ") failed to find a matching pattern\nAvailable Patterns:\n" << m_help << '\n';
}

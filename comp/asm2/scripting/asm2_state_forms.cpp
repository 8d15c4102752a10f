// The scripting operations that are only other forms of more general ones.

#include <iostream>

#include "asm2_iscripting0.h"
#include "support/asm2_module.h"

// Implements the convenience operations by forwarding to the general ones of the same class, and
// keeps no state of its own. Forms that take a section address first turn it into a
// DEVICE_POSITION, then pass that position to is_bit_defined, get_bit or set_bit. Forms without
// sector arguments fill in the CORE sector at 0, 0 and call the longer overload of the same name.
// A short call can thus pass through two layers before it reaches a general operation, whose
// result comes back unchanged.
ASM2_MODULE("asm2_state");

namespace {

using DEVICE_POSITION = ASM2_ISCRIPTING0::DEVICE_POSITION;

constexpr POF_SECTOR_TYPE CORE = POF_SECTOR_TYPE::CORE;
// Default-constructed symbol, passed as the tile wherever the caller has no tile argument to give.
constexpr ASMMDB_SYMBOL NO_TILE;

// The values of get_device_width's `which`.
constexpr int DATA_WIDTH = 0;
// These two must stay in step with how get_device_width reads its argument, as it takes a plain
// int and the compiler cannot catch a mismatch.
constexpr int ADDRESS_WIDTH = 1;

}  // namespace

// Prints the position through the ASMMDB_TYPE_DPOS output operator, so both types look the same in
// a stream. It stands outside the unnamed namespace so that other source files can link to it.
std::ostream& operator<<(std::ostream& out, DEVICE_POSITION position) {
  return out << ASMMDB_TYPE_DPOS(position.get_dpos());
}

// Shares fprint's formatting and result; only the stream is fixed, to standard output.
bool ASM2_ISCRIPTING0::print(const char* path) { return fprint(std::cout, path); }

// By section and address.

int ASM2_ISCRIPTING0::get_max_cram_bdata(int handle, POF_SECTOR_TYPE kind, int x, int y, ASMMDB_SYMBOL tile) {
  // The width is handed back as get_device_width reports it. Nothing is subtracted here to turn a
  // width into a highest index, so callers must not assume that from the method's name.
  return get_device_width(handle, kind, x, y, SECTION::CRAM, DATA_WIDTH, tile);
}

int ASM2_ISCRIPTING0::get_max_cram_badd(int handle, POF_SECTOR_TYPE kind, int x, int y, ASMMDB_SYMBOL tile) {
  return get_device_width(handle, kind, x, y, SECTION::CRAM, ADDRESS_WIDTH, tile);
}

int ASM2_ISCRIPTING0::get_max_eram_badd(int handle, POF_SECTOR_TYPE kind, int x, int y, ASMMDB_SYMBOL tile) {
  // ERAM is addressed in two dimensions like CRAM, so it also has a separate address width.
  return get_device_width(handle, kind, x, y, SECTION::ERAM, ADDRESS_WIDTH, tile);
}

int ASM2_ISCRIPTING0::get_max_eram_bdata(int handle, POF_SECTOR_TYPE kind, int x, int y, ASMMDB_SYMBOL tile) {
  return get_device_width(handle, kind, x, y, SECTION::ERAM, DATA_WIDTH, tile);
}

int ASM2_ISCRIPTING0::get_max_cff_offset(int handle, POF_SECTOR_TYPE kind, int x, int y, ASMMDB_SYMBOL tile) {
  // CFF bits are addressed by a single offset, so the data width alone gives the extent and there
  // is no address counterpart.
  return get_device_width(handle, kind, x, y, SECTION::CFF, DATA_WIDTH, tile);
}

int ASM2_ISCRIPTING0::get_max_mcu_offset(int handle, POF_SECTOR_TYPE kind, int x, int y, ASMMDB_SYMBOL tile) {
  // MCU follows the same single-offset scheme as CFF.
  return get_device_width(handle, kind, x, y, SECTION::MCU, DATA_WIDTH, tile);
}

bool ASM2_ISCRIPTING0::is_bit_defined_at_address_cram(int handle, POF_SECTOR_TYPE kind, int x, int y, int bdata,
                                                      int badd, ASMMDB_SYMBOL tile) {
  // The same handle, sector and tile go to both steps, so the position is used in the sector it
  // was worked out for. The position is not tested in between: an address outside the section is
  // left to the two general operations.
  const DEVICE_POSITION position = get_bit_address_2d(handle, kind, x, y, SECTION::CRAM, bdata, badd, tile);
  return is_bit_defined(handle, kind, x, y, position, tile);
}

bool ASM2_ISCRIPTING0::get_bit_at_address_cram(int handle, POF_SECTOR_TYPE kind, int x, int y, int bdata, int badd,
                                               ASMMDB_SYMBOL tile) {
  // bdata comes before badd throughout. Both are int, so swapping them would compile and address a
  // different bit.
  const DEVICE_POSITION position = get_bit_address_2d(handle, kind, x, y, SECTION::CRAM, bdata, badd, tile);
  return get_bit(handle, kind, x, y, position, tile);
}

bool ASM2_ISCRIPTING0::set_bit_at_address_cram(int handle, POF_SECTOR_TYPE kind, int x, int y, int bdata, int badd,
                                               bool value, ASMMDB_SYMBOL tile) {
  const DEVICE_POSITION position = get_bit_address_2d(handle, kind, x, y, SECTION::CRAM, bdata, badd, tile);
  // The value goes before the tile in the set forms, and the returned bool is whatever set_bit
  // reports.
  return set_bit(handle, kind, x, y, position, value, tile);
}

bool ASM2_ISCRIPTING0::is_bit_defined_at_address_eram(int handle, POF_SECTOR_TYPE kind, int x, int y, int bdata,
                                                      int badd, ASMMDB_SYMBOL tile) {
  // Differs from the CRAM form in the section alone; a change to the address handling of one most
  // likely belongs in the other too.
  const DEVICE_POSITION position = get_bit_address_2d(handle, kind, x, y, SECTION::ERAM, bdata, badd, tile);
  return is_bit_defined(handle, kind, x, y, position, tile);
}

bool ASM2_ISCRIPTING0::get_bit_at_address_eram(int handle, POF_SECTOR_TYPE kind, int x, int y, int bdata, int badd,
                                               ASMMDB_SYMBOL tile) {
  const DEVICE_POSITION position = get_bit_address_2d(handle, kind, x, y, SECTION::ERAM, bdata, badd, tile);
  return get_bit(handle, kind, x, y, position, tile);
}

bool ASM2_ISCRIPTING0::set_bit_at_address_eram(int handle, POF_SECTOR_TYPE kind, int x, int y, int bdata, int badd,
                                               bool value, ASMMDB_SYMBOL tile) {
  // The section is used only to find the position. set_bit receives no section, so the position
  // has to carry that information.
  const DEVICE_POSITION position = get_bit_address_2d(handle, kind, x, y, SECTION::ERAM, bdata, badd, tile);
  return set_bit(handle, kind, x, y, position, value, tile);
}

bool ASM2_ISCRIPTING0::is_bit_defined_at_address_cff(int handle, POF_SECTOR_TYPE kind, int x, int y, int offset,
                                                     ASMMDB_SYMBOL tile) {
  // With one offset in place of a data and address pair, the one-dimensional conversion is used.
  const DEVICE_POSITION position = get_bit_address_1d(handle, kind, x, y, SECTION::CFF, offset, tile);
  return is_bit_defined(handle, kind, x, y, position, tile);
}

bool ASM2_ISCRIPTING0::get_bit_at_address_cff(int handle, POF_SECTOR_TYPE kind, int x, int y, int offset,
                                              ASMMDB_SYMBOL tile) {
  const DEVICE_POSITION position = get_bit_address_1d(handle, kind, x, y, SECTION::CFF, offset, tile);
  return get_bit(handle, kind, x, y, position, tile);
}

bool ASM2_ISCRIPTING0::set_bit_at_address_cff(int handle, POF_SECTOR_TYPE kind, int x, int y, int offset, bool value,
                                              ASMMDB_SYMBOL tile) {
  // The offset is an int and the value a bool, which convert to each other silently, so their
  // order in a call deserves care.
  const DEVICE_POSITION position = get_bit_address_1d(handle, kind, x, y, SECTION::CFF, offset, tile);
  return set_bit(handle, kind, x, y, position, value, tile);
}

bool ASM2_ISCRIPTING0::is_bit_defined_at_address_mcu(int handle, POF_SECTOR_TYPE kind, int x, int y, int offset,
                                                     ASMMDB_SYMBOL tile) {
  // The MCU forms repeat the CFF steps with another section, and the offset counts within that
  // section.
  const DEVICE_POSITION position = get_bit_address_1d(handle, kind, x, y, SECTION::MCU, offset, tile);
  return is_bit_defined(handle, kind, x, y, position, tile);
}

bool ASM2_ISCRIPTING0::get_bit_at_address_mcu(int handle, POF_SECTOR_TYPE kind, int x, int y, int offset,
                                              ASMMDB_SYMBOL tile) {
  const DEVICE_POSITION position = get_bit_address_1d(handle, kind, x, y, SECTION::MCU, offset, tile);
  return get_bit(handle, kind, x, y, position, tile);
}

bool ASM2_ISCRIPTING0::set_bit_at_address_mcu(int handle, POF_SECTOR_TYPE kind, int x, int y, int offset, bool value,
                                              ASMMDB_SYMBOL tile) {
  const DEVICE_POSITION position = get_bit_address_1d(handle, kind, x, y, SECTION::MCU, offset, tile);
  return set_bit(handle, kind, x, y, position, value, tile);
}

bool ASM2_ISCRIPTING0::is_bit_defined_routing(int handle, POF_SECTOR_TYPE kind, int x, int y, unsigned routing_bit,
                                              ASMMDB_SYMBOL tile) {
  // A routing bit is a single number although CRAM has two dimensions, so the offset form of the
  // two-dimensional conversion works out the position. The routing forms must pass the same flag,
  // false, or they would not be sure to agree on which bit a number means.
  const DEVICE_POSITION position =
      get_bit_address_2d_offset(handle, kind, x, y, SECTION::CRAM, false, routing_bit, tile);
  return is_bit_defined(handle, kind, x, y, position, tile);
}

bool ASM2_ISCRIPTING0::get_bit_routing(int handle, POF_SECTOR_TYPE kind, int x, int y, unsigned routing_bit,
                                       ASMMDB_SYMBOL tile) {
  // Uses the same conversion as is_bit_defined_routing, so a caller can ask whether a routing bit
  // is defined and then read it by the same number.
  const DEVICE_POSITION position =
      get_bit_address_2d_offset(handle, kind, x, y, SECTION::CRAM, false, routing_bit, tile);
  return get_bit(handle, kind, x, y, position, tile);
}

bool ASM2_ISCRIPTING0::set_bit_routing(int handle, POF_SECTOR_TYPE kind, int x, int y, unsigned routing_bit, bool value,
                                       ASMMDB_SYMBOL tile) {
  // The number is unsigned here and in the conversion, so a negative int given by a caller arrives
  // as a very large offset.
  const DEVICE_POSITION position =
      get_bit_address_2d_offset(handle, kind, x, y, SECTION::CRAM, false, routing_bit, tile);
  return set_bit(handle, kind, x, y, position, value, tile);
}

// In the first CORE sector.

int ASM2_ISCRIPTING0::get_device_width(int handle, SECTION section, int which) {
  // The full argument list, tile included, selects the longer overload. Leaving out the sector
  // arguments would make this method call itself.
  return get_device_width(handle, CORE, 0, 0, section, which, NO_TILE);
}

DEVICE_POSITION ASM2_ISCRIPTING0::get_bit_address_2d(int handle, SECTION section, int bdata, int badd) {
  return get_bit_address_2d(handle, CORE, 0, 0, section, bdata, badd, NO_TILE);
}

DEVICE_POSITION ASM2_ISCRIPTING0::get_bit_address_2d_offset(int handle, SECTION section, bool flag, unsigned offset) {
  // Flag and offset are passed through as given, unlike in the routing forms, which fix the flag
  // to false.
  return get_bit_address_2d_offset(handle, CORE, 0, 0, section, flag, offset, NO_TILE);
}

DEVICE_POSITION ASM2_ISCRIPTING0::get_bit_address_1d(int handle, SECTION section, int offset) {
  return get_bit_address_1d(handle, CORE, 0, 0, section, offset, NO_TILE);
}

bool ASM2_ISCRIPTING0::is_bit_defined(int handle, DEVICE_POSITION position) {
  // The position should come from a conversion for this same sector, such as the short
  // get_bit_address_2d or get_bit_address_1d.
  return is_bit_defined(handle, CORE, 0, 0, position, NO_TILE);
}

bool ASM2_ISCRIPTING0::get_bit(int handle, DEVICE_POSITION position) {
  return get_bit(handle, CORE, 0, 0, position, NO_TILE);
}

bool ASM2_ISCRIPTING0::set_bit(int handle, DEVICE_POSITION position, bool value) {
  // The value moves from last place in the short form to just before the tile in the long one.
  return set_bit(handle, CORE, 0, 0, position, value, NO_TILE);
}

// Goes through the long form of the same name rather than straight to get_device_width, so the
// choice of section and dimension is made in one place.
int ASM2_ISCRIPTING0::get_max_cram_bdata(int handle) { return get_max_cram_bdata(handle, CORE, 0, 0, NO_TILE); }

int ASM2_ISCRIPTING0::get_max_cram_badd(int handle) { return get_max_cram_badd(handle, CORE, 0, 0, NO_TILE); }

int ASM2_ISCRIPTING0::get_max_eram_badd(int handle) { return get_max_eram_badd(handle, CORE, 0, 0, NO_TILE); }

int ASM2_ISCRIPTING0::get_max_eram_bdata(int handle) { return get_max_eram_bdata(handle, CORE, 0, 0, NO_TILE); }

int ASM2_ISCRIPTING0::get_max_cff_offset(int handle) { return get_max_cff_offset(handle, CORE, 0, 0, NO_TILE); }

int ASM2_ISCRIPTING0::get_max_mcu_offset(int handle) { return get_max_mcu_offset(handle, CORE, 0, 0, NO_TILE); }

bool ASM2_ISCRIPTING0::is_bit_defined_at_address_cram(int handle, int bdata, int badd) {
  return is_bit_defined_at_address_cram(handle, CORE, 0, 0, bdata, badd, NO_TILE);
}

bool ASM2_ISCRIPTING0::get_bit_at_address_cram(int handle, int bdata, int badd) {
  // For bdata 5 and badd 7, the long form receives CORE, 0, 0, 5, 7 and NO_TILE, asks
  // get_bit_address_2d for the CRAM position of 5, 7, and gives that position to get_bit.
  return get_bit_at_address_cram(handle, CORE, 0, 0, bdata, badd, NO_TILE);
}

bool ASM2_ISCRIPTING0::set_bit_at_address_cram(int handle, int bdata, int badd, bool value) {
  return set_bit_at_address_cram(handle, CORE, 0, 0, bdata, badd, value, NO_TILE);
}

bool ASM2_ISCRIPTING0::is_bit_defined_at_address_eram(int handle, int bdata, int badd) {
  return is_bit_defined_at_address_eram(handle, CORE, 0, 0, bdata, badd, NO_TILE);
}

bool ASM2_ISCRIPTING0::get_bit_at_address_eram(int handle, int bdata, int badd) {
  return get_bit_at_address_eram(handle, CORE, 0, 0, bdata, badd, NO_TILE);
}

bool ASM2_ISCRIPTING0::set_bit_at_address_eram(int handle, int bdata, int badd, bool value) {
  // Takes the same path as the long ERAM form, so the two cannot drift apart in how they find the
  // bit.
  return set_bit_at_address_eram(handle, CORE, 0, 0, bdata, badd, value, NO_TILE);
}

bool ASM2_ISCRIPTING0::is_bit_defined_at_address_cff(int handle, int offset) {
  return is_bit_defined_at_address_cff(handle, CORE, 0, 0, offset, NO_TILE);
}

bool ASM2_ISCRIPTING0::get_bit_at_address_cff(int handle, int offset) {
  return get_bit_at_address_cff(handle, CORE, 0, 0, offset, NO_TILE);
}

bool ASM2_ISCRIPTING0::set_bit_at_address_cff(int handle, int offset, bool value) {
  // For offset 12 and value true, the long form finds the CFF position of 12 and set_bit then
  // receives that position with true.
  return set_bit_at_address_cff(handle, CORE, 0, 0, offset, value, NO_TILE);
}

bool ASM2_ISCRIPTING0::is_bit_defined_at_address_mcu(int handle, int offset) {
  return is_bit_defined_at_address_mcu(handle, CORE, 0, 0, offset, NO_TILE);
}

bool ASM2_ISCRIPTING0::get_bit_at_address_mcu(int handle, int offset) {
  return get_bit_at_address_mcu(handle, CORE, 0, 0, offset, NO_TILE);
}

bool ASM2_ISCRIPTING0::set_bit_at_address_mcu(int handle, int offset, bool value) {
  // To reach a sector other than the one at 0, 0, or a particular tile, callers need the long
  // form.
  return set_bit_at_address_mcu(handle, CORE, 0, 0, offset, value, NO_TILE);
}

bool ASM2_ISCRIPTING0::is_bit_defined_routing(int handle, unsigned routing_bit) {
  return is_bit_defined_routing(handle, CORE, 0, 0, routing_bit, NO_TILE);
}

bool ASM2_ISCRIPTING0::get_bit_routing(int handle, unsigned routing_bit) {
  return get_bit_routing(handle, CORE, 0, 0, routing_bit, NO_TILE);
}

bool ASM2_ISCRIPTING0::set_bit_routing(int handle, unsigned routing_bit, bool value) {
  // The CRAM section and the false flag are added by the long form, so this one supplies the
  // sector and tile alone.
  return set_bit_routing(handle, CORE, 0, 0, routing_bit, value, NO_TILE);
}

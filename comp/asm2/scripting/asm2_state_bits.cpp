// The scripting state: the bits and attributes of an image.

#include <algorithm>
#include <optional>
#include <string_view>

#include "scripting/asm2_state.h"
#include "support/asm2_module.h"

ASM2_MODULE("asm2_state");

namespace {

using DEVICE_POSITION = ASM2_ISCRIPTING0::DEVICE_POSITION;
using SECTION = ASM2_ISCRIPTING0::SECTION;

// A sector as scripts see it. Bits are read and written raw, and any position may be asked.
class SECTOR_VIEW {
 public:
  // An empty place is an input error.
  SECTOR_VIEW(ASMM_IDEVICE& memory, POF_SECTOR_TYPE kind, int x, int y, ASMMDB_SYMBOL tile)
      : m_symbols(get_symbols(memory)), m_sector(memory.get_sector(kind, x, y, tile)), m_type(m_sector.get_type()) {}

  static const ASMMDB_ISYMBOLS& get_symbols(const ASMM_IDEVICE& memory) {
    return memory.get_type().get_type_factory().get_symbols();
  }

  const ASMMDB_ITYPE_SECTOR& get_type() const { return m_type; }
  ASMMDB_SYMBOL find_symbol(const char* name) const { return m_symbols.find(name); }
  ASMMDB_SYMBOL find_symbol(const ASM2_NAME& name) const { return name.find_in(m_symbols); }

  // The database may know sections, and whole sectors, that a SOF does not carry.
  bool holds(ASMMDB_TYPE_DPOS position) const {
    return m_sector.has_data(position.get_kind()) &&
           m_type.get_position(position.get_kind(), position.get_offset()).is_valid();
  }

  // None where the sector holds no defined bit.
  std::optional<bool> find_bit(ASMMDB_TYPE_DPOS position) const {
    bool value = false;
    return holds(position) && m_sector.get_bit(position, value) ? std::optional(value) : std::nullopt;
  }

  bool get_bit(ASMMDB_TYPE_DPOS position) const {
    const std::optional<bool> bit = find_bit(position);
    msg_require(bit.has_value(), "asmm_sector.get_bit(ASMMDB_TYPE_DPOS(dpos.get_dpos()), bit) == true");
    return *bit;
  }

  // False where the sector has no bit.
  bool set_bit(ASMMDB_TYPE_DPOS position, bool value) const {
    if (!holds(position)) {
      return false;
    }
    m_sector.set_bit(position, value);
    return true;
  }

 private:
  const ASMMDB_ISYMBOLS& m_symbols;
  ASMM_ISECTOR& m_sector;
  const ASMMDB_ITYPE_SECTOR& m_type;
};

// A name that has been looked up nowhere before.
class TEXT_NAME final : public ASM2_NAME {
 public:
  explicit TEXT_NAME(const char* text) : m_text(text) {}

  const char* text() const override { return m_text; }
  ASMMDB_SYMBOL find_in(const ASMMDB_ISYMBOLS& symbols) const override { return symbols.find(m_text); }

 private:
  const char* m_text;
};

// A block instance, with the sector in which it is looked for.
struct BLOCK_VIEW {
  ASMMDB_TYPE_DPOS get_position(const ASM2_NAME& bit) const {
    const ASMMDB_SYMBOL symbol = m_sector.find_symbol(bit);
    if (symbol.is_null()) {
      // Only here, since a Tcl word's text takes a call to get.
      asm2_fail_unknown("Unknown bit name = %s", bit.text(), asm2_names_of(get_type().get_bits()));
    }
    const ASMMDB_ITYPE_SECTOR& type = m_sector.get_type();
    return m_pblock >= 0 ? type.get_position_in(m_pblock, symbol) : type.get_position(m_uid, symbol);
  }
  ASMMDB_TYPE_DPOS get_position(const char* bit) const { return get_position(TEXT_NAME(bit)); }

  // That of its first placed block that is not skipped.
  const ASMMDB_ITYPE_BLOCK& get_type() const {
    const ASMMDB_ITYPE_PBLOCKS& pblocks = m_sector.get_type().get_pblocks();
    for (const int index : pblocks.get_indexes(m_uid)) {
      msg_require(index != -1, "Unknown uid = %s", m_uid.str());
      if (!pblocks.get(index).is_skipped()) {
        return pblocks.get(index).get_block();
      }
    }
    msg_fail("block != NULL");
  }

  SECTOR_VIEW m_sector;
  ASMMDB_SYMBOL m_uid;
  int m_pblock = -1;  // its only placed block; -1 when its placed blocks are to be searched
};

// Where a uid lies in a device: the number of its sector (-1 for none), and its only placed block (-1 for several).
// A name keeps it as the device's symbol, then each number plus one in 16 bits, so that a script that walks many uids
// over and over does not look each one up in two large tables again; a place that does not fit is not kept.
struct UID_PLACE {
  static constexpr int BITS = 16;
  static constexpr std::uint64_t MASK = (std::uint64_t{1} << BITS) - 1;

  static UID_PLACE find(const ASMMDB_ITYPE_SECTORS& sectors, ASMMDB_SYMBOL uid) {
    const int sector = sectors.find_sector_index(uid);
    if (sector < 0) {
      return {};
    }
    const std::span<const int> pblocks = sectors.get_sector(sector).get_sector_type()->get_pblocks().get_indexes(uid);
    return {sector, pblocks.size() == 1 ? pblocks.front() : -1};
  }

  // None when it was kept for another device, or not at all.
  static std::optional<UID_PLACE> from_kept(const ASMMDB_ITYPE_DEVICE& device, std::uint64_t kept) {
    if (kept >> 2 * BITS != device.get_name().get_value()) {
      return std::nullopt;
    }
    return UID_PLACE{static_cast<int>(kept >> BITS & MASK) - 1, static_cast<int>(kept & MASK) - 1};
  }

  std::uint64_t to_kept(const ASMMDB_ITYPE_DEVICE& device) const {
    const auto sector = static_cast<std::uint64_t>(m_sector + 1);
    const auto pblock = static_cast<std::uint64_t>(m_pblock + 1);
    return sector > MASK || pblock > MASK
               ? 0
               : std::uint64_t{device.get_name().get_value()} << 2 * BITS | sector << BITS | pblock;
  }

  int m_sector = -1;
  int m_pblock = -1;
};

// In the uid's own sector.
BLOCK_VIEW find_block(ASMM_IDEVICE& memory, const ASM2_NAME& uid) {
  const ASMMDB_ISYMBOLS& symbols = SECTOR_VIEW::get_symbols(memory);
  const ASMMDB_SYMBOL symbol = uid.find_in(symbols);
  const ASMMDB_ITYPE_DEVICE& device = memory.get_type();
  std::optional<UID_PLACE> place = UID_PLACE::from_kept(device, uid.kept_place(symbols));
  if (!place) {
    place = UID_PLACE::find(device.get_sectors(), symbol);
    uid.keep_place(symbols, place->to_kept(device));
  }
  if (place->m_sector < 0) {
    asm2_fail_unknown("Unknown uid = %s", uid.text(), asm2_names_of(asm2_instance_uids(device.get_sectors())));
  }
  const ASMMDB_TYPE_SECTOR_INSTANCE& id = device.get_sectors().get_sector(place->m_sector);
  return {SECTOR_VIEW(memory, id.get_type(), id.get_x0(), id.get_x1(), id.get_fenra_type()), symbol, place->m_pblock};
}

BLOCK_VIEW find_block(ASMM_IDEVICE& memory, const char* uid) { return find_block(memory, TEXT_NAME(uid)); }

// The uids that the sector's type places its blocks under.
std::vector<std::string> placed_uids(const SECTOR_VIEW& sector) {
  const ASMMDB_ITYPE_PBLOCKS& pblocks = sector.get_type().get_pblocks();
  std::vector<std::string> uids;
  for (int index = 0; index < pblocks.size(); ++index) {
    uids.push_back(pblocks.get(index).get_uid().str());
  }
  return uids;
}

BLOCK_VIEW find_block(const SECTOR_VIEW& sector, const char* uid) {
  const ASMMDB_SYMBOL symbol = sector.find_symbol(uid);
  if (symbol.is_null()) {
    asm2_fail_unknown("Unknown uid = %s", uid, placed_uids(sector));
  }
  return {sector, symbol};
}

std::string to_digits(const std::vector<bool>& states) {
  std::string digits;
  for (const bool state : states) {
    digits += state ? '1' : '0';
  }
  return digits;
}

// One attribute of a block instance.
class ATTRIBUTE_VIEW {
 public:
  ATTRIBUTE_VIEW(const BLOCK_VIEW& block, const char* name) : m_block(block), m_row(find_row(block, name)) {}

  std::string get() const {
    if (m_row.get_bit_names().empty()) {
      return "<VIRTUAL: DO NOT USE FOR DEBUG>";
    }
    const std::optional<std::vector<bool>> states = read_states();
    if (!states) {
      return "ATTRIBUTE_CONTAINS_INVALID_POSITION";
    }
    if (m_row.get_kind() != ASMMDB_ITYPE_A2B_ROW::CUSTOM) {
      return to_digits(*states);
    }
    const ASMMDB_SYMBOL setting = m_row.match_setting(*states);
    return setting.is_null() ? setting.str() + ':' + to_digits(*states) : setting.str();
  }

  std::string get_in_binary() const {
    const std::optional<std::vector<bool>> states = read_states();
    if (!states) {
      return "ATTRIBTUE_CONTAINS_INVALID_POSITION";  // scripts compare with this spelling
    }
    return states->empty() ? "<UNDEFINED>" : to_digits(*states);
  }

  // Writes all of the bits or none: a bit without a position, or in a section that the image does not carry, makes it
  // write none.
  bool set(const char* value) const {
    const std::vector<bool> states =
        m_row.get_kind() == ASMMDB_ITYPE_A2B_ROW::CUSTOM ? parse_setting(value) : parse_digits(value);
    std::vector<ASMMDB_TYPE_DPOS> positions;
    for (const ASMMDB_SYMBOL bit : m_row.get_bit_names()) {
      positions.push_back(get_position(bit));
    }
    if (!std::ranges::all_of(positions, [&](ASMMDB_TYPE_DPOS position) { return m_block.m_sector.holds(position); })) {
      return false;
    }
    for (std::size_t k = 0; k < positions.size(); ++k) {
      m_block.m_sector.set_bit(positions[k], states[k]);
    }
    return true;
  }

 private:
  static const ASMMDB_ITYPE_A2B_ROW& find_row(const BLOCK_VIEW& block, const char* name) {
    const ASMMDB_ITYPE_BLOCK& type = block.get_type();
    const ASMMDB_ITYPE_A2B_ROW* row = type.get_a2b().find(block.m_sector.find_symbol(name));
    if (row == nullptr) {
      asm2_fail_unknown("Unknown attribute = %s", name, asm2_names_of(type.get_attributes()));
    }
    return *row;
  }

  ASMMDB_TYPE_DPOS get_position(ASMMDB_SYMBOL bit) const {
    return m_block.m_sector.get_type().get_position(m_block.m_uid, bit);
  }

  // None when a bit has no position.
  std::optional<std::vector<bool>> read_states() const {
    std::vector<bool> states;
    for (const ASMMDB_SYMBOL bit : m_row.get_bit_names()) {
      const ASMMDB_TYPE_DPOS position = get_position(bit);
      if (!position.is_valid()) {
        return std::nullopt;
      }
      const std::optional<bool> state = m_block.m_sector.find_bit(position);
      if (!state) {
        msg_fail("The bit %s.%s is not defined", m_block.m_uid.str(), bit.str());
      }
      states.push_back(*state);
    }
    return states;
  }

  // A bit that the setting leaves unset is written as 0.
  std::vector<bool> parse_setting(const char* name) const {
    const std::vector<IASMMDB::BIT_VALUE>* values = m_row.find_setting(m_block.m_sector.find_symbol(name));
    if (values == nullptr) {
      asm2_fail_unknown("Unknown attribute value = %s", name, asm2_names_of(m_row.get_value_type().get_values()));
    }
    std::vector<bool> states;
    for (const IASMMDB::BIT_VALUE value : *values) {
      states.push_back(asmmdb_is_one(value));
    }
    return states;
  }

  std::vector<bool> parse_digits(const char* digits) const {
    const std::string& name = m_row.get_name().str();
    std::vector<bool> states;
    for (const char digit : std::string_view(digits)) {
      msg_require(digit == '0' || digit == '1', "In attribute %s, value = %s, Illegal bit value = %c", name, digits,
                  digit);
      states.push_back(digit == '1');
    }
    const std::size_t expected = m_row.get_bit_names().size();
    msg_require(states.size() == expected, "set_attribute: %s has %d bit values, expected %d", name, states.size(),
                expected);
    return states;
  }

  BLOCK_VIEW m_block;
  const ASMMDB_ITYPE_A2B_ROW& m_row;
};

// A bit at a bus address of a uid's sector. Its failures are told only on the debug channel.
class BUS_BIT {
 public:
  BUS_BIT(ASMM_IDEVICE& memory, const char* uid, SECTION section, int bdata, int badd)
      : m_sector(find_block(memory, uid).m_sector),
        m_position(m_sector.get_type().get_position(section, bdata, badd)),
        m_bdata(bdata),
        m_badd(badd) {}

  // On the bead bus.
  BUS_BIT(ASMM_IDEVICE& memory, const char* uid, int offset)
      : m_sector(find_block(memory, uid).m_sector),
        m_position(m_sector.get_type().get_position(SECTION::BEADBUS, offset)),
        m_bdata(offset) {}

  bool get() const {
    if (!check_position()) {
      return false;
    }
    const std::optional<bool> bit = m_sector.find_bit(m_position);
    if (!bit && m_badd) {
      msg_vdebug(MSG_D_MED, "bit value at bdata - %d and badd - %d is not defined", m_bdata, *m_badd);
    } else if (!bit) {
      msg_vdebug(MSG_D_MED, "bit value at offset - %d is not defined", m_bdata);
    }
    return bit.value_or(false);
  }

  bool set(bool value) const { return check_position() && m_sector.set_bit(m_position, value); }

 private:
  bool check_position() const {
    if (!m_position.is_valid()) {
      msg_vdebug(MSG_D_MED, "device position at %s is invalid", m_badd ? "bdata and badd" : "offset");
    }
    return m_position.is_valid();
  }

  SECTOR_VIEW m_sector;
  ASMMDB_TYPE_DPOS m_position;
  int m_bdata;                // on the bead bus, the offset
  std::optional<int> m_badd;  // none on the bead bus
};

DEVICE_POSITION to_device_position(ASMMDB_TYPE_DPOS position) { return DEVICE_POSITION(position.get_dpos()); }

// Bits above the offset's 32 would be dropped, and the position taken for another one.
ASMMDB_TYPE_DPOS to_dpos(DEVICE_POSITION position) {
  const ASMMDB_TYPE_DPOS dpos(position.get_dpos());
  return dpos == ASMMDB_TYPE_DPOS(dpos.get_kind(), dpos.get_offset()) ? dpos : ASMMDB_TYPE_DPOS();
}

}  // namespace

ASMM_IDEVICE& ASM2_STATE::get_memory(int handle) {
  ASM2_IDEVICE& device = get_open_device(handle);
  return device.get_asmm_idevice(*get_instance_of(device).get_asmm_iinstance());
}

std::string ASM2_STATE::get_attribute(int handle, const char* uid, const char* attribute) {
  return ATTRIBUTE_VIEW(find_block(get_memory(handle), uid), attribute).get();
}

std::string ASM2_STATE::get_attribute(int handle, POF_SECTOR_TYPE kind, int x, int y, const char* uid,
                                      const char* attribute, ASMMDB_SYMBOL tile) {
  const SECTOR_VIEW sector(get_memory(handle), kind, x, y, tile);
  return ATTRIBUTE_VIEW(find_block(sector, uid), attribute).get();
}

std::string ASM2_STATE::get_attribute_in_binary(int handle, const char* uid, const char* attribute) {
  return ATTRIBUTE_VIEW(find_block(get_memory(handle), uid), attribute).get_in_binary();
}

std::string ASM2_STATE::get_attribute_in_binary(int handle, POF_SECTOR_TYPE kind, int x, int y, const char* uid,
                                                const char* attribute, ASMMDB_SYMBOL tile) {
  const SECTOR_VIEW sector(get_memory(handle), kind, x, y, tile);
  return ATTRIBUTE_VIEW(find_block(sector, uid), attribute).get_in_binary();
}

bool ASM2_STATE::set_attribute(int handle, const char* uid, const char* attribute, const char* value) {
  return ATTRIBUTE_VIEW(find_block(get_memory(handle), uid), attribute).set(value);
}

bool ASM2_STATE::set_attribute(int handle, POF_SECTOR_TYPE kind, int x, int y, const char* uid, const char* attribute,
                               const char* value, ASMMDB_SYMBOL tile) {
  const SECTOR_VIEW sector(get_memory(handle), kind, x, y, tile);
  return ATTRIBUTE_VIEW(find_block(sector, uid), attribute).set(value);
}

int ASM2_STATE::get_device_width(int handle, POF_SECTOR_TYPE kind, int x, int y, SECTION section, int which,
                                 ASMMDB_SYMBOL tile) {
  const SECTOR_VIEW sector(get_memory(handle), kind, x, y, tile);
  const ASMMDB_ITYPE_SECTION& bounds = sector.get_type().get_bounds().get_section(section);
  msg_require(bounds.get_size() != 0, "unexpected size");
  if (bounds.get_size() == 1) {
    return static_cast<int>(bounds.get_width());
  }
  return static_cast<int>(which == 0 ? bounds.get_data_width() : bounds.get_address_width());
}

DEVICE_POSITION ASM2_STATE::get_bit_address_2d(int handle, POF_SECTOR_TYPE kind, int x, int y, SECTION section,
                                               int bdata, int badd, ASMMDB_SYMBOL tile) {
  const SECTOR_VIEW sector(get_memory(handle), kind, x, y, tile);
  return to_device_position(sector.get_type().get_position(section, bdata, badd));
}

DEVICE_POSITION ASM2_STATE::get_bit_address_2d_offset(int handle, POF_SECTOR_TYPE kind, int x, int y, SECTION section,
                                                      bool /*flag*/, unsigned offset, ASMMDB_SYMBOL tile) {
  const SECTOR_VIEW sector(get_memory(handle), kind, x, y, tile);
  return to_device_position(sector.get_type().get_position(section, offset));
}

DEVICE_POSITION ASM2_STATE::get_bit_address_1d(int handle, POF_SECTOR_TYPE kind, int x, int y, SECTION section,
                                               int offset, ASMMDB_SYMBOL tile) {
  const SECTOR_VIEW sector(get_memory(handle), kind, x, y, tile);
  return to_device_position(sector.get_type().get_position(section, offset));
}

DEVICE_POSITION ASM2_STATE::get_bit_address(int handle, const char* uid, const char* bit) {
  return to_device_position(find_block(get_memory(handle), uid).get_position(bit));
}

bool ASM2_STATE::is_bit_defined(int handle, POF_SECTOR_TYPE kind, int x, int y, DEVICE_POSITION position,
                                ASMMDB_SYMBOL tile) {
  return SECTOR_VIEW(get_memory(handle), kind, x, y, tile).find_bit(to_dpos(position)).has_value();
}

bool ASM2_STATE::get_bit(int handle, POF_SECTOR_TYPE kind, int x, int y, DEVICE_POSITION position, ASMMDB_SYMBOL tile) {
  return SECTOR_VIEW(get_memory(handle), kind, x, y, tile).get_bit(to_dpos(position));
}

bool ASM2_STATE::set_bit(int handle, POF_SECTOR_TYPE kind, int x, int y, DEVICE_POSITION position, bool value,
                         ASMMDB_SYMBOL tile) {
  return SECTOR_VIEW(get_memory(handle), kind, x, y, tile).set_bit(to_dpos(position), value);
}

bool ASM2_STATE::is_bit_defined(int handle, const char* uid, const char* bit) {
  return is_bit_defined(handle, TEXT_NAME(uid), TEXT_NAME(bit));
}

bool ASM2_STATE::get_bit(int handle, const char* uid, const char* bit) {
  return get_bit(handle, TEXT_NAME(uid), TEXT_NAME(bit));
}

bool ASM2_STATE::set_bit(int handle, const char* uid, const char* bit, bool value) {
  return set_bit(handle, TEXT_NAME(uid), TEXT_NAME(bit), value);
}

bool ASM2_STATE::is_bit_defined(int handle, const ASM2_NAME& uid, const ASM2_NAME& bit) {
  const BLOCK_VIEW block = find_block(get_memory(handle), uid);
  return block.m_sector.find_bit(block.get_position(bit)).has_value();
}

bool ASM2_STATE::get_bit(int handle, const ASM2_NAME& uid, const ASM2_NAME& bit) {
  const BLOCK_VIEW block = find_block(get_memory(handle), uid);
  return block.m_sector.get_bit(block.get_position(bit));
}

bool ASM2_STATE::set_bit(int handle, const ASM2_NAME& uid, const ASM2_NAME& bit, bool value) {
  const BLOCK_VIEW block = find_block(get_memory(handle), uid);
  return block.m_sector.set_bit(block.get_position(bit), value);
}

bool ASM2_STATE::get_bit_at_address_dvmm(int handle, int bdata, int badd, const char* uid) {
  return BUS_BIT(get_memory(handle), uid, SECTION::DVMM2, bdata, badd).get();
}

bool ASM2_STATE::set_bit_at_address_dvmm(int handle, int bdata, int badd, const char* uid, bool value) {
  return BUS_BIT(get_memory(handle), uid, SECTION::DVMM2, bdata, badd).set(value);
}

bool ASM2_STATE::get_bit_at_address_axi4lite(int handle, int bdata, int badd, const char* uid) {
  return BUS_BIT(get_memory(handle), uid, SECTION::AXI4LITE, bdata, badd).get();
}

bool ASM2_STATE::set_bit_at_address_axi4lite(int handle, int bdata, int badd, const char* uid, bool value) {
  return BUS_BIT(get_memory(handle), uid, SECTION::AXI4LITE, bdata, badd).set(value);
}

bool ASM2_STATE::get_bit_at_address_ahb(int handle, int bdata, int badd, const char* uid) {
  return BUS_BIT(get_memory(handle), uid, SECTION::AHB, bdata, badd).get();
}

bool ASM2_STATE::set_bit_at_address_ahb(int handle, int bdata, int badd, const char* uid, bool value) {
  return BUS_BIT(get_memory(handle), uid, SECTION::AHB, bdata, badd).set(value);
}

bool ASM2_STATE::get_bit_at_address_vdmm0(int handle, int bdata, int badd, const char* uid) {
  return BUS_BIT(get_memory(handle), uid, SECTION::VDMM0, bdata, badd).get();
}

bool ASM2_STATE::set_bit_at_address_vdmm0(int handle, int bdata, int badd, const char* uid, bool value) {
  return BUS_BIT(get_memory(handle), uid, SECTION::VDMM0, bdata, badd).set(value);
}

bool ASM2_STATE::get_bit_at_address_beadbus(int handle, int offset, const char* uid) {
  return BUS_BIT(get_memory(handle), uid, offset).get();
}

bool ASM2_STATE::set_bit_at_address_beadbus(int handle, int offset, const char* uid, bool value) {
  return BUS_BIT(get_memory(handle), uid, offset).set(value);
}

// The queries about uids, positions and open images.

#include <algorithm>
#include <array>
#include <memory>

#include "asm2_idevice.h"
#include "asm2_iinstance.h"
#include "asmm_idevice.h"
#include "asmmdb_values.h"
#include "gen_string.h"
#include "scripting/asm2_url_print.h"
#include "support/asm2_module.h"

ASM2_MODULE("asm2_url");

namespace {

using SECTION = IASMMDB_PARSE_SECTION_TYPE;

// Pairs the word used in a query with its section kind.
struct SECTION_NAME {
  std::string_view name;
  SECTION kind;
};

// A query can name no other kind.
constexpr std::array SECTION_NAMES{
    SECTION_NAME{"option", SECTION::OPTION},   SECTION_NAME{"shadow_option", SECTION::SHADOW_OPTION},
    SECTION_NAME{"cram", SECTION::CRAM},       SECTION_NAME{"cff", SECTION::CFF},
    SECTION_NAME{"eram", SECTION::ERAM},       SECTION_NAME{"mcu", SECTION::MCU},
    SECTION_NAME{"beadbus", SECTION::BEADBUS}, SECTION_NAME{"hipi", SECTION::HIPI},
    SECTION_NAME{"iocsr", SECTION::IOCSR},
};

// Compares the name as it is written, so cram is found and CRAM is not.
SECTION to_nspace_type(const char* name) {
  const auto* found = std::ranges::find(SECTION_NAMES, name, &SECTION_NAME::name);
  msg_require(found != SECTION_NAMES.end(), "section %s is unknown", name);
  return found->kind;
}

// Unlike a section name, the sector type goes through stl_toupper before the lookup, so core and
// CORE mean the same. HBM and SDM are refused with the same message as a word that does not exist
// at all.
POF_SECTOR_TYPE to_sector_type(const char* name) {
  const std::optional<POF_SECTOR_TYPE> kind = pof_find_sector_type(stl_toupper(name));
  msg_require(kind && kind != POF_SECTOR_TYPE::HBM && kind != POF_SECTOR_TYPE::SDM, "type %s is unknown", name);
  return *kind;
}

// Tells for which kinds a position is written as data and address besides its plain offset.
bool shows_coordinates(SECTION kind) { return kind == SECTION::CRAM || kind == SECTION::ERAM || kind == SECTION::HIPI; }

}  // namespace

// Finds the device type by one of two routes. A device name is looked up in the database, and the
// handle is then ignored; a null name means the open image with that handle.
const ASMMDB_ITYPE_DEVICE& ASM2_URL_PRINT::get_type_device(const char* device, int handle) const {
  if (device != nullptr) {
    const ASMMDB_ITYPE_FACTORY& factory = get_factory(device);
    const ASMMDB_SYMBOL name = factory.get_symbols().find(device);
    msg_require(name.is_not_null(), "Unknown device name: %s", device);
    // A word can be a known symbol without being a device, so this second lookup needs a check of
    // its own.
    const ASMMDB_ITYPE_DEVICE* type_device = factory.get_devices().find(name);
    msg_require(type_device, "Unknown device type: %s", device);
    return *type_device;
  }
  // The image can give its device type only through the instance, so the instance is fetched and
  // checked first.
  ASM2_IINSTANCE* instance = m_state.get_instance();
  msg_require(instance, "asm2 instance not available");
  ASM2_IDEVICE* image = m_state.get_device(handle);
  msg_require(image, "device %d not opened", handle);
  return image->get_asmm_idevice(*instance->get_asmm_iinstance()).get_type();
}

// The result keeps references to `type_device` and `id` and copies neither, so the caller has to
// hold both for as long as it uses the place.
ASM2_URL_PRINT::PLACE ASM2_URL_PRINT::get_place(const ASMMDB_ITYPE_DEVICE& type_device, int handle,
                                                const ASMMDB_ITYPE_SECTOR_ID& id) {
  const ASMMDB_ITYPE_SECTOR* sector = type_device.get_sectors().get_sector_type(id);
  msg_require(sector, "sector %s/%d/%d is unknown", id.get_sector_type_name(), id.get_x0(), id.get_x1());
  return {handle, type_device, id, *sector};
}

void ASM2_URL_PRINT::print_sof(int handle) {
  // Looked up before the first group is opened, so an unknown handle throws with nothing written.
  const ASMMDB_ITYPE_DEVICE& type_device = get_type_device(nullptr, handle);
  print_group("Device Info", [&] { print_info(type_device); });
  print_group("Device Dimensions", [&] { print_dimensions(type_device); });
}

void ASM2_URL_PRINT::print_uid(const char* device, int handle, const char* uid) {
  print_uid(device, handle, uid, true, nullptr);
}

// Goes from the uid to its sector, and from there to the placed blocks that carry the uid. Symbols
// are resolved first, so a misspelt uid or name throws before any output.
void ASM2_URL_PRINT::print_uid(const char* device, int handle, const char* uid, bool bits, const char* name) {
  const ASMMDB_ITYPE_DEVICE& type_device = get_type_device(device, handle);
  const ASMMDB_ISYMBOLS& symbols = type_device.get_type_factory().get_symbols();
  const ASMMDB_SYMBOL uid_symbol = symbols.find(uid);
  msg_require(uid_symbol.is_not_null(), "uid %s is unknown", uid);
  // A null symbol stands for "no name given" from here on, and the helpers take it to mean all
  // bits or all attributes.
  const ASMMDB_SYMBOL name_symbol = name != nullptr ? symbols.find(name) : ASMMDB_SYMBOL();
  // Proves only that the word exists as a symbol. Whether the block has a bit or an attribute of
  // that name is checked later, in print_uid_bits or print_uid_attributes.
  msg_require(name == nullptr || name_symbol.is_not_null(), "name %s is unknown", name);

  const ASMMDB_TYPE_SECTOR_INSTANCE& id = type_device.get_sectors().get_sector_id(uid_symbol);
  // The lookup returns a reference even for a uid that has no sector, so failure shows only as a
  // null sector type. The next line dereferences that pointer.
  msg_require(id.get_sector_type(), "uid %s is unknown", uid);
  const PLACE place{handle, type_device, id, *id.get_sector_type()};

  // One uid can belong to several placed blocks, each of which may cover a different part of its
  // bits.
  for (const int index : place.sector.get_pblocks().get_indexes(uid_symbol)) {
    msg_require(index >= 0, "uid %s is unknown", uid);
    const ASMMDB_ITYPE_PBLOCK& pblock = place.sector.get_pblocks().get(index);
    if (name == nullptr) {
      *m_out << "block_type = " << pblock.get_type() << '\n';
    }
    // Attributes are taken from the first placed block alone; going on would list them again for
    // the next one.
    if (!bits) {
      print_uid_attributes(device, handle, uid, pblock.get_block(), name_symbol);
      return;
    }
    // True ends the search for a named bit. Without a name the answer is false, so the loop goes
    // on and lists the bits of the remaining blocks too.
    if (print_uid_bits(device, place, pblock, name_symbol)) {
      return;
    }
  }
}

void ASM2_URL_PRINT::print_uid_attributes(const char* device, int handle, const char* uid,
                                          const ASMMDB_ITYPE_BLOCK& block, ASMMDB_SYMBOL name) {
  const ASMMDB_ITYPE_ATTRIBUTES& attributes = block.get_attributes();
  // Checked before the loop, which would otherwise pass over an unknown name and write nothing.
  msg_require(name.is_null() || attributes.find(name) != nullptr, "attribute %s is unknown", name.str());
  for (const ASMMDB_ITYPE_ATTRIBUTE& attribute : attributes) {
    if (name.is_null() || name == attribute.get_name()) {
      print_uid_attribute(device, handle, uid, attribute.get_name().str().c_str());
      *m_out << '\n';
    }
  }
}

void ASM2_URL_PRINT::print_uid_attribute(const char* device, int handle, const char* uid, const char* attribute) {
  if (device != nullptr) {
    *m_out << "/devices/" << device << '/' << uid << "/attribute/" << attribute << '\n';
  } else {
    // Fetched before anything is written, so that a failure here leaves no half line in the
    // answer. The line is ended by print_uid_attributes.
    const std::string value = m_state.get_attribute(handle, uid, attribute);
    *m_out << "/sof/" << handle << '/' << uid << "/attribute/" << attribute << " = " << value;
  }
}

bool ASM2_URL_PRINT::print_uid_bits(const char* device, const PLACE& place, const ASMMDB_ITYPE_PBLOCK& pblock,
                                    ASMMDB_SYMBOL name) {
  // Writes the bit if this placed block covers it, and reports whether it did. The listing ignores
  // that result; the search for one name returns it.
  const auto print_if_covered = [&](const ASMMDB_ITYPE_ABIT& abit) {
    const bool is_covered = pblock.covers(abit.get_nspace());
    if (is_covered) {
      print_uid_bit(device, place, pblock, abit);
      *m_out << '\n';
    }
    return is_covered;
  };
  const ASMMDB_ITYPE_ABITS& abits = pblock.get_block().get_abits();
  if (name.is_null()) {
    std::ranges::for_each(abits, print_if_covered);
    return false;
  }
  const ASMMDB_ITYPE_ABIT* abit = abits.find(name);
  // A name that the block type lacks is an error. A name that it has but this placed block does
  // not cover gives false instead, and print_uid asks the next block.
  msg_require(abit, "bit %s is unknown", name.str());
  return print_if_covered(*abit);
}

void ASM2_URL_PRINT::print_uid_bit(const char* device, const PLACE& place, const ASMMDB_ITYPE_PBLOCK& pblock,
                                   const ASMMDB_ITYPE_ABIT& abit) {
  // Writes nothing for an excluded bit, but the caller still ends the line and counts the bit as
  // found.
  if (abit.is_excluded()) {
    return;
  }
  const ASMMDB_TYPE_DPOS position = pblock.get_position(abit);
  // A null device means an open image, where the bit has a value: /sof/3/U/bit/B = 1. For the
  // database the answer is the bit's position instead.
  if (device == nullptr) {
    const char value = get_value_character(place, position);
    *m_out << "/sof/" << place.handle << '/' << pblock.get_uid() << "/bit/" << abit.get_name() << " = " << value;
    return;
  }
  *m_out << "/devices/" << place.type_device.get_name() << '/' << place.id.get_type() << '_' << place.id.get_x0() << '_'
         << place.id.get_x1() << '/' << pblock.get_uid() << "/addr/" << abit.get_name() << " = ";
  print_device_position(place, position);
  *m_out << ' ';
  print_abit(abit);
  *m_out << '\n';
}

// Resolves device, sector type, section and sector in turn, and each step throws for an unknown
// name, so nothing has been written when one of them fails.
void ASM2_URL_PRINT::print_sector_1d(const char* device, int handle, const char* sector_type, int x, int y,
                                     const char* section, int offset) {
  const ASMMDB_ITYPE_DEVICE& type_device = get_type_device(device, handle);
  // Owned here because the place only refers to it: it has to live until print_sector_bit has
  // returned.
  const std::unique_ptr<ASMMDB_ITYPE_SECTOR_ID> id(create_sector_id(to_sector_type(sector_type), x, y));
  const SECTION kind = to_nspace_type(section);
  const PLACE place = get_place(type_device, handle, *id);
  print_sector_bit(place, place.sector.get_position(kind, offset));
}

void ASM2_URL_PRINT::print_sector_2d(const char* device, int handle, const char* sector_type, int x, int y,
                                     const char* section, int first, int second) {
  const ASMMDB_ITYPE_DEVICE& type_device = get_type_device(device, handle);
  const std::unique_ptr<ASMMDB_ITYPE_SECTOR_ID> id(create_sector_id(to_sector_type(sector_type), x, y));
  const SECTION kind = to_nspace_type(section);
  const PLACE place = get_place(type_device, handle, *id);
  // The two numbers are data and address. For /devices/D/cram/3/40, first is 3 and second is 40.
  print_sector_bit(place, place.sector.get_position(kind, first, second));
}

void ASM2_URL_PRINT::print_sector_bit(const PLACE& place, ASMMDB_TYPE_DPOS position) {
  const int owner = place.sector.get_pblocks().find_owner(position);
  // An address that no placed block owns is an answer, not an error: it is written to the stream,
  // and the query still counts as matched.
  if (owner < 0) {
    *m_out << "Unknown address\n";
    return;
  }
  print_device_position(place, position);
  *m_out << " = ";
  // For an open image the line ends with the value of the bit. For the database it ends with the
  // block that owns the bit and the bit's name.
  if (place.handle != NO_HANDLE) {
    *m_out << get_value_character(place, position) << '\n';
    return;
  }
  const ASMMDB_ITYPE_PBLOCK& pblock = place.sector.get_pblocks().get(owner);
  // Null when the position has an owner but no named bit, which is then written as <UNDEFINED>.
  const ASMMDB_SYMBOL abit = place.sector.get_abit_name(position);
  *m_out << '(' << pblock.get_type() << ") " << place.type_device.get_name() << '/' << pblock.get_uid() << "/addr/"
         << (abit.is_null() ? "<UNDEFINED>" : abit.str().c_str()) << '\n';
}

void ASM2_URL_PRINT::print_device_position(const PLACE& place, ASMMDB_TYPE_DPOS position) {
  *m_out << place.type_device.get_info().m_name << '/';
  // The sector is left out when the device has a single sector type. Otherwise the path reads like
  // NAME/TYPE/1/2/, followed by the section.
  if (place.type_device.get_sectors().get_sector_types().size() > 1) {
    *m_out << place.id.get_sector_type_name() << '/' << place.id.get_x0() << '/' << place.id.get_x1() << '/';
  }
  const std::string section = stl_tolower(position.get_nspace().str());
  if (shows_coordinates(position.get_kind())) {
    // Calling value() takes for granted that the position has coordinates, so a kind may be added
    // to shows_coordinates only if that holds for it. Data 3, address 40 and offset 1234 in cram
    // give cram/3/40 (cram@1234).
    const auto [data, address] = place.sector.get_coordinates(position).value();
    *m_out << section << '/' << data << '/' << address << " (" << section << '@' << position.get_offset() << ')';
  } else {
    *m_out << section << '/' << position.get_offset();
  }
}

char ASM2_URL_PRINT::get_value_character(const PLACE& place, ASMMDB_TYPE_DPOS position) const {
  const ASM2_ISCRIPTING0::DEVICE_POSITION bit(position.get_dpos());
  const ASMMDB_ITYPE_SECTOR_ID& id = place.id;
  // Asked first, because get_bit can only answer yes or no, and an undefined bit has to show as X
  // rather than as 0 or 1.
  if (!m_state.is_bit_defined(place.handle, id.get_type(), id.get_x0(), id.get_x1(), bit, id.get_fenra_type())) {
    return 'X';
  }
  return m_state.get_bit(place.handle, id.get_type(), id.get_x0(), id.get_x1(), bit, id.get_fenra_type()) ? '1' : '0';
}

void ASM2_URL_PRINT::print_metadata_fields(int handle) {
  for (const std::string& name : m_state.get_metadata_names(handle)) {
    // Read before the line is begun, so that a failure cannot leave a name without its value.
    const std::string value = m_state.get_metadata_value(handle, name.c_str());
    *m_out << name << " = " << value << '\n';
  }
}

void ASM2_URL_PRINT::print_metadata_field(int handle, const char* name) {
  *m_out << m_state.get_metadata_value(handle, name) << '\n';
}

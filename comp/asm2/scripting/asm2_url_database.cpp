// The queries about devices and block types.

#include <algorithm>
#include <array>

#include "scripting/asm2_url_print.h"
#include "support/asm2_module.h"

ASM2_MODULE("asm2_url");

namespace {

// Shared by print_device and print_device_json, so that both give the same answer.
constexpr std::string_view NO_JSON = "Not defined\n";

// The raw string begins with a line break, so the answer starts with an empty line.
constexpr std::string_view ALIASES_LEGEND = R"(
Bit aliases are of the form

   <bitname>:
      <attribute1>
      <attribute2>
      ...

Address aliases are of the form

   <address>:
      <bitname1>
      <bitname2>
      ...

)";

// Searched for as parts of the family name, in lower case as written here: a family called orvik2
// would match orvik.
constexpr std::array SECTORED_FAMILIES{"orvik", "brismark", "maudric"};

template <class LIST>
void print_names(std::ostream& out, const LIST& list) {
  for (const auto& element : list) {
    out << element.get_name() << '\n';
  }
}

// Calls `visit(pblock, index)` for the placed blocks of a type that belong in a listing.
template <class VISIT>
void for_each_listed(const ASMMDB_ITYPE_SECTOR& sector, ASMMDB_SYMBOL block_type, VISIT visit) {
  // The visitor gets the block's index within the sector, not a count of the blocks listed. With
  // blocks 4, 5 and 6, of which 5 is unlisted, it is called with 4 and 6. print_instance_uids
  // needs that index to form the uid.
  for (const int index : sector.get_pblocks().get_indexes_of_type(block_type)) {
    const ASMMDB_ITYPE_PBLOCK& pblock = sector.get_pblocks().get(index);
    if (!pblock.is_unlisted()) {
      visit(pblock, index);
    }
  }
}

// Goes through each sector type once and writes the uids as they are stored, however many
// instances the sector type has.
void print_placed_uids(std::ostream& out, const ASMMDB_ITYPE_SECTORS& layout, ASMMDB_SYMBOL block_type) {
  for (const ASMMDB_ITYPE_SECTOR& sector : layout.get_sector_types()) {
    for_each_listed(sector, block_type,
                    [&](const ASMMDB_ITYPE_PBLOCK& pblock, int /*index*/) { out << pblock.get_uid() << '\n'; });
  }
}

// Repeats the blocks of a sector type for each of its instances. A type with three instances and
// two listed blocks gives three headings and six uids.
void print_instance_uids(std::ostream& out, const ASMMDB_ITYPE_SECTORS& layout, ASMMDB_SYMBOL block_type) {
  for (const ASMMDB_ITYPE_SECTOR& sector : layout.get_sector_types()) {
    // Without placed blocks there is nothing to list, so the headings of its instances are left
    // out too.
    if (sector.get_pblocks().empty()) {
      continue;
    }
    for (const ASMMDB_ITYPE_SECTOR_ID* id : layout.get_sector_ids(sector.get_name())) {
      out << "Instances available at: " << *id << '\n';
      for_each_listed(sector, block_type, [&](const ASMMDB_ITYPE_PBLOCK& pblock, int index) {
        // The stored uid belongs to the sector type and is the same for each instance; the one
        // written is made from the instance, that uid and the block's index.
        out << layout.get_instance_uid(*id, pblock.get_uid(), index) << '\n';
      });
    }
  }
}

// Groups the aliases by bit, writing a heading whenever the bit differs from the one before.
// Aliases of one bit have to be adjacent in the list, or its heading appears again. Bits 7, 7, 9
// give two headings and three entries.
void print_bit_aliases(std::ostream& out, const ASMMDB_ITYPE_BLOCK& block) {
  ASMMDB_SYMBOL previous;
  for (const ASMMDB_TYPE_BIT_ALIAS& alias : block.get_bit_aliases()) {
    const ASMMDB_SYMBOL bit = block.get_bits().get(alias.m_bit_index).get_name();
    // Stores the new bit and compares the old one in a single step, so `previous` is up to date
    // whether or not a heading is written.
    if (std::exchange(previous, bit) != bit) {
      out << "   " << bit << '(' << alias.m_bit_index << "):\n";
    }
    out << "      " << block.get_attributes().get(alias.m_attribute_index).get_name() << '[' << alias.m_attribute_bit
        << "](" << alias.m_attribute_index << ")\n";
  }
}

void print_address_aliases(std::ostream& out, const ASMMDB_ITYPE_BLOCK& block) {
  // Means "no address yet", so that the first alias gets a heading. The grouping is the same as
  // for bit aliases: (0,1), (0,1), (0,2) give two headings.
  std::pair previous{-1, -1};
  for (const ASMMDB_TYPE_ADDRESS_ALIAS& alias : block.get_address_aliases()) {
    const std::pair address{alias.m_a0, alias.m_a1};
    if (std::exchange(previous, address) != address) {
      out << "   (" << alias.m_a0 << ',' << alias.m_a1 << "):\n";
    }
    out << "      " << block.get_abits().get(alias.m_abit_index).get_name() << '(' << alias.m_abit_index << ")\n";
  }
}

}  // namespace

// Sums up attributes over placed blocks. A type with two enumerations and one vector of 8 bits,
// added with 10 instances, gives 30 attributes, 20 enumerations, 10 vectors and a vector width of
// 80.
struct ASM2_URL_PRINT::ATTRIBUTES_STATISTICS {
  // Counts the attributes of so many blocks of one type.
  void add(const ASMMDB_ITYPE_BLOCK& block, std::int64_t instances) {
    for (const ASMMDB_ITYPE_ATTRIBUTE& attribute : block.get_attributes()) {
      const ASMMDB_ITYPE_AVALUE& type = attribute.get_value_type();
      attributes += instances;
      if (type.get_kind() == ASMMDB_ITYPE_AVALUE::ENUMERATION) {
        enumerations += instances;
      } else {
        // There are just these two kinds, which keeps the total equal to enumerations plus bit
        // vectors. A new kind would need a count of its own.
        ASM2_ASSERT(type.get_kind() == ASMMDB_ITYPE_AVALUE::BIT_VECTOR, "Unknown attribute value type");
        bit_vectors += instances;
        // The product is formed in 64 bits, because `instances` already has that width.
        bit_vector_width += instances * type.get_width();
      }
    }
  }

  void print(std::ostream& out) const {
    out << "Number of Attributes      = " << attributes << '\n'
        << "Number of Enum Attributes = " << enumerations << '\n'
        << "Number of Bits Attributes = " << bit_vectors << '\n'
        << "Width  of Bits Attributes = " << bit_vector_width << '\n';
  }

  std::int64_t attributes = 0;
  std::int64_t enumerations = 0;
  std::int64_t bit_vectors = 0;
  std::int64_t bit_vector_width = 0;
};

const ASMMDB_ITYPE_FACTORY& ASM2_URL_PRINT::get_factory(const char* device) const {
  const ASMMDB_ITYPE_FACTORY* factory = m_registry.get_type_factory(device);
  msg_require(factory, "Unknown device name: %s", device);
  return *factory;
}

const ASMMDB_ITYPE_BLOCK& ASM2_URL_PRINT::get_block(const ASMMDB_ITYPE_FACTORY& factory, const char* block) {
  // The symbol is not checked by itself: the one check below has to catch both an unknown word and
  // a symbol that is no block type.
  const ASMMDB_ITYPE_BLOCK* type = factory.get_blocks().find(factory.get_symbols().find(block));
  msg_require(type, "Unknown block type %s", block);
  return *type;
}

void ASM2_URL_PRINT::print_devices() {
  for (const std::string& device : m_registry.get_devices()) {
    *m_out << device << '\n';
  }
}

void ASM2_URL_PRINT::print_parts() {
  *m_out << "PART (DEVICE, POF_STATUS)\n-------------\n";
  for (const std::string& device : m_registry.get_devices()) {
    for (const std::string& part : m_registry.get_parts(device)) {
      *m_out << part << " (" << device << ',' << m_registry.get_pof_status(part) << ")\n";
    }
  }
}

void ASM2_URL_PRINT::print_device(const char* device) {
  // Resolved before the first group, so an unknown device throws with nothing written.
  const ASMMDB_ITYPE_DEVICE& type_device = get_type_device(device);
  print_group("Info", [&] { print_info(type_device); });
  print_group("Dimensions", [&] { print_dimensions(type_device); });
  // Takes the name rather than the type, because the state lists block types and uids by device
  // name.
  print_group("Blocks", [&] { print_blocks(device); });
  print_group("JSON", [&] { *m_out << NO_JSON; });
  print_group("Parts", [&] { print_device_parts(device); });
}

void ASM2_URL_PRINT::print_device_blocks(const char* device) { print_blocks(device); }

void ASM2_URL_PRINT::print_device_dimensions(const char* device) { print_dimensions(get_type_device(device)); }

void ASM2_URL_PRINT::print_device_info(const char* device) { print_info(get_type_device(device)); }

void ASM2_URL_PRINT::print_device_json(const char* device) {
  // Called only for its check: an unknown device has to throw instead of being answered with
  // NO_JSON.
  get_type_device(device);
  *m_out << NO_JSON;
}

void ASM2_URL_PRINT::print_device_parts(const char* device) {
  // The result is not needed; the call rejects an unknown device before the parts are listed.
  get_factory(device);
  for (const std::string& part : m_registry.get_parts(device)) {
    *m_out << part << " (" << m_registry.get_pof_status(part) << ")\n";
  }
}

void ASM2_URL_PRINT::print_block(const char* device, const char* block) {
  const ASMMDB_ITYPE_BLOCK& type = get_block(get_factory(device), block);
  ATTRIBUTES_STATISTICS statistics;
  // Counted as a single instance, so the figures describe the block type itself. print_blocks
  // weights them by the number of uids instead.
  statistics.add(type, 1);
  statistics.print(*m_out);
  *m_out << "Number of Bits = " << type.get_bits().size() << '\n';
}

void ASM2_URL_PRINT::print_block_attributes(const char* device, const char* block) {
  print_names(*m_out, get_block(get_factory(device), block).get_attributes());
}

void ASM2_URL_PRINT::print_block_bits(const char* device, const char* block) {
  print_names(*m_out, get_block(get_factory(device), block).get_bits());
}

void ASM2_URL_PRINT::print_block_uids(const char* device, const char* block) {
  const ASMMDB_ITYPE_DEVICE& type_device = get_type_device(device);
  const ASMMDB_SYMBOL block_type = type_device.get_type_factory().get_symbols().find(block);
  // Requires only a known symbol, not a block type as get_block does.
  msg_require(block_type.is_not_null(), "Unknown block type = %s", block);

  const std::string& family = type_device.get_info().m_family.str();
  const auto is_family = [&](const char* word) { return family.find(word) != family.npos; };
  // The family decides the form of the listing: stored uids for velshar, uids per sector instance
  // for SECTORED_FAMILIES. For any other family nothing is written.
  if (is_family("velshar")) {
    print_placed_uids(*m_out, type_device.get_sectors(), block_type);
  } else if (std::ranges::any_of(SECTORED_FAMILIES, is_family)) {
    print_instance_uids(*m_out, type_device.get_sectors(), block_type);
  }
}

void ASM2_URL_PRINT::print_block_aliases(const char* device, const char* block) {
  // Rejects an unknown device before the legend is written. The block is looked up after it, in
  // print_block_aliases_body.
  get_factory(device);
  *m_out << ALIASES_LEGEND;
  print_block_aliases_body(device, block);
}

void ASM2_URL_PRINT::print_block_aliases_body(const char* device, const char* block) {
  const ASMMDB_ITYPE_BLOCK& type = get_block(get_factory(device), block);
  *m_out << "{\n   bit_aliases = {\n";
  print_bit_aliases(*m_out, type);
  *m_out << "   }\n   address_aliases = {\n";
  print_address_aliases(*m_out, type);
  *m_out << "   }\n}\n";
}

void ASM2_URL_PRINT::print_block_abits(const char* device, const char* block) {
  const ASMMDB_ITYPE_FACTORY& factory = get_factory(device);
  // Gives a word that is no symbol a message of its own. A symbol that is not a block type passes
  // here and is rejected by get_block.
  msg_require(factory.get_symbols().find(block).is_not_null(), "type %s is unknown", block);
  const ASMMDB_ITYPE_BLOCK& type = get_block(factory, block);
  *m_out << "block_type = " << block << "\n\n\n";
  for (const ASMMDB_ITYPE_ABIT& abit : type.get_abits()) {
    *m_out << abit.get_name() << " = ";
    print_abit(abit);
    *m_out << '\n';
  }
}

void ASM2_URL_PRINT::print_info(const ASMMDB_ITYPE_DEVICE& type_device) {
  const ASMMDB_TYPE_DEVICE_INFO& info = type_device.get_info();
  *m_out << "Name = " << info.m_name << '\n'
         << "Family = " << info.m_family << '\n'
         << "ICD Device = " << info.m_icd_device << '\n'
         << "ICD Version = " << info.m_icd_version << '\n';
}

void ASM2_URL_PRINT::print_dimensions(const ASMMDB_ITYPE_DEVICE& type_device) {
  // The widths are those of the sector type called default, whatever other sector types the device
  // has.
  const ASMMDB_SYMBOL name = type_device.get_type_factory().get_symbols().find("default");
  const ASMMDB_ITYPE_SECTOR* type_sector = type_device.get_sectors().get_sector_types().find(name);
  // An assertion and not a user error, because the name looked up does not come from the query.
  ASM2_ASSERT(type_sector != nullptr, "type_sector != NULL");

  for (const IASMMDB::NSPACE_TYPE kind : type_sector->get_bounds().get_nspaces()) {
    const ASMMDB_ITYPE_SECTION& section = type_sector->get_bounds().get_section(kind);
    *m_out << ASMMDB_TYPE_NSPACE(kind) << " : ";
    // A section of size 1 has a single width, and one of size 2 has a data width and an address
    // width.
    if (section.get_size() == 1) {
      *m_out << "width = " << section.get_width() << '\n';
    } else {
      ASM2_ASSERT(section.get_size() == 2, "Unknown size %d", section.get_size());
      *m_out << "data_width = " << section.get_data_width() << " add_width = " << section.get_address_width() << '\n';
    }
  }
}

// Writes one line per block type and then the totals for the whole device.
void ASM2_URL_PRINT::print_blocks(const char* device) {
  const ASMMDB_ITYPE_FACTORY& factory = get_factory(device);
  *m_out << "# block(num_uids, num_attributes, num_bcm_bits, num_frba_bits)\n";
  ATTRIBUTES_STATISTICS totals;
  for (const std::string& block : m_state.get_block_types(device)) {
    const std::int64_t uids = std::ssize(m_state.get_uids(device, block.c_str()));
    const ASMMDB_ITYPE_BLOCK& type = get_block(factory, block.c_str());
    // Weighted by the number of uids: a type with 4 attributes and 5 uids adds 20 to the total,
    // although its own line shows 4.
    totals.add(type, uids);
    *m_out << block << '(' << uids << ',' << type.get_attributes().size() << ',' << type.get_bits().size() << ','
           << type.get_abits().size() << ")\n";
  }
  totals.print(*m_out);
}

void ASM2_URL_PRINT::print_abit(const ASMMDB_ITYPE_ABIT& abit) {
  const ASMMDB_TYPE_BPOS& position = abit.get_position();
  *m_out << "abit(";
  // The size of the position tells which pair of fields applies. Size 2 with data 3 and address 40
  // gives abit(data=3 add=40); a size other than 1 or 2 is written as <UNDEFINED>.
  if (position.get_size() == 1) {
    *m_out << "chain=" << position.get_chain() << " index=" << position.get_index();
  } else if (position.get_size() == 2) {
    *m_out << "data=" << position.get_data() << " add=" << position.get_address();
  } else {
    *m_out << "<UNDEFINED>";
  }
  *m_out << ')';
}

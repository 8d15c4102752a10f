/*
 * Turns the protobuf message of a device database into a type factory, read either from a file or
 * from bytes in memory. Both entry points parse one message and hand it to the same factory
 * loader, which fills in the family, then the block types, then the devices. An entry of either
 * list has its name interned and indexed before a loader fills it in place. Errors gain a prefix
 * at each level, so that a message leads from the database down to the entry that was refused. The
 * helpers for names, section kinds and bounds stand apart and load into objects that the caller
 * passes.
 */
#include "asmmdb_loader.h"

#include <algorithm>

#include "gen_string.h"
#include "pb_sys.h"

namespace {

// Offsets are signed 32-bit numbers in conflict records and in scripts.
constexpr std::uint64_t SECTION_BITS_LIMIT = std::uint64_t{1} << 31;

// With no offsets given, the list still gets one chain, which starts at 0. A chain may start
// exactly at `width`: for a width of 100, offset 100 passes and 101 is refused.
std::vector<std::uint32_t> load_chains(const google::protobuf::RepeatedField<std::uint32_t>& offsets,
                                       std::uint32_t width) {
  for (const std::uint32_t offset : offsets) {
    msg_require(offset <= width, "a chain starts at %u, beyond the end", offset);
  }
  return offsets.empty() ? std::vector<std::uint32_t>{0} : std::vector<std::uint32_t>(offsets.begin(), offsets.end());
}

}  // namespace

ASMMDB_SYMBOL asmmdb_load_name(ASMMDB_ISYMBOLS& symbols, ASMMDB_SYMBOL_INDEX& index, const std::string& name,
                               int position, const char* what) {
  // The empty name has to be refused first: `add` gives it the null symbol, which `insert` rejects
  // too, and the error would then speak of a repeated name.
  msg_require(!name.empty(), "%s %d has no name", what, position);
  const ASMMDB_SYMBOL symbol = symbols.add(name);
  // Repeats are judged by the list's own index, not by the symbol table, so a block type and a
  // device may share a name.
  msg_require(index.insert(symbol, position), "%s %s is repeated", what, name);
  return symbol;
}

IASMMDB::NSPACE_TYPE asmmdb_load_nspace(const std::string& name) {
  const std::optional<IASMMDB::NSPACE_TYPE> nspace = ASMMDB_TYPE_NSPACE::find(name);
  msg_require(nspace.has_value(), "unknown section kind \"%s\"", name);
  return *nspace;
}

void ASMMDB_BOUNDS_LOADER::load(const google::protobuf::RepeatedPtrField<PB::ASMMDB::SECTION>& records,
                                ASMMDB_ITYPE_BOUNDS& bounds) {
  for (const PB::ASMMDB::SECTION& record : records) {
    const ASMMDB_TYPE_NSPACE kind(asmmdb_load_nspace(record.kind()));
    msg_require(!bounds.is_defined(kind.m_nspace), "section %s is repeated", record.kind());
    asmmdb_load_within("section", record.kind(),
                       [&] { load_section(record, kind.get_size(), bounds.m_sections[kind.get_index()]); });
    bounds.m_nspaces.push_back(kind.m_nspace);
  }
  // Puts the kinds in enumerator order, whatever their order in the message.
  std::ranges::sort(bounds.m_nspaces);
}

void ASMMDB_BOUNDS_LOADER::load_section(const PB::ASMMDB::SECTION& record, int dimension,
                                        ASMMDB_ITYPE_SECTION& section) {
  msg_require(record.widths_size() == dimension, "its dimension is %d, not %d", dimension, record.widths_size());
  section.m_size = dimension;
  section.m_data_width = record.widths(0);
  // A one-dimensional section counts as having one address per data line, so that splitting an
  // offset by division and remainder works for both shapes.
  section.m_address_width = dimension == 2 ? record.widths(1) : 1;
  // The product is taken in 64 bits: widths of 65536 and 65536 would wrap to 0 in 32 bits and
  // pass.
  msg_require(std::uint64_t{section.m_data_width} * section.m_address_width < SECTION_BITS_LIMIT,
              "it has 2^31 bits or more");
  section.m_scan_chains = load_chains(record.scan_chains(), section.get_width());
  section.m_bus_chains = load_chains(record.bus_chains(), section.get_width());
}

class ASMMDB_FACTORY_LOADER {
 public:
  static std::unique_ptr<ASMMDB_ITYPE_FACTORY> load(const PB::ASMMDB::DATABASE& record, const std::string& name) {
    auto factory = std::make_unique<ASMMDB_ITYPE_FACTORY>();
    ASMMDB_ISYMBOLS& symbols = factory->m_symbols;
    asmmdb_load_within("Bad device database", name, [&] {
      factory->m_family = symbols.add(stl_tolower(record.family()));
      // `add` turns an empty family into the null symbol, which is what gets caught here.
      msg_require(factory->m_family.is_not_null(), "it names no family");
      load_list(symbols, record.block_types(), factory->m_blocks, "block type",
                [&](ASMMDB_ITYPE_BLOCK& block) { return ASMMDB_BLOCK_LOADER(symbols, block); });
      load_list(symbols, record.devices(), factory->m_devices, "device",
                [&](ASMMDB_ITYPE_DEVICE& device) { return ASMMDB_DEVICE_LOADER(*factory, device); });
    });
    return factory;
  }

 private:
  template <class RECORDS, class ELEMENT, class MAKE_LOADER>
  static void load_list(ASMMDB_ISYMBOLS& symbols, const RECORDS& records, ASMMDB_TYPE_LIST<ELEMENT>& list,
                        const char* what, const MAKE_LOADER& make_loader) {
    list.m_elements.reserve(static_cast<std::size_t>(records.size()));
    for (const auto& record : records) {
      // The size is read before the element is added, so it is the position that the element is
      // about to take.
      const ASMMDB_SYMBOL name = asmmdb_load_name(symbols, list.m_index, record.name(), list.size(), what);
      asmmdb_load_within(what, record.name(), [&] { make_loader(list.m_elements.emplace_back()).load(name, record); });
    }
  }
};

std::unique_ptr<ASMMDB_ITYPE_FACTORY> asmmdb_load_type_factory(const std::string& path) {
  PB::ASMMDB::DATABASE record;
  pb_read_file(path, record);
  return ASMMDB_FACTORY_LOADER::load(record, path);
}

std::unique_ptr<ASMMDB_ITYPE_FACTORY> asmmdb_parse_type_factory(std::string_view bytes, const std::string& name) {
  PB::ASMMDB::DATABASE record;
  pb_parse(bytes, name, record);
  return ASMMDB_FACTORY_LOADER::load(record, name);
}

/*
 * Loads a sample device or a text into a factory and lets tests reach its elements by name instead
 * of by index.
 */
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "asmmdb_sys.h"
#include "sample_writer.h"
#include "test_support.h"

template <class VALUE>
std::string printed(const VALUE& value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

// A loaded database of one device, asked by names.
class LOADED_DEVICE {
 public:
  explicit LOADED_DEVICE(const SAMPLE_DEVICE& device) : m_factory(sample_create_type_factory(device)) {}
  // The name given here stands in for a file name in the loader's messages.
  explicit LOADED_DEVICE(std::string_view text) : m_factory(asmmdb_parse_type_factory(text, "test.ddb")) {}

  const ASMMDB_ITYPE_FACTORY& factory() const { return *m_factory; }
  ASMMDB_SYMBOL operator[](std::string_view name) const { return m_factory->get_symbols().find(name); }
  // Looks at the first device only, so a text without devices can be used for block types but not
  // for sectors.
  const ASMMDB_ITYPE_SECTORS& sectors() const { return m_factory->get_devices().get(0).get_sectors(); }

  const ASMMDB_ITYPE_BLOCK& block(std::string_view name) const { return get(m_factory->get_blocks(), name); }
  const ASMMDB_ITYPE_SECTOR& sector_type(std::string_view name = "default") const {
    return get(sectors().get_sector_types(), name);
  }

  template <class ELEMENT>
  const ELEMENT& get(const ASMMDB_TYPE_LIST<ELEMENT>& list, std::string_view name) const {
    // The name becomes a symbol, the symbol an index, and the index the element.
    return list.get(list.find_index((*this)[name]));
  }

 private:
  std::unique_ptr<ASMMDB_ITYPE_FACTORY> m_factory;
};

// Copies the indexes, so the result does not depend on the memory behind the span.
inline std::vector<int> listed(std::span<const int> indexes) { return {indexes.begin(), indexes.end()}; }

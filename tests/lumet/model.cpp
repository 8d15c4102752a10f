#include "model.h"

#include "cvtl_bits.h"

CVTL_BOOL_VECTOR vector_of(std::string_view digits) {
  CVTL_BOOL_VECTOR bits(digits.size());
  for (std::size_t position = 0; position < digits.size(); ++position) {
    bits.set(position, digits[position] == '1');
  }
  return bits;
}

std::string values_of(const ASMM_IBITS& bits) {
  std::string pattern;
  for (int index = 0; index < bits.get_type().size(); ++index) {
    pattern += VALUE_CHARACTERS.at(bits.get_value(index));
  }
  return pattern;
}

std::string contents_of(const ASMM_ISECTOR& sector, SAMPLE_KIND kind) {
  std::string contents;
  for (std::uint32_t offset = 0; offset < sector.get_type().get_bounds().get_section(kind).get_width(); ++offset) {
    bool value = false;
    contents += !sector.get_bit({kind, offset}, value) ? 'x' : value ? '1' : '0';
  }
  return contents;
}

SAMPLE_DEVICE empty_device() {
  SAMPLE_DEVICE device("tiny", "orvik");
  device.add_sector_type("default");
  device.add_sector(POF_SECTOR_TYPE::CORE, 0, 0, "default");
  return device;
}

MODEL::MODEL(const SAMPLE_DEVICE& description)
    : m_factory(sample_create_type_factory(description)),
      m_instance(lumet_create_iinstance(*m_factory)),
      m_device(values().create_device(symbol(description.m_name))) {
  asmmdb_get_iasmmdb().set_warning_stream(&m_warnings);
}

MODEL::~MODEL() { asmmdb_get_iasmmdb().set_warning_stream(nullptr); }

ASMM_ISECTOR& MODEL::attach(int x, int y, std::uint8_t fill) {
  ASMM_ISECTOR& sector = m_device->get_sector(x, y, {});
  const ASMMDB_ITYPE_BOUNDS& bounds = sector.get_type().get_bounds();
  for (const SAMPLE_KIND kind : bounds.get_nspaces()) {
    const ASMMDB_ITYPE_SECTION& section = bounds.get_section(kind);
    std::uint8_t* values = m_buffers.emplace_back(cvtl_bytes_for_bits(section.get_width()), fill).data();
    std::uint8_t* defined = m_buffers.emplace_back(cvtl_bytes_for_bits(section.get_width()), 0).data();
    if (section.get_size() == 1) {
      sector.set_data(kind, section.get_width(), values, defined);
    } else {
      sector.set_data(kind, section.get_data_width(), section.get_address_width(), values, defined);
    }
  }
  return sector;
}

std::unique_ptr<ASMM_IATTRIBUTES> MODEL::attributes(std::string_view block, const std::vector<std::string>& settings) {
  std::unique_ptr<ASMM_IATTRIBUTES> made(values().create_empty_attributes(symbol(block)));
  for (int index = 0; const std::string& setting : settings) {
    if (setting.starts_with('0') || setting.starts_with('1')) {
      made->set_bits(index, vector_of(setting));
    } else if (!setting.empty()) {
      made->set_enum(index, symbol(setting));
    }
    ++index;
  }
  return made;
}

std::unique_ptr<ASMM_IBITS> MODEL::bits(std::string_view block, std::string_view pattern) {
  std::unique_ptr<ASMM_IBITS> made(values().create_empty_bits(symbol(block)));
  for (int index = 0; const char character : pattern) {
    made->set_value(index++, value_of(character), true);
  }
  return made;
}

std::unique_ptr<ASMM_IABITS> MODEL::abits(std::string_view block) {
  return std::unique_ptr<ASMM_IABITS>(values().create_empty_abits(symbol(block)));
}

ASMM_CONFLICTS MODEL::convert(const ASMM_IATTRIBUTES& attributes, ASMM_IBITS& bits, bool check_defined) {
  ASMM_CONFLICTS conflicts;
  assembler().attributes_to_bits(attributes, bits, &conflicts, check_defined);
  return conflicts;
}

ASMM_CONFLICTS MODEL::place(std::string_view uid, const ASMM_IBITS& bits, ASMM_ISECTOR& sector) {
  ASMM_CONFLICTS conflicts;
  assembler().add_bits_to_sector(symbol(uid), bits, &conflicts, device(), sector);
  return conflicts;
}

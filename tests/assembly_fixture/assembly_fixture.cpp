#include "assembly_fixture.h"

#include "asmmdb_registry.h"

TEST_ASSEMBLY::TEST_ASSEMBLY(std::string_view design, DBCM_DESIGN::NAMES names)
    : m_project(m_folder.write("test.design", design), m_folder.path("out.sof"), names),
      m_type(vantor_create_itype_device(true, m_project.get_part_name())),
      m_converter(vantor_create_bcm2bits(m_type->get_family_name(), m_type->get_device_name())) {
  const ASMMDB_ITYPE_FACTORY* factory = asmmdb_get_type_factory_registry().get_type_factory(m_type->get_device_name());
  m_instance.reset(vantor_create_iinstance_deprecated(*factory, *m_converter));
  start_new_image();
}

void TEST_ASSEMBLY::start_new_image() {
  m_image.reset(m_type->create_idevice());
  m_image->set_project(m_project);
}

void TEST_ASSEMBLY::assemble() {
  m_image->mark_hssi_sectors();
  if (!m_instance->assemble_to_bits(m_project, *m_image)) {
    throw MSG_USER_ERROR(msg_last_error());
  }
}

ASMMDB_SYMBOL TEST_ASSEMBLY::symbol(std::string_view name) {
  return m_instance->get_asmm_iinstance()->get_type_factory().get_symbols().find(name);
}

std::string TEST_ASSEMBLY::bits(SAMPLE_KIND kind, std::uint32_t first, std::uint32_t count, std::string_view sector) {
  const ASMMDB_ITYPE_SECTOR_ID& id = device().get_type().get_sectors().get_sector_id(symbol(sector));
  const ASMM_ISECTOR& memory = device().get_sector(id.get_type(), id.get_x0(), id.get_x1(), id.get_fenra_type());
  std::string text;
  for (std::uint32_t offset = first; offset < first + count; ++offset) {
    bool value = false;
    text += !memory.get_bit(ASMMDB_TYPE_DPOS(kind, offset), value) ? 'x' : value ? '1' : '0';
  }
  return text;
}

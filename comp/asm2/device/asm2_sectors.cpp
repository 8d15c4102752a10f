/*
 * Presents four sections of first-generation data as one core sector. The view keeps pointers into
 * the data's own bytes but copies the metadata. The factory function checks the sections first,
 * then returns a variant that also owns the data, so the bytes last as long as the view.
 */
#include "device/asm2_sectors.h"

#include <memory>

#include "pgmio_pof2.h"
#include "support/asm2_module.h"

ASM2_MODULE("asm2_bits");

namespace {

// Both generations give these four the same numbers.
constexpr std::array VIEW_SECTIONS{POF_SECTION_TYPE::CRAM, POF_SECTION_TYPE::ERAM, POF_SECTION_TYPE::CFF,
                                   POF_SECTION_TYPE::OPTIONS};

constexpr const char* MISSING_SECTION = "The SOF data has no %s section";

PGMIO_IPOF2_BITSDESC* find_section(PGMIO_IPOF2_DATA* data, POF_SECTION_TYPE type) {
  ASM2_ASSERT(data != nullptr, "data != NULL");
  return data->get_section(static_cast<PGMIO_IPOF2_BITSDESC::section_t>(type));
}

// The view together with what it shows.
class ASM2_SECTORS_DATA final : public ASM2_SECTORS {
 public:
  // The base is built before the members, so it reads through the raw pointers while the
  // parameters still own both objects.
  ASM2_SECTORS_DATA(std::unique_ptr<PGMIO_IPOF2_DATA> data, std::unique_ptr<const PGMIO_IPOF2_METADATA> metadata)
      : ASM2_SECTORS(data.get(), metadata.get()), m_data(std::move(data)), m_metadata(std::move(metadata)) {}

 private:
  std::unique_ptr<PGMIO_IPOF2_DATA> m_data;
  std::unique_ptr<const PGMIO_IPOF2_METADATA> m_metadata;
};

}  // namespace

ASM2_SECTORS::ASM2_SECTORS(PGMIO_IPOF2_DATA* data, const PGMIO_IPOF2_METADATA* metadata)
    : m_section_set(VIEW_SECTIONS.begin(), VIEW_SECTIONS.end()) {
  for (const POF_SECTION_TYPE type : VIEW_SECTIONS) {
    PGMIO_IPOF2_BITSDESC* const section = find_section(data, type);
    ASM2_ASSERT(section != nullptr, MISSING_SECTION, pof_section_type_name(type));
    const std::size_t index = get_index(type);
    // Set before the section below, which keeps the address of this table entry.
    m_tsections[index] =
        TSECTION(type, static_cast<int>(section->get_num_bits()), static_cast<int>(section->get_num_bytes()));
    m_sections[index] = SECTION(m_tsections[index], section->get_data());
  }
  // Without metadata the strings stay empty and both ids zero.
  if (metadata != nullptr) {
    copy_metadata(*metadata);
  }
}

void ASM2_SECTORS::copy_metadata(const PGMIO_IPOF2_METADATA& metadata) {
  m_creator = metadata.get_creator();
  m_device = metadata.get_device();
  m_icd_device = metadata.get_icd_device();
  m_icd_version = metadata.get_icd_version();
  m_comment = metadata.get_comment();
  m_pofid = metadata.get_pofid();
  m_project_hash = metadata.get_project_hash();
  m_prpof_id = metadata.get_prpof_id();
}

std::size_t ASM2_SECTORS::get_index(POF_SECTION_TYPE type) const {
  // Keeps a type beyond ERAM from indexing past the tables, and an unfilled slot from being handed
  // out.
  ASM2_ASSERT(m_section_set.contains(type), "not implemented");
  return static_cast<std::size_t>(type);
}

POF_ISECTORS* vantor_create_velshar_sectors(PGMIO_IPOF2_DATA* data, const PGMIO_IPOF2_METADATA* metadata) {
  // Ownership is taken before the checks, so a throw frees both.
  std::unique_ptr<PGMIO_IPOF2_DATA> own_data(data);
  std::unique_ptr<const PGMIO_IPOF2_METADATA> own_metadata(metadata);
  for (const POF_SECTION_TYPE type : VIEW_SECTIONS) {
    // Reports a missing section as an input error, before the constructor would meet it as an
    // internal one.
    msg_require(find_section(data, type) != nullptr, MISSING_SECTION, pof_section_type_name(type));
  }
  return new ASM2_SECTORS_DATA(std::move(own_data), std::move(own_metadata));
}

// The format files, which lay out a device's SOF, its mask files and its sensitivity map.
#include <array>
#include <optional>

#include "cvtl_bits.h"
#include "gen_string.h"
#include "pb_sys.h"
#include "pof_format.pb.h"
#include "pof_io.h"
#include "pof_section_type.h"
#include "sample_files.h"

namespace {

using FORMAT = PB::POF::FORMAT;
using TYPE = POF_SECTION_TYPE;

// The masks that only the regions of an Orvik device hold.
constexpr std::array ORVIK_CRAM_MASKS{
    TYPE::FREEZE_MASK,   TYPE::FREEZE_RAM_MASK, TYPE::LUTRAM_MASK, TYPE::FREEZE_ROWCLK_MASK, TYPE::POWER_MASK,
    TYPE::LATCHOFF_MASK, TYPE::PRECFG_MASK,     TYPE::BYPASS_MASK, TYPE::BYPASS_HIGH_MASK,
};

// None for a kind that a SOF cannot carry in such a sector.
std::optional<TYPE> get_sof_section(SAMPLE_KIND kind, bool is_core) {
  switch (kind) {
    case SAMPLE_KIND::OPTION:
      return TYPE::OPTIONS;
    case SAMPLE_KIND::SHADOW_OPTION:
      return TYPE::SHADOW_OPTIONS;
    case SAMPLE_KIND::CFF:
      return is_core ? std::optional(TYPE::CFF) : std::nullopt;
    case SAMPLE_KIND::IOCSR:
      return is_core ? std::nullopt : std::optional(TYPE::CFF);
    default:
      return pof_find_section_type(ASMMDB_TYPE_NSPACE(kind).get_name());
  }
}

// The sections of a file that have the size of a sector's section of that kind.
std::vector<TYPE> get_sections(FORMAT::KIND file, const SAMPLE_DEVICE& device, const SAMPLE_SECTOR& sector,
                               SAMPLE_KIND kind) {
  const bool is_core = sector.m_kind == POF_SECTOR_TYPE::CORE;
  if (file == FORMAT::SOF) {
    const std::optional<TYPE> section = get_sof_section(kind, is_core);
    return section ? std::vector{*section} : std::vector<TYPE>();
  }

  // Regions lie in the core sectors alone.
  const bool is_cram = is_core && kind == SAMPLE_KIND::CRAM;
  const bool is_eram = is_core && kind == SAMPLE_KIND::ERAM;
  std::vector<TYPE> sections;
  if (is_cram && file != FORMAT::MSF) {
    sections.push_back(TYPE::CRAM);
  }
  if ((is_cram || is_eram) && file != FORMAT::SMH) {
    sections.push_back(is_cram ? TYPE::CRAM_MASK : TYPE::ERAM_MASK);
  }
  if (is_cram && file == FORMAT::PMSF && device.m_family == "orvik") {
    sections.insert(sections.end(), ORVIK_CRAM_MASKS.begin(), ORVIK_CRAM_MASKS.end());
  }
  if (is_eram && file == FORMAT::PMSF) {
    sections.insert(sections.end(), {TYPE::ERAM, TYPE::INITIALIZED_ERAM_MASK});
  }
  return sections;
}

FORMAT::SECTION describe_section(TYPE type, const SAMPLE_SECTION& section) {
  FORMAT::SECTION record;
  record.set_type(pof_section_type_name(type));
  record.set_name(stl_tolower(record.type()));
  record.set_bits(section.get_num_bits());
  record.set_bytes(section.get_num_bytes());
  if (section.get_dimension() == 2) {
    record.set_width0(section.m_address_width);
    record.set_width1(section.m_data_width);
  }
  for (const SAMPLE_CHAIN& chain : section.m_chains) {
    FORMAT::SUBSECTION& subsection = *record.add_subsections();
    subsection.set_offset(chain.m_bit_offset / 8);
    subsection.set_bits(chain.m_num_bits);
    subsection.set_bytes(cvtl_bytes_for_bits(chain.m_num_bits));
  }
  return record;
}

FORMAT::SECTOR describe_sector(FORMAT::KIND file, const SAMPLE_DEVICE& device, const SAMPLE_SECTOR& sector) {
  FORMAT::SECTOR record;
  record.set_kind(pof_sector_type_name(sector.m_kind));
  record.set_x0(sector.m_x0);
  record.set_x1(sector.m_x1);
  if (!sector.m_fenra_type.empty()) {
    record.set_fenra_type(sector.m_fenra_type);
  }
  record.set_module(sector.m_sector_type);
  for (const SAMPLE_SECTION& section : device.sector_type(sector.m_sector_type).m_sections) {
    for (const TYPE type : get_sections(file, device, sector, section.m_kind)) {
      *record.add_sections() = describe_section(type, section);
    }
  }
  return record;
}

// Every kind of file lists the same sectors, so a sector has one number in all of them.
FORMAT describe_format(FORMAT::KIND file, const SAMPLE_DEVICE& device) {
  FORMAT format;
  format.set_kind(file);
  for (const auto& [kind, size] : device.m_grids) {
    FORMAT::GRID& grid = *format.add_grids();
    grid.set_kind(pof_sector_type_name(kind));
    grid.set_width0(size.m_num_x0);
    grid.set_width1(size.m_num_x1);
  }
  for (const SAMPLE_SECTOR& sector : device.m_sectors) {
    // The assembler has no bits for these two.
    if (sector.m_kind != POF_SECTOR_TYPE::HBM && sector.m_kind != POF_SECTOR_TYPE::SDM) {
      *format.add_sectors() = describe_sector(file, device, sector);
    }
  }
  return format;
}

}  // namespace

void sample_write_formats(const std::string& directory, const SAMPLE_DEVICE& device) {
  // Which format files a device has is the device data's to say: the assembler finds them in the device's folder.
  // Images of the second generation are of these families, and only the first two have sensitivity maps of it.
  const std::string_view family = device.m_family;
  if (family != "orvik" && family != "brismark" && family != "maudric") {
    return;
  }
  const bool has_maps = family != "maudric";
  // A format names the kind that it lays out by the number that the files store.
  static_assert(FORMAT::SMH == static_cast<int>(POF_FILE_KIND::SMH));
  for (const FORMAT::KIND file : {FORMAT::SOF, FORMAT::MSF, FORMAT::PMSF, FORMAT::SMH}) {
    if (file == FORMAT::SMH && !has_maps) {
      continue;
    }
    pb_write_file(directory + '/' + pof_format_file_name(static_cast<POF_FILE_KIND>(file)),
                  describe_format(file, device));
  }
}

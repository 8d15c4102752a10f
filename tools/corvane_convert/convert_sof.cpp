#include "convert_sof.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "dev_sys.h"
#include "fio_sys.h"
#include "gen_names.h"
#include "gen_string.h"
#include "msg_check.h"
#include "pof_section_type.h"

namespace {

// `kind` names the file in the error.
void read(std::istream& in, const std::string& path, const auto& what, const char* kind = "SOF") {
  const std::unique_ptr<POF_IINPUT_TRANSPORT> transport(pof_get_transport_factory()->create_input_transport(in));
  if (const POF_RESULT result = what(*transport); !result) {
    msg_fail("Cannot read the %s %s: %s", kind, path, result.reason());
  }
}

// The whole file, read once, so that a FIFO or a pipe (as `<(zcat top.sof.gz)` gives) reads as well as a file.
std::istringstream read_input(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  msg_require(file.is_open(), "%s: cannot open the file: %s", path, std::strerror(errno));
  std::ostringstream content;
  content << file.rdbuf();
  msg_require(!file.bad(), "%s: cannot read the file: %s", path, std::strerror(errno));
  return std::istringstream(std::move(content).str());
}

bool is_regular_file(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

std::string read_text(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  msg_require(file.is_open() && !file.bad(), "Cannot read the format file %s", path);
  return std::move(content).str();
}

CONVERT_SOF of_part(const std::string& path, const std::string& part_name) {
  const DEV_PART_ENUM part = dstr_get_dev_part_enum_by_string(part_name);
  msg_require(part != DEV_PART_GENERIC, "The SOF %s is of the part %s, which the devices directory does not list", path,
              part_name);
  const DEV_PART_MANAGER parts;
  const DEV_DEVICE_ENUM die = parts.get_die_of(parts.get_device_of(part));
  return {.m_part = part_name,
          .m_device = stl_tolower(dstr_get_debug_string(die)),
          .m_family = stl_tolower(dstr_get_debug_string(parts.get_family_of(die)))};
}

// Null when the file is no SOF of the first generation.
std::unique_ptr<PGMIO_IPOF2_DATA> read_first_generation(const std::string& path, std::string& part_name) {
  const std::unique_ptr<PGMIO_IPOF2_IO> io(pgmio_pof2_get_factory()->create_io());
  const std::unique_ptr<PGMIO_IPOF2_METADATA> metadata(io->create_metadata());
  std::unique_ptr<PGMIO_IPOF2_DATA> data(io->create_data());
  if (!io->read_sof(FIO_PATH(path), *metadata, *data, nullptr)) {
    return nullptr;
  }
  part_name = metadata->get_device();
  return data;
}

// What a container may hold, by the number that its header stores.
constexpr std::array<const char*, 8> KIND_NAMES{"a SOF", "an MSF", "a PMSF", "an SMH",
                                                "a SOF", "an MSF", "a PMSF", "an SMH"};

const char* name_of(POF_FILE_KIND kind) {
  const auto index = static_cast<std::size_t>(kind) - static_cast<std::size_t>(POF_FILE_KIND::SOF);
  return index < KIND_NAMES.size() ? KIND_NAMES[index] : "a file of an unknown kind";
}

constexpr std::array REGION_MASKS{POF_SECTION_TYPE::CRAM_MASK, POF_SECTION_TYPE::ERAM_MASK};

bool has_bits(const POF_ISECTION& section) {
  return std::ranges::any_of(section.bytes(), [](std::uint8_t byte) { return byte != 0; });
}

}  // namespace

std::string CONVERT_SOF::get_device_file(const std::string& name) const {
  return DEV_PATH::get_part_file_path(m_part, name);
}

CONVERT_SOF convert_read_sof(const std::string& path) {
  std::istringstream file = read_input(path);
  const POF_IIO_FACTORY& io = *pof_get_io_factory();

  POF_PROGRAMMING_OBJECT object;
  read(file, path, [&](POF_IINPUT_TRANSPORT& transport) { return io.read(transport, object); });
  if (object.kind != POF_FILE_KIND::SOF) {
    // The reader of the first generation opens the file itself.
    msg_require(is_regular_file(path), "%s is no SOF, or one of the first generation, which must be a regular file",
                path);
    std::string part_name;
    std::unique_ptr<PGMIO_IPOF2_DATA> sections = read_first_generation(path, part_name);
    msg_require(sections != nullptr, "%s is no SOF", path);
    CONVERT_SOF sof = of_part(path, part_name);
    sof.m_first_generation = std::move(sections);
    return sof;
  }
  CONVERT_SOF sof = of_part(path, object.part_name);
  const std::string format_path = sof.get_device_file("sof_meta.pb");
  sof.m_format.reset(io.create_protobuf(read_text(format_path), format_path, POF_FILE_KIND::SOF));
  sof.m_sectors.reset(io.create_sectors(*sof.m_format));

  file.clear();
  file.seekg(0);
  read(file, path, [&](POF_IINPUT_TRANSPORT& transport) { return io.read(transport, *sof.m_sectors, nullptr); });
  return sof;
}

const POF_ISECTION* CONVERT_REGION::get_mask(std::uint32_t x, std::uint32_t y, POF_SECTION_TYPE mask) const {
  const POF_ISECTIONS* sector =
      m_sectors->get_sector(POF_SECTOR_TYPE::CORE, static_cast<int>(x), static_cast<int>(y), POF_NO_FENRA_TYPE);
  const POF_ISECTION* section = sector != nullptr ? sector->get_section(mask) : nullptr;
  return section != nullptr && has_bits(*section) ? section : nullptr;
}

CONVERT_REGION convert_read_region(const std::string& path, const CONVERT_SOF& sof) {
  std::istringstream file = read_input(path);
  const POF_IIO_FACTORY& io = *pof_get_io_factory();

  POF_PROGRAMMING_OBJECT object;
  read(
      file, path, [&](POF_IINPUT_TRANSPORT& transport) { return io.read(transport, object); }, "PMSF");
  msg_require(object.kind == POF_FILE_KIND::PMSF, "%s is %s, not the PMSF of a region", path, name_of(object.kind));
  msg_require(object.part_name == sof.m_part, "The PMSF %s is of the part %s, but the SOF is of %s", path,
              object.part_name, sof.m_part);

  CONVERT_REGION region{.m_path = path};
  const std::string format_path = sof.get_device_file("pmsf_meta.pb");
  region.m_format.reset(io.create_protobuf(read_text(format_path), format_path, POF_FILE_KIND::PMSF));
  region.m_sectors.reset(io.create_sectors(*region.m_format));
  file.clear();
  file.seekg(0);
  read(
      file, path, [&](POF_IINPUT_TRANSPORT& transport) { return io.read(transport, *region.m_sectors, nullptr); },
      "PMSF");
  region.m_name = gen_shown_name(region.m_sectors->get_region());

  bool any = false;
  for (int index = 0; index < region.m_sectors->get_n_sectors() && !any; ++index) {
    const POF_ISECTIONS& sector = region.m_sectors->get_sector(index);
    if (sector.get_type().get_id().get_type() == POF_SECTOR_TYPE::CORE) {
      any = std::ranges::any_of(REGION_MASKS, [&](POF_SECTION_TYPE mask) {
        const POF_ISECTION* section = sector.get_section(mask);
        return section != nullptr && has_bits(*section);
      });
    }
  }
  msg_require(any, "The region %s of the PMSF %s has no bit of CRAM or ERAM", region.m_name, path);
  return region;
}

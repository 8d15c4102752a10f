#include "convert_sof.h"

#include <algorithm>
#include <array>
#include <bit>
#include <filesystem>
#include <span>

#include "convert_memories.h"
#include "dev_format_files.h"
#include "dev_sys.h"
#include "fio_sys.h"
#include "gen_names.h"
#include "gen_string.h"
#include "msg_check.h"
#include "pof_section_type.h"
#include "stream_require.h"

namespace {

bool is_regular_file(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

// A container of the second generation, taken whole into memory once and then read in two passes: its header alone,
// which says what the file is and of which part, and then the whole file, laid out by that part's format file of its
// kind. Every failure is an input error that names the file as `noun` (such as "SOF") and its path.
class CONTAINER_READER {
 public:
  CONTAINER_READER(const std::string& path, const char* noun) : m_path(path), m_noun(noun), m_file(path, noun) {
    require(m_file.read_header(m_header));
  }

  const POF_PROGRAMMING_OBJECT& header() const { return m_header; }

  // The sectors of a file of `kind`, as the device files of `sof` lay it out; the format must outlive them.
  std::unique_ptr<POF_ISECTORS> read_sectors(const CONVERT_SOF& sof, POF_FILE_KIND kind,
                                             std::unique_ptr<POF_IPROTOBUF>& format) {
    format = dev_read_format_file(sof.m_device, kind);
    std::unique_ptr<POF_ISECTORS> sectors(pof_get_io_factory()->create_sectors(*format));
    require(m_file.read(*sectors, nullptr));
    return sectors;
  }

 private:
  void require(const POF_RESULT& result) const {
    if (!result) {
      msg_fail("Cannot read the %s %s: %s", m_noun, gen_shown_text(m_path), result.reason());
    }
  }

  std::string m_path;
  const char* m_noun;
  POF_CONTAINER_INPUT m_file;
  POF_PROGRAMMING_OBJECT m_header;
};

CONVERT_SOF of_part(const std::string& path, const std::string& part_name) {
  const DEV_PART_ENUM part = dstr_get_dev_part_enum_by_string(part_name);
  msg_require(part != DEV_PART_GENERIC, "The SOF %s is of the part %s, which the devices directory does not list",
              gen_shown_text(path), gen_shown_name(part_name));
  const DEV_PART_MANAGER parts;
  const DEV_DEVICE_ENUM die = parts.get_die_of(parts.get_device_of(part));
  return {.m_path = path,
          .m_part = part_name,
          .m_device = stl_tolower(dstr_get_debug_string(die)),
          .m_family = stl_tolower(dstr_get_debug_string(parts.get_family_of(die)))};
}

// A SOF of the first generation, which its own reader opens; a failure is an input error with the reader's reason.
std::unique_ptr<PGMIO_IPOF2_DATA> read_first_generation(const std::string& path, std::string& part_name) {
  const std::unique_ptr<PGMIO_IPOF2_IO> io(pgmio_pof2_get_factory()->create_io());
  const std::unique_ptr<PGMIO_IPOF2_METADATA> metadata(io->create_metadata());
  std::unique_ptr<PGMIO_IPOF2_DATA> data(io->create_data());
  if (const POF_RESULT result = io->read_sof(FIO_PATH(path), *metadata, *data, nullptr); !result) {
    msg_fail("Cannot read the SOF %s: %s", gen_shown_text(path), result.reason());
  }
  part_name = metadata->get_device();
  return data;
}

const char* name_of(POF_FILE_KIND kind) { return pof_file_kind_name(kind, POF_KIND_WORDING::WITH_ARTICLE); }

bool has_bits(const POF_ISECTION& section) {
  return std::ranges::any_of(section.bytes(), [](std::uint8_t byte) { return byte != 0; });
}

// Parts are the same by any name or case that the catalogue gives them: files keep the name that their design wrote.
bool is_same_part(const std::string& one, const std::string& other) {
  const DEV_PART_ENUM part = dstr_get_dev_part_enum_by_string(one);
  return part != DEV_PART_GENERIC && part == dstr_get_dev_part_enum_by_string(other);
}

// Where the region's mask of one memory of a CORE sector has bits, the SOF must have that sector and that memory. The
// PMSF's copy of the memory holds, under the mask, the bits of the design that wrote it, and nothing outside it. Where
// those are not the SOF's bits, the SOF was edited since (as the Tcl package does) or is another revision's: a SOF
// carries no identity of its revision, so the two cannot be told apart, and the difference is counted for a warning.
bool check_memory(CONVERT_REGION& region, const POF_ISECTIONS& sector, const STREAM_MEMORY& memory,
                  const CONVERT_SOF& sof) {
  const CONVERT_MEMORY_SECTIONS& sections = convert_sections_of(memory);
  const POF_ISECTION* mask = sector.get_section(*sections.m_region_mask);
  if (mask == nullptr || !has_bits(*mask)) {
    return false;
  }
  const POF_ITYPE_SECTOR_ID& id = sector.get_type().get_id();
  const POF_ISECTIONS* sof_sector =
      sof.m_sectors->get_sector(POF_SECTOR_TYPE::CORE, id.get_x0(), id.get_x1(), id.get_fenra_type());
  msg_require(sof_sector != nullptr && sof_sector->is_present(),
              "The SOF %s has no CORE sector (%d, %d), where the region %s of %s has bits of %s", sof.shown_path(),
              id.get_x0(), id.get_x1(), region.m_name, region.shown_path(), memory.m_block);
  const std::span<const std::uint8_t> masks = mask->bytes();
  const POF_ISECTION* sof_section = sof_sector->get_section(sections.m_section);
  msg_require(sof_section != nullptr && sof_section->get_type().get_num_bits() == mask->get_type().get_num_bits() &&
                  sof_section->bytes().size() == masks.size(),
              "The SOF %s has no %s in CORE sector (%d, %d) that fits the region %s of %s", sof.shown_path(),
              memory.m_block, id.get_x0(), id.get_x1(), region.m_name, region.shown_path());
  const POF_ISECTION* section = sector.get_section(sections.m_section);
  if (section == nullptr || section->bytes().size() != masks.size()) {
    return true;  // nothing ties this memory to a revision
  }
  const std::span<const std::uint8_t> region_bits = section->bytes();
  const std::span<const std::uint8_t> sof_bits = sof_section->bytes();
  std::uint8_t outside = 0;
  std::uint64_t differing = 0;
  for (std::size_t k = 0; k < masks.size(); ++k) {
    outside |= static_cast<std::uint8_t>(region_bits[k] & ~masks[k]);
    differing +=
        static_cast<std::uint64_t>(std::popcount(static_cast<std::uint8_t>((region_bits[k] ^ sof_bits[k]) & masks[k])));
  }
  msg_require(outside == 0,
              "The PMSF %s is damaged: its region %s has bits of %s outside its mask in CORE sector (%d, %d)",
              region.shown_path(), region.m_name, memory.m_block, id.get_x0(), id.get_x1());
  if (differing != 0) {
    region.m_differences.push_back(
        {.m_memory = memory.m_block, .m_x = id.get_x0(), .m_y = id.get_x1(), .m_bits = differing});
  }
  return true;
}

// Every CORE sector's masks; false when none has a bit.
bool check_masks(CONVERT_REGION& region, const CONVERT_SOF& sof) {
  bool any = false;
  for (int index = 0; index < region.m_sectors->get_n_sectors(); ++index) {
    const POF_ISECTIONS& sector = region.m_sectors->get_sector(index);
    if (sector.get_type().get_id().get_type() == POF_SECTOR_TYPE::CORE) {
      for (const STREAM_MEMORY& memory : STREAM_MEMORIES) {
        any = (memory.m_image && check_memory(region, sector, memory, sof)) || any;
      }
    }
  }
  return any;
}

}  // namespace

std::string CONVERT_SOF::get_device_file(const std::string& name) const {
  return DEV_PATH::get_part_file_path(m_part, name);
}

std::vector<std::string> CONVERT_SOF::get_parameter_files() const {
  return {get_device_file(m_family + "_family_npcf"), get_device_file(m_device)};
}

std::string convert_parts_with_parameter_files() {
  std::string parts;
  for (const DEV_PART_ENUM part : DEV_PART_MANAGER().get_part_list()) {
    const std::string name = dstr_get_user_string(part);
    if (std::ranges::all_of(of_part(name, name).get_parameter_files(), is_regular_file)) {
      parts += (parts.empty() ? "" : ", ") + name;
    }
  }
  return parts;
}

CONVERT_SOF convert_read_sof(const std::string& path) {
  CONTAINER_READER reader(path, "SOF");
  const POF_FILE_KIND kind = reader.header().kind;
  if (kind == POF_FILE_KIND::POF2_SOF) {
    msg_require(is_regular_file(path), "%s is a SOF of the first generation, which must be a regular file",
                gen_shown_text(path));
    std::string part_name;
    std::unique_ptr<PGMIO_IPOF2_DATA> sections = read_first_generation(path, part_name);
    CONVERT_SOF sof = of_part(path, part_name);
    sof.m_first_generation = std::move(sections);
    return sof;
  }
  msg_require(kind == POF_FILE_KIND::SOF, "%s is %s, not a SOF", gen_shown_text(path), name_of(kind));
  CONVERT_SOF sof = of_part(path, reader.header().part_name);
  sof.m_sectors = reader.read_sectors(sof, POF_FILE_KIND::SOF, sof.m_format);
  return sof;
}

void convert_require_sof_data(bool success, const CONVERT_SOF& sof, const char* call) {
  msg_with_context(
      [&] { stream_require(success, call); },
      "The SOF %s is damaged, or not of the device files of %s: the bitstream generator refuses its data: ",
      sof.shown_path(), sof.m_device);
}

const POF_ISECTION* CONVERT_REGION::get_mask(std::uint32_t x, std::uint32_t y, POF_SECTION_TYPE mask) const {
  const POF_ISECTIONS* sector =
      m_sectors->get_sector(POF_SECTOR_TYPE::CORE, static_cast<int>(x), static_cast<int>(y), POF_NO_FENRA_TYPE);
  const POF_ISECTION* section = sector != nullptr ? sector->get_section(mask) : nullptr;
  return section != nullptr && has_bits(*section) ? section : nullptr;
}

std::string convert_other_part_of_region(const std::string& path, const CONVERT_SOF& sof) {
  try {
    const std::string part = CONTAINER_READER(path, "PMSF").header().part_name;
    return is_same_part(part, sof.m_part) ? "" : part;
  } catch (const MSG_USER_ERROR&) {
    return "";
  }
}

CONVERT_REGION convert_read_region(const std::string& path, const CONVERT_SOF& sof) {
  CONTAINER_READER reader(path, "PMSF");
  const POF_PROGRAMMING_OBJECT& header = reader.header();
  msg_require(header.kind == POF_FILE_KIND::PMSF, "%s is %s, not the PMSF of a region", gen_shown_text(path),
              name_of(header.kind));
  msg_require(is_same_part(header.part_name, sof.m_part), "The PMSF %s is of the part %s, but the SOF is of %s",
              gen_shown_text(path), gen_shown_name(header.part_name), sof.m_part);

  CONVERT_REGION region{.m_path = path};
  region.m_sectors = reader.read_sectors(sof, POF_FILE_KIND::PMSF, region.m_format);
  region.m_name = gen_shown_name(region.m_sectors->get_region());
  msg_require(check_masks(region, sof), "The region %s of the PMSF %s has no bit of CRAM or ERAM", region.m_name,
              gen_shown_text(path));
  return region;
}

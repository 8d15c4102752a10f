// The mask files of Velshar PR regions, in the POF2 format of the first generation. They carry no digest and no
// security data.

#include <algorithm>
#include <optional>

#include "asm2_idevice.h"
#include "asm2_itype_device.h"
#include "asm2_iversion.h"
#include "cfg_sys.h"
#include "cvtl_bits.h"
#include "device/asm2_sectors.h"
#include "fio_sys.h"
#include "gen_names.h"
#include "pgmio_pof2.h"
#include "regions/asm2_pr_region.h"
#include "regions/asm2_regions_vdebug.h"
#include "support/asm2_module.h"
#include "support/asm2_msgs.h"

// Writes and reads the masks of a PR region through the POF2 library. The region has one region
// sector here, not a grid of them. Both writers fill a metadata and a mask object with
// set_pof_data, hand them to the library and, if dumps are on, show the masks in SOFs. Both
// readers check the result and the device before set_region_data copies sections into the region's
// masks. A failed write is posted and gives false, while a failed read throws.
ASM2_MODULE("asm2_pr_regions");

namespace {

using SECTION = PGMIO_IPOF2_BITSDESC::section_t;
using enum IASMMDB_PARSE_SECTION_TYPE;

constexpr char COMMENT[] = "Untitled";

// The POF2 section of each kind, where it has one.
constexpr std::array<std::optional<SECTION>, ASM2_PRMASK_TYPE::COUNT> POF2_SECTIONS{
    SECTION::INIT_RAM, SECTION::FREEZE, SECTION::FREEZE_RAM, SECTION::LUTRAM, SECTION::LUTRAM_PREV, std::nullopt,
    std::nullopt,      std::nullopt,    std::nullopt,        SECTION::BYPASS, SECTION::BYPASS_HIGH};

// The value of the kind is the index: 0 gives SECTION::INIT_RAM, while 5 to 8 have no section in
// this format and fail the assertion. A region of this generation must therefore not list one of
// those in m_prmasks.
SECTION pof2_section(ASM2_PRMASK_KIND kind) {
  const auto index = static_cast<std::size_t>(kind);
  ASM2_ASSERT(index < POF2_SECTIONS.size() && POF2_SECTIONS[index], "Unsupported pr mask id = %d",
              static_cast<int>(kind));
  return *POF2_SECTIONS[index];
}

// The dumps that show one kind each in the CRAM of a SOF, by name.
struct DUMP {
  const char* name;
  ASM2_PRMASK_KIND kind;
};
// INIT_RAM is not in this list, as its mask goes into the ERAM; dump_troubleshoot_data writes it
// on its own.
constexpr std::array CRAM_DUMPS{
    DUMP{"freeze", ASM2_PRMASK_KIND::FREEZE},        DUMP{"freeze_ram", ASM2_PRMASK_KIND::FREEZE_RAM},
    DUMP{"lutram", ASM2_PRMASK_KIND::LUTRAM},        DUMP{"lutram_prev", ASM2_PRMASK_KIND::LUTRAM_PREV},
    DUMP{"bidir_up", ASM2_PRMASK_KIND::BYPASS_HIGH}, DUMP{"bidir_down", ASM2_PRMASK_KIND::BYPASS},
};

void add_section(PGMIO_IPOF2_MASK& mask, SECTION section, const ASMM_IMASK* region_mask) {
  ASM2_ASSERT(region_mask != nullptr, "The section %d has no mask", static_cast<int>(section));
  mask.add_section(section, region_mask->get_width(), region_mask->get_data());
}

// A failed read names the file and the reason. A file that is not there is told as such first.
void check_read(const POF_RESULT& result, const FIO_PATH& path) {
  if (!result) {
    if (!FIO_FILE_SYSTEM::exists(path)) {
      asm2_post_read_failure(path.fullpath());
    }
    throw asm2_read_failure(path.fullpath(), result.reason());
  }
}

// Turns a result into the bool of the writers. A failure is posted and not thrown, so the dumps
// still follow a mask file that could not be written.
bool check_written(const POF_RESULT& result, const FIO_PATH& path) {
  if (!result) {
    asm2_post_write_failure(path.fullpath(), result.reason());
  }
  return static_cast<bool>(result);
}

}  // namespace

// Writing

void ASM2_PR_REGION::set_pof_data(const ASM2_ITYPE_DEVICE& type_device, PGMIO_IPOF2_METADATA& metadata,
                                  PGMIO_IPOF2_MASK& mask) const {
  ASM2_ASSERT(!type_device.get_part_name().empty(), "Empty Part Name, cannot generate MSF");
  metadata.set_creator(vantor_get_iversion()->get_creator());
  metadata.set_device(type_device.get_part_name());
  metadata.set_icd_device(type_device.get_icd_device());
  metadata.set_icd_version(type_device.get_icd_version());
  metadata.set_comment(COMMENT);
  if (m_revision_data != nullptr) {
    const std::string* debug_files =
        m_revision_data->tracelet_debug_files.empty() ? nullptr : &m_revision_data->tracelet_debug_files;
    metadata.set_tracelet_info({nullptr, debug_files});
    const std::vector<std::uint64_t>& ids = m_revision_data->pr_bitstream_ids;
    // Guards front() below, which is undefined on an empty vector.
    msg_require(!ids.empty(), "The revision of PR region %s has no PR bitstream ID", gen_shown_name(m_name));
    // The first ID decides the form. A flat one is written alone as 32 bits; otherwise the whole
    // list goes in with 64 bits for each ID.
    if (REGION_REVISION::is_flat_id(ids.front())) {
      metadata.set_prpof_id(static_cast<std::uint32_t>(ids.front()));
    } else {
      metadata.set_prpof_ids(ids);
    }
  }
  mask.set_name(m_name);
  add_section(mask, SECTION::CRAM, m_region_sector.get_mask(CRAM));
  add_section(mask, SECTION::ERAM, m_region_sector.get_mask(ERAM));
  // Only the kinds that the region has become sections, so a region without PR masks gives CRAM
  // and ERAM alone.
  for (const ASM2_PRMASK_KIND kind : m_prmasks) {
    add_section(mask, pof2_section(kind), m_region_sector.get_pr_mask(kind));
  }
}

bool ASM2_PR_REGION::write_msf(ASM2_IDEVICE& device, const FIO_PATH& path) const {
  ASM2_IREGIONS_VDEBUG::get_vdebug() << "Write mask file " << path.fullpath() << '\n';
  const std::unique_ptr<PGMIO_IPOF2_IO> io(pgmio_pof2_get_factory()->create_io());
  const std::unique_ptr<PGMIO_IPOF2_METADATA> metadata(io->create_metadata());
  const std::unique_ptr<PGMIO_IPOF2_MASK> mask(io->create_mask());
  set_pof_data(device.get_asm2_itype_device(), *metadata, *mask);
  const bool written = check_written(io->write_msf(path, *metadata, *mask), path);
  if (ASM2_PR_DUMP_MASKS.is_on()) {
    dump_troubleshoot_data(device.get_asm2_itype_device(), *io, *metadata, path);
  }
  return written;
}

bool ASM2_PR_REGION::write_pmsf(ASM2_IDEVICE& device, const FIO_PATH& path) const {
  const std::unique_ptr<PGMIO_IPOF2_IO> io(pgmio_pof2_get_factory()->create_io());
  const std::unique_ptr<PGMIO_IPOF2_METADATA> metadata(io->create_metadata());
  const std::unique_ptr<PGMIO_IPOF2_MASK> mask(io->create_mask());
  set_pof_data(device.get_asm2_itype_device(), *metadata, *mask);
  // No masking is done here: the design's SOF data and the region's masks go to the library side
  // by side. The second generation combines them itself in fill_section.
  const bool written = check_written(io->write_pmsf(path, *metadata, device.get_sof_data(), *mask), path);
  if (ASM2_PR_DUMP_MASKS.is_on()) {
    dump_troubleshoot_data(device.get_asm2_itype_device(), *io, *metadata, path);
  }
  return written;
}

// SOFs that show each of the region's masks in the CRAM or ERAM of the device.
void ASM2_PR_REGION::dump_troubleshoot_data(const ASM2_ITYPE_DEVICE& type_device, const PGMIO_IPOF2_IO& io,
                                            const PGMIO_IPOF2_METADATA& metadata, const FIO_PATH& path) const {
  const std::unique_ptr<PGMIO_IPOF2_DATA> data(io.create_data());
  const ASMMDB_ITYPE_BOUNDS& bounds = type_device.get_sof_bounds();
  for (const IASMMDB_PARSE_SECTION_TYPE nspace : bounds.get_nspaces()) {
    // The nspace is cast to a section ID below, which relies on the two enumerations having equal
    // values up to MCU.
    ASM2_ASSERT(static_cast<int>(nspace) <= static_cast<int>(SECTION::MCU), "Unknown nspace %s",
                ASMMDB_TYPE_NSPACE(nspace).str());
    const ASMMDB_ITYPE_SECTION& section = bounds.get_section(nspace);
    const auto id = static_cast<SECTION>(nspace);
    if (section.get_size() == 1) {
      data->add_1d_section(id, section.get_width(), PGMIO_IPOF2_BITSDESC::FLAG_IN_USE);
    } else {
      ASM2_ASSERT(section.get_size() == 2, "Unknown size %d", section.get_size());
      data->add_2d_section(id, section.get_data_width(), section.get_address_width(),
                           PGMIO_IPOF2_BITSDESC::FLAG_IN_USE);
    }
  }
  PGMIO_IPOF2_BITSDESC* cram = data->get_section(SECTION::CRAM);
  PGMIO_IPOF2_BITSDESC* eram = data->get_section(SECTION::ERAM);
  // Overwrites the whole section, so nothing of the previous dump stays in it. The widths must
  // agree in bits, as the number of bytes copied is taken from the target alone.
  const auto copy = [](const ASMM_IMASK* from, PGMIO_IPOF2_BITSDESC* to) {
    ASM2_ASSERT(from != nullptr && to != nullptr && from->get_width() == to->get_num_bits(),
                "The dump's section and its mask differ");
    std::copy_n(from->get_data(), to->get_num_bytes(), to->get_data());
  };
  const auto write = [&](const char* name) {
    FIO_PATH dump = path;
    dump.extension(name, "sof");
    check_written(io.write_sof(dump, metadata, *data, nullptr), dump);
  };
  // A region with PR masks must have all seven kinds used here, the six of CRAM_DUMPS and
  // INIT_RAM, since copy does not accept a null mask.
  if (!m_prmasks.empty()) {
    for (const auto& [name, kind] : CRAM_DUMPS) {
      copy(m_region_sector.get_pr_mask(kind), cram);
      write(name);
    }
    // The CRAM still holds the BYPASS mask, the last in the list; it is cleared so that this dump
    // shows the ERAM alone.
    std::ranges::fill(cram->bytes(), 0);
    copy(m_region_sector.get_pr_mask(ASM2_PRMASK_KIND::INIT_RAM), eram);
    write("init_ram");
  }
  copy(m_region_sector.get_mask(CRAM), cram);
  copy(m_region_sector.get_mask(ERAM), eram);
  write("mask");
}

// Reading

// A file of an older version may lack a mask: the region's stays as it is.
void ASM2_PR_REGION::set_region_data(const PGMIO_IPOF2_MASK& mask, const std::string& file) {
  set_mask_data(m_region_sector.get_mask(CRAM), mask, SECTION::CRAM);
  set_mask_data(m_region_sector.get_mask(ERAM), mask, SECTION::ERAM);
  for (const ASM2_PRMASK_KIND kind : m_prmasks) {
    // A missing PR mask is told to the user, and reading goes on with the next kind. A section of
    // the wrong size does not count as missing: set_mask_data raises an error for it.
    if (!set_mask_data(m_region_sector.get_pr_mask(kind), mask, pof2_section(kind))) {
      ASM2_IREGIONS_VDEBUG::get_vdebug() << "Missing " << static_cast<int>(kind) << " mask in reference PR mask file\n";
      asm2_post(MSG_ASM2::E::ASM2_PR_MISSING_MASK(file));
    }
  }
  m_name = mask.get_name();
}

bool ASM2_PR_REGION::set_mask_data(ASMM_IMASK* region_mask, const PGMIO_IPOF2_MASK& mask, SECTION id) {
  const PGMIO_IPOF2_BITSDESC* section = mask.get_section(id);
  // An absent section and one of zero bits count alike as not in the file, and the region's mask
  // is left untouched.
  if (section == nullptr || section->get_num_bits() == 0) {
    return false;
  }
  ASM2_ASSERT(region_mask != nullptr, "The section %s has no mask", section->get_name());
  msg_require(section->get_num_bits() == region_mask->get_width(), "Inconsistent MSF section %s: Expected %d, Read %d.",
              section->get_name(), static_cast<int>(region_mask->get_width()),
              static_cast<int>(section->get_num_bits()));
  const std::size_t count = cvtl_bytes_for_bits(region_mask->get_width());
  // The section may hold more bytes than the mask needs, and the rest is ignored; with fewer, the
  // copy would read past its end.
  msg_require(section->get_num_bytes() >= count, "Inconsistent MSF section %s: Expected %d bytes, Read %d.",
              section->get_name(), static_cast<int>(count), static_cast<int>(section->get_num_bytes()));
  std::copy_n(section->get_data(), count, region_mask->get_data());
  return true;
}

std::unique_ptr<POF_ISECTORS> ASM2_PR_REGION::read_msf(const ASM2_ITYPE_DEVICE& type_device, const FIO_PATH& path) {
  const std::unique_ptr<PGMIO_IPOF2_IO> io(pgmio_pof2_get_factory()->create_io());
  const std::unique_ptr<PGMIO_IPOF2_MASK> mask(io->create_mask());
  const std::unique_ptr<PGMIO_IPOF2_METADATA> metadata(io->create_metadata());
  check_read(io->read_msf(path, *metadata, *mask), path);
  asm2_check_file_device(metadata->get_device(), type_device, path.fullpath());
  set_region_data(*mask, path.fullpath());
  // An MSF has no design data to hand back, so null is the normal result here and not a failure; a
  // failed read has thrown before this point.
  return nullptr;
}

std::unique_ptr<POF_ISECTORS> ASM2_PR_REGION::read_pmsf(const ASM2_ITYPE_DEVICE& type_device, const FIO_PATH& path) {
  const std::unique_ptr<PGMIO_IPOF2_IO> io(pgmio_pof2_get_factory()->create_io());
  std::unique_ptr<PGMIO_IPOF2_METADATA> metadata(io->create_metadata());
  const std::unique_ptr<PGMIO_IPOF2_MASK> mask(io->create_mask());
  std::unique_ptr<PGMIO_IPOF2_DATA> data(io->create_data());
  check_read(io->read_pmsf(path, *metadata, *data, *mask), path);
  asm2_check_file_device(metadata->get_device(), type_device, path.fullpath());
  set_region_data(*mask, path.fullpath());
  // The new object takes over data and metadata, so both pointers are empty after release. The
  // mask is not passed on: its bits have been copied into the region, and it is freed on return.
  return std::unique_ptr<POF_ISECTORS>(vantor_create_velshar_sectors(data.release(), metadata.release()));
}

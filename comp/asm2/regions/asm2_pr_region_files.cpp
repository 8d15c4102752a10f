// The mask files of second-generation PR regions: the MSF (or SMSF) with the region's masks and security data, and the
// PMSF (or CMSF) with the full design's data masked by the region.

#include <algorithm>
#include <fstream>
#include <optional>

#include "asm2_idevice.h"
#include "asm2_iproject.h"
#include "asm2_itype_device.h"
#include "asm2_iversion.h"
#include "cfg_sys.h"
#include "cvtl_zstream.h"
#include "dev_format_files.h"
#include "device/asm2_device2.h"
#include "device/asm2_format_files.h"
#include "fio_sys.h"
#include "gen_names.h"
#include "pof_io.h"
#include "regions/asm2_mask_bytes.h"
#include "regions/asm2_pr_region.h"
#include "regions/asm2_regions_vdebug.h"
#include "support/asm2_module.h"
#include "support/asm2_msgs.h"
#include "ziz_digest.h"

// Writes and reads a PR region's masks sector by sector in the second-generation formats. Writing
// creates the sectors from a cached format file, fills the sections of each CORE sector from the
// region's masks, adds the revision's data and records a digest in the project once the file is
// written. Reading goes the other way: it refuses a file of the wrong kind or device before it
// touches the region, then copies masks, name and security data into it. Both directions match PR
// mask sections to kinds through one table, whose order must follow ASM2_PRMASK_KIND.
ASM2_MODULE("asm2_pr_regions");

namespace {

using enum POF_SECTION_TYPE;
using VTYPE = POF_IVSECTION::TYPE;
using VSUBTYPE = POF_IVSECTION::SUBTYPE;

constexpr char FILE_COMMENT[] = "Untitled";
constexpr char DUMP_COMMENT[] = "INVALID SOF";

// The sections that carry the PR masks, in the order of the kinds.
constexpr std::array PRMASK_SECTIONS{INITIALIZED_ERAM_MASK, FREEZE_MASK,        FREEZE_RAM_MASK, LUTRAM_MASK,
                                     MAX_SECTION,           FREEZE_ROWCLK_MASK, POWER_MASK,      LATCHOFF_MASK,
                                     PRECFG_MASK,           BYPASS_MASK,        BYPASS_HIGH_MASK};
// This checks the number of entries, not their order: a new kind must have its section at the same
// position here as in the enumeration, or masks would go to the wrong section. MAX_SECTION holds
// the place of the kind that has no section.
static_assert(PRMASK_SECTIONS.size() == ASM2_PRMASK_TYPE::COUNT);

// The position in the table is the value of the kind: LUTRAM_MASK stands at index 3 and gives the
// kind with value 3. MAX_SECTION would be found at index 4, though it is only a placeholder, so it
// is turned away by name.
std::optional<ASM2_PRMASK_KIND> kind_of_section(POF_SECTION_TYPE section) {
  const auto found = std::ranges::find(PRMASK_SECTIONS, section);
  if (section == MAX_SECTION || found == PRMASK_SECTIONS.end()) {
    return std::nullopt;
  }
  return static_cast<ASM2_PRMASK_KIND>(found - PRMASK_SECTIONS.begin());
}

// The format file and the device database describe one device, so their sizes agree.
void copy_bytes(ASM2_BYTES from, ASM2_WRITABLE_BYTES to, POF_SECTION_TYPE section) {
  ASM2_ASSERT(from.size() == to.size(), "The %s section has %zu bytes, its mask %zu", pof_section_type_name(section),
              to.size(), from.size());
  bitwise_copy(from, to);
}

ASM2_BYTES bytes_of(const ASMM_IMASK* mask, POF_SECTION_TYPE section) {
  ASM2_ASSERT(mask != nullptr, "The %s section has no mask", pof_section_type_name(section));
  return asm2_bytes_of(*mask);
}

// The digest of all section bytes, as the host shows it: the bytes from the last to the first, in upper-case hex.
std::string process_sector_data(const POF_ISECTORS& sectors) {
  ZIZ_DIGEST digest(ZIZ_SHA384_BYTES);
  bool has_data = false;
  // The digest covers the section bytes in memory, not the file: the header and gzip have no
  // effect on it, but another order of sectors or sections would change it.
  for (int index = 0; index < sectors.get_n_sectors(); ++index) {
    const POF_ISECTIONS& sector = sectors.get_sector(index);
    for (int section = 0; section < sector.get_n_sections(); ++section) {
      digest.update(sector.get_section_by_index(section).bytes());
      has_data = true;
    }
  }
  ASM2_ASSERT(has_data, "!data_list.empty()");
  const std::vector<std::uint8_t> hash = digest.finish();
  static constexpr char HEX[] = "0123456789ABCDEF";
  std::string text;
  // The last byte comes first, but the two digits of a byte keep their order: a hash that ends in
  // 0x3C 0xF0 gives a text that begins with F03C. SHA-384 has 48 bytes, so the text has 96 digits.
  for (auto byte = hash.rbegin(); byte != hash.rend(); ++byte) {
    text += HEX[*byte >> 4];
    text += HEX[*byte & 0xF];
  }
  if (msg_is_debug_on(MSG_D_MED)) {
    msg_vdebug_impl(MSG_D_MED, "  HASH value: hash in bytes hash[0] ... hash[95]");
    for (std::size_t first = 0; first + 8 <= hash.size(); first += 8) {
      msg_vdebug_impl(MSG_D_MED, "    HASH value: %02X %02X %02X %02X %02X %02X %02X %02X", hash[first],
                      hash[first + 1], hash[first + 2], hash[first + 3], hash[first + 4], hash[first + 5],
                      hash[first + 6], hash[first + 7]);
    }
    msg_vdebug_impl(MSG_D_MED, "      HASH: hash_str: %s", text.c_str());
  }
  return text;
}

// Writes a whole file in one go: gzip when the image's SOF is, and else plain. False, after the message, on failure.
template <class WRITE>
bool write_file(const ASM2_IPROJECT* project, const std::string& path, bool may_compress, WRITE write) {
  bool written = false;
  std::string failure;
  if (may_compress && asm2_is_output_compressed(project)) {
    CVTL_ZOFSTREAM file(path);
    // The calls are chained so that the stream is closed only after a write that worked, and an
    // error that shows up only at the close still counts as a failure.
    written = file.is_open() && write(file) && file.close();
    failure = written ? "" : file.failure();
  } else {
    FIO_OUTPUT_FILE file(path);
    written = file.is_open() && write(file.stream()) && file.finish();
    failure = written ? "" : file.failure();
  }
  if (!written) {
    asm2_post_write_failure(path, failure);
  }
  return written;
}

bool write_to(std::ostream& out, const POF_ISECTORS& sectors) {
  const std::unique_ptr<POF_IOUTPUT_TRANSPORT> transport(pof_get_transport_factory()->create_output_transport(out));
  return static_cast<bool>(pof_get_io_factory()->write(*transport, sectors, nullptr));
}

// Shared by the mask files and the dumps. The part name set here is what read_sectors later gets
// from get_device and checks against the device in use, so it must not be empty.
void set_header(POF_ISECTORS& sectors, const ASM2_ITYPE_DEVICE& type_device, const char* comment,
                const char* empty_part_text) {
  ASM2_ASSERT(!type_device.get_part_name().empty(), "%s", empty_part_text);
  sectors.set_creator(vantor_get_iversion()->get_creator());
  sectors.set_device(type_device.get_part_name());
  sectors.set_icd_device(type_device.get_icd_device());
  sectors.set_comment(comment);
}

// A base revision's mask file of the other kind (its PMSF named as its MSF) holds masks of the same sizes, and would
// be compared as if it were the one asked for; a SOF in its place as well. Either is refused by the kind in its header.
void refuse_other_kind(const POF_CONTAINER_INPUT& file, POF_FILE_KIND kind, const std::string& name) {
  POF_PROGRAMMING_OBJECT header;
  // A header that cannot be read is let through, as file.read gives the reason afterwards in
  // read_sectors.
  if (file.read_header(header) && header.kind != kind) {
    throw asm2_read_failure(name, gen_shown_text(name) + " is " +
                                      pof_file_kind_name(header.kind, POF_KIND_WORDING::WITH_ARTICLE) + ", not the " +
                                      pof_file_kind_name(kind) + " of the base revision");
  }
}

}  // namespace

// The format files

const POF_IPROTOBUF& ASM2_MASK_FORMATS::get(const ASM2_ITYPE_DEVICE& type_device, POF_FILE_KIND kind) {
  // The lookup adds an empty entry on first use, which is then filled, so a format file is read
  // once for each kind. If the read throws, the entry stays empty and the next call tries again.
  // The key is the kind alone, so one object must serve a single device.
  std::unique_ptr<POF_IPROTOBUF>& format = m_formats[kind];
  if (!format) {
    format = dev_read_format_file(type_device.get_device_name(), kind);
  }
  return *format;
}

// Writing

void ASM2_PR_REGION2::set_sectors_data(POF_ISECTORS& sectors, const POF_ISECTORS* full_sectors) const {
  for (int index = 0; index < sectors.get_n_sectors(); ++index) {
    POF_ISECTIONS& sector = sectors.get_sector(index);
    const POF_ITYPE_SECTOR_ID& id = sector.get_type().get_id();
    if (id.get_type() != POF_SECTOR_TYPE::CORE) {
      continue;
    }
    const ASM2_PR_REGION_SECTOR& region_sector = m_sectors.at(id.get_x0(), id.get_x1());
    const POF_ISECTIONS* full = full_sectors != nullptr ? full_sectors->get_sector(POF_SECTOR_TYPE::CORE, id.get_x0(),
                                                                                   id.get_x1(), POF_NO_FENRA_TYPE)
                                                        : nullptr;
    for (int position = 0; position < sector.get_n_sections(); ++position) {
      POF_ISECTION& section = sector.get_section_by_index(position);
      const POF_SECTION_TYPE type = section.get_type().get_section();
      // Whether this is a PMSF follows from the full design being there. A PMSF asked for without
      // one therefore meets the first assertion in fill_section as soon as a CRAM or ERAM section
      // comes up.
      fill_section(region_sector, type, section.bytes(), full_sectors != nullptr, full);
    }
  }
}

// Fills one section, chosen by its type: with design data under the mask, with the mask itself, or
// with a PR mask. A section that gets nothing, such as one for a kind the region does not have,
// keeps the bytes with which it was created.
void ASM2_PR_REGION2::fill_section(const ASM2_PR_REGION_SECTOR& sector, POF_SECTION_TYPE type,
                                   ASM2_WRITABLE_BYTES bytes, bool is_pmsf, const POF_ISECTIONS* full) const {
  switch (type) {
    case CRAM:
    case ERAM: {
      ASM2_ASSERT(is_pmsf, "Missing full design SOF data required for PMSF generation");
      const POF_ISECTION* design = full != nullptr ? full->get_section(type) : nullptr;
      ASM2_ASSERT(design != nullptr, "The full design has no %s section", pof_section_type_name(type));
      const ASM2_BYTES mask = bytes_of(
          sector.get_mask(type == CRAM ? IASMMDB_PARSE_SECTION_TYPE::CRAM : IASMMDB_PARSE_SECTION_TYPE::ERAM), type);
      ASM2_ASSERT(mask.size() == bytes.size() && design->bytes().size() == bytes.size(),
                  "The %s section, its mask and the full design differ in size", pof_section_type_name(type));
      // Only bits inside the region survive: a mask byte 0x0F over a design byte 0xA5 gives 0x05.
      bitwise_and(mask, design->bytes(), bytes);
      return;
    }
    case CRAM_MASK:
      copy_bytes(bytes_of(sector.get_mask(IASMMDB_PARSE_SECTION_TYPE::CRAM), type), bytes, type);
      return;
    case ERAM_MASK:
      copy_bytes(bytes_of(sector.get_mask(IASMMDB_PARSE_SECTION_TYPE::ERAM), type), bytes, type);
      return;
    default:
      break;
  }
  // The PR masks go only to the PMSF, from which a partial bitstream is made.
  if (const std::optional<ASM2_PRMASK_KIND> kind = kind_of_section(type)) {
    if (is_pmsf && m_prmasks.contains(*kind)) {
      copy_bytes(bytes_of(sector.get_pr_mask(*kind), type), bytes, type);
    }
    return;
  }
  // Reached by a type that no case and no PR kind covers: an error in a PMSF, passed over in an
  // MSF.
  ASM2_ASSERT(!is_pmsf, "Unsupported region pr mask section = %d", static_cast<int>(type));
}

// Adds what belongs to the revision or to security rather than to the masks. PR options go to both
// kinds of file, the design hash and debug files only to the PMSF, and the security data only to
// the MSF.
void ASM2_PR_REGION2::set_revision_data(POF_ISECTORS& sectors, bool is_pmsf) const {
  // A PMSF without a revision gets neither hash nor vsections. Below this point a PMSF can count
  // on m_revision_data, while an MSF must still test it.
  if (is_pmsf && m_revision_data == nullptr) {
    return;
  }
  // Declared outside the branch and ahead of vsections, so that the bytes are still alive when
  // set_vsections runs.
  std::string security;
  POF_VSECTIONS vsections;
  if (m_revision_data != nullptr && !m_revision_data->pr_options.empty()) {
    vsections.add_vsection(
        {"PR_OPTIONS", VTYPE::T_OPTIONS, VSUBTYPE::OPTIONS_PARTIAL_RECONFIG, m_revision_data->pr_options});
  }
  if (is_pmsf) {
    sectors.set_project_hash(m_revision_data->design_hash);
    if (!m_revision_data->tracelet_debug_files.empty()) {
      vsections.add_vsection({"TRACELET_DEBUG_FILES", VTYPE::T_TRACELET_DEBUG, VSUBTYPE::TRACELET_GENERIC,
                              m_revision_data->tracelet_debug_files, POF_IVSECTION::TRACELET_DEBUG_FILES_TAG});
    }
  } else if (m_prsec_sectors) {
    ASM2_ASSERT(m_prsec_sectors->serialize(security), "Fail to serialize security data required for SMSF generation");
    vsections.add_vsection({"PR_SECURITY", VTYPE::T_SECURITY, VSUBTYPE::SECURITY_PARTIAL_RECONFIG, security});
  }
  sectors.set_vsections(vsections);
}

bool ASM2_PR_REGION2::write_sectors(ASM2_IDEVICE& device, bool is_pmsf, const FIO_PATH& path) const {
  const ASM2_ITYPE_DEVICE& type_device = device.get_asm2_itype_device();
  const POF_IPROTOBUF& format = m_formats->get(type_device, is_pmsf ? POF_FILE_KIND::PMSF : POF_FILE_KIND::MSF);
  const std::unique_ptr<POF_ISECTORS> sectors(pof_get_io_factory()->create_sectors(format));
  set_header(*sectors, type_device, FILE_COMMENT, "Empty Part Name, cannot populate MSF files");
  sectors->set_region(m_name);
  set_sectors_data(*sectors, is_pmsf ? device.get_sectors() : nullptr);
  set_revision_data(*sectors, is_pmsf);

  ASM2_IPROJECT* project = device.get_project();
  if (!write_file(project, path.fullpath(), true, [&](std::ostream& out) { return write_to(out, *sectors); })) {
    return false;
  }
  // A failed write has returned above, so the project gets no digest for it. PMSF digests are
  // handed over with the base name of the file, the MSF digest without a name.
  if (project != nullptr) {
    const std::string digest = process_sector_data(*sectors);
    if (is_pmsf) {
      project->set_pmsf_hash(path.base().c_str(), digest.c_str());
    } else {
      project->set_msf_hash(digest.c_str());
    }
  }
  return true;
}

bool ASM2_PR_REGION2::write_pmsf(ASM2_IDEVICE& device, const FIO_PATH& path) const {
  ASM2_IREGIONS_VDEBUG::get_vdebug() << "Write partial-masked SOF file " << path.fullpath() << '\n';
  const bool written = write_sectors(device, true, path);
  // The dumps are made even when the PMSF could not be written, and they have no say in the
  // result.
  if (ASM2_PR_DUMP_MASKS.is_on()) {
    write_masks_to_sofs(device, path);
  }
  return written;
}

// A reconfigurable region needs an MSF only for its security data.
bool ASM2_PR_REGION2::write_msf(ASM2_IDEVICE& device, const FIO_PATH& path) const {
  // False here means that no file was written because none is needed. Unlike the false of a failed
  // write, it comes without a message.
  if (!m_prmasks.empty() && !m_prsec_sectors) {
    return false;
  }
  ASM2_IREGIONS_VDEBUG::get_vdebug() << "Write mask file " << path.fullpath() << '\n';
  const bool written = write_sectors(device, false, path);
  if (ASM2_PR_DUMP_MASKS.is_on()) {
    write_masks_to_sofs(device, path);
  }
  return written;
}

// SOFs that a viewer of SOFs can show: the bits of the region's vectors, and its masks, in place of the CRAM and ERAM.
// A section that the format and a mask that the database give must both be there, as they describe one device.
void ASM2_PR_REGION2::write_masks_to_sofs(ASM2_IDEVICE& device, const FIO_PATH& path) const {
  const ASM2_ITYPE_DEVICE& type_device = device.get_asm2_itype_device();
  // One set of sectors serves both dumps, so their order matters. The vectors go first, while the
  // CRAM is still as created; after the mask dump, a sector without vectors would show its region
  // mask among them.
  const std::unique_ptr<POF_ISECTORS> sectors(
      pof_get_io_factory()->create_sectors(m_formats->get(type_device, POF_FILE_KIND::SOF)));
  set_header(*sectors, type_device, DUMP_COMMENT, "Empty Part Name, cannot populate mask SOFs");
  const auto for_core_sectors = [&](const auto& fill) {
    for (int index = 0; index < sectors->get_n_sectors(); ++index) {
      POF_ISECTIONS& sector = sectors->get_sector(index);
      const POF_ITYPE_SECTOR_ID& id = sector.get_type().get_id();
      if (id.get_type() == POF_SECTOR_TYPE::CORE) {
        fill(sector, m_sectors.at(id.get_x0(), id.get_x1()));
      }
    }
  };
  const auto write = [&](const char* name) {
    FIO_PATH dump_path = path;
    dump_path.extension(name, "sof");
    write_file(device.get_project(), dump_path.fullpath(), false,
               [&](std::ostream& out) { return write_to(out, *sectors); });
  };
  if (m_prsec_sectors) {
    for_core_sectors([](POF_ISECTIONS& sector, const ASM2_PR_REGION_SECTOR& region_sector) {
      // Null for a sector without CRAM, and for one whose security data were read from a file:
      // set_security makes this mask only when it is given a device sector.
      if (const ASMM_IMASK* vectors = region_sector.get_vectors_mask()) {
        POF_ISECTION* section = sector.get_section(CRAM);
        ASM2_ASSERT(section != nullptr, "The dump has no CRAM section for the vectors");
        copy_bytes(asm2_bytes_of(*vectors), section->bytes(), CRAM);
      }
    });
    write("vectors");
  }
  for_core_sectors([](POF_ISECTIONS& sector, const ASM2_PR_REGION_SECTOR& region_sector) {
    for (const auto& [section_type, nspace] :
         {std::pair{CRAM, IASMMDB_PARSE_SECTION_TYPE::CRAM}, std::pair{ERAM, IASMMDB_PARSE_SECTION_TYPE::ERAM}}) {
      if (POF_ISECTION* section = sector.get_section(section_type)) {
        copy_bytes(bytes_of(region_sector.get_mask(nspace), section_type), section->bytes(), section_type);
      }
    }
  });
  write("mask");
}

// Reading

std::unique_ptr<POF_ISECTORS> ASM2_PR_REGION2::read_sectors(const ASM2_ITYPE_DEVICE& type_device, POF_FILE_KIND kind,
                                                            const FIO_PATH& path) {
  // The checks all come before the region is changed: container, kind, content, device. Only then
  // does set_region_data overwrite the masks, so a file refused by one of them leaves the region's
  // masks as they were.
  const std::string name = path.fullpath();
  // A file that cannot be taken at all is posted as well as refused.
  const POF_CONTAINER_INPUT file = asm2_reading(
      name, [&] { return asm2_read_container(name, kind); }, ASM2_READ_FAILURE::POSTED);
  refuse_other_kind(file, kind, name);
  std::unique_ptr<POF_ISECTORS> sectors(pof_get_io_factory()->create_sectors(m_formats->get(type_device, kind)));
  if (const POF_RESULT result = file.read(*sectors, nullptr); !result) {
    throw asm2_read_failure(name, result.reason());
  }
  asm2_check_file_device(sectors->get_device(), type_device, name);
  set_region_data(*sectors);
  return sectors;
}

// Takes from the file only what the region keeps: masks, name and security data. PR options,
// design hash and debug files are not taken over.
void ASM2_PR_REGION2::set_region_data(const POF_ISECTORS& sectors) {
  for (int index = 0; index < sectors.get_n_sectors(); ++index) {
    const POF_ISECTIONS& sector = sectors.get_sector(index);
    const POF_ITYPE_SECTOR_ID& id = sector.get_type().get_id();
    if (id.get_type() != POF_SECTOR_TYPE::CORE) {
      continue;
    }
    ASM2_PR_REGION_SECTOR& region_sector = m_sectors.at(id.get_x0(), id.get_x1());
    for (int position = 0; position < sector.get_n_sections(); ++position) {
      const POF_ISECTION& section = sector.get_section_by_index(position);
      const POF_SECTION_TYPE type = section.get_type().get_section();
      ASMM_IMASK* mask = nullptr;
      // In a PMSF these hold the design's masked data, not a mask. They stay in the sectors that
      // read_sectors returns.
      if (type == CRAM || type == ERAM) {
        continue;
      }
      if (type == CRAM_MASK || type == ERAM_MASK) {
        mask = region_sector.get_mask(type == CRAM_MASK ? IASMMDB_PARSE_SECTION_TYPE::CRAM
                                                        : IASMMDB_PARSE_SECTION_TYPE::ERAM);
      } else if (const std::optional<ASM2_PRMASK_KIND> kind = kind_of_section(type)) {
        // The file may carry kinds that this region was not set up with, and those are skipped.
        if (!m_prmasks.contains(*kind)) {
          continue;
        }
        mask = region_sector.get_pr_mask(*kind);
      } else {
        ASM2_FAIL("Unsupported region pr mask section = %d", static_cast<int>(type));
      }
      ASM2_ASSERT(mask != nullptr, "The %s section has no mask", pof_section_type_name(type));
      copy_bytes(section.bytes(), asm2_bytes_of(*mask), type);
    }
  }
  m_name = sectors.get_region();
  const POF_IVSECTIONS& vsections = sectors.get_vsections();
  for (std::size_t index = 0; index < vsections.get_n_vsections(); ++index) {
    const POF_IVSECTION& vsection = vsections.get_vsection(index);
    // The test looks at type and subtype, not at the name, and passes over other vsections such as
    // the PR options.
    if (vsection.get_type() == VTYPE::T_SECURITY && vsection.get_subtype() == VSUBTYPE::SECURITY_PARTIAL_RECONFIG) {
      read_security_data(vsection.get_data());
    }
  }
}

std::unique_ptr<POF_ISECTORS> ASM2_PR_REGION2::read_msf(const ASM2_ITYPE_DEVICE& type_device, const FIO_PATH& path) {
  return read_sectors(type_device, POF_FILE_KIND::MSF, path);
}

std::unique_ptr<POF_ISECTORS> ASM2_PR_REGION2::read_pmsf(const ASM2_ITYPE_DEVICE& type_device, const FIO_PATH& path) {
  return read_sectors(type_device, POF_FILE_KIND::PMSF, path);
}

/*
 * Keeps a device image as POF2 sections and metadata, with a parallel set of marks that tell which
 * bits are defined. The constructor lays out the sections from the bounds of the device type, and
 * set_project adds the project's metadata. A model attached through set_data works on the section
 * bytes themselves, which write_sof then writes. read_sof loads a file into separate objects,
 * compares it with this layout and only then copies it in, so a file that fails either step leaves
 * the image as it was.
 */
#include "device/asm2_bits.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <vector>

#include "asm2_iproject.h"
#include "asm2_itype_device.h"
#include "asm2_iversion.h"
#include "asmmdb_registry.h"
#include "device/asm2_device_base.h"
#include "device/asm2_sectors.h"
#include "fio_output_file.h"
#include "fio_sys.h"
#include "support/asm2_module.h"
#include "support/asm2_msgs.h"

ASM2_MODULE("asm2_bits");

namespace {

using section_t = PGMIO_IPOF2_BITSDESC::section_t;

// Takes MCU as the highest section id. Ids count from 0, hence the 1 that is added to get the
// number of slots.
constexpr std::size_t NUM_SECTIONS = static_cast<std::size_t>(section_t::MCU) + 1;
// Bits 9 and 10, that is 0x200 and 0x400, so both can be set in one flag word.
constexpr std::uint16_t FLAG_DATA_REVERSED = 1 << 9;
constexpr std::uint16_t FLAG_ADDRESS_REVERSED = 1 << 10;

section_t to_section(IASMMDB::NSPACE_TYPE kind) {
  // The cast below relies on namespaces and sections sharing their numbers. An index outside the
  // table stops here, before it can select a buffer.
  ASM2_ASSERT(ASMMDB_TYPE_NSPACE(kind).get_index() < NUM_SECTIONS, "Unknown nspace = %d", static_cast<int>(kind));
  return static_cast<section_t>(kind);
}

std::uint16_t get_2d_flags() {
  const ASMMDB_ITYPE_FACTORY_REGISTRY& registry = asmmdb_get_type_factory_registry();
  // The reversal comes from the type registry, not from the section. With both reversals on, 0x600
  // is added to the in-use flag.
  return PGMIO_IPOF2_BITSDESC::FLAG_IN_USE | (registry.is_data_reversed() ? FLAG_DATA_REVERSED : 0) |
         (registry.is_address_reversed() ? FLAG_ADDRESS_REVERSED : 0);
}

// The defined marks: for each section, a buffer of its size with a bit for each of its bits.
class ASM2_BITS_MEM {
 public:
  // New bytes are zero, so a section starts with no bit defined.
  void allocate(section_t id, std::size_t size) { m_buffers.at(static_cast<std::size_t>(id)).resize(size); }

  std::span<std::uint8_t> get(section_t id) {
    std::vector<std::uint8_t>& buffer = m_buffers.at(static_cast<std::size_t>(id));
    // An empty buffer means that no such section was laid out. The span stays good because buffers
    // are sized in the constructor and not resized later.
    ASM2_ASSERT(!buffer.empty(), "r.m_size > 0");
    return buffer;
  }

 private:
  std::array<std::vector<std::uint8_t>, NUM_SECTIONS> m_buffers;
};

// A file as it was read, before the image takes anything from it.
struct SOF_CONTENTS {
  std::unique_ptr<PGMIO_IPOF2_DATA> data;
  std::unique_ptr<PGMIO_IPOF2_METADATA> metadata;
  MY_LEGACY legacy;
};

class ASM2_DEVICE final : public ASM2_DEVICE_BASE {
 public:
  explicit ASM2_DEVICE(ASM2_ITYPE_DEVICE& type_device);
  // The model belongs to the base class, which is destroyed after the members here. Dropped now,
  // it cannot outlive the section bytes and marks that it uses.
  ~ASM2_DEVICE() override { drop_asmm_device(); }

  void set_project(ASM2_IPROJECT& project) override;
  bool read_sof(const FIO_PATH& path) override;
  bool read_sof(std::istream& /*in*/, const std::string& /*name*/) override { return refuse_stream(); }
  bool read_sof(const POF_CONTAINER_INPUT& file, const std::string& path) override;
  bool write_sof(const FIO_PATH& path) const override;
  bool write_sof(std::ostream& /*out*/) const override { return refuse_stream(); }
  std::uint32_t get_pofid(const FIO_PATH& path) override;
  POF_ISECTORS* get_sectors() override;
  // HSSI marks and virtual sections have no effect on this kind of image, so these three calls are
  // accepted and do nothing.
  void mark_hssi_sectors() override {}
  void set_vsections(const POF_IVSECTIONS& /*vsections*/) override {}
  void clear_vsections() override {}
  const PGMIO_IPOF2_DATA& get_sof_data() const override { return *m_pof2_data; }
  std::uint32_t get_checksum() const override { return m_pof2_io->get_checksum(*m_pof2_data); }

 private:
  static bool refuse_stream();

  void populate_sections();
  void populate_metadata();
  void set_data(ASMM_IDEVICE& device) override;

  SOF_CONTENTS read_contents(const FIO_PATH& path) const;
  void check_consistent(const SOF_CONTENTS& file) const;
  void copy_sections(const PGMIO_IPOF2_DATA& data);
  void copy_metadata(const PGMIO_IPOF2_METADATA& metadata);
  void update_view();

  // Must stay ahead of the next two members, whose initialisers call it. Members are initialised
  // in the order of declaration.
  std::unique_ptr<PGMIO_IPOF2_IO> m_pof2_io{pgmio_pof2_get_factory()->create_io()};
  std::unique_ptr<PGMIO_IPOF2_DATA> m_pof2_data{m_pof2_io->create_data()};
  std::unique_ptr<PGMIO_IPOF2_METADATA> m_pof2_metadata{m_pof2_io->create_metadata()};
  ASM2_BITS_MEM m_bits_mem;
  std::unique_ptr<ASM2_SECTORS> m_sectors;  // made on first use
};

ASM2_DEVICE::ASM2_DEVICE(ASM2_ITYPE_DEVICE& type_device) : ASM2_DEVICE_BASE(type_device, s_module) {
  populate_sections();
  populate_metadata();
}

void ASM2_DEVICE::populate_sections() {
  const ASMMDB_ITYPE_BOUNDS& bounds = m_type_device.get_sof_bounds();
  for (const IASMMDB::NSPACE_TYPE kind : bounds.get_nspaces()) {
    const section_t id = to_section(kind);
    const ASMMDB_ITYPE_SECTION& layout = bounds.get_section(kind);
    // The size is the number of dimensions here: 1 has a width only, 2 has a data width and an
    // address width.
    if (layout.get_size() == 1) {
      m_pof2_data->add_1d_section(id, layout.get_width(), PGMIO_IPOF2_BITSDESC::FLAG_IN_USE);
    } else {
      ASM2_ASSERT(layout.get_size() == 2, "Unknown size %d", layout.get_size());
      m_pof2_data->add_2d_section(id, layout.get_data_width(), layout.get_address_width(), get_2d_flags());
    }
    // The section must have been added already, as its byte count sets the size of the marks. A
    // section of 512 bytes gets 512 bytes of marks, one bit for each bit.
    m_bits_mem.allocate(id, m_pof2_data->get_section(id)->get_num_bytes());
  }
}

void ASM2_DEVICE::populate_metadata() {
  m_pof2_metadata->set_creator(vantor_get_iversion()->get_creator());
  // check_consistent later compares this name with the one in a file that is read.
  m_pof2_metadata->set_device(get_sof_part_name());
  m_pof2_metadata->set_icd_device(m_type_device.get_icd_device());
  m_pof2_metadata->set_icd_version(m_type_device.get_icd_version());
  m_pof2_metadata->set_comment(DEFAULT_COMMENT);
}

void ASM2_DEVICE::set_project(ASM2_IPROJECT& project) {
  m_project = &project;
  // Either setter also marks the legacy values as defined, which their getters insist on.
  m_legacy.set_jtag_user_code(project.get_user_code());
  m_legacy.set_use_checksum_for_jtag_usercode(project.use_checksum_as_user_code());

  // The project must supply a tracelet record; a null pointer is not provided for here.
  const ASM2_TRACELET_INFO& tracelet = *project.get_tracelet_info();
  const ASM2_IENCRYPTED_IP_INFO& encrypted_ip = project.get_encrypted_ip_info();
  m_pof2_metadata->set_tracelet_info({tracelet.crc, tracelet.debug_files});
  // A project without encrypted IP writes an empty code, which also replaces one that was set
  // before.
  m_pof2_metadata->set_encrypted_ip_code(encrypted_ip.is_enabled() ? encrypted_ip.get_ip_code() : "");
  m_pof2_metadata->set_pofid(project.get_pof_id());
  m_pof2_metadata->set_project_hash(project.get_design_hash());
  m_pof2_metadata->set_prpof_id(project.get_pr_pof_id());
  // Comes after the setters, so that a sector view already handed out receives the finished
  // metadata.
  update_view();
}

void ASM2_DEVICE::set_data(ASMM_IDEVICE& device) {
  // This generation has a single sector, at 0, 0 and without a tile symbol.
  ASMM_ISECTOR& sector = device.get_sector(0, 0, ASMMDB_SYMBOL());
  for (const IASMMDB::NSPACE_TYPE kind : sector.get_type().get_bounds().get_nspaces()) {
    const section_t id = to_section(kind);
    const std::span<std::uint8_t> defined = m_bits_mem.get(id);  // which also shows that there is such a section
    attach(sector, kind, m_pof2_data->get_section(id)->bytes(), defined);
  }
}

POF_ISECTORS* ASM2_DEVICE::get_sectors() {
  // The view gets plain pointers to the data and metadata and does not own them. As the last
  // member it is destroyed first, while both still exist. The caller gets a borrowed pointer.
  if (m_sectors == nullptr) {
    m_sectors = std::make_unique<ASM2_SECTORS>(m_pof2_data.get(), m_pof2_metadata.get());
  }
  return m_sectors.get();
}

void ASM2_DEVICE::update_view() {
  // With no view yet there is nothing to update: get_sectors builds it from the metadata as it
  // stands at that time.
  if (m_sectors != nullptr) {
    m_sectors->copy_metadata(*m_pof2_metadata);
  }
}

bool ASM2_DEVICE::refuse_stream() {
  // Fails inside the same guard as the file operations, so a caller can treat both kinds of
  // failure alike.
  return msg_guard_at_any_depth([] { msg_fail("Not Yet Implemented"); });
}

bool ASM2_DEVICE::write_sof(const FIO_PATH& path) const {
  return msg_guard_at_any_depth([&] {
    fio_require_output(path.fullpath());
    if (const POF_RESULT written = m_pof2_io->write_sof(path, *m_pof2_metadata, *m_pof2_data, m_legacy.if_defined());
        !written) {
      // As for the second generation: the numbered message, and then the reason below it.
      asm2_post(MSG_ASM2::E::ASM2_FAILED_TO_WRITE_FILE(path.fullpath()));
      throw MSG_USER_ERROR(asm2_write_failure_text(path.fullpath(), written.reason()));
    }
  });
}

bool ASM2_DEVICE::read_sof(const FIO_PATH& path) {
  return msg_guard_at_any_depth([&] {
    const SOF_CONTENTS file = read_contents(path);
    // Has to pass before anything is copied. copy_sections uses the image's section for each id in
    // the file without a null test, and copies as many bytes as the file has.
    check_consistent(file);
    copy_sections(*file.data);
    copy_metadata(*file.metadata);
    m_legacy = file.legacy;
  });
}

bool ASM2_DEVICE::read_sof(const POF_CONTAINER_INPUT& /*file*/, const std::string& path) {
  std::error_code ignored;
  // The container is not used; the file is opened again by its path. A path that is not a regular
  // file, or whose state cannot be found out, ends in the stream refusal. The error code keeps the
  // test from throwing.
  return std::filesystem::is_regular_file(path, ignored) ? read_sof(FIO_PATH(path)) : refuse_stream();
}

std::uint32_t ASM2_DEVICE::get_pofid(const FIO_PATH& path) {
  // The file is not compared with this image, and its sections are discarded. Its legacy values,
  // however, replace the ones held here. There is no guard, so a read failure reaches the caller
  // as an exception.
  const SOF_CONTENTS file = read_contents(path);
  m_legacy = file.legacy;
  return file.metadata->get_pofid();
}

SOF_CONTENTS ASM2_DEVICE::read_contents(const FIO_PATH& path) const {
  // The legacy values start as a copy of the current ones, so whatever the read does not set keeps
  // its value.
  SOF_CONTENTS file{std::unique_ptr<PGMIO_IPOF2_DATA>(m_pof2_io->create_data()),
                    std::unique_ptr<PGMIO_IPOF2_METADATA>(m_pof2_io->create_metadata()), m_legacy};
  if (const POF_RESULT result = m_pof2_io->read_sof(path, *file.metadata, *file.data, &file.legacy); !result) {
    throw asm2_read_failure(path.fullpath(), result.reason());
  }
  return file;
}

// Such as "CRAM(4096:1)". A section that is not there has no name, and zeros.
std::string describe(const PGMIO_IPOF2_BITSDESC* section) {
  // The bit count is decimal and the flags are hexadecimal, so flags of 0x601 appear as 601.
  return section == nullptr
             ? "(0:0)"
             : MORVIK::fmt_sprintf("%s(%d:%x)", section->get_name(), section->get_num_bits(), section->get_flags());
}

void ASM2_DEVICE::check_consistent(const SOF_CONTENTS& file) const {
  // Goes by the sections of the file. One that only the image has is not compared, and
  // copy_sections leaves it alone. The flags appear in the message but do not decide the outcome.
  for (const section_t id : file.data->get_sections()) {
    const PGMIO_IPOF2_BITSDESC* const expected = m_pof2_data->get_section(id);
    const PGMIO_IPOF2_BITSDESC* const read = file.data->get_section(id);
    msg_require(expected != nullptr && expected->get_type() == read->get_type() &&
                    expected->get_num_bits() == read->get_num_bits() &&
                    expected->get_num_bytes() == read->get_num_bytes(),
                "Inconsistent SOF section: Expected %s, Read %s.", describe(expected), describe(read));
  }
  msg_require(m_pof2_metadata->get_device() == file.metadata->get_device(), "Inconsistent Parts: Expected %s, Read %s",
              m_pof2_metadata->get_device(), file.metadata->get_device());
}

// In place, so that an attached model sees the new bits.
void ASM2_DEVICE::copy_sections(const PGMIO_IPOF2_DATA& data) {
  for (const section_t id : data.get_sections()) {
    std::ranges::copy(data.get_section(id)->bytes(), m_pof2_data->get_section(id)->get_data());
    // A file gives a value to each bit of its sections, so the marks of the whole section are set.
    std::ranges::fill(m_bits_mem.get(id), ALL_DEFINED);
  }
}

// The ICD version stays that of the device type.
void ASM2_DEVICE::copy_metadata(const PGMIO_IPOF2_METADATA& metadata) {
  m_pof2_metadata->set_creator(metadata.get_creator());
  m_pof2_metadata->set_device(metadata.get_device());
  m_pof2_metadata->set_icd_device(metadata.get_icd_device());
  m_pof2_metadata->set_comment(metadata.get_comment());
  m_pof2_metadata->set_tracelet_info(metadata.get_tracelet_info());
  m_pof2_metadata->set_encrypted_ip_code(metadata.get_encrypted_ip_code());
  m_pof2_metadata->set_pofid(metadata.get_pofid());
  m_pof2_metadata->set_project_hash(metadata.get_project_hash());
  m_pof2_metadata->set_prpof_id(metadata.get_prpof_id());
  update_view();
}

}  // namespace

ASM2_IDEVICE* vantor_create_idevice(ASM2_ITYPE_DEVICE& type_device) { return new ASM2_DEVICE(type_device); }

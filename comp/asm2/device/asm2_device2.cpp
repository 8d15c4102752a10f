/*
 * Keeps a device image as a set of sectors that is created from the device's SOF format file, with
 * matching buffers of defined marks. The project, the virtual sections and the HSSI marks are
 * added to that set, and a model attached through set_data works on its section bytes in place.
 * The ways of reading meet in read_with, which fills a new set and puts it in place of the old one
 * only on success. Both ways of writing meet in write_to, which adds the project's last settings
 * before the output is made.
 */
#include "device/asm2_device2.h"

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

#include "asm2_iproject.h"
#include "asm2_itype_device.h"
#include "asm2_iversion.h"
#include "cfg_sys.h"
#include "cvtl_zstream.h"
#include "dev_format_files.h"
#include "dev_sys.h"
#include "device/asm2_device_base.h"
#include "device/asm2_format_files.h"
#include "fio_output_file.h"
#include "fio_sys.h"
#include "pof_io.h"
#include "support/asm2_module.h"
#include "support/asm2_msgs.h"
#include "support/asm2_util.h"

ASM2_MODULE("asm2_device2");

namespace {

const CFG_SWITCH ADVANCED_HSSI_SUPPORT{"asm_enable_advanced_hssi_support", false,
                                       "An HSSI tile of a type that the SOF layout cannot hold is left out of it, with "
                                       "a debug line. Off, it is an internal error."};
const CFG_SWITCH GZ_COMPRESS_FILES{
    "PGMIO_GZ_COMPRESS_FILES", false,
    "Compresses a second-generation SOF, as the project's own setting does ([file formats](file-formats.md))."};

// What stands for the path in the failure texts of a stream.
constexpr const char* STREAM_NAME = "<stream>";
// These SOFs have no id of their own.
constexpr std::uint32_t FIXED_POFID = 999;

// The defined marks: for each section of a sector set, a buffer of its size with a bit for each of its bits.
class ASM2_SECTORS_MEM {
 public:
  // No bit is defined afterwards.
  void allocate(const POF_ISECTORS& sectors) {
    // Replaces the old buffers altogether. The outer index is the sector's index in the set, and a
    // section that the sector lacks keeps an empty buffer.
    m_buffers.assign(sectors.get_n_sectors(), {});
    for (int index = 0; index < sectors.get_n_sectors(); ++index) {
      const POF_ISECTIONS& sector = sectors.get_sector(index);
      for (const POF_SECTION_TYPE type : sector.get_sections()) {
        // As long as the section's own bytes, so that a bit and its mark have the same position.
        m_buffers[index].at(static_cast<std::size_t>(type)).resize(sector.get_section(type)->bytes().size());
      }
    }
  }

  void fill(std::uint8_t marks) {
    for (SECTOR_BUFFERS& sector : m_buffers) {
      for (std::vector<std::uint8_t>& buffer : sector) {
        // Buffers of absent sections have no bytes and so stay empty.
        std::fill(buffer.begin(), buffer.end(), marks);
      }
    }
  }

  std::span<std::uint8_t> get(int sector, POF_SECTION_TYPE type) {
    // Gives an empty span for a section that the sector lacks, and throws for a sector index out
    // of range.
    return m_buffers.at(sector).at(static_cast<std::size_t>(type));
  }

 private:
  using SECTOR_BUFFERS = std::array<std::vector<std::uint8_t>, POF_NUM_SECTION_TYPES>;

  std::vector<SECTOR_BUFFERS> m_buffers;
};

// The virtual sections to write. It holds the data of the two that come from the project, and borrows the rest.
class ASM2_VSECTIONS final : public POF_VSECTIONS {
 public:
  ASM2_VSECTIONS() = default;
  // The entries refer to the strings of this object, so a copy would hold entries that point into
  // the original.
  ASM2_VSECTIONS(const ASM2_VSECTIONS&) = delete;
  ASM2_VSECTIONS& operator=(const ASM2_VSECTIONS&) = delete;

  std::uint32_t hash32() const override { ASM2_FAIL("not implemented"); }

  void add_tracelet_debug_files(const std::string& debug_files) {
    // At most once for each object: another assignment would change the string under the entry
    // that already refers to it.
    ASM2_ASSERT(m_tracelet_debug_files.empty(), "m_tracelet_debug_files.size() == 0");
    m_tracelet_debug_files = debug_files;
    // Refers to the member, not to the argument, so the string has to be stored first.
    add_vsection({"TRACELET_DEBUG_FILES", POF_IVSECTION::TYPE::T_TRACELET_DEBUG,
                  POF_IVSECTION::SUBTYPE::TRACELET_GENERIC, m_tracelet_debug_files,
                  POF_IVSECTION::TRACELET_DEBUG_FILES_TAG});
  }

  void add_encrypted_ip_core_strings(std::string_view core_strings) {
    ASM2_ASSERT(m_encrypted_ip_core_strings.empty(), "m_encrypted_ip_core_strings.size() == 0");
    // The argument is only a view of somebody else's text, hence the copy.
    m_encrypted_ip_core_strings = core_strings;
    add_vsection({"ENCRYPTED_IP_CORE_STRINGS", POF_IVSECTION::TYPE::T_ENCRYPTED_IP,
                  POF_IVSECTION::SUBTYPE::ENCRYPTED_IP_GENERIC, m_encrypted_ip_core_strings});
  }

 private:
  std::string m_tracelet_debug_files;
  std::string m_encrypted_ip_core_strings;
};

class ASM2_DEVICE2 final : public ASM2_DEVICE_BASE {
 public:
  explicit ASM2_DEVICE2(ASM2_ITYPE_DEVICE& type_device);
  // The base class owns the model and is destroyed after the members here. Without this call the
  // model would outlive the sectors and marks that it uses.
  ~ASM2_DEVICE2() override { drop_asmm_device(); }

  void set_project(ASM2_IPROJECT& project) override;
  bool read_sof(const FIO_PATH& path) override;
  bool read_sof(std::istream& in, const std::string& name) override;
  bool read_sof(const POF_CONTAINER_INPUT& file, const std::string& path) override;
  bool write_sof(const FIO_PATH& path) const override;
  bool write_sof(std::ostream& out) const override;
  std::uint32_t get_pofid(const FIO_PATH& /*path*/) override { return FIXED_POFID; }
  POF_ISECTORS* get_sectors() override { return m_sectors.get(); }
  void mark_hssi_sectors() override;
  void set_vsections(const POF_IVSECTIONS& vsections) override;
  void clear_vsections() override;
  const PGMIO_IPOF2_DATA& get_sof_data() const override { ASM2_FAIL("Should not reach here"); }
  std::uint32_t get_checksum() const override;

 private:
  void initialize_sof();

  void set_tracelet_info(const ASM2_TRACELET_INFO& info);
  void set_encrypted_ip_info(const ASM2_IENCRYPTED_IP_INFO& info);

  void set_data(ASMM_IDEVICE& device) override;
  void mark_hssi_location(DEV_PART_ENUM part, int row, int column);

  void read_from(const POF_CONTAINER_INPUT& file, const std::string& path);
  // Takes the sectors that `read` fills from the file named `name`, or none when it fails.
  void read_with(const std::string& name, const std::function<POF_RESULT(POF_ISECTORS&, POF_ILEGACY*)>& read);
  bool write_to(std::ostream& out) const;
  // Empty when the file is written; else why it is not.
  std::string write_to_file(const std::string& path) const;

  const POF_IIO_FACTORY& m_io_factory = *pof_get_io_factory();
  // Kept after construction, because read_with creates a new sector set from it for each read.
  std::unique_ptr<POF_IPROTOBUF> m_sof_protobuf;
  std::unique_ptr<POF_ISECTORS> m_sectors;
  ASM2_SECTORS_MEM m_sectors_mem;
  ASM2_VSECTIONS m_vsections;
};

ASM2_DEVICE2::ASM2_DEVICE2(ASM2_ITYPE_DEVICE& type_device)
    : ASM2_DEVICE_BASE(type_device, s_module),
      m_sof_protobuf(dev_read_format_file(type_device.get_device_name(), POF_FILE_KIND::SOF)) {
  initialize_sof();
}

void ASM2_DEVICE2::initialize_sof() {
  m_sectors.reset(m_io_factory.create_sectors(*m_sof_protobuf));
  // Measures the sections of the new set, so the set must exist first.
  m_sectors_mem.allocate(*m_sectors);

  m_sectors->set_creator(vantor_get_iversion()->get_creator());
  m_sectors->set_device(get_sof_part_name());
  m_sectors->set_icd_device(m_type_device.get_icd_device());
  m_sectors->set_comment(DEFAULT_COMMENT);
  // Stands until write_to puts in the project's code; without a project it is not replaced there.
  m_sectors->set_jtag_user_code(MY_LEGACY::NO_USER_CODE);
}

void ASM2_DEVICE2::set_project(ASM2_IPROJECT& project) {
  // Only the pointer is kept, and writing asks the project again, so the project must live until
  // the last write.
  m_project = &project;
  m_legacy.set_jtag_user_code(project.get_user_code());
  // Without a SOF path none of the project's metadata goes into the sectors. The pointer and the
  // user code above are kept even so.
  if (project.get_sof_file_path() == nullptr) {
    return;
  }
  m_sectors->set_project_hash(project.get_design_hash());
  if (const std::uint32_t scheme = project.get_configuration_scheme();
      scheme != ASM2_IPROJECT::NO_CONFIGURATION_SCHEME) {
    m_sectors->set_config_scheme(scheme);
  }
  // The tracelet record must not be null. The two calls may add virtual sections, and each of
  // those can be added only once, so a second project that brings them again stops at an
  // assertion.
  set_tracelet_info(*project.get_tracelet_info());
  set_encrypted_ip_info(project.get_encrypted_ip_info());
}

void ASM2_DEVICE2::set_tracelet_info(const ASM2_TRACELET_INFO& info) {
  // The checksum and the debug files are independent: either may be null, and then the sector set
  // is not told of it. An empty list of debug files counts as none.
  if (info.crc != nullptr) {
    m_sectors->set_tracelet_crc(info.crc);
  }
  if (info.debug_files != nullptr && !info.debug_files->empty()) {
    m_vsections.add_tracelet_debug_files(*info.debug_files);
    m_sectors->set_vsections(m_vsections);
  }
}

void ASM2_DEVICE2::set_encrypted_ip_info(const ASM2_IENCRYPTED_IP_INFO& info) {
  if (!info.is_enabled()) {
    return;
  }
  m_sectors->set_encrypted_ip_rilt_code(info.get_ip_code());
  std::string_view core_strings = info.get_ip_core_strings();
  // Takes off one closing comma: "a,b," becomes "a,b". A lone "," becomes empty, and then no
  // section is added.
  if (core_strings.ends_with(',')) {
    core_strings.remove_suffix(1);
  }
  if (!core_strings.empty()) {
    m_vsections.add_encrypted_ip_core_strings(core_strings);
    m_sectors->set_vsections(m_vsections);
  }
}

void ASM2_DEVICE2::set_vsections(const POF_IVSECTIONS& vsections) {
  for (std::size_t index = 0; index < vsections.get_n_vsections(); ++index) {
    const POF_IVSECTION& vsection = vsections.get_vsection(index);
    // Adds to the sections that came from the project and does not replace them. The tag of the
    // source is not carried over. The data is borrowed, so its owner must outlive the image's use
    // of it.
    m_vsections.add_vsection(
        {vsection.get_name(), vsection.get_type(), vsection.get_subtype(), vsection.get_data(), POF_IVSECTION::NO_TAG});
  }
  m_sectors->set_vsections(m_vsections);
}

void ASM2_DEVICE2::clear_vsections() {
  // The own list and that of the sector set are cleared together. If the own list stayed, the next
  // set_vsections would bring the old entries back. The project's sections go too.
  m_vsections.clear();
  m_sectors->clear_vsections();
}

std::uint32_t ASM2_DEVICE2::get_checksum() const {
  const POF_IHASH* const hash = m_sectors->get_hash();
  // 0 stands for a sector set without a hash.
  return hash != nullptr ? hash->get_value() : 0;
}

ASMM_ISECTOR& get_model_sector(ASMM_IDEVICE& device, const POF_ITYPE_SECTOR_ID& id) {
  const ASMMDB_ITYPE_DEVICE& type = device.get_type();
  const POF_SECTOR_TYPE kind = ASM2_UTIL::get_asmmdb_sector(id.get_type());
  // A sector without a variant has a null tile: is_variant is false, is_not_null() is false, the
  // two agree, and the type lookup decides. A variant whose name is unknown also has a null tile,
  // but is_variant is true, so the assertion stops it.
  const bool is_variant = id.get_fenra_type() != POF_NO_FENRA_TYPE;
  const ASMMDB_SYMBOL tile =
      is_variant ? type.get_type_factory().get_symbols().find(id.get_fenra_type()) : ASMMDB_SYMBOL();
  // An unknown variant must not pass as tile 0, which finds a place's only sector.
  ASM2_ASSERT(
      tile.is_not_null() == is_variant && type.get_sectors().get_sector_type(kind, id.get_x0(), id.get_x1(), tile),
      "sector_type != NULL");
  return device.get_sector(kind, id.get_x0(), id.get_x1(), tile);
}

void ASM2_DEVICE2::set_data(ASMM_IDEVICE& device) {
  for (int index = 0; index < m_sectors->get_n_sectors(); ++index) {
    // One index serves for the sector's id, its sections and its marks, so the three must keep the
    // same order.
    const POF_ITYPE_SECTOR_ID& id = m_sectors->get_type().get_sector_id(index);
    ASMM_ISECTOR& model_sector = get_model_sector(device, id);
    POF_ISECTIONS& sector = m_sectors->get_sector(index);
    for (const POF_SECTION_TYPE section : sector.get_sections()) {
      const IASMMDB::NSPACE_TYPE kind = ASM2_UTIL::get_nspace(section, id.get_type());
      // The file layout may have sections that the model does not know. They stay in the image but
      // are not attached.
      if (model_sector.get_type().get_bounds().is_defined(kind)) {
        attach(model_sector, kind, sector.get_section(section)->bytes(), m_sectors_mem.get(index, section));
      }
    }
  }
}

void ASM2_DEVICE2::mark_hssi_sectors() {
  // The part is that of the current device, not one taken from this image's device type, so the
  // current device must be set and must match the image.
  const DEV_PART_ENUM part = DMGR_UTILITY::get_current_device()->get_basic_info().get_part_enum();
  const POF_ITYPE_SECTORS& layout = m_sectors->get_type();
  // Visits each HSSI place of the layout, so that each ends up marked as present or as unused.
  for (int row = 0; row < layout.get_width0(POF_SECTOR_TYPE::HSSI); ++row) {
    for (int column = 0; column < layout.get_width1(POF_SECTOR_TYPE::HSSI); ++column) {
      mark_hssi_location(part, row, column);
    }
  }
}

void ASM2_DEVICE2::mark_hssi_location(DEV_PART_ENUM part, int row, int column) {
  // Row 1 and column 0 give "HSSI_1_0", the name under which the part manager is asked for the
  // tile type.
  const std::string location = MORVIK::fmt_sprintf("HSSI_%d_%d", row, column);
  const std::string fenra_type = DEV_PART_MANAGER().get_fenra_type(part, location);
  if (!fenra_type.empty()) {
    // Returns at once on success, since the place must not also be marked unused below.
    if (m_sectors->mark_present_sector(POF_SECTOR_TYPE::HSSI, row, column, fenra_type)) {
      return;
    }
    // The layout has no room for this type. With the switch off that stops the run; with it on,
    // the place is treated as an empty one.
    ASM2_ASSERT(ADVANCED_HSSI_SUPPORT.is_on(), "Fail to enable %s fenra in SOF layout as type %s", location,
                fenra_type);
    msg_vdebug(MSG_D_MED, "The %s fenra type %s is not supported yet and will be disabled in SOF layout",
               location.c_str(), fenra_type.c_str());
  }
  // Reached for a place without a tile and for a tile that was left out.
  const bool is_marked = m_sectors->mark_unused_location(POF_SECTOR_TYPE::HSSI, row, column);
  ASM2_ASSERT(is_marked, "m_sectors->mark_unused_location(POF_ITYPE_SECTOR_ID::SECTOR_TYPE::HSSI, r, c)");
}

bool ASM2_DEVICE2::read_sof(const FIO_PATH& path) {
  return msg_guard_at_any_depth(
      [&] { read_from(asm2_read_container(path.fullpath(), POF_FILE_KIND::SOF), path.fullpath()); });
}

bool ASM2_DEVICE2::read_sof(std::istream& in, const std::string& name) {
  return msg_guard_at_any_depth([&] {
    // The name serves only for the failure text. The transport is made inside the callback and
    // lives just as long as the read.
    read_with(name, [&](POF_ISECTORS& sectors, POF_ILEGACY* legacy) {
      const std::unique_ptr<POF_IINPUT_TRANSPORT> transport(pof_get_transport_factory()->create_input_transport(in));
      return m_io_factory.read(*transport, sectors, legacy);
    });
  });
}

bool ASM2_DEVICE2::read_sof(const POF_CONTAINER_INPUT& file, const std::string& path) {
  return msg_guard_at_any_depth([&] { read_from(file, path); });
}

void ASM2_DEVICE2::read_from(const POF_CONTAINER_INPUT& file, const std::string& path) {
  read_with(path, [&](POF_ISECTORS& sectors, POF_ILEGACY* legacy) { return file.read(sectors, legacy); });
}

void ASM2_DEVICE2::read_with(const std::string& name,
                             const std::function<POF_RESULT(POF_ISECTORS&, POF_ILEGACY*)>& read) {
  // Filled apart from the image, so a failed read leaves the present sectors and the model in
  // place.
  std::unique_ptr<POF_ISECTORS> sectors(m_io_factory.create_sectors(*m_sof_protobuf));
  if (const POF_RESULT result = read(*sectors, &m_legacy); !result) {
    throw asm2_read_failure(name, result.reason());
  }
  // Must come before the move, which destroys the old sectors while the model still uses their
  // bytes. References to the old model or the old sector set are invalid afterwards;
  // get_asmm_idevice makes a new model when asked.
  drop_asmm_device();
  m_sectors = std::move(sectors);
  // The buffers keep their sizes, since both sector sets are created from the same format. Bits
  // that come from a file count as defined.
  m_sectors_mem.fill(ALL_DEFINED);
}

bool ASM2_DEVICE2::write_sof(const FIO_PATH& path) const {
  return msg_guard_at_any_depth([&] {
    fio_require_output(path.fullpath());
    // An empty text means success here, so the test is for a text that is not empty.
    if (const std::string failure = write_to_file(path.fullpath()); !failure.empty()) {
      asm2_post(MSG_ASM2::E::ASM2_FAILED_TO_WRITE_FILE(path.fullpath()));
      throw MSG_USER_ERROR(asm2_write_failure_text(path.fullpath(), failure));
    }
  });
}

bool ASM2_DEVICE2::write_sof(std::ostream& out) const {
  return msg_guard_at_any_depth([&] {
    if (!write_to(out)) {
      throw MSG_USER_ERROR(asm2_write_failure_text(STREAM_NAME));
    }
  });
}

std::string ASM2_DEVICE2::write_to_file(const std::string& path) const {
  if (asm2_is_output_compressed(m_project)) {
    CVTL_ZOFSTREAM file(path);
    // Closing counts as part of the write, because data still held back goes out then and that can
    // fail as well. The order matters: nothing may be written after it.
    return write_to(file) && file.close() ? "" : file.failure();
  }
  FIO_OUTPUT_FILE file(path);
  return write_to(file.stream()) && file.finish() ? "" : file.failure();
}

bool ASM2_DEVICE2::write_to(std::ostream& out) const {
  // Changes the sector set although the method is const, as the set is held by pointer. The code
  // is taken from the project at the time of writing and so replaces one that came from a file
  // that was read. Without a project the sectors are written as they stand.
  if (m_project != nullptr) {
    m_sectors->set_jtag_user_code(m_project->get_user_code());
    if (m_project->use_sof1_header()) {
      m_sectors->set_header("SOF_1");
    }
  }
  const std::unique_ptr<POF_IOUTPUT_TRANSPORT> transport(pof_get_transport_factory()->create_output_transport(out));
  return static_cast<bool>(m_io_factory.write(*transport, *m_sectors, m_legacy.if_defined()));
}

}  // namespace

bool asm2_is_output_compressed(const ASM2_IPROJECT* project) {
  // The switch alone is enough. With the switch off and no project the answer is false, and the
  // null test keeps the pointer from being used.
  return GZ_COMPRESS_FILES.is_on() || (project != nullptr && project->compress_output_files());
}

ASM2_IDEVICE* vantor_create_idevice2(ASM2_ITYPE_DEVICE& type_device) { return new ASM2_DEVICE2(type_device); }

// Tiny devices of both generations, and a project that is nothing but its SOF settings.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "asm2_idevice.h"
#include "asm2_iproject.h"
#include "asm2_itype_device.h"
#include "asmm_iinstance.h"
#include "asmmdb_registry.h"
#include "fio_sys.h"
#include "sample_writer.h"
#include "test_support.h"

// One core sector: 8 OPTION bits, a CRAM of 7 data bits by 3 addresses, 9 CFF bits and an ERAM of 8 by 2.
inline SAMPLE_DEVICE tiny_device(const std::string& name, const std::string& family) {
  using enum IASMMDB_PARSE_SECTION_TYPE;
  SAMPLE_DEVICE device(name, family);
  // CRAM comes to 7 * 3 = 21 bits and ERAM to 8 * 2 = 16. ERAM has to stay last: a test drops it
  // by popping the last section off this type.
  device.add_sector_type("default")
      .add_section(OPTION, 8)
      .add_section(CRAM, 7, 3)
      .add_section(CFF, 9)
      .add_section(ERAM, 8, 2);
  // IMAGE::core() looks for the sector at 0, 0, so it has to stay there.
  device.add_sector(POF_SECTOR_TYPE::CORE, 0, 0, "default");
  return device;
}

// Plays both the project and its encrypted IP information, so one object carries all settings.
// Several getters hand out pointers or references to its own members, so it must outlive whoever
// uses them. The fields are public, and a test can change them before passing the project on.
struct SOF_PROJECT final : ASM2_IPROJECT, ASM2_IENCRYPTED_IP_INFO {
  const char* get_sof_file_path() const override { return m_sof_path; }
  std::uint32_t get_user_code() const override { return m_user_code; }
  bool use_checksum_as_user_code() const override { return true; }
  const ASM2_TRACELET_INFO* get_tracelet_info() const override { return &m_tracelet; }
  const ASM2_IENCRYPTED_IP_INFO& get_encrypted_ip_info() const override { return *this; }
  bool is_enabled() const override { return m_has_encrypted_ip; }
  const std::string& get_ip_code() const override { return m_ip_code; }
  const std::string& get_ip_core_strings() const override { return m_core_strings; }
  // The two ids differ, 41 here and 42 for PR, so a mix-up shows when the SOF is read back.
  std::uint32_t get_pof_id() const override { return 41; }
  const std::string& get_design_hash() const override { return m_design_hash; }
  std::uint32_t get_configuration_scheme() const override { return 3; }
  std::uint32_t get_pr_pof_id() const override { return 42; }
  bool use_sof1_header() const override { return true; }
  bool compress_output_files() const override { return m_compress; }

  // An image asks for none of the rest.
  [[noreturn]] static void unexpected() { throw std::logic_error("An image has no business with this"); }
  // unexpected() never returns, so these overrides need no return statement, not even those that
  // promise a reference. A call throws instead of feeding the image made-up data.
  const char* get_part_name() const override { unexpected(); }
  const DBCM_CHIP& get_dbcm_chip() const override { unexpected(); }
  const DBCM_DEVICE& get_dbcm_device() const override { unexpected(); }
  const ASM2_IPARTITIONS& get_pr_partitions() const override { unexpected(); }
  const ASM2_IPARTITIONS& get_asd_partitions() const override { unexpected(); }
  void sof_bits_assembled(int) override { unexpected(); }
  CVGL::FOREST<int, int>* get_routing_forest() override { unexpected(); }
  ASM2_IROUTE_INFO& get_route_info() override { unexpected(); }
  bool is_route_info_loaded() const override { unexpected(); }
  void load_route_info() override { unexpected(); }
  void set_cvp_hash(const char*) override { unexpected(); }
  void set_io_hash(const char*) override { unexpected(); }
  void set_pmsf_hash(const char*, const char*) override { unexpected(); }
  void set_msf_hash(const char*) override { unexpected(); }
  HPIO_SECTORS get_hpio_sectors(bool&) const override { unexpected(); }
  void set_hpio_hash(const char*) override { unexpected(); }
  void set_cram_hash(const char*) override { unexpected(); }

  const char* m_sof_path = "out.sof";
  std::uint32_t m_user_code = 0xC0DE;
  // Declared before m_tracelet, which takes its address.
  std::string m_debug_files = "debug files";
  ASM2_TRACELET_INFO m_tracelet{"1234", &m_debug_files};
  bool m_has_encrypted_ip = true;
  std::string m_ip_code = "code";
  std::string m_core_strings = "a,b,,";
  std::string m_design_hash = "hash";
  bool m_compress = false;
};

// An image of a registered part, with what it needs.
class IMAGE {
 public:
  // The part must belong to a device installed beforehand; the device tiny is asked for as
  // tiny_part.
  explicit IMAGE(const char* part) : m_type(vantor_create_itype_device(true, part)) {}

  // Const, yet it hands out a changeable device, so even a const IMAGE can be given a project.
  ASM2_IDEVICE* operator->() const { return m_image.get(); }

  // The instance is made on the first call and kept, so later calls work on the same one. Tests
  // that use only the arrow never build it.
  ASMM_IDEVICE& model() {
    if (m_instance == nullptr) {
      m_instance.reset(
          lumet_create_iinstance(*asmmdb_get_type_factory_registry().get_type_factory(m_type->get_device_name())));
    }
    return m_image->get_asmm_idevice(*m_instance);
  }

  ASMM_ISECTOR& core() { return model().get_sector(0, 0, ASMMDB_SYMBOL()); }

  // A bit of the first core sector: '0', '1', or '-' when it is not defined.
  char bit(SAMPLE_KIND kind, std::uint32_t offset) {
    // get_bit() tells by its result whether the bit is defined and puts the bit itself in value,
    // which then picks 0 or 1 from the literal.
    bool value = false;
    return core().get_bit({kind, offset}, value) ? "01"[value] : '-';
  }

 private:
  // The order of the members matters: m_type must exist before m_image's initializer calls it, and
  // destruction runs backwards, so the image goes before the instance and the type.
  std::unique_ptr<ASM2_ITYPE_DEVICE> m_type;
  std::unique_ptr<ASMM_IINSTANCE> m_instance;
  std::unique_ptr<ASM2_IDEVICE> m_image{m_type->create_idevice()};
};

class DEVICE_TEST : public testing::Test {
 protected:
  // Has to run before an IMAGE of one of these devices is made.
  void install(const std::vector<SAMPLE_DEVICE>& devices) const {
    sample_install_devices(m_folder.path("devices"), devices);
  }

  static std::string read_text(const std::string& path) {
    return "Failed to open input file \"" + path + "\" for reading.";
  }
  // The same as the error's text, which keeps the message's number.
  static std::string read_line(const std::string& path) { return "Error (23732): " + read_text(path); }
  static std::string write_text(const std::string& path) {
    return "Failed to write in file \"" + path + "\" check for required permissions and enough working space.";
  }

  // Comes first because m_sof is built from its path.
  TEMP_FOLDER m_folder;
  FIO_PATH m_sof{m_folder.path("out.sof")};
  SOF_PROJECT m_project;
};

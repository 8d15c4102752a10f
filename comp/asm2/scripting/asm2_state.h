#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "asm2_idevice.h"
#include "asm2_iinstance.h"
#include "asm2_itype_device.h"
#include "asmmdb_registry.h"
#include "pof_metadata_by_name.h"
#include "scripting/asm2_istate.h"
#include "scripting/asm2_url.h"

// A name of the device database, such as a uid, that its holder may have looked up before: a Tcl word keeps the symbol
// that it was last found as, so that a script which asks for the same uids again does not look them up again.
class ASM2_NAME {
 public:
  ASM2_NAME() = default;
  ASM2_NAME(const ASM2_NAME&) = default;
  ASM2_NAME& operator=(const ASM2_NAME&) = default;
  virtual ~ASM2_NAME() = default;

  virtual const char* text() const = 0;
  // 0 where the table does not hold the name.
  virtual ASMMDB_SYMBOL find_in(const ASMMDB_ISYMBOLS& symbols) const = 0;

  // Where the name led, as a number that its finder made: a holder may keep it beside the symbol that it found in the
  // table, and drops it with that symbol. 0 when it keeps none.
  virtual std::uint64_t kept_place(const ASMMDB_ISYMBOLS& /*symbols*/) const { return 0; }
  virtual void keep_place(const ASMMDB_ISYMBOLS& /*symbols*/, std::uint64_t /*place*/) const {}
};

// Refuses a word of a script that names nothing that it may: `text` with the word as gen_shown_name shows it, so that a
// newline or an escape sequence cannot forge a line, then the nearest of `names`. Throws MSG_USER_ERROR.
[[noreturn]] void asm2_fail_unknown(const char* text, std::string_view word, const std::vector<std::string>& names);

// The names of a list of the device database, as the scripting operations give them.
template <class LIST>
std::vector<std::string> asm2_names_of(const LIST& list) {
  std::vector<std::string> names;
  for (const auto& element : list) {
    if constexpr (std::is_same_v<std::decay_t<decltype(element)>, ASMMDB_SYMBOL>) {
      names.push_back(element.str());
    } else {
      names.push_back(element.get_name().str());
    }
  }
  return names;
}

// The uids of the blocks that listings show, each once, in the order of the sectors; only those of one block type when
// it is given.
std::vector<ASMMDB_SYMBOL> asm2_instance_uids(const ASMMDB_ITYPE_SECTORS& layout,
                                              std::optional<ASMMDB_SYMBOL> block = std::nullopt);

// The scripting state; ASM2_ISCRIPTING0 describes its operations. They lie in four files: the part and its images in
// asm2_state, bits and attributes in asm2_state_bits, virtual sections and metadata in asm2_state_sof, and the queries
// of the device database in asm2_state_database.
class ASM2_STATE final : public ASM2_ISTATE {
 public:
  static ASM2_STATE s_instance;

  ~ASM2_STATE() override;

  // The part, its images and the host.
  bool load_devices() override;
  int assemble_project() override;
  bool initiate_project(const char* name) override;
  int open_part(const char* part) override;
  int open_sof(const char* path) override;
  int open_sof(std::istream& in) override;
  int create_device(ASM2_IPROJECT& project) override;
  bool device_assemble(int handle) override;
  void write_sof(int handle, const char* path) override;
  bool write_sof(int handle, std::ostream& out) override;
  std::uint32_t get_pofid(const char* path) override;
  std::string get_part_name(int handle) override;
  std::string get_device_name(int handle) override;
  std::uint32_t get_checksum(int handle) override;
  void close_handle(int handle) override;
  int open_project(ASM2_IPROJECT& project) override;
  bool fprint(std::ostream& out, const char* path) override;
  void cleanup() override;
  ASM2_IINSTANCE* get_instance() override;
  ASM2_ITYPE_DEVICE* get_type_device() override;
  ASM2_IDEVICE* get_device(int handle) override;

  // Bits and attributes.
  using ASM2_ISTATE::get_bit;
  using ASM2_ISTATE::get_bit_address_1d;
  using ASM2_ISTATE::get_bit_address_2d;
  using ASM2_ISTATE::get_bit_address_2d_offset;
  using ASM2_ISTATE::get_device_width;
  using ASM2_ISTATE::is_bit_defined;
  using ASM2_ISTATE::set_bit;
  std::string get_attribute(int handle, const char* uid, const char* attribute) override;
  std::string get_attribute(int handle, POF_SECTOR_TYPE kind, int x, int y, const char* uid, const char* attribute,
                            ASMMDB_SYMBOL tile) override;
  std::string get_attribute_in_binary(int handle, const char* uid, const char* attribute) override;
  std::string get_attribute_in_binary(int handle, POF_SECTOR_TYPE kind, int x, int y, const char* uid,
                                      const char* attribute, ASMMDB_SYMBOL tile) override;
  bool set_attribute(int handle, const char* uid, const char* attribute, const char* value) override;
  bool set_attribute(int handle, POF_SECTOR_TYPE kind, int x, int y, const char* uid, const char* attribute,
                     const char* value, ASMMDB_SYMBOL tile) override;
  int get_device_width(int handle, POF_SECTOR_TYPE kind, int x, int y, SECTION section, int which,
                       ASMMDB_SYMBOL tile) override;
  DEVICE_POSITION get_bit_address_2d(int handle, POF_SECTOR_TYPE kind, int x, int y, SECTION section, int bdata,
                                     int badd, ASMMDB_SYMBOL tile) override;
  DEVICE_POSITION get_bit_address_2d_offset(int handle, POF_SECTOR_TYPE kind, int x, int y, SECTION section, bool flag,
                                            unsigned offset, ASMMDB_SYMBOL tile) override;
  DEVICE_POSITION get_bit_address_1d(int handle, POF_SECTOR_TYPE kind, int x, int y, SECTION section, int offset,
                                     ASMMDB_SYMBOL tile) override;
  DEVICE_POSITION get_bit_address(int handle, const char* uid, const char* bit) override;
  bool is_bit_defined(int handle, POF_SECTOR_TYPE kind, int x, int y, DEVICE_POSITION position,
                      ASMMDB_SYMBOL tile) override;
  bool get_bit(int handle, POF_SECTOR_TYPE kind, int x, int y, DEVICE_POSITION position, ASMMDB_SYMBOL tile) override;
  bool set_bit(int handle, POF_SECTOR_TYPE kind, int x, int y, DEVICE_POSITION position, bool value,
               ASMMDB_SYMBOL tile) override;
  bool is_bit_defined(int handle, const char* uid, const char* bit) override;
  bool get_bit(int handle, const char* uid, const char* bit) override;
  bool set_bit(int handle, const char* uid, const char* bit, bool value) override;
  bool is_bit_defined(int handle, const ASM2_NAME& uid, const ASM2_NAME& bit);
  bool get_bit(int handle, const ASM2_NAME& uid, const ASM2_NAME& bit);
  bool set_bit(int handle, const ASM2_NAME& uid, const ASM2_NAME& bit, bool value);
  bool get_bit_at_address_dvmm(int handle, int bdata, int badd, const char* uid) override;
  bool set_bit_at_address_dvmm(int handle, int bdata, int badd, const char* uid, bool value) override;
  bool get_bit_at_address_axi4lite(int handle, int bdata, int badd, const char* uid) override;
  bool set_bit_at_address_axi4lite(int handle, int bdata, int badd, const char* uid, bool value) override;
  bool get_bit_at_address_ahb(int handle, int bdata, int badd, const char* uid) override;
  bool set_bit_at_address_ahb(int handle, int bdata, int badd, const char* uid, bool value) override;
  bool get_bit_at_address_vdmm0(int handle, int bdata, int badd, const char* uid) override;
  bool set_bit_at_address_vdmm0(int handle, int bdata, int badd, const char* uid, bool value) override;
  bool get_bit_at_address_beadbus(int handle, int offset, const char* uid) override;
  bool set_bit_at_address_beadbus(int handle, int offset, const char* uid, bool value) override;

  // Virtual sections and metadata.
  bool set_firmware_data(int handle, const char* name, const char* data) override;
  std::string get_firmware_data(int handle, const char* name) override;
  NAMES list_firmware_settings(int handle) override;
  NAMES get_metadata_names(int handle) override;
  std::string get_metadata_value(int handle, const char* name) override;
  std::string get_acr_register_value(int handle, const char* section, int reg) override;
  bool set_acr_register_value(int handle, const char* section, int reg, int value) override;
  NAMES list_acr_sections(int handle) override;

  // The device database.
  NAMES get_devices() override;
  NAMES get_parts(const char* device) override;
  NAMES get_block_types(const char* device) override;
  NAMES get_uids(const char* device, const char* block) override;
  NAMES get_bit_names(const char* device, const char* block) override;
  NAMES get_attribute_names(const char* device, const char* block) override;
  NAMES get_bit_names_for_attribute(const char* device, const char* block, const char* attribute) override;
  NAMES get_attribute_values(const char* device, const char* block, const char* attribute) override;
  NAMES get_annotated_attribute_values(const char* device, const char* block, const char* attribute) override;
  bool get_attribute_has_dont_care(const char* device, const char* block, const char* attribute) override;
  std::string get_cram_bitname_by_address(const char* device, int x, int y, int bdata, int badd) override;

  // Refuses a word that was given as a handle and is none, a number or not, naming the open handles. Throws
  // MSG_USER_ERROR: a script gives handles, so a wrong one is an input error.
  [[noreturn]] void fail_on_handle(std::string_view word) const;

 private:
  // An opened part. With `write_empty_sof` on it has only its device type.
  struct PART {
    std::unique_ptr<ASM2_ITYPE_DEVICE> m_type_device;
    std::unique_ptr<ASMM_IEXTERNALS::IATTRIBUTES_TO_BITS> m_bcm2bits;
    std::unique_ptr<ASM2_IINSTANCE> m_instance;
  };

  ASM2_STATE();

  // Runs `body`. When it throws, the parts that it opened and the handles that it added go again.
  template <class BODY>
  auto all_or_nothing(BODY body);

  // Opens the part, unless it is the open one.
  void create_compatible_instance_from_part(const std::string& part);
  std::unique_ptr<ASMM_IEXTERNALS::IATTRIBUTES_TO_BITS> create_bcm2bits(const ASMMDB_ITYPE_FACTORY& factory,
                                                                        const std::string& device) const;

  // Opens the part and gives the handle of a new, empty image.
  int create_device(const std::string& part);

  // The SOF of a project that the host assembles: a failure is posted, as the host prints the rest of the run's.
  void write_image(int handle, const char* path);

  // Each is an input error when there is none.
  ASM2_IDEVICE& get_open_device(int handle);
  ASM2_IINSTANCE& get_instance_of(const ASM2_IDEVICE& device);
  ASMM_IDEVICE& get_memory(int handle);
  const ASMMDB_ITYPE_FACTORY& get_type_factory(const std::string& device);
  // A device as the database knows it, whatever the case of its name; an unknown name as it is.
  static std::string get_device_name_of(const std::string& device);

  // The last is the open part. Opening without an instance never compares parts, so there may be earlier ones, whose
  // device types their images still refer to.
  std::vector<PART> m_parts;
  std::vector<std::unique_ptr<ASM2_IDEVICE>> m_devices;  // by handle; null once closed
  ASMMDB_ITYPE_FACTORY_REGISTRY& m_registry;
  std::unique_ptr<ASM2_IURL_PRINTER> m_url_printer;
  POF_METADATA2_BY_NAME m_metadata_by_name;
};

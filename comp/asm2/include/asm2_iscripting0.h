// The scripting interface, through which hosts and scripts drive vantor.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "asm2_cvasm_accessor.h"
#include "asmmdb_values.h"
#include "export_sys.h"

class ASM2_IPROJECT;

// One part is open at a time, with any number of device images. These are named by handles, which count up from 0 and
// are not used again before cleanup().
//
// A place outside the device's grid throws std::out_of_range. Every other input error, a handle that was never given
// out or is closed among them, throws MSG_USER_ERROR. Either leaves the state as it was. There is no lock: use it from
// one thread at a time.
//
// Where an operation has a form without a sector (kind, x, y, tile), that form means the uid's own sector, or CORE
// (0, 0) when it takes no uid. The operations that are not pure are written in terms of those that are.
class CORVANE_EXPORT ASM2_ISCRIPTING0 {
 public:
  using NAMES = std::vector<std::string>;
  using SECTION = IASMMDB_PARSE_SECTION_TYPE;

  // A bit's position in a sector. An address outside its section gives the invalid position, as the default one is.
  class DEVICE_POSITION {
   public:
    constexpr DEVICE_POSITION() = default;
    constexpr explicit DEVICE_POSITION(std::uint64_t dpos) : m_dpos(dpos) {}

    constexpr std::uint64_t get_dpos() const { return m_dpos; }

    friend constexpr bool operator==(DEVICE_POSITION, DEVICE_POSITION) = default;

   private:
    std::uint64_t m_dpos = ASMMDB_TYPE_DPOS().get_dpos();
  };

  virtual ~ASM2_ISCRIPTING0() = default;

  // The registered devices and parts. An unknown device has no parts.
  virtual NAMES get_devices() = 0;
  virtual NAMES get_parts(const char* device) = 0;

  // Handed on to the host's accessor. It is an internal error when none is installed.
  virtual bool load_devices() = 0;
  virtual int assemble_project() = 0;
  virtual bool initiate_project(const char* name) = 0;

  // What a device's database holds. These need no open part.
  virtual NAMES get_block_types(const char* device) = 0;
  virtual NAMES get_uids(const char* device, const char* block) = 0;
  virtual NAMES get_bit_names(const char* device, const char* block) = 0;
  virtual NAMES get_attribute_names(const char* device, const char* block) = 0;

  // Each opens the part, unless it is open, and gives the handle of a new image: an empty one, one read from a SOF, or
  // one bound to a project, which must outlive it. A stream is read only with `asm2_pof` or `write_empty_sof` on.
  virtual int open_part(const char* part) = 0;
  virtual int open_sof(const char* path) = 0;
  virtual int open_sof(std::istream& in) = 0;
  virtual int create_device(ASM2_IPROJECT& project) = 0;

  // Assembles the image's project into it. False, with the text in msg_last_error(), after an input error in a step.
  virtual bool device_assemble(int handle) = 0;

  // A failed write throws, and the image stays open.
  virtual void write_sof(int handle, const char* path) = 0;
  virtual bool write_sof(int handle, std::ostream& out) = 0;

  // Opens the file's part, but makes no handle.
  virtual std::uint32_t get_pofid(const char* path) = 0;

  virtual std::string get_part_name(int handle) = 0;
  virtual std::string get_device_name(int handle) = 0;
  virtual std::uint32_t get_checksum(int handle) = 0;

  // Closing a closed handle does nothing.
  virtual void close_handle(int handle) = 0;

  // The host's road: makes the project's image, assembles it and, when the project names a path, writes the SOF.
  virtual int open_project(ASM2_IPROJECT& project) = 0;

  // An attribute's setting, or its bits as "0" and "1" with the first bit first. Bits are read and written as they lie
  // in memory: without inversion and without the rule for conflicts. Setting answers false, and writes nothing, when a
  // bit has no position.
  virtual std::string get_attribute(int handle, const char* uid, const char* attribute) = 0;
  virtual std::string get_attribute(int handle, POF_SECTOR_TYPE kind, int x, int y, const char* uid,
                                    const char* attribute, ASMMDB_SYMBOL tile) = 0;
  virtual std::string get_attribute_in_binary(int handle, const char* uid, const char* attribute) = 0;
  virtual std::string get_attribute_in_binary(int handle, POF_SECTOR_TYPE kind, int x, int y, const char* uid,
                                              const char* attribute, ASMMDB_SYMBOL tile) = 0;
  virtual bool set_attribute(int handle, const char* uid, const char* attribute, const char* value) = 0;
  virtual bool set_attribute(int handle, POF_SECTOR_TYPE kind, int x, int y, const char* uid, const char* attribute,
                             const char* value, ASMMDB_SYMBOL tile) = 0;

  // What the database holds of an attribute. An annotated setting reads "name : 1010"; a setting has a "don't care"
  // where it leaves a bit unset or weak.
  virtual NAMES get_bit_names_for_attribute(const char* device, const char* block, const char* attribute) = 0;
  virtual NAMES get_attribute_values(const char* device, const char* block, const char* attribute) = 0;
  virtual NAMES get_annotated_attribute_values(const char* device, const char* block, const char* attribute) = 0;
  virtual bool get_attribute_has_dont_care(const char* device, const char* block, const char* attribute) = 0;

  // The width of a 1-D section. Of a 2-D one, the data width when `which` is 0, and else the address width.
  virtual int get_device_width(int handle, SECTION section, int which);
  virtual int get_device_width(int handle, POF_SECTOR_TYPE kind, int x, int y, SECTION section, int which,
                               ASMMDB_SYMBOL tile) = 0;

  // Positions. The flag of a linear offset changes nothing.
  virtual DEVICE_POSITION get_bit_address_2d(int handle, SECTION section, int bdata, int badd);
  virtual DEVICE_POSITION get_bit_address_2d(int handle, POF_SECTOR_TYPE kind, int x, int y, SECTION section, int bdata,
                                             int badd, ASMMDB_SYMBOL tile) = 0;
  virtual DEVICE_POSITION get_bit_address_2d_offset(int handle, SECTION section, bool flag, unsigned offset);
  virtual DEVICE_POSITION get_bit_address_2d_offset(int handle, POF_SECTOR_TYPE kind, int x, int y, SECTION section,
                                                    bool flag, unsigned offset, ASMMDB_SYMBOL tile) = 0;
  virtual DEVICE_POSITION get_bit_address_1d(int handle, SECTION section, int offset);
  virtual DEVICE_POSITION get_bit_address_1d(int handle, POF_SECTOR_TYPE kind, int x, int y, SECTION section,
                                             int offset, ASMMDB_SYMBOL tile) = 0;
  virtual DEVICE_POSITION get_bit_address(int handle, const char* uid, const char* bit) = 0;

  // Getting a bit that is not defined is an input error. Setting one at an invalid position answers false.
  virtual bool is_bit_defined(int handle, DEVICE_POSITION position);
  virtual bool is_bit_defined(int handle, POF_SECTOR_TYPE kind, int x, int y, DEVICE_POSITION position,
                              ASMMDB_SYMBOL tile) = 0;
  virtual bool get_bit(int handle, DEVICE_POSITION position);
  virtual bool get_bit(int handle, POF_SECTOR_TYPE kind, int x, int y, DEVICE_POSITION position,
                       ASMMDB_SYMBOL tile) = 0;
  virtual bool set_bit(int handle, DEVICE_POSITION position, bool value);
  virtual bool set_bit(int handle, POF_SECTOR_TYPE kind, int x, int y, DEVICE_POSITION position, bool value,
                       ASMMDB_SYMBOL tile) = 0;

  // Prints the answer to a DURL query. False means that no pattern matched.
  virtual bool fprint(std::ostream& out, const char* path) = 0;

  // The named bits of a block instance.
  virtual bool is_bit_defined(int handle, const char* uid, const char* bit) = 0;
  virtual bool get_bit(int handle, const char* uid, const char* bit) = 0;
  virtual bool set_bit(int handle, const char* uid, const char* bit, bool value) = 0;

  // Despite their names these are counts: the largest index is one less.
  virtual int get_max_cram_bdata(int handle);
  virtual int get_max_cram_badd(int handle);
  virtual int get_max_eram_badd(int handle);
  virtual int get_max_eram_bdata(int handle);
  virtual int get_max_cff_offset(int handle);
  virtual int get_max_mcu_offset(int handle);
  virtual int get_max_cram_bdata(int handle, POF_SECTOR_TYPE kind, int x, int y, ASMMDB_SYMBOL tile);
  virtual int get_max_cram_badd(int handle, POF_SECTOR_TYPE kind, int x, int y, ASMMDB_SYMBOL tile);
  virtual int get_max_eram_badd(int handle, POF_SECTOR_TYPE kind, int x, int y, ASMMDB_SYMBOL tile);
  virtual int get_max_eram_bdata(int handle, POF_SECTOR_TYPE kind, int x, int y, ASMMDB_SYMBOL tile);
  virtual int get_max_cff_offset(int handle, POF_SECTOR_TYPE kind, int x, int y, ASMMDB_SYMBOL tile);
  virtual int get_max_mcu_offset(int handle, POF_SECTOR_TYPE kind, int x, int y, ASMMDB_SYMBOL tile);

  // fprint to standard output.
  virtual bool print(const char* path);

  // The bit at an address. A routing bit's number is its linear offset in CRAM.
  virtual bool is_bit_defined_at_address_cram(int handle, int bdata, int badd);
  virtual bool is_bit_defined_at_address_eram(int handle, int bdata, int badd);
  virtual bool is_bit_defined_at_address_cff(int handle, int offset);
  virtual bool is_bit_defined_at_address_mcu(int handle, int offset);
  virtual bool is_bit_defined_routing(int handle, unsigned routing_bit);
  virtual bool get_bit_at_address_cram(int handle, int bdata, int badd);
  virtual bool get_bit_at_address_eram(int handle, int bdata, int badd);
  virtual bool get_bit_at_address_cff(int handle, int offset);
  virtual bool get_bit_at_address_mcu(int handle, int offset);
  virtual bool get_bit_routing(int handle, unsigned routing_bit);
  virtual bool set_bit_at_address_cram(int handle, int bdata, int badd, bool value);
  virtual bool set_bit_at_address_eram(int handle, int bdata, int badd, bool value);
  virtual bool set_bit_at_address_cff(int handle, int offset, bool value);
  virtual bool set_bit_at_address_mcu(int handle, int offset, bool value);
  virtual bool set_bit_routing(int handle, unsigned routing_bit, bool value);

  virtual bool is_bit_defined_at_address_cram(int handle, POF_SECTOR_TYPE kind, int x, int y, int bdata, int badd,
                                              ASMMDB_SYMBOL tile);
  virtual bool is_bit_defined_at_address_eram(int handle, POF_SECTOR_TYPE kind, int x, int y, int bdata, int badd,
                                              ASMMDB_SYMBOL tile);
  virtual bool is_bit_defined_at_address_cff(int handle, POF_SECTOR_TYPE kind, int x, int y, int offset,
                                             ASMMDB_SYMBOL tile);
  virtual bool is_bit_defined_at_address_mcu(int handle, POF_SECTOR_TYPE kind, int x, int y, int offset,
                                             ASMMDB_SYMBOL tile);
  virtual bool is_bit_defined_routing(int handle, POF_SECTOR_TYPE kind, int x, int y, unsigned routing_bit,
                                      ASMMDB_SYMBOL tile);
  virtual bool get_bit_at_address_cram(int handle, POF_SECTOR_TYPE kind, int x, int y, int bdata, int badd,
                                       ASMMDB_SYMBOL tile);
  virtual bool get_bit_at_address_eram(int handle, POF_SECTOR_TYPE kind, int x, int y, int bdata, int badd,
                                       ASMMDB_SYMBOL tile);
  virtual bool get_bit_at_address_cff(int handle, POF_SECTOR_TYPE kind, int x, int y, int offset, ASMMDB_SYMBOL tile);
  virtual bool get_bit_at_address_mcu(int handle, POF_SECTOR_TYPE kind, int x, int y, int offset, ASMMDB_SYMBOL tile);
  virtual bool get_bit_routing(int handle, POF_SECTOR_TYPE kind, int x, int y, unsigned routing_bit,
                               ASMMDB_SYMBOL tile);
  virtual bool set_bit_at_address_cram(int handle, POF_SECTOR_TYPE kind, int x, int y, int bdata, int badd, bool value,
                                       ASMMDB_SYMBOL tile);
  virtual bool set_bit_at_address_eram(int handle, POF_SECTOR_TYPE kind, int x, int y, int bdata, int badd, bool value,
                                       ASMMDB_SYMBOL tile);
  virtual bool set_bit_at_address_cff(int handle, POF_SECTOR_TYPE kind, int x, int y, int offset, bool value,
                                      ASMMDB_SYMBOL tile);
  virtual bool set_bit_at_address_mcu(int handle, POF_SECTOR_TYPE kind, int x, int y, int offset, bool value,
                                      ASMMDB_SYMBOL tile);
  virtual bool set_bit_routing(int handle, POF_SECTOR_TYPE kind, int x, int y, unsigned routing_bit, bool value,
                               ASMMDB_SYMBOL tile);

  // The image's virtual sections, of any type. `data` is stored as it stands, and shown in hexadecimal after the line
  // "name : type : subtype". A section that is not there answers false, or "CANNOT_FIND_SETTING".
  virtual bool set_firmware_data(int handle, const char* name, const char* data) = 0;
  virtual std::string get_firmware_data(int handle, const char* name) = 0;
  virtual NAMES list_firmware_settings(int handle) = 0;

  // The fields of the image's header. An unknown one answers "<UNDEFINED>".
  virtual NAMES get_metadata_names(int handle) = 0;
  virtual std::string get_metadata_value(int handle, const char* name) = 0;

  // These tell only whether the image has an ACR configuration: "77", true and {"sec1"} when it has, "-1", false and
  // the empty list when it has not. No register is read or changed.
  virtual std::string get_acr_register_value(int handle, const char* section, int reg) = 0;
  virtual bool set_acr_register_value(int handle, const char* section, int reg, int value) = 0;
  virtual NAMES list_acr_sections(int handle) = 0;

  // The name of the abit at a CRAM address of a CORE sector: "undefined" outside every block, and empty where a block
  // has no abit.
  virtual std::string get_cram_bitname_by_address(const char* device, int x, int y, int bdata, int badd) = 0;

  // The bit at a bus address of the uid's sector; "dvmm" is the section DVMM2. Getting answers false alike for a 0, an
  // undefined bit and an address outside the section.
  virtual bool get_bit_at_address_dvmm(int handle, int bdata, int badd, const char* uid) = 0;
  virtual bool set_bit_at_address_dvmm(int handle, int bdata, int badd, const char* uid, bool value) = 0;
  virtual bool get_bit_at_address_axi4lite(int handle, int bdata, int badd, const char* uid) = 0;
  virtual bool set_bit_at_address_axi4lite(int handle, int bdata, int badd, const char* uid, bool value) = 0;
  virtual bool get_bit_at_address_ahb(int handle, int bdata, int badd, const char* uid) = 0;
  virtual bool set_bit_at_address_ahb(int handle, int bdata, int badd, const char* uid, bool value) = 0;
  virtual bool get_bit_at_address_vdmm0(int handle, int bdata, int badd, const char* uid) = 0;
  virtual bool set_bit_at_address_vdmm0(int handle, int bdata, int badd, const char* uid, bool value) = 0;
  virtual bool get_bit_at_address_beadbus(int handle, int offset, const char* uid) = 0;
  virtual bool set_bit_at_address_beadbus(int handle, int offset, const char* uid, bool value) = 0;

  // Closes every image and the part, so that another part can be opened. Handles start at 0 again.
  virtual void cleanup() = 0;
};

// The one scripting state of the process.
CORVANE_EXPORT ASM2_ISCRIPTING0* asm2_get_iscripting0();

// As the device database prints a position.
CORVANE_EXPORT std::ostream& operator<<(std::ostream& out, ASM2_ISCRIPTING0::DEVICE_POSITION position);

// The programming files of the first generation (POF2): one sector, held as numbered sections. The caller owns what a
// `create_` operation returns, which is never null.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "export_sys.h"
#include "pof_legacy.h"
#include "pof_result.h"

CORVANE_PLATFORM_BEGIN

class FIO_PATH;

using PGMIO_IPOF2_LEGACY = POF_ILEGACY;

// One section. Bit i is bit i mod 8 of byte i / 8, and the bytes never move.
class PGMIO_IPOF2_BITSDESC {
 public:
  // Files store these numbers. Those up to MCU are the section kinds of the device database.
  enum class section_t : std::uint32_t {
    OPTION = 0,
    SHADOW_OPTION = 1,
    CRAM = 2,
    CFF = 3,
    ERAM = 4,
    MCU = 5,
    INIT_RAM = 6,
    FREEZE = 7,
    LUTRAM = 9,
    LUTRAM_PREV = 10,
    FREEZE_RAM = 11,
    BYPASS_HIGH = 12,
    BYPASS = 13,
  };

  enum class TYPE { ONE_DIMENSIONAL, TWO_DIMENSIONAL };

  // The flag that every section of a SOF has. The other bits of the flag word are kept for the caller.
  static constexpr std::uint16_t FLAG_IN_USE = 1;

  virtual ~PGMIO_IPOF2_BITSDESC() = default;

  virtual TYPE get_type() const = 0;
  // The name of its number, such as "CRAM".
  virtual const char* get_name() const = 0;
  virtual std::uint32_t get_num_bits() const = 0;
  // Just enough for the bits.
  virtual std::uint32_t get_num_bytes() const = 0;
  virtual std::uint16_t get_flags() const = 0;
  virtual const std::uint8_t* get_data() const = 0;

  std::uint8_t* get_data() { return const_cast<std::uint8_t*>(std::as_const(*this).get_data()); }
  std::span<const std::uint8_t> bytes() const { return {get_data(), get_num_bytes()}; }
  std::span<std::uint8_t> bytes() { return {get_data(), get_num_bytes()}; }
};

// Sections by number. A number can be added once, and a section has fewer than 2^31 bits.
class PGMIO_IPOF2_SECTIONS {
 public:
  using section_t = PGMIO_IPOF2_BITSDESC::section_t;

  virtual ~PGMIO_IPOF2_SECTIONS() = default;

  // In the order in which they were added.
  virtual std::vector<section_t> get_sections() const = 0;
  // Null for a section that is not there.
  virtual const PGMIO_IPOF2_BITSDESC* get_section(section_t id) const = 0;

  PGMIO_IPOF2_BITSDESC* get_section(section_t id) {
    return const_cast<PGMIO_IPOF2_BITSDESC*>(std::as_const(*this).get_section(id));
  }
};

// The configuration bits of a device. A new section is all zeros.
class PGMIO_IPOF2_DATA : public PGMIO_IPOF2_SECTIONS {
 public:
  virtual void add_1d_section(section_t id, std::uint32_t num_bits, std::uint16_t flags) = 0;
  virtual void add_2d_section(section_t id, std::uint32_t data_width, std::uint32_t address_count,
                              std::uint16_t flags) = 0;
};

// The masks of one PR region.
class PGMIO_IPOF2_MASK : public PGMIO_IPOF2_SECTIONS {
 public:
  virtual const std::string& get_name() const = 0;
  virtual void set_name(std::string region) = 0;
  // Copies the bytes that hold `num_bits` bits.
  virtual void add_section(section_t id, std::uint32_t num_bits, const std::uint8_t* data) = 0;
};

// The embedded logic analyzer's data. Each member may be null.
struct PGMIO_TRACELET_INFO {
  const char* crc = nullptr;
  const std::string* debug_files = nullptr;
};

// What a file says about itself. Texts start empty and numbers as 0.
class PGMIO_IPOF2_METADATA {
 public:
  virtual ~PGMIO_IPOF2_METADATA() = default;

  virtual const std::string& get_creator() const = 0;
  // The part name.
  virtual const std::string& get_device() const = 0;
  virtual const std::string& get_icd_device() const = 0;
  virtual const std::string& get_icd_version() const = 0;
  virtual const std::string& get_comment() const = 0;
  // Points into this object.
  virtual PGMIO_TRACELET_INFO get_tracelet_info() const = 0;
  virtual const std::string& get_encrypted_ip_code() const = 0;
  virtual std::uint32_t get_pofid() const = 0;
  virtual const std::string& get_project_hash() const = 0;
  // A PR bitstream has a single id, or one for each level of nested regions.
  virtual std::uint32_t get_prpof_id() const = 0;
  virtual std::vector<std::uint64_t> get_prpof_ids() const = 0;

  virtual void set_creator(std::string creator) = 0;
  virtual void set_device(std::string part_name) = 0;
  virtual void set_icd_device(std::string icd_device) = 0;
  virtual void set_icd_version(std::string icd_version) = 0;
  virtual void set_comment(std::string comment) = 0;
  // Copies the texts.
  virtual void set_tracelet_info(PGMIO_TRACELET_INFO info) = 0;
  virtual void set_encrypted_ip_code(std::string code) = 0;
  virtual void set_pofid(std::uint32_t pofid) = 0;
  virtual void set_project_hash(std::string hash) = 0;
  virtual void set_prpof_id(std::uint32_t id) = 0;
  virtual void set_prpof_ids(std::span<const std::uint64_t> ids) = 0;
};

// Reads and writes SOFs and mask files, from and to objects that it made. A read replaces all that its objects held,
// and a failed one leaves them as they were. A failed write leaves the file that was there. `legacy` may be null.
class PGMIO_IPOF2_IO {
 public:
  virtual ~PGMIO_IPOF2_IO() = default;

  [[nodiscard]] virtual PGMIO_IPOF2_DATA* create_data() const = 0;
  [[nodiscard]] virtual PGMIO_IPOF2_METADATA* create_metadata() const = 0;
  [[nodiscard]] virtual PGMIO_IPOF2_MASK* create_mask() const = 0;

  // Reads only the header, of a file of either generation, and so sets only the device.
  virtual POF_RESULT read_metadata(const FIO_PATH& path, PGMIO_IPOF2_METADATA& metadata) const = 0;

  virtual POF_RESULT write_sof(const FIO_PATH& path, const PGMIO_IPOF2_METADATA& metadata, const PGMIO_IPOF2_DATA& data,
                               const PGMIO_IPOF2_LEGACY* legacy) const = 0;
  virtual POF_RESULT read_sof(const FIO_PATH& path, PGMIO_IPOF2_METADATA& metadata, PGMIO_IPOF2_DATA& data,
                              PGMIO_IPOF2_LEGACY* legacy) const = 0;

  virtual POF_RESULT write_msf(const FIO_PATH& path, const PGMIO_IPOF2_METADATA& metadata,
                               const PGMIO_IPOF2_MASK& mask) const = 0;
  virtual POF_RESULT read_msf(const FIO_PATH& path, PGMIO_IPOF2_METADATA& metadata, PGMIO_IPOF2_MASK& mask) const = 0;

  // A PMSF holds the masks and the sections OPTION, CRAM, CFF and ERAM of the design. Of a section that has a mask, it
  // holds only the bits under the mask.
  virtual POF_RESULT write_pmsf(const FIO_PATH& path, const PGMIO_IPOF2_METADATA& metadata,
                                const PGMIO_IPOF2_DATA& data, const PGMIO_IPOF2_MASK& mask) const = 0;
  virtual POF_RESULT read_pmsf(const FIO_PATH& path, PGMIO_IPOF2_METADATA& metadata, PGMIO_IPOF2_DATA& data,
                               PGMIO_IPOF2_MASK& mask) const = 0;

  // The CRC-32 of the section bytes, in order. The metadata has no part in it.
  virtual std::uint32_t get_checksum(const PGMIO_IPOF2_DATA& data) const = 0;
};

// The bits of one section that one ASD region depends on.
struct PGMIO_SMH_ENTRY {
  PGMIO_IPOF2_BITSDESC::section_t section = PGMIO_IPOF2_BITSDESC::section_t::CRAM;
  std::uint32_t data_width = 0;
  std::uint32_t address_count = 0;
  std::uint32_t tag = 0;
  const std::uint8_t* mask = nullptr;  // borrowed; data_width times address_count bits
};

// Writes sensitivity maps. A failed write leaves the file that was there.
class PGMIO_IPOF2_SMH_WRITER {
 public:
  static constexpr std::uint32_t NO_ID = 0xFFFFFFFF;

  virtual ~PGMIO_IPOF2_SMH_WRITER() = default;

  [[nodiscard]] virtual PGMIO_IPOF2_METADATA* create_header() const = 0;

  // Gives the map's SEU sensitivity ID, which depends on the design's bits and the entries alone. It is NO_ID when, and
  // only when, the file could not be written, and `failure` then says why.
  [[nodiscard]] virtual std::uint32_t write(const FIO_PATH& path, const PGMIO_IPOF2_METADATA& header,
                                            const PGMIO_IPOF2_DATA& design, std::span<const PGMIO_SMH_ENTRY> entries,
                                            std::string& failure) const = 0;

  // Writes a finished map of the second generation.
  virtual POF_RESULT write(const FIO_PATH& path, std::span<const std::uint8_t> map) const = 0;
};

class PGMIO_IPOF2_FACTORY {
 public:
  virtual ~PGMIO_IPOF2_FACTORY() = default;

  [[nodiscard]] virtual PGMIO_IPOF2_IO* create_io() const = 0;
  [[nodiscard]] virtual PGMIO_IPOF2_SMH_WRITER* create_smh_writer() const = 0;
};

// Lives as long as the process.
const PGMIO_IPOF2_FACTORY* pgmio_pof2_get_factory();

CORVANE_PLATFORM_END

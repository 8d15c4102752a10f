// The device image: the configuration bits of one part, as they are written to and read from its SOF.
#pragma once

#include <cstdint>
#include <iosfwd>

#include "asmmdb_values.h"
#include "export_sys.h"

class ASM2_IPROJECT;
class ASM2_ITYPE_DEVICE;
class ASMM_IDEVICE;
class ASMM_IINSTANCE;
class FIO_PATH;
class PGMIO_IPOF2_DATA;
class POF_CONTAINER_INPUT;
class POF_ISECTORS;
class POF_IVSECTIONS;

// Receives routing bits. Routing bit n is the CRAM bit at linear offset n of the first core sector.
class CORVANE_EXPORT ASM2_CRF_IROUTING_LISTENER {
 public:
  virtual ~ASM2_CRF_IROUTING_LISTENER() = default;

  // Overwrites the bit.
  virtual void set_bit_routing(std::uint32_t bit, bool value) = 0;
  // Whether the bit has been given a value, whichever that is.
  virtual bool is_bit_set_routing(std::uint32_t bit) = 0;
  // Writes by the rule for weak and strong values. True when that was a conflict.
  virtual bool set_bit_routing(std::uint32_t bit, IASMMDB::BIT_VALUE value) = 0;
};

class CORVANE_EXPORT ASM2_IDEVICE {
 public:
  virtual ~ASM2_IDEVICE() = default;

  virtual ASM2_ITYPE_DEVICE& get_asm2_itype_device() const = 0;

  // Takes the project's SOF settings. The project is borrowed, and must outlive the image.
  virtual void set_project(ASM2_IPROJECT& project) = 0;
  // Null until it is set.
  virtual ASM2_IPROJECT* get_project() const = 0;

  // The five answer a failure with false and its text in msg_last_error(), however deep the call. A failed read leaves
  // the image as it was, and a failed write the file. The first generation knows no streams. In the second, a
  // successful read ends the life of what `get_asmm_idevice` and `get_sectors` gave before. A stream's failures name
  // it as `name`: the path that it was read from, or "<stream>".
  [[nodiscard]] virtual bool read_sof(const FIO_PATH& path) = 0;
  [[nodiscard]] virtual bool read_sof(std::istream& in, const std::string& name) = 0;
  // A SOF that the caller has already taken whole from `path`, which the second generation reads from memory. The
  // first generation's reader takes only paths: it reads a regular file again by its path, and refuses a pipe as it
  // refuses a stream.
  [[nodiscard]] virtual bool read_sof(const POF_CONTAINER_INPUT& file, const std::string& path) = 0;
  [[nodiscard]] virtual bool write_sof(const FIO_PATH& path) const = 0;
  [[nodiscard]] virtual bool write_sof(std::ostream& out) const = 0;

  // The POF id of a SOF file. Throws MSG_USER_ERROR when it cannot be read. The second generation always answers 999.
  virtual std::uint32_t get_pofid(const FIO_PATH& path) = 0;

  // No image has a MIF form: both are internal errors.
  virtual void read_mif(const FIO_PATH& path) = 0;
  virtual void write_mif(const FIO_PATH& path) const = 0;

  // The model whose sector memories are the image's own bytes. The first call makes it, and the image owns it.
  virtual ASMM_IDEVICE& get_asmm_idevice(ASMM_IINSTANCE& instance) = 0;
  // The image owns them.
  virtual POF_ISECTORS* get_sectors() = 0;

  // Marks which HSSI sectors the device manager's current part has.
  virtual void mark_hssi_sectors() = 0;

  // Adds to the virtual sections of the SOF, without their tags. Their data must outlive the image, or last until
  // `clear_vsections`. The first generation has no virtual sections and ignores both.
  virtual void set_vsections(const POF_IVSECTIONS& vsections) = 0;
  virtual void clear_vsections() = 0;

  // The image itself.
  virtual ASM2_CRF_IROUTING_LISTENER& get_crf_routing_listener() = 0;

  // Of the first generation only.
  virtual const PGMIO_IPOF2_DATA& get_sof_data() const = 0;

  // Of the configuration bits as they are now.
  virtual std::uint32_t get_checksum() const = 0;

  // As in ASM2_CRF_IROUTING_LISTENER. `get_asmm_idevice` must have been called.
  virtual bool is_bit_set_routing(std::uint32_t bit) = 0;
  virtual void set_bit_routing(std::uint32_t bit, bool value) = 0;
  virtual bool set_bit_routing(std::uint32_t bit, IASMMDB::BIT_VALUE value) = 0;
};

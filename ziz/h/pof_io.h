// Makes, reads and writes the programming files of the second generation. The caller owns what a `create_` operation
// returns, which is never null.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

#include "export_sys.h"
#include "pof_legacy.h"
#include "pof_result.h"
#include "pof_sys.h"

CORVANE_PLATFORM_BEGIN

class POF_ISMH_SECTORS;

// What a container holds. Files store these numbers. An SMSF is of kind MSF and a CMSF of kind PMSF.
enum class POF_FILE_KIND : std::uint16_t { SOF = 1, MSF, PMSF, SMH, POF2_SOF, POF2_MSF, POF2_PMSF, POF2_SMH };

// A parsed format file: the layout of one kind of file for one device. What is made from it may outlive it.
class POF_IPROTOBUF {
 public:
  virtual ~POF_IPROTOBUF() = default;

  virtual POF_FILE_KIND get_kind() const = 0;
  virtual const POF_ITYPE_SECTORS& get_type() const = 0;
};

// Carries a container's bytes over a stream, which must outlive it, and keeps their CRC-32.
class POF_ITRANSPORT_CRC {
 public:
  virtual ~POF_ITRANSPORT_CRC() = default;

  virtual std::uint32_t get_crc() const = 0;
};

// Takes plain and gzip data alike. It reads ahead, so its stream must be rewound before anything else reads it. The
// operations throw MSG_USER_ERROR, with the reason as its text.
class POF_IINPUT_TRANSPORT : public POF_ITRANSPORT_CRC {
 public:
  virtual void read(std::span<std::uint8_t> bytes) = 0;
  // Reads a stored CRC, which must be that of all bytes read so far, stored CRCs excepted.
  virtual void check_crc() = 0;
  // Requires that nothing is left.
  virtual void finish() = 0;
};

// The operations throw MSG_USER_ERROR when the stream fails.
class POF_IOUTPUT_TRANSPORT : public POF_ITRANSPORT_CRC {
 public:
  virtual void write(std::span<const std::uint8_t> bytes) = 0;
  virtual void write_crc() = 0;
  // Flushes the stream.
  virtual void finish() = 0;
};

class POF_ITRANSPORT_FACTORY {
 public:
  virtual ~POF_ITRANSPORT_FACTORY() = default;

  [[nodiscard]] virtual POF_IINPUT_TRANSPORT* create_input_transport(std::istream& in) const = 0;
  [[nodiscard]] virtual POF_IOUTPUT_TRANSPORT* create_output_transport(std::ostream& out) const = 0;
};

// What can be known of a programming file of either generation without its device's format.
struct POF_PROGRAMMING_OBJECT {
  POF_FILE_KIND kind = POF_FILE_KIND::SOF;
  std::string part_name;
};

class POF_IIO_FACTORY {
 public:
  virtual ~POF_IIO_FACTORY() = default;

  // Parses the content of a format file, which must lay out files of `kind`. Throws MSG_USER_ERROR with a text that
  // begins with `name`.
  [[nodiscard]] virtual POF_IPROTOBUF* create_protobuf(std::string_view content, const std::string& name,
                                                       POF_FILE_KIND kind) const = 0;

  // Every section starts as zeros, and every sector as present.
  [[nodiscard]] virtual POF_ISECTORS* create_sectors(const POF_IPROTOBUF& format) const = 0;
  [[nodiscard]] virtual POF_ISMH_SECTORS* create_smh_sectors(const POF_IPROTOBUF& format, int n_images) const = 0;

  // Both take only sectors that `create_sectors` made; `legacy` may be null. A file of another kind or layout than
  // that of `sectors` is refused. A failed read leaves `legacy` and the metadata alone, but not the section bytes.
  virtual POF_RESULT write(POF_IOUTPUT_TRANSPORT& transport, const POF_ISECTORS& sectors,
                           const POF_ILEGACY* legacy) const = 0;
  virtual POF_RESULT read(POF_IINPUT_TRANSPORT& transport, POF_ISECTORS& sectors, POF_ILEGACY* legacy) const = 0;

  // Reads and checks the file's header only.
  virtual POF_RESULT read(POF_IINPUT_TRANSPORT& transport, POF_PROGRAMMING_OBJECT& object) const = 0;
};

// Both live as long as the process, have no state, and may be used from any thread.
const POF_IIO_FACTORY* pof_get_io_factory();
const POF_ITRANSPORT_FACTORY* pof_get_transport_factory();

// How a text names a kind of file: alone ("SOF", "first-generation MSF"), or with its article and without the
// generation, as a host tells a user what a file is ("a SOF", "an MSF").
enum class POF_KIND_WORDING { NOUN, WITH_ARTICLE };
const char* pof_file_kind_name(POF_FILE_KIND kind, POF_KIND_WORDING wording = POF_KIND_WORDING::NOUN);

// The name of the format file that lays out files of `kind` in a device's folder, such as "pmsf_meta.pb". Only the
// second generation has them.
std::string pof_format_file_name(POF_FILE_KIND kind);

// A container taken whole into memory once, so that a pipe or a FIFO (as `<(zcat top.sof.gz)` gives) reads as well as
// a regular file, and then read in as many passes as its reader needs: its header alone, which says what the file is
// and of which part, and then the whole, laid out by that part's format file of its kind. The passes give their
// failure as a result, for the reader to word; the bytes live as long as the object.
class POF_CONTAINER_INPUT {
 public:
  // Throws MSG_USER_ERROR in the words of fio_read_file, bounded as a programming file is; `noun` names the file's
  // kind ("SOF"). A file whose first bytes begin no container, plain or gzipped, is taken no further: read_header
  // then refuses it, as it would the whole.
  POF_CONTAINER_INPUT(const std::string& path, std::string_view noun);

  POF_RESULT read_header(POF_PROGRAMMING_OBJECT& header) const;
  // As POF_IIO_FACTORY::read.
  POF_RESULT read(POF_ISECTORS& sectors, POF_ILEGACY* legacy) const;
  // A pass of the caller's own over the bytes from their start, as the first generation's reader makes; an input error
  // that `read` throws is its failure.
  POF_RESULT read_with(const std::function<void(POF_IINPUT_TRANSPORT&)>& read) const;

  const std::string& bytes() const { return m_bytes; }

 private:
  std::string m_bytes;
};

CORVANE_PLATFORM_END

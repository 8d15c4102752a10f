/*
 * Gives access to programming files held in memory, and the factory for formats, sectors and their
 * transfer. A POF_CONTAINER_INPUT loads its file once, and each read then makes a fresh pass from
 * the first byte, so a caller can look at the header and afterwards read the whole from the same
 * object. The factory's read and write methods put the throwing container code inside
 * pof_result_of, so a MSG_USER_ERROR reaches their callers as a POF_RESULT.
 */
#include "pof_io.h"

#include <streambuf>

#include "fio_sys.h"
#include "pof_container.h"
#include "pof_module.h"
#include "pof_sectors.h"
#include "pof_smh_sectors.h"
#include "pof_transport.h"

namespace {

// Reads bytes in memory in place, where a string stream would copy a file that may be large.
class MEMORY_BUFFER final : public std::streambuf {
 public:
  // Keeps pointers into `bytes`, which must outlive the buffer and stay unchanged. All of it is in
  // the get area from the start, and the base class neither refills nor seeks, so the stream ends
  // after the last byte and can only be read forwards.
  explicit MEMORY_BUFFER(const std::string& bytes) {
    char* begin = const_cast<char*>(bytes.data());  // the get area is only read
    setg(begin, begin, begin + bytes.size());
  }
};

// One pass over the container: a transport of its own over the bytes from their start.
POF_RESULT read_pass(const std::string& bytes, const auto& read) {
  // Each of these refers to the one before it, so their order also makes sure that they are
  // destroyed from the transport back.
  MEMORY_BUFFER buffer(bytes);
  std::istream in(&buffer);
  POF_INPUT_TRANSPORT transport(in);
  return read(transport);
}

class POF_IO_FACTORY final : public POF_IIO_FACTORY {
 public:
  POF_IPROTOBUF* create_protobuf(std::string_view content, const std::string& name, POF_FILE_KIND kind) const override {
    return new POF_FORMAT(content, name, kind);
  }

  POF_ISECTORS* create_sectors(const POF_IPROTOBUF& format) const override {
    POF_ASSERT(format.get_kind() != POF_FILE_KIND::SMH, "An SMH format lays out sensitivity maps only");
    return new POF_SECTORS(pof_own<const POF_FORMAT>(format));
  }

  POF_ISMH_SECTORS* create_smh_sectors(const POF_IPROTOBUF& format, int n_images) const override {
    return new POF_SMH_SECTORS(pof_own<const POF_FORMAT>(format), n_images);
  }

  POF_RESULT write(POF_IOUTPUT_TRANSPORT& transport, const POF_ISECTORS& sectors,
                   const POF_ILEGACY* legacy) const override {
    // `sectors` must be of the class that create_sectors returns, since pof_own turns the
    // interface into it.
    return pof_result_of([&] { pof_own<const POF_SECTORS>(sectors).write(transport, legacy); });
  }

  POF_RESULT read(POF_IINPUT_TRANSPORT& transport, POF_ISECTORS& sectors, POF_ILEGACY* legacy) const override {
    return pof_result_of([&] { pof_own<POF_SECTORS>(sectors).read(transport, legacy); });
  }

  POF_RESULT read(POF_IINPUT_TRANSPORT& transport, POF_PROGRAMMING_OBJECT& object) const override {
    // The object is assigned only after the whole header has passed its checks, so a failure
    // leaves it unchanged.
    return pof_result_of([&] { object = pof_read_header(transport); });
  }
};

}  // namespace

// A failure leaves this constructor as an exception, so callers that need a result wrap it, as
// read_file does.
POF_CONTAINER_INPUT::POF_CONTAINER_INPUT(const std::string& path, std::string_view noun)
    : m_bytes(fio_read_file(path, {.noun = noun,
                                   .max_bytes = FIO_MAX_PROGRAMMING_FILE_BYTES,
                                   .first_bytes = POF_LEADING_BYTES,
                                   .may_begin = pof_may_begin_container})) {}

POF_RESULT POF_CONTAINER_INPUT::read_header(POF_PROGRAMMING_OBJECT& header) const {
  return read_pass(m_bytes,
                   [&](POF_IINPUT_TRANSPORT& transport) { return pof_get_io_factory()->read(transport, header); });
}

POF_RESULT POF_CONTAINER_INPUT::read(POF_ISECTORS& sectors, POF_ILEGACY* legacy) const {
  return read_pass(
      m_bytes, [&](POF_IINPUT_TRANSPORT& transport) { return pof_get_io_factory()->read(transport, sectors, legacy); });
}

POF_RESULT POF_CONTAINER_INPUT::read_with(const std::function<void(POF_IINPUT_TRANSPORT&)>& read) const {
  // `read` may throw MSG_USER_ERROR at any point, and the reason comes back in the result.
  return read_pass(m_bytes, [&](POF_IINPUT_TRANSPORT& transport) { return pof_result_of([&] { read(transport); }); });
}

const POF_IIO_FACTORY* pof_get_io_factory() {
  static const POF_IO_FACTORY s_factory;
  return &s_factory;
}

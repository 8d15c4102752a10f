// Programming files of both generations: SOF, MSF and PMSF, and the header alone. The first byte picks the reader.

#include <array>
#include <memory>
#include <sstream>

#include "fio_sys.h"
#include "fuzz_support.h"
#include "msg_check.h"
#include "pgmio_pof2.h"
#include "pof_io.h"
#include "sample_sectors_layout.h"

namespace {

// The reader takes a POF_ILEGACY to work with. This one drops what is set and answers 0 or false,
// so nothing passes from one input to the next.
struct LEGACY final : POF_ILEGACY {
  std::uint32_t get_jtag_user_code() const override { return 0; }
  void set_jtag_user_code(std::uint32_t) override {}
  bool get_use_checksum_for_jtag_usercode() const override { return false; }
  void set_use_checksum_for_jtag_usercode(bool) override {}
};

void read_second_generation(POF_FILE_KIND kind, const std::string& bytes) {
  // Built at the first call and kept for the whole run, so later inputs don't pay for parsing the
  // layouts again.
  static const std::array<std::unique_ptr<POF_IPROTOBUF>, 3> s_formats = [] {
    std::array<std::unique_ptr<POF_IPROTOBUF>, 3> formats;
    for (const auto& [index, name] : {std::pair(0, "SOF"), std::pair(1, "MSF"), std::pair(2, "PMSF")}) {
      // A kind whose layout this one refuses is not read.
      try {
        // Slot 0 holds kind 1, slot 1 kind 2 and slot 2 kind 3. A throw leaves the slot null,
        // which the check below relies on.
        formats[index].reset(pof_get_io_factory()->create_protobuf(std::string("kind: ") + name + SAMPLE_SECTORS_LAYOUT,
                                                                   "meta.pb", static_cast<POF_FILE_KIND>(index + 1)));
      } catch (const MSG_USER_ERROR&) {
      }
    }
    return formats;
  }();
  const POF_IPROTOBUF* format = s_formats[static_cast<int>(kind) - 1].get();
  if (format == nullptr) {
    return;
  }
  // New sectors for each input, so contents read earlier can't affect this one.
  const std::unique_ptr<POF_ISECTORS> sectors(pof_get_io_factory()->create_sectors(*format));
  std::istringstream in(bytes);
  const std::unique_ptr<POF_IINPUT_TRANSPORT> transport(pof_get_transport_factory()->create_input_transport(in));
  LEGACY legacy;
  // The result is dropped because a refused file is an ordinary outcome here.
  static_cast<void>(pof_get_io_factory()->read(*transport, *sectors, &legacy));
}

void read_header(const std::string& bytes) {
  std::istringstream in(bytes);
  const std::unique_ptr<POF_IINPUT_TRANSPORT> transport(pof_get_transport_factory()->create_input_transport(in));
  POF_PROGRAMMING_OBJECT object;
  static_cast<void>(pof_get_io_factory()->read(*transport, object));
}

void read_first_generation(int reader, std::span<const std::uint8_t> bytes) {
  // These readers take a path, so the bytes go through a file in the scratch folder, overwritten
  // by each input.
  const FIO_PATH path(fuzz_write("file.sof", bytes));
  const std::unique_ptr<PGMIO_IPOF2_IO> io(pgmio_pof2_get_factory()->create_io());
  const std::unique_ptr<PGMIO_IPOF2_METADATA> metadata(io->create_metadata());
  const std::unique_ptr<PGMIO_IPOF2_DATA> data(io->create_data());
  const std::unique_ptr<PGMIO_IPOF2_MASK> mask(io->create_mask());
  switch (reader) {
    case 0:
      static_cast<void>(io->read_sof(path, *metadata, *data, nullptr));
      break;
    case 1:
      static_cast<void>(io->read_msf(path, *metadata, *mask));
      break;
    case 2:
      static_cast<void>(io->read_pmsf(path, *metadata, *data, *mask));
      break;
    // Reader 3, which is the byte's remainder 7, reads the metadata alone.
    default:
      static_cast<void>(io->read_metadata(path, *metadata));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  // The selecting byte is not part of the file. An input of one byte therefore tests an empty
  // file.
  std::vector<std::uint8_t> bytes(data + 1, data + size);
  fuzz_repair_container(bytes);
  // Remainders 0 to 2 become kinds 1 to 3, 3 reads a header, and 4 to 7 become first-generation
  // readers 0 to 3. A byte of 13 gives 5, so reader 1, read_msf.
  const int reader = data[0] % 8;
  if (reader < 3) {
    read_second_generation(static_cast<POF_FILE_KIND>(reader + 1), {bytes.begin(), bytes.end()});
  } else if (reader == 3) {
    read_header({bytes.begin(), bytes.end()});
  } else {
    read_first_generation(reader - 4, bytes);
  }
  return 0;
}

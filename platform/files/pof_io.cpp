#include "pof_io.h"

#include "pof_container.h"
#include "pof_module.h"
#include "pof_sectors.h"
#include "pof_smh_sectors.h"

namespace {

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
    return pof_result_of([&] { pof_own<const POF_SECTORS>(sectors).write(transport, legacy); });
  }

  POF_RESULT read(POF_IINPUT_TRANSPORT& transport, POF_ISECTORS& sectors, POF_ILEGACY* legacy) const override {
    return pof_result_of([&] { pof_own<POF_SECTORS>(sectors).read(transport, legacy); });
  }

  POF_RESULT read(POF_IINPUT_TRANSPORT& transport, POF_PROGRAMMING_OBJECT& object) const override {
    return pof_result_of([&] { object = pof_read_header(transport); });
  }
};

}  // namespace

const POF_IIO_FACTORY* pof_get_io_factory() {
  static const POF_IO_FACTORY s_factory;
  return &s_factory;
}

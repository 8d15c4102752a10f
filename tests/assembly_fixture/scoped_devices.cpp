#include "scoped_devices.h"

#include "asmmdb_registry.h"
#include "dev_sys.h"
#include "gen_paths.h"
#include "sample_writer.h"

SCOPED_DEVICES::SCOPED_DEVICES(const std::vector<SAMPLE_DEVICE>& devices) {
  sample_install_devices(m_folder.path(), devices);
}

SCOPED_DEVICES::~SCOPED_DEVICES() {
  asmmdb_get_type_factory_registry().forget_records();
  gen_set_device_db_fullpath("");
  dev_forget_catalogue();
}

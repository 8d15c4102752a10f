/*
 * Writes sample devices as a directory tree and makes the process use that tree. Writing creates
 * the root, then a directory with its files for each device that has files, and last the
 * catalogue. Using it redirects the device path, forgets what was loaded and registers the
 * catalogue's parts anew.
 */
#include "sample_writer.h"

#include "asmmdb_registry.h"
#include "dev_sys.h"
#include "fio_sys.h"
#include "gen_paths.h"
#include "gen_string.h"
#include "msg_check.h"
#include "sample_files.h"

namespace {

void make_directory(const std::string& directory) {
  msg_require(FIO_FILE_SYSTEM::mkdir(directory) == 0, "Cannot create the directory %s", directory);
}

int get_part_class(DEV_PART_ENUM part) {
  const DEV_PART_MANAGER parts;
  // A part without the supported trait is unsupported even if it also has the preliminary one.
  if (!parts.test_part_trait_of(part, DEV_PART_TRAIT_POF_SUPPORTED)) {
    return ASMMDB_ITYPE_FACTORY_REGISTRY::POF_UNSUPPORTED;
  }
  return parts.test_part_trait_of(part, DEV_PART_TRAIT_POF_PRELIMINARY) ? ASMMDB_ITYPE_FACTORY_REGISTRY::POF_PRELIMINARY
                                                                        : ASMMDB_ITYPE_FACTORY_REGISTRY::POF_FINAL;
}

// The hosts register parts through the assembler. This does without it, so that the layers below can be tested alone.
void register_part(ASMMDB_ITYPE_FACTORY_REGISTRY& registry, DEV_PART_ENUM part) {
  const DEV_PART_MANAGER parts;
  const DEV_DEVICE_ENUM die = parts.get_die_of(parts.get_device_of(part));
  const std::string device = stl_tolower(dstr_get_debug_string(die));
  const std::string family = stl_tolower(dstr_get_debug_string(parts.get_family_of(die)));

  const std::string database = DEV_PATH::get_part_file_path(dstr_get_user_string(part), device + "_asmm");
  // The registry gets the path without the extension, which serves only this check. A part whose
  // database file is absent is still registered below.
  if (FIO_FILE_SYSTEM::exists(database + ".ddb")) {
    registry.add_database(device, database);
  }
  // Both names are registered in lower case, with the same family, device and class.
  for (const char* name : {dstr_get_user_string(part), dstr_get_debug_string(part)}) {
    registry.add_part(family, device, stl_tolower(name), get_part_class(part));
  }
}

}  // namespace

void sample_write_device(const std::string& root, const SAMPLE_DEVICE& device) {
  // Such a device gets no directory, yet sample_write_devices still passes it on to the catalogue.
  if (!device.m_has_files) {
    return;
  }
  const std::string directory = root + '/' + device.get_directory();
  make_directory(directory);
  sample_write_database(directory, device);
  sample_write_formats(directory, device);
  sample_write_intents(directory, device);
  sample_write_bcm2bits(directory, device);
  sample_write_routing_graph(directory, device);
  sample_write_programming_sequence(directory, device);
  sample_write_acr_files(directory, device);
  sample_write_firmware_files(directory, device);
  sample_write_parameter_files(directory, device);
}

void sample_write_devices(const std::string& root, const std::vector<SAMPLE_DEVICE>& devices) {
  // The root has to exist first, since the devices' directories are created inside it.
  make_directory(root);
  for (const SAMPLE_DEVICE& device : devices) {
    sample_write_device(root, device);
  }
  sample_write_catalogue(root, devices);
}

void sample_use_devices(const std::string& root) {
  // The path changes and the old catalogue is forgotten before the part list is asked for below,
  // so that the list comes from the new root.
  gen_set_device_db_fullpath(root);
  dev_forget_catalogue();
  ASMMDB_ITYPE_FACTORY_REGISTRY& registry = asmmdb_get_type_factory_registry();
  registry.forget_records();
  for (const DEV_PART_ENUM part : DEV_PART_MANAGER().get_part_list()) {
    register_part(registry, part);
  }
}

void sample_install_devices(const std::string& root, const std::vector<SAMPLE_DEVICE>& devices) {
  // The files must be there first: registration looks for each database on the disk.
  sample_write_devices(root, devices);
  sample_use_devices(root);
}

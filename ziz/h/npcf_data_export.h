// The parameter library: family and device files (PCFs), as the bitstream generator reads them. The format is
// described in docs/parameter-files.md.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "export_sys.h"
#include "npcf_device.h"
#include "npcf_enums.h"
#include "npcf_family.h"
#include "npcf_manager.h"

CORVANE_PLATFORM_BEGIN

// One loaded file. It owns its records, and what is written to them shows in no other NPCF_INFO.
struct NPCF_INFO {
  std::optional<NPCF_FAMILY_INFO> family_info;
  std::optional<NPCF_DEVICE_INFO> device_info;
};

// Loads parameter files. A server parses each file once however often it is asked for it, so one is made for each
// load of a device with all its sectors. What it hands out does not depend on it.
class NPCF_DATA_SERVER {
 public:
  // The file that a path stands for: the path itself, else the path with ".ddb" appended. Empty if neither exists.
  static std::string find_file(const std::string& path);
  // The path that a name has in the device database directory. Only its last component counts.
  static std::string database_path(const std::string& name);

  // Throws MSG_USER_ERROR for a file that is missing, unparsable or of a broken form.
  std::unique_ptr<NPCF_INFO> get_npcf_info(const std::string& path, bool without_s4_list);
  // The same for a name in the device database. The two unnamed options have no effect on files of ours.
  std::unique_ptr<NPCF_INFO> corvane_get_npcf_info(const std::string& name, bool, bool without_s4_list, bool);

 private:
  std::unordered_map<std::string, NPCF_INFO> m_parsed;  // by the path asked for
};

CORVANE_PLATFORM_END

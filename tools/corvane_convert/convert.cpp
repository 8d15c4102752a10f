#include "convert.h"

#include <filesystem>
#include <memory>
#include <optional>

#include <dlfcn.h>

#include "convert_firmware.h"
#include "convert_flat.h"
#include "convert_stream.h"
#include "fbgen_igen.h"
#include "gen_names.h"
#include "gen_paths.h"
#include "msg_check.h"
#include "stream_memories.h"
#include "stream_require.h"

namespace {

class OSTREL_LIBRARY {
 public:
  OSTREL_LIBRARY()
      : m_path(gen_get_corvane_path() + "/lib/libostrel.so"), m_handle(dlopen(m_path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
    msg_require(m_handle != nullptr, "Cannot load the bitstream generator: %s", dlerror());
  }
  ~OSTREL_LIBRARY() { dlclose(m_handle); }
  OSTREL_LIBRARY(const OSTREL_LIBRARY&) = delete;
  OSTREL_LIBRARY& operator=(const OSTREL_LIBRARY&) = delete;

  FBGEN_IGEN_FACTORY& factory() const {
    const auto get_factory = reinterpret_cast<decltype(&fbgen_get_factory)>(dlsym(m_handle, "fbgen_get_factory"));
    msg_require(get_factory != nullptr && get_factory() != nullptr, "%s has no generator factory", m_path);
    return *get_factory();
  }

 private:
  std::string m_path;
  void* m_handle;
};

// Loaded once, for the rest of the process: its settings are known from then on.
const OSTREL_LIBRARY& loaded_generator() {
  static const OSTREL_LIBRARY s_ostrel;
  return s_ostrel;
}

// Before the generator, which would name only the first file that it lacks: not every part of the catalogue has a
// bitstream.
void require_parameter_files(const CONVERT_SOF& sof) {
  for (const std::string& file : sof.get_parameter_files()) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
      const std::string parts = convert_parts_with_parameter_files();
      msg_fail(
          "The part %s has no bitstream parameter files (there is no %s), so no bitstream can be made of its SOF; "
          "the parts that have them are %s",
          sof.m_part, gen_shown_text(file), parts.empty() ? "none" : parts);
    }
  }
}

// Loads the parameter files of the SOF's device with the stream's switches, and converts: the sectored stream of a
// device with a sector array, else the flat bitstream.
CONVERT_SUMMARY convert(const CONVERT_SOF& sof, const CONVERT_SETTINGS& settings, const std::string& output_path,
                        const std::string& region_path) {
  require_parameter_files(sof);
  const std::unique_ptr<FBGEN_IGEN> gen(loaded_generator().factory().create_generator());
  const std::vector<CONVERT_FIRMWARE> firmware = convert_read_firmware(sof);
  const std::vector<std::string> parameter_files = sof.get_parameter_files();
  gen->set_family_pcf(parameter_files[0]);
  gen->set_device_pcf(parameter_files[1]);
  gen->set_device_name(sof.m_device);
  stream_set_switches(*gen->get_mgr_param(), settings.m_stream, stream_layout(sof.m_device), !region_path.empty());
  convert_set_firmware_switches(*gen->get_mgr_param(), firmware, sof);
  stream_require(gen->process_pcfs(false, false, false, nullptr, 0) == 0, "process_pcfs");

  const bool sectored = gen->get_block(std::string(STREAM_SECTOR_ARRAY), false) != nullptr;
  std::optional<CONVERT_REGION> region;
  if (!region_path.empty()) {
    // No PMSF could serve such a SOF, so that comes first; a PMSF of another part is named besides.
    if (!sectored) {
      const std::string other_part = convert_other_part_of_region(region_path, sof);
      msg_fail("Partial bitstreams need a sectored device, and the parameter files of %s have no sector array%s",
               sof.m_device,
               other_part.empty() ? ""
                                  : msg_text("; the PMSF %s is besides of the part %s, not of the SOF's %s",
                                             gen_shown_text(region_path), gen_shown_name(other_part), sof.m_part));
    }
    region = convert_read_region(region_path, sof);
  }
  return sectored ? convert_sectored_bitstream(*gen, sof, region, firmware, settings, output_path)
                  : convert_flat_bitstream(*gen, sof, settings, output_path);
}

}  // namespace

void convert_load_generator() { loaded_generator(); }

CONVERT_SUMMARY convert_to_bitstream(const CONVERT_SOF& sof, const CONVERT_SETTINGS& settings,
                                     const std::string& output_path) {
  return convert(sof, settings, output_path, "");
}

CONVERT_SUMMARY convert_to_partial_bitstream(const CONVERT_SOF& sof, const std::string& region_path,
                                             const CONVERT_SETTINGS& settings, const std::string& output_path) {
  return convert(sof, settings, output_path, region_path);
}

#include "convert.h"

#include <memory>
#include <optional>

#include <dlfcn.h>

#include "convert_flat.h"
#include "convert_stream.h"
#include "fbgen_igen.h"
#include "gen_paths.h"
#include "msg_check.h"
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

// Loads the parameter files of the SOF's device with the stream's switches, and converts: the sectored stream of a
// device with a sector array, else the flat bitstream.
CONVERT_SUMMARY convert(const CONVERT_SOF& sof, const CONVERT_SETTINGS& settings, const std::string& output_path,
                        const std::string& region_path) {
  const OSTREL_LIBRARY ostrel;
  const std::unique_ptr<FBGEN_IGEN> gen(ostrel.factory().create_generator());
  gen->set_family_pcf(sof.get_device_file(sof.m_family + "_family_npcf"));
  gen->set_device_pcf(sof.get_device_file(sof.m_device));
  gen->set_device_name(sof.m_device);
  stream_set_switches(*gen->get_mgr_param(), settings.m_stream, stream_layout(sof.m_device), !region_path.empty());
  stream_require(gen->process_pcfs(false, false, false, nullptr, 0) == 0, "process_pcfs");

  const bool sectored = gen->get_block("SECTOR_ARRAY", false) != nullptr;
  std::optional<CONVERT_REGION> region;
  if (!region_path.empty()) {
    msg_require(sectored,
                "Partial bitstreams need a sectored device, and the parameter files of %s have no sector array",
                sof.m_device);
    region = convert_read_region(region_path, sof);
  }
  return sectored ? convert_sectored_bitstream(*gen, sof, region, settings, output_path)
                  : convert_flat_bitstream(*gen, sof, settings, output_path);
}

}  // namespace

CONVERT_SUMMARY convert_to_bitstream(const CONVERT_SOF& sof, const CONVERT_SETTINGS& settings,
                                     const std::string& output_path) {
  return convert(sof, settings, output_path, "");
}

CONVERT_SUMMARY convert_to_partial_bitstream(const CONVERT_SOF& sof, const std::string& region_path,
                                             const CONVERT_SETTINGS& settings, const std::string& output_path) {
  return convert(sof, settings, output_path, region_path);
}

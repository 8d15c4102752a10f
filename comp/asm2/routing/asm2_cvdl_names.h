// What the two routing-name translators share.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "cfg_setting.h"
#include "support/asm2_module.h"
#include "support/asm2_string_index.h"

namespace ASM2_CVDL {

using NAME_INDEX = UTIL::INDEX_TYPE<std::string>;

// A name of the routing description as attribute names spell it: "a/b[3].c" becomes "a/b_br3_rb_dot_c".
std::string escape_name(std::string_view name);

// Cuts the last component off `name`, up to `depth` times, and gives the positions of the first prefix for which
// `accept` likes them. Empty when there is none.
template <class ACCEPT>
std::span<const int> find_longest_prefix(const NAME_INDEX& index, std::string_view name, int depth, ACCEPT accept) {
  for (auto slash = name.rfind('/'); slash != std::string_view::npos; slash = name.rfind('/')) {
    name = name.substr(0, slash);
    if (const std::span<const int> positions = index.find_all(name); accept(positions)) {
      return positions;
    }
    if (--depth < 1) {
      break;
    }
  }
  return {};
}

// Turns on the debug lines of the emulated translator, and the PR step's own lines on routing.
inline const CFG_SWITCH REGIONS_ROUTING_TRANSLATION{"debug_regions_routing_translation", false,
                                                    "Adds to the debug lines of the PR and ASD steps how each routing "
                                                    "block's paths are translated to the device's routing prefixes."};

// A translator's debug lines, which a setting of its own turns on.
class TRACE {
 public:
  explicit TRACE(const CFG_SWITCH& setting) : m_on(setting.is_on()) {}

  // Lets a caller skip the work of gathering arguments.
  bool is_shown() const { return m_on && msg_is_debug_on(MSG_D_MED); }

  template <class... ARGS>
  void operator()(const char* format, const ARGS&... args) const {
    if (is_shown()) {
      msg_vdebug_impl(MSG_D_MED, "%s", msg_text(format, args...).c_str());
    }
  }

 private:
  bool m_on;
};

}  // namespace ASM2_CVDL

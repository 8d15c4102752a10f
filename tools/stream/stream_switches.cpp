/*
 * Derives the layout from the part catalogue, then translates it and the user's settings into the
 * generator's switches. The layout must be known first, since the partial mode depends on it.
 */
#include "stream_switches.h"

#include "dev_sys.h"
#include "msg_check.h"

namespace {

// The buses that the catalogue gives the families of the four-CNOC layout; a family without them has the plain layout.
constexpr int FOUR_CNOC_BUSES = 4;

}  // namespace

FBGEN_LAYOUT stream_layout(std::string_view device_name) {
  const DEV_DEVICE_ENUM device = dstr_get_dev_device_enum_by_string(device_name);
  msg_require(device != DEV_DEVICE_GENERIC, "The part catalogue has no device %s", device_name);
  const DEV_PART_MANAGER parts;
  const DEV_FAMILY_ENUM family = parts.get_family_of(device);
  const int buses = parts.get_cnoc_bus_count(family);
  if (buses == 0) {
    return FBGEN_LAYOUT::PLAIN;
  }
  // Only 0 and 4 are taken: a count of 2, say, stops here rather than passing for one of the
  // layouts.
  msg_require(buses == FOUR_CNOC_BUSES,
              "The part catalogue gives the family %s %d CNOC buses, which no layout has; the four-CNOC layout has %d",
              dstr_get_debug_string(family), buses, FOUR_CNOC_BUSES);
  return FBGEN_LAYOUT::FOUR_CNOC;
}

void stream_set_switches(FBGEN_MGR_PARAM& params, const STREAM_SETTINGS& settings, FBGEN_LAYOUT layout, bool partial) {
  params.skip_sector_headers = 1;  // the templates carry the headers
  params.compress = 1;
  params.cram_dr_mode = 0;
  params.four_cnoc_mode = fbgen_four_cnoc_mode(layout);
  // The value comes from the rules of the same layout that sets four_cnoc_mode above, so the two
  // agree.
  params.pr_mode = partial ? fbgen_layout_rules(layout).partial_pr_mode.value : FBGEN_OV_PR_NONE;
  params.codebook_enable = settings.m_codebook ? 1 : 0;
  // TARGETED adds its flag to the CRAM and ERAM flags that ROWS sets; NONE clears all three.
  params.two_d_enables = settings.m_prediction == STREAM_PREDICTION::NONE ? 0
                         : settings.m_prediction == STREAM_PREDICTION::TARGETED
                             ? FBGEN_2D_CRAM | FBGEN_2D_ERAM | FBGEN_2D_TARGETED
                             : FBGEN_2D_CRAM | FBGEN_2D_ERAM;
  // Follows the same choice as FBGEN_2D_TARGETED above; change the two together.
  params.cram_bbm_mode = settings.m_prediction == STREAM_PREDICTION::TARGETED ? 1 : 0;
}

#include "stream_switches.h"

#include <algorithm>

#include "msg_check.h"
#include "npcf_data_export.h"

namespace {

// The buses that the parameter files give the sector array of each layout; a device without the parameter has the
// plain layout.
constexpr std::uint32_t FOUR_CNOC_BUSES = 4;

}  // namespace

STREAM_LAYOUT stream_layout(const std::string& device_pcf_path) {
  NPCF_DATA_SERVER server;
  const std::unique_ptr<NPCF_INFO> info = server.get_npcf_info(device_pcf_path, true);
  msg_require(info != nullptr && info->device_info.has_value(), "%s is no device file", device_pcf_path);
  const std::vector<NPCF_PARAMETER>& parameters = info->device_info->parameters;
  const auto buses = std::ranges::find_if(parameters, [](const NPCF_PARAMETER& parameter) {
    return parameter.block_type == NPCF_BLOCK_SECTOR_ARRAY && parameter.type == NPCF_PARAMETER_CNOC_BUS_COUNT;
  });
  if (buses == parameters.end()) {
    return STREAM_LAYOUT::PLAIN;
  }
  const NPCF_PARAMETER_ENTRY* count = buses->find(0U);
  msg_require(count != nullptr && count->value == FOUR_CNOC_BUSES,
              "%s gives its sector array a CNOC_BUS_COUNT that no layout has; the four-CNOC layout has %u",
              device_pcf_path, FOUR_CNOC_BUSES);
  return STREAM_LAYOUT::FOUR_CNOC;
}

void stream_set_switches(FBGEN_MGR_PARAM& params, const STREAM_SETTINGS& settings, STREAM_LAYOUT layout, bool partial) {
  params.skip_sector_headers = 1;  // the templates carry the headers
  params.compress = 1;
  params.cram_dr_mode = 0;
  params.four_cnoc_mode = layout == STREAM_LAYOUT::FOUR_CNOC ? 1 : 0;
  // The four-CNOC layout sends single frames, each range behind its command; the plain one whole rows.
  params.pr_mode = !partial                             ? FBGEN_OV_PR_NONE
                   : layout == STREAM_LAYOUT::FOUR_CNOC ? FBGEN_OV_PR_SPARSE
                                                        : FBGEN_OV_PR_ROWS;
  params.codebook_enable = settings.m_codebook ? 1 : 0;
  params.two_d_enables = settings.m_prediction == STREAM_PREDICTION::NONE ? 0
                         : settings.m_prediction == STREAM_PREDICTION::TARGETED
                             ? FBGEN_2D_CRAM | FBGEN_2D_ERAM | FBGEN_2D_TARGETED
                             : FBGEN_2D_CRAM | FBGEN_2D_ERAM;
  params.cram_bbm_mode = settings.m_prediction == STREAM_PREDICTION::TARGETED ? 1 : 0;
}

void stream_require(bool success, const char* call) {
  if (!success) {
    throw MSG_USER_ERROR(msg_last_error().empty() ? msg_text("The bitstream generator failed in %s", call)
                                                  : msg_last_error());
  }
}

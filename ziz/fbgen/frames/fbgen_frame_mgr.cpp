// The frame-type table: which manager serves which frame type.
#include "blocks/fbgen_frame_mgr.h"

#include <algorithm>

#include "frames/dvmm/fbgen_ov_hipdvmm_frame_mgr.h"
#include "frames/dvmm/fbgen_ov_hnocdvmm_frame_mgr.h"
#include "frames/dvmm/fbgen_ov_xcvr_dvmm_frame_mgr.h"
#include "frames/fbgen_dummy_frame_mgr.h"
#include "frames/firmware/fbgen_ov_ext_file_mgr.h"
#include "frames/firmware/fbgen_ov_fw_file_mgr.h"
#include "frames/firmware/fbgen_ov_fw_xcvr_phy_frame_mgr.h"
#include "frames/flat/fbgen_dyn_pad_frame_mgr.h"
#include "frames/flat/fbgen_eram_frame_mgr.h"
#include "frames/flat/fbgen_iocsr_frame_mgr.h"
#include "frames/gr/fbgen_gr_cram_frame_mgr.h"
#include "frames/legacy/fbgen_legacy_cram_frame_mgr.h"
#include "frames/mrc/fbgen_mrc_bbus_frame_mgr.h"
#include "frames/mrc/fbgen_mrc_cram_frame_mgr.h"
#include "frames/mrc/fbgen_mrc_eram_frame_mgr.h"
#include "frames/ov/fbgen_ov_bbus_frame_mgr.h"
#include "frames/ov/fbgen_ov_cram_frame_mgr.h"
#include "frames/ov/fbgen_ov_csr_frame_mgr.h"
#include "frames/ov/fbgen_ov_eram_frame_mgr.h"
#include "frames/ov/fbgen_ov_hvio_bbus_frame_mgr.h"
#include "frames/ov/fbgen_ov_regscan_frame_mgr.h"
#include "frames/ov/fbgen_ov_ssm_params_mgr.h"
#include "frames/ov/fbgen_ov_uib_csr_frame_mgr.h"
#include "frames/periphery/fbgen_bram_frame_mgr.h"
#include "frames/periphery/fbgen_ov_ioahb_frame_mgr.h"
#include "frames/periphery/fbgen_ov_iovdmm_frame_mgr.h"
#include "frames/periphery/fbgen_ov_uibmmr_frame_mgr.h"
#include "frames/vs/fbgen_cram_frame_mgr.h"
#include "util/fbgen_module.h"

FBGEN_MODULE("fbgen_frame_mgr");

namespace {

template <typename MANAGER>
std::unique_ptr<FBGEN_FRAME_MGR> make() {
  return std::make_unique<MANAGER>();
}

struct FRAME_TYPE {
  NPCF_FRAME_TYPE type;
  std::unique_ptr<FBGEN_FRAME_MGR> (*make_manager)();
};

constexpr FRAME_TYPE FRAME_TYPES[] = {
    // Flat bitstreams
    {NPCF_FRAME_IOCSR, make<FBGEN_IOCSR_FRAME_MGR>},
    {NPCF_FRAME_CRAM, make<FBGEN_CRAM_FRAME_MGR>},
    {NPCF_FRAME_GR_CRAM, make<FBGEN_GR_CRAM_FRAME_MGR>},
    {NPCF_FRAME_LEGACY_CRAM, make<FBGEN_LEGACY_CRAM_FRAME_MGR>},
    {NPCF_FRAME_ERAM, make<FBGEN_ERAM_FRAME_MGR>},
    {NPCF_FRAME_DYN_OB_PAD, make<FBGEN_DYN_OB_PAD_FRAME_MGR>},
    {NPCF_FRAME_MRC_PERIPHERY_BBUS, make<FBGEN_MRC_BBUS_FRAME_MGR>},
    {NPCF_FRAME_MRC_ERAM, make<FBGEN_MRC_ERAM_FRAME_MGR>},
    {NPCF_FRAME_MRC_CRAM, make<FBGEN_MRC_CRAM_FRAME_MGR>},
    {NPCF_FRAME_MRC_CLOCK_BBUS, make<FBGEN_MRC_BBUS_FRAME_MGR>},
    // Sectors
    {NPCF_FRAME_OV_CRAM, make<FBGEN_OV_CRAM_FRAME_MGR>},
    {NPCF_FRAME_OV_ERAM, make<FBGEN_OV_ERAM_FRAME_MGR>},
    {NPCF_FRAME_OV_BBUS, make<FBGEN_OV_BBUS_FRAME_MGR>},
    {NPCF_FRAME_OV_CSR, make<FBGEN_OV_CSR_FRAME_MGR>},
    {NPCF_FRAME_OV_REGSCAN, make<FBGEN_OV_REGSCAN_FRAME_MGR>},
    {NPCF_FRAME_OV_UIB_CSR, make<FBGEN_OV_UIB_CSR_FRAME_MGR>},
    {NPCF_FRAME_OV_HVIO_BBUS, make<FBGEN_OV_HVIO_BBUS_FRAME_MGR>},
    {NPCF_FRAME_OV_FW_PARAMS, make<FBGEN_OV_SSM_PARAMS_MGR>},
    // Hard blocks on their memory-mapped buses
    {NPCF_FRAME_OV_HIP_DVMM, make<FBGEN_OV_HIPDVMM_FRAME_MGR>},
    {NPCF_FRAME_OV_HNOC_DVMM, make<FBGEN_OV_HNOCDVMM_FRAME_MGR>},
    {NPCF_FRAME_OV_HNOC_AXI4LITE, make<FBGEN_OV_HNOCDVMM_FRAME_MGR>},
    {NPCF_FRAME_OV_XCVR_DVMM, make<FBGEN_OV_XCVR_DVMM_FRAME_MGR>},
    // Flat register images of the periphery
    {NPCF_FRAME_BRAM_XCVR, make<FBGEN_BRAM_FRAME_MGR>},
    {NPCF_FRAME_OV_UIB_MMR, make<FBGEN_OV_UIBMMR_FRAME_MGR>},
    {NPCF_FRAME_OV_IO_VDMM, make<FBGEN_OV_IOVDMM_FRAME_MGR>},
    {NPCF_FRAME_OV_IO_AHB, make<FBGEN_OV_IOAHB_FRAME_MGR>},
    // Firmware
    {NPCF_FRAME_OV_EXT_FILE, make<FBGEN_OV_EXT_FILE_MGR>},
    {NPCF_FRAME_OV_FW_FILE, make<FBGEN_OV_FW_FILE_MGR>},
    {NPCF_FRAME_OV_FW_XCVR_PHY, make<FBGEN_OV_FW_XCVR_PHY_FRAME_MGR>},
    // Declared, but nothing is sent to them
    {NPCF_FRAME_BK_ESRAM_BBUS, make<FBGEN_DUMMY_FRAME_MGR>},
    {NPCF_FRAME_SE_ESRAM_BBUS, make<FBGEN_DUMMY_FRAME_MGR>},
};

}  // namespace

std::unique_ptr<FBGEN_FRAME_MGR> fbgen_make_frame_mgr(NPCF_FRAME_TYPE type) {
  const auto* row = std::ranges::find(FRAME_TYPES, type, &FRAME_TYPE::type);
  return row == std::end(FRAME_TYPES) ? nullptr : row->make_manager();
}

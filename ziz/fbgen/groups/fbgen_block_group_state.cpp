/*
 * Answers the questions that the stream and template writers ask about a group, its threads and
 * its blocks, so that both decide from the same rules. Blocks are classified by block type and
 * groups by their type string, through small lookup tables. A block leads to its generator and
 * from there to its sector, if it has one; bus selection builds on that path. CRAM delays are
 * resolved in two steps: the device or family picks a name ending once, and later lookups combine
 * it with an entry name.
 */
#include "groups/fbgen_block_group_state.h"

#include <algorithm>

#include "cfg_setting.h"
#include "npcf_manager.h"
#include "util/fbgen_module.h"

FBGEN_MODULE("fbgen_block_group");

namespace {

struct KIND_OF_TYPE {
  std::string_view type;
  FBGEN_GROUP_KIND kind;
};

// Names are compared whole, so "CRAM_HIPI" needs its own row and the order of rows does not
// matter. The SE names match the block types that is_se_related_block accepts; keep the two lists
// in step.
constexpr std::array KINDS{
    KIND_OF_TYPE{"CRAM", FBGEN_GROUP_KIND::CRAM},       KIND_OF_TYPE{"CRAM_HIPI", FBGEN_GROUP_KIND::CRAM},
    KIND_OF_TYPE{"ERAM", FBGEN_GROUP_KIND::ERAM},       KIND_OF_TYPE{"FW", FBGEN_GROUP_KIND::FW},
    KIND_OF_TYPE{"REGSCAN", FBGEN_GROUP_KIND::REGSCAN}, KIND_OF_TYPE{"BRAM", FBGEN_GROUP_KIND::SE},
    KIND_OF_TYPE{"XCVR", FBGEN_GROUP_KIND::SE},         KIND_OF_TYPE{"XCVR32P", FBGEN_GROUP_KIND::SE},
    KIND_OF_TYPE{"XCVR56", FBGEN_GROUP_KIND::SE},       KIND_OF_TYPE{"PCIE", FBGEN_GROUP_KIND::SE},
    KIND_OF_TYPE{"ETH", FBGEN_GROUP_KIND::SE},
};

struct DELAY_POSTFIX {
  std::uint32_t type;
  const char* postfix;
};

// Searched before the family table, so a device listed here never gets its family's ending.
constexpr std::array s_device_lsm_delays{
    DELAY_POSTFIX{NPCF_DEVICE_OV5, "_ov5"},
    DELAY_POSTFIX{NPCF_DEVICE_OV_FAKE, "_ov"},
};

constexpr std::array s_family_lsm_delays{
    DELAY_POSTFIX{NPCF_FAMILY_ORVIK, "_ov"},
    DELAY_POSTFIX{NPCF_FAMILY_BRISMARK, "_bk"},
    DELAY_POSTFIX{NPCF_FAMILY_SELVANE, "_se"},
};

// Most four-CNOC devices take these in partial reconfiguration, whatever their parameter files say.
constexpr std::uint32_t FIXED_PR_DELAY = 51;
constexpr std::uint32_t FIXED_PR_DELAY_SINGLE = 181;

constexpr std::string_view PR_DELAY_MEANING =
    "The CRAM wait of a partial bitstream, for shared and for single sectors.";
// With the two waits above.
constexpr CFG_DEFAULT_IN_WORDS DEVICE_PR_DELAY{"the device's (51 and 181 on a four-CNOC device without its own)"};
// The default is only worded here, because it depends on the device; the number is passed to
// get_or at each use.
const CFG_WAIT PR_DELAY{"fbgen_pr_interframe_delay_size", DEVICE_PR_DELAY, PR_DELAY_MEANING};
const CFG_WAIT PR_DELAY_SINGLE{"fbgen_pr_interframe_delay_size_single", DEVICE_PR_DELAY, PR_DELAY_MEANING};

// Parts with these prefixes keep the delays of their parameter files even where the layout asks
// for the fixed ones.
bool has_own_pr_delays(const std::string& pcf_name) {
  return pcf_name.starts_with("kg") || pcf_name.starts_with("bkm");
}

// Only the name that the check fills in is wanted, as text for an assertion message; its verdict
// is not used.
std::string name_of(NPCF_ENUM_TYPE kind, std::uint32_t value) {
  std::string name;
  NPCF_MANAGER::check_type_enum_supported(kind, value, &name);
  return name;
}

}  // namespace

// The bus table is read last, so it needs no entries for a thread without multi-DC or for blocks
// of the top level. Both of those cases count as the first bus.
bool FBGEN_DC_THREAD::selects_second_bus(std::uint32_t block) const {
  return m_multi_dc && sector_of(*m_DBlocksArray.at(block)) != nullptr && m_bus_select.at(block);
}

// Without multi-DC the first bus counts as active even if the thread has no blocks, so
// count_active_buses also tests is_active().
bool FBGEN_DC_THREAD::is_bus_active(bool second_bus) const {
  if (!m_multi_dc) {
    return !second_bus;
  }
  // Blocks without a sector make neither bus active.
  for (std::uint32_t block = 0; block < block_count(); ++block) {
    if (sector_of(*m_DBlocksArray[block]) != nullptr && m_bus_select.at(block) == second_bus) {
      return true;
    }
  }
  return false;
}

// Drops what was collected but keeps the blocks and their bus selection. With the size at 0,
// pages() yields nothing for the thread.
void FBGEN_DC_THREAD::discard_data() {
  m_pr_plans.clear();
  m_DcThreadFrames = 0;
  m_thread_size = 0;
  m_comp_data.clear();
}

// Exactly OV_MAX_BLOCKS_PER_THREAD blocks still fit.
void FBGEN_DC_THREAD::require_room_for(std::uint32_t blocks) {
  msg_require(blocks <= OV_MAX_BLOCKS_PER_THREAD, "num_blks can't be greater than array boundary");
}

// With a page size of P and threads of 2P + 10 and P bytes, the pages as (thread, offset, size)
// are (0, 0, P), (1, 0, P), (0, P, P) and (0, 2P, 10).
std::vector<FBGEN_GROUP_PAGE> FBGEN_GROUP_STATE::pages() const {
  std::vector<FBGEN_GROUP_PAGE> pages;
  const std::uint32_t longest = std::max(m_threads[0].m_thread_size, m_threads[1].m_thread_size);
  for (std::uint32_t offset = 0; offset < longest; offset += OV_PAGE_SIZE) {
    for (std::uint32_t thread = 0; thread < OV_MAX_DC_THREADS; ++thread) {
      // The strict comparison prevents empty pages and keeps the unsigned size - offset below from
      // wrapping.
      if (const std::uint32_t size = m_threads[thread].m_thread_size; offset < size) {
        pages.push_back({thread, offset, std::min(OV_PAGE_SIZE, size - offset)});
      }
    }
  }
  return pages;
}

// A type without a row, such as "IO_CSR", is OTHER.
FBGEN_GROUP_KIND FBGEN_GROUP_STATE::kind() const {
  const auto row = std::ranges::find(KINDS, m_group_type, &KIND_OF_TYPE::type);
  return row != KINDS.end() ? row->kind : FBGEN_GROUP_KIND::OTHER;
}

// Null arises in two ways: the block has no parent generator, or the generator has no sector.
const FBGEN_MBLOCK* sector_of(const FBGEN_DBLOCK& block) {
  const FBGEN_GEN* const gen = block.get_parent();
  return gen != nullptr ? gen->get_mblock() : nullptr;
}

const FBGEN_MBLOCK& required_sector_of(const FBGEN_DBLOCK& block) {
  const FBGEN_MBLOCK* const sector = sector_of(block);
  FBGEN_ASSERT(sector != nullptr, "mblk != nullptr");
  return *sector;
}

bool is_one_of(const FBGEN_DBLOCK& block, std::initializer_list<NPCF_BLOCK_TYPE> types) {
  return std::ranges::find(types, block.block_type()) != types.end();
}

// Covers the firmware and its parameters alike, so a caller that treats them differently must test
// for NPCF_BLOCK_CNT_FW first, as write_loader does.
bool check_is_fw_block(const FBGEN_DBLOCK& block) {
  return is_one_of(block,
                   {NPCF_BLOCK_CNT_FW, NPCF_BLOCK_FW_PARAMS, NPCF_BLOCK_FW_PARAMS_WEST, NPCF_BLOCK_FW_PARAMS_EAST});
}

bool is_se_related_block(const FBGEN_DBLOCK& block) {
  return is_one_of(block, {NPCF_BLOCK_BRAM, NPCF_BLOCK_XCVR, NPCF_BLOCK_XCVR32P, NPCF_BLOCK_XCVR56, NPCF_BLOCK_PCIE,
                           NPCF_BLOCK_ETH});
}

// Whole-number division: 128 bits at 32 per column give 4, and so do 130. The assertion also rules
// out a division by zero.
std::uint32_t get_eram_columns(const FBGEN_DBLOCK& block) {
  const std::uint32_t col_count = block.get_param_value(NPCF_PARAMETER_ERAM_COL_COUNT, 0);
  const std::uint32_t bits_per_col = block.get_param_value(NPCF_PARAMETER_ERAM_COLS_PER_BLOCK, 0);
  FBGEN_ASSERT(col_count > 0 && bits_per_col > 0, "col_count > 0 && bits_per_col > 0");
  return col_count / bits_per_col;
}

std::uint32_t get_dr1_bits(const FBGEN_DBLOCK& block) {
  // Entries count from 0, so 1 is the second register.
  const std::uint32_t dr1 = block.get_param_value(NPCF_PARAMETER_DRAS, 1);
  FBGEN_ASSERT(dr1 > 0, "dr1 > 0");
  return dr1;
}

// One part has a fixed size, and the other two depend on the block's engine.
std::uint32_t get_2d_records_size(const FBGEN_DBLOCK& block) {
  const FBGEN_I2D_ENGINE* const engine = block.get_2d_engine();
  return engine != nullptr ? FBGEN_I2D_ENGINE::BSTRUCT_SIZE + engine->get_fstruct_size() + engine->get_bbm_size() : 0;
}

const NPCF_DEVICE_INFO& device_info_of(const FBGEN_GEN& gen) {
  const NPCF_DEVICE_INFO* const device_info = gen.get_device_info();
  FBGEN_ASSERT(device_info != nullptr, "device_info != nullptr");
  return *device_info;
}

const FBGEN_EBLOCK& sector_array_of(const FBGEN_GEN& gen) {
  const FBGEN_EBLOCK* const eblock = gen.find_block_as<FBGEN_EBLOCK>(NPCF_BLOCK_SECTOR_ARRAY);
  FBGEN_ASSERT(eblock != nullptr, "eblock != nullptr");
  return *eblock;
}

std::string get_delay_name_postfix(const FBGEN_GEN& gen) {
  const NPCF_DEVICE_INFO& info = device_info_of(gen);
  const auto by_device = std::ranges::find(s_device_lsm_delays, info.device_type, &DELAY_POSTFIX::type);
  if (by_device != s_device_lsm_delays.end()) {
    return by_device->postfix;
  }
  const auto by_family = std::ranges::find(s_family_lsm_delays, info.family_type, &DELAY_POSTFIX::type);
  // There is no fallback ending: a device in neither table stops here instead of using another
  // family's delays.
  FBGEN_ASSERT(by_family != s_family_lsm_delays.end(), "lsm_delay not found for family: %s, device: %s",
               name_of(NPCF_ENUM_TYPE_FAMILY, info.family_type), name_of(NPCF_ENUM_TYPE_DEVICE, info.device_type));
  return by_family->postfix;
}

// Copies what it needs, so later changes to the group do not reach it. The generator must already
// be set.
FBGEN_LSM_DELAYS::FBGEN_LSM_DELAYS(const FBGEN_GROUP_STATE& group)
    : m_postfix(get_delay_name_postfix(*group.m_Gen)),
      m_partial(group.is_partial()),
      m_fixed_pr_delays(group.layout().fixed_pr_delays && !has_own_pr_delays(group.m_Gen->get_device_pcf_name())) {}

FBGEN_LSM_DELAYS::DELAYS FBGEN_LSM_DELAYS::shared(const FBGEN_DBLOCK& block) const {
  if (!m_partial) {
    return {entry(block, "CRAM_INTER_FRAME_DELAY_CONFIG"), entry(block, "CRAM_INTER_ROW_DELAY_CONFIG")};
  }
  // The setting comes first, then the fixed 51, then the parameter entry. The fallback is worked
  // out before get_or runs, so unless the fixed delay applies, the entry is read even when the
  // setting is given.
  const std::uint32_t delay =
      PR_DELAY.get_or(m_fixed_pr_delays ? FIXED_PR_DELAY : entry(block, "CRAM_INTER_FRAME_DELAY_PR"));
  return {delay, delay};
}

// Same choice as shared(), with its own setting, entries and fixed value: a partial write with
// fixed delays and no setting gives {181, 181}.
FBGEN_LSM_DELAYS::DELAYS FBGEN_LSM_DELAYS::single(const FBGEN_DBLOCK& block) const {
  if (!m_partial) {
    return {entry(block, "CRAM_INTER_FRAME_DELAY_SINGLE"), entry(block, "CRAM_INTER_ROW_DELAY_SINGLE")};
  }
  const std::uint32_t delay = PR_DELAY_SINGLE.get_or(
      m_fixed_pr_delays ? FIXED_PR_DELAY_SINGLE : entry(block, "CRAM_INTER_FRAME_DELAY_PR_SINGLE"));
  return {delay, delay};
}

// The ending goes after the whole name, "_SINGLE" included: with "_ov5", the entry is
// "CRAM_INTER_FRAME_DELAY_PR_SINGLE_ov5".
std::uint32_t FBGEN_LSM_DELAYS::entry(const FBGEN_DBLOCK& block, const char* name) const {
  return block.get_param_value(NPCF_PARAMETER_LSM_DELAY_WRITE, name + m_postfix);
}

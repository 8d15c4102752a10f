// What the parts of a block group share: its settings and threads, and the questions they all ask of blocks.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "blocks/fbgen_dblock.h"
#include "blocks/fbgen_eblock.h"
#include "blocks/fbgen_gen.h"
#include "blocks/fbgen_mblock.h"
#include "fbgen_mgr_param.h"
#include "groups/fbgen_dc_thread.h"

// What the descriptor calls a group.
enum class FBGEN_GROUP_KIND : std::uint32_t { OTHER = 0, CRAM = 1, ERAM = 2, FW = 4, REGSCAN = 5, SE = 6 };

// A part of a thread's data that takes one page of the group's. Only a thread's last may be shorter than a page.
struct FBGEN_GROUP_PAGE {
  std::uint32_t thread;
  std::uint32_t offset;
  std::uint32_t size;
};

// A group, less its descriptor. It is a plain value, so that a failed collect_data can leave no trace.
struct FBGEN_GROUP_STATE {
  FBGEN_GEN* m_Gen = nullptr;
  FBGEN_FRAME_GRID m_grid;
  bool m_compressed = false;
  FBGEN_LAYOUT m_layout = FBGEN_LAYOUT::PLAIN;

  // Each reader asks the rule of the layout that it needs.
  const FBGEN_LAYOUT_RULES& layout() const { return fbgen_layout_rules(m_layout); }

  std::string m_group_type;
  std::string m_group_subtype;
  bool m_interleaving = false;
  std::uint8_t m_sg_param = 0;

  bool m_multi_dc = false;   // sectors may be on the second bus
  bool m_2d_exempt = false;  // the group holds the one sector whose CRAM is not predicted
  std::array<FBGEN_DC_THREAD, OV_MAX_DC_THREADS> m_threads;

  const FBGEN_MGR_PARAM& params() const { return *m_Gen->get_mgr_param(); }
  bool is_partial() const { return params().pr_mode != FBGEN_OV_PR_NONE; }

  std::uint32_t sector_count() const { return m_threads[0].sector_count() + m_threads[1].sector_count(); }
  // In the order in which they are sent: the threads take turns until one runs out.
  std::vector<FBGEN_GROUP_PAGE> pages() const;

  FBGEN_GROUP_KIND kind() const;
  // The type "CRAM" itself: its kind takes in "CRAM_HIPI" too.
  bool is_cram() const { return m_group_type == "CRAM"; }
  bool is_eram() const { return m_group_type == "ERAM"; }
  bool is_regscan() const { return m_group_type == "REGSCAN"; }
  bool is_predicted_cram() const { return is_cram() && !m_2d_exempt && (params().two_d_enables & FBGEN_2D_CRAM) != 0; }
};

// The sector of a block; null for a block of the top level.
const FBGEN_MBLOCK* sector_of(const FBGEN_DBLOCK& block);
const FBGEN_MBLOCK& required_sector_of(const FBGEN_DBLOCK& block);

bool is_one_of(const FBGEN_DBLOCK& block, std::initializer_list<NPCF_BLOCK_TYPE> types);
bool check_is_fw_block(const FBGEN_DBLOCK& block);
// The memories of the Selvane tiles, which are loaded in chunks.
bool is_se_related_block(const FBGEN_DBLOCK& block);

// The frames in one row of an ERAM block. A block without columns, or columns without bits, is an internal error.
std::uint32_t get_eram_columns(const FBGEN_DBLOCK& block);
// The length of a CRAM block's second data register; never 0.
std::uint32_t get_dr1_bits(const FBGEN_DBLOCK& block);

// What a block adds to its thread's 2D setup data; 0 for one that is not predicted.
std::uint32_t get_2d_records_size(const FBGEN_DBLOCK& block);

const NPCF_DEVICE_INFO& device_info_of(const FBGEN_GEN& gen);
const FBGEN_EBLOCK& sector_array_of(const FBGEN_GEN& gen);

// The ending that names the device's entries of the parameter LSM_DELAY_WRITE.
std::string get_delay_name_postfix(const FBGEN_GEN& gen);

// Reads the cycles that a sector's local manager needs after a CRAM frame or row.
class FBGEN_LSM_DELAYS {
 public:
  struct DELAYS {
    std::uint32_t inter_frame;
    std::uint32_t inter_row;
  };

  explicit FBGEN_LSM_DELAYS(const FBGEN_GROUP_STATE& group);

  // For a block that shares its bus with others, and for one that has it to itself.
  DELAYS shared(const FBGEN_DBLOCK& block) const;
  DELAYS single(const FBGEN_DBLOCK& block) const;

 private:
  std::uint32_t entry(const FBGEN_DBLOCK& block, const char* name) const;

  std::string m_postfix;
  bool m_partial;
  bool m_fixed_pr_delays;
};

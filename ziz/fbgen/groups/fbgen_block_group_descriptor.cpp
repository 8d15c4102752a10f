#include "groups/fbgen_block_group_descriptor.h"

#include <algorithm>

#include "groups/fbgen_block_group_templates.h"
#include "util/fbgen_module.h"

FBGEN_MODULE("fbgen_block_group");

namespace {

enum GROUP_FLAG : std::uint32_t {
  FLAG_SECOND_BUS = 0x02,
  FLAG_HOST_CHOICE = 0x04,  // sector_group_flag2
  FLAG_CODEBOOK = 0x08,
  FLAG_PREDICTED = 0x10,
  FLAG_PREDICTED_ROWS = 0x20,  // only a window of each bit map is used
  FLAG_PADDED_S4 = 0x800,
  FLAG_IO = 0x1000000,
};

// The bits of a half's byte that tells how the buses of the four-CNOC layout are shared.
constexpr std::uint32_t BUSES_INTERLEAVED = 1;
constexpr std::uint32_t FIRST_BUS_EXTRA_SECTORS_SHIFT = 1;
constexpr std::uint32_t SECOND_BUS_EXTRA_SECTORS_SHIFT = 3;

bool has_codebook(const FBGEN_GROUP_STATE& group) {
  if (group.params().codebook_enable == 0) {
    return false;
  }
  std::vector<std::uint32_t> types;
  group.m_Gen->get_morvik_codebook_types(types);
  return std::ranges::any_of(types,
                             [&](std::uint32_t type) { return NPCF_BLOCK_TYPE_NAMES[type] == group.m_group_type; });
}

bool is_for_io(const FBGEN_GROUP_STATE& group) {
  const std::string& type = group.m_group_type;
  return type == "IO_CSR" || type == "IO_SERIAL" || type == "IO_BBUS" ||
         (type == "FW" && (group.m_group_subtype == "IO" || group.m_group_subtype == "IO_CONF"));
}

std::uint32_t group_flags(const FBGEN_GROUP_STATE& group) {
  const FBGEN_MGR_PARAM& params = group.params();
  const bool predicted_eram = group.is_eram() && (params.two_d_enables & FBGEN_2D_ERAM) != 0;
  const auto flag = [](GROUP_FLAG bit, bool on) { return on ? bit : 0U; };
  return flag(FLAG_SECOND_BUS, group.m_multi_dc) |
         flag(FLAG_HOST_CHOICE, !group.m_multi_dc && params.sector_group_flag2 != 0) |
         flag(FLAG_CODEBOOK, has_codebook(group)) | flag(FLAG_PREDICTED, group.is_predicted_cram() || predicted_eram) |
         flag(FLAG_PREDICTED_ROWS, group.is_predicted_cram() && params.pr_mode == FBGEN_OV_PR_ROWS) |
         flag(FLAG_PADDED_S4,
              group.is_cram() && fbgen_prediction_rules(params).padded_libraries && params.cram_dr_mode != 0) |
         flag(FLAG_IO, is_for_io(group));
}

std::uint32_t bus_sharing(const FBGEN_GROUP_STATE& group, const FBGEN_DC_THREAD& thread) {
  if (!group.layout().bus_sharing_in_descriptor || !(group.is_cram() || group.is_eram())) {
    return 0;
  }
  const auto extra_sectors = [&](bool second_bus) {
    const auto sectors = std::ranges::count(std::span(thread.m_bus_select).first(thread.sector_count()), second_bus);
    return static_cast<std::uint32_t>(sectors > 0 ? sectors - 1 : 0);
  };
  return (group.is_eram() && thread.m_eram_interleave ? BUSES_INTERLEAVED : 0) |
         extra_sectors(false) << FIRST_BUS_EXTRA_SECTORS_SHIFT | extra_sectors(true) << SECOND_BUS_EXTRA_SECTORS_SHIFT;
}

void write_half(FBGEN_BYTE_WRITER& out, const FBGEN_GROUP_STATE& group, std::uint32_t thread_index,
                FBGEN_GROUP_HEADERS& headers) {
  const FBGEN_DC_THREAD& thread = group.m_threads[thread_index];
  const std::uint32_t sector_threads = get_num_sector_threads(thread);
  const FBGEN_THREAD_TEMPLATES templates = fill_templates(group, thread_index, headers);
  out.record(FBGEN_SECTOR_GROUP_HALF{
      .sector_threads = sector_threads,
      .buses = templates.get_num_templates(false) | templates.get_num_templates(true) << 8 |
               bus_sharing(group, thread) << 16 | (thread.m_pair_mode ? 1U : 0U) << 24,
      .grid = group.m_grid.m_num_rows << 8 | group.m_grid.m_frames_per_row,
  });
  fill_dc_params(out.zeros(sector_threads * headers.record_size()), headers.record_size(), group, thread);
  for (const FBGEN_TEMPLATE& entry : templates.m_templates) {
    out.record(entry);
  }
}

// A bit for each page, set when it belongs to thread 1, in whole words.
void write_page_map(FBGEN_BYTE_WRITER& out, const std::vector<FBGEN_GROUP_PAGE>& pages) {
  const std::span<std::uint8_t> map = out.zeros(cvtl_round_up(pages.size(), 32) / 8);
  for (std::size_t page = 0; page < pages.size(); ++page) {
    cvtl_set_bit(map.data(), page, pages[page].thread == 1);
  }
}

void write_sector_group_action(FBGEN_BYTE_WRITER& out, const FBGEN_GROUP_STATE& group, FBGEN_GROUP_HEADERS& headers) {
  const std::vector<FBGEN_GROUP_PAGE> pages = group.pages();
  FBGEN_BYTE_WRITER body;
  body.record(FBGEN_SECTOR_GROUP_ACTION{static_cast<std::uint32_t>(pages.size()), group_flags(group), group.kind()});
  for (std::uint32_t thread = 0; thread < OV_MAX_DC_THREADS; ++thread) {
    write_half(body, group, thread, headers);
  }
  write_page_map(body, pages);

  out.record(FBGEN_ACTION_HEADER{FBGEN_ACTION::SECTOR_GROUP,
                                 static_cast<std::uint32_t>(sizeof(FBGEN_ACTION_HEADER) + body.size())});
  out.bytes(body.take());
}

}  // namespace

std::vector<std::uint8_t> create_descriptor(const FBGEN_GROUP_STATE& group) {
  FBGEN_GROUP_HEADERS headers(*group.m_Gen);
  FBGEN_BYTE_WRITER out;
  write_pre_actions(out, group, headers);
  write_sector_group_action(out, group, headers);
  write_post_actions(out, group, headers);
  return out.take();
}

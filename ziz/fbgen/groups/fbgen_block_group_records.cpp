// The DC thread parameter records, which set up a sector thread of the decompression engine for its block.
#include <algorithm>
#include <map>

#include "groups/fbgen_block_group_descriptor.h"
#include "npcf_manager.h"
#include "util/fbgen_module.h"

FBGEN_MODULE("fbgen_block_group");

namespace {

// The words of a record, by byte offset. Places in the 2D setup data count units of 8 bytes.
enum FIELD : std::uint32_t {
  FIELD_DR_WORDS = 0,    // CRAM: the words of data register 1, above those of register 0
  FIELD_PREDICTION = 4,  // the IPs of a frame, above PREDICTION_ON
  FIELD_BSTRUCT = 8,     // where the IP types are
  FIELD_FSTRUCT = 12,    // where the bit map is, above where the frame layout is
  FIELD_ERAM_COLUMNS = 16,
  FIELD_BBM = 20,              // where the bit map is
  FIELD_BBM_WINDOW = 24,       // the end of the part in use, above its start
  FIELD_SPARE_ROWS = 28,       // a byte for each spare row; in the top byte the redundancy group
  FIELD_SECTOR = 32,           // S4: the flags below, the first physical row in byte 1, the sector's row in byte 0
  FIELD_S4_FRAME_SELECT = 36,  // a nibble for each value
};

constexpr std::uint32_t PREDICTION_ON = 0x0F;
constexpr std::uint32_t SECTOR_S4_ON = 0x80000000;
constexpr std::uint32_t SECTOR_ALT_DR = 0x40000000;
constexpr std::uint32_t SETUP_UNIT = 8;

// The first record of the blocks on the second bus.
constexpr std::uint32_t SECOND_BUS_RECORD = 2;

// The CRAM algorithm whose spare rows the engine must be told.
constexpr std::uint32_t REDUNDANT_CRAM_ALGO = 5;

// Devices whose sector columns form groups that are repaired apart, by the name of the device file.
using FBGEN_SPLIT_REDUNDANCY_MAPPING = std::vector<std::vector<std::uint32_t>>;
const std::map<std::string, FBGEN_SPLIT_REDUNDANCY_MAPPING> M_FBGEN_SPLIT_REDUNDANCY_MAP{
    {"tw8", {{1, 2}, {3, 4, 5, 6}, {7, 8}}},
    {"tw8revb", {{1, 2}, {3, 4, 5, 6}, {7, 8}}},
};

constexpr std::uint32_t halves(std::uint32_t high, std::uint32_t low) { return high << 16 | low; }

// A family's records may be shorter than the fields above, as long as it uses none of the missing ones.
class RECORD {
 public:
  explicit RECORD(std::span<std::uint8_t> bytes) : m_bytes(bytes) {}

  void set(FIELD field, std::uint32_t value) { cvtl_store<std::uint32_t>(at(field, sizeof value), value); }
  void add(FIELD field, std::uint32_t bits) { set(field, cvtl_load<std::uint32_t>(at(field, sizeof bits)) | bits); }
  void add_nibble(FIELD field, std::uint32_t index, std::uint32_t value) {
    *at(field + index / 2, 1) |= static_cast<std::uint8_t>(value << (index % 2 * 4));
  }

 private:
  std::uint8_t* at(std::size_t offset, std::size_t size) {
    FBGEN_ASSERT(offset + size <= m_bytes.size(), "offset + size <= dc_params_size");
    return &m_bytes[offset];
  }

  std::span<std::uint8_t> m_bytes;
};

// Physical rows of CRAM.
struct SPARE_ROWS {
  std::uint32_t lower;
  std::optional<std::uint32_t> upper = std::nullopt;
  bool redundant = false;
};

SPARE_ROWS get_spare_rows(const FBGEN_GROUP_STATE& group, const FBGEN_DBLOCK& block) {
  FBGEN_ASSERT(block.get_arg_size(NPCF_ARGUMENT_CRAM_SPARE_ROWS) > 0, "blk->get_arg_size(\"CRAM_SPARE_ROWS\") > 0");
  const NPCF_ARG* const arg = block.config().get_arg(NPCF_ARGUMENT_CRAM_SPARE_ROWS);
  const std::uint32_t spare_frames = NPCF_MANAGER::get_total_spare_rows(arg);
  FBGEN_ASSERT(spare_frames >= group.m_grid.m_frames_per_row, "number_spare_rows > 0");
  SPARE_ROWS rows{.lower = NPCF_MANAGER::get_spare_row_location(arg, 0)};

  FBGEN_ASSERT(block.get_param_size(NPCF_PARAMETER_CRAM_ALGO) > 0, "blk->get_param_size(\"CRAM_ALGO\") > 0");
  rows.redundant = block.get_param_value(NPCF_PARAMETER_CRAM_ALGO, 0) == REDUNDANT_CRAM_ALGO;
  if (rows.redundant) {
    const std::uint32_t expected = group.m_Gen->get_device_pcf_name().starts_with("kg") ? 1 : 2;
    FBGEN_ASSERT(group.m_grid.row_of(spare_frames) == expected, "number_spare_rows == %d", expected);
    if (expected == 2) {
      rows.upper = NPCF_MANAGER::get_spare_row_location(arg, 1);
    }
  }
  return rows;
}

// The plain layout has one row ahead of row 0. In the four-CNOC layout the spare rows lie between the others.
std::uint32_t get_phys_pr_row(const FBGEN_GROUP_STATE& group, const SPARE_ROWS& spares, std::uint32_t row) {
  if (!group.layout().interior_spare_rows) {
    return row + 1;
  }
  row += row >= spares.lower ? 1 : 0;
  return row + (spares.upper && row >= *spares.upper ? 1 : 0);
}

std::uint32_t get_first_phys_row(const FBGEN_GROUP_STATE& group, const SPARE_ROWS& spares, const FBGEN_PR_PLAN& plan) {
  if (!group.is_partial()) {
    return spares.lower == 0 ? 1 : 0;
  }
  const std::optional<FBGEN_ROW_RANGE> rows = get_pr_row_range(group, plan);
  const std::uint32_t start_row = rows ? get_phys_pr_row(group, spares, rows->start) : 1;
  msg_require(start_row != spares.lower, "start_row != spare_row_lower");
  return start_row;
}

std::uint32_t get_dr_words(const FBGEN_DBLOCK& block, bool s4) {
  std::uint32_t dr0_bits = block.get_param_value(NPCF_PARAMETER_DRAS, 0);
  std::uint32_t dr1_bits = block.get_param_value(NPCF_PARAMETER_DRAS, 1);
  FBGEN_ASSERT(dr0_bits != 0 && dr1_bits != 0, "dr0_bits != 0 && dr1_bits != 0");
  if (s4) {
    dr0_bits = block.alt_dr() ? block.get_param_value(NPCF_PARAMETER_DRAS, 2) : 2 * dr0_bits;
    dr1_bits = block.alt_dr() ? block.get_param_value(NPCF_PARAMETER_DRAS, 3) : 2 * dr1_bits;
  }
  return halves(dr1_bits / 32, dr0_bits / 32);
}

std::uint32_t get_redundancy_group(const FBGEN_SPLIT_REDUNDANCY_MAPPING& groups, std::uint32_t column) {
  const auto found = std::ranges::find_if(
      groups, [&](const std::vector<std::uint32_t>& columns) { return std::ranges::count(columns, column) > 0; });
  FBGEN_ASSERT(found != groups.end(), "found == TRUE");
  return static_cast<std::uint32_t>(found - groups.begin());
}

void write_sector_s4_fs(RECORD record, const FBGEN_DBLOCK& block) {
  FBGEN_ASSERT(block.get_arg_size(NPCF_ARGUMENT_S4_FS_SIZE) == 1, "arg_size == 1");
  const std::uint32_t fs_size = block.get_arg_value(NPCF_ARGUMENT_S4_FS_SIZE, 0, 0);
  FBGEN_ASSERT(fs_size > 0, "arg_val > 0");
  const std::uint32_t count = block.get_arg_size(NPCF_ARGUMENT_SECTOR_S4_FS);
  FBGEN_ASSERT(count > 0, "arg_size > 0");
  FBGEN_ASSERT(count <= fs_size, "arg_size <= fs_size");
  for (std::uint32_t i = 0; i < count; ++i) {
    record.add_nibble(FIELD_S4_FRAME_SELECT, i, block.get_arg_value(NPCF_ARGUMENT_SECTOR_S4_FS, 0, i));
  }
}

void write_cram_fields(RECORD record, const FBGEN_GROUP_STATE& group, const FBGEN_DBLOCK& block,
                       const FBGEN_PR_PLAN& plan) {
  const bool s4 = group.is_cram() && group.params().cram_dr_mode != 0;
  record.set(FIELD_DR_WORDS, get_dr_words(block, s4));

  const SPARE_ROWS spares = get_spare_rows(group, block);
  if (spares.redundant) {
    record.set(FIELD_SPARE_ROWS, (spares.upper.value_or(spares.lower) & 0xFF) << 8 | (spares.lower & 0xFF));
  }
  const auto split = M_FBGEN_SPLIT_REDUNDANCY_MAP.find(group.m_Gen->get_device_pcf_name());
  if (split != M_FBGEN_SPLIT_REDUNDANCY_MAP.end()) {
    record.add(FIELD_SPARE_ROWS, get_redundancy_group(split->second, required_sector_of(block).cnoc_x()) << 24);
  }

  if (s4) {
    record.set(FIELD_SECTOR, SECTOR_S4_ON | (block.alt_dr() ? SECTOR_ALT_DR : 0) |
                                 get_first_phys_row(group, spares, plan) << 8 | required_sector_of(block).cnoc_y());
    if (block.alt_dr()) {
      write_sector_s4_fs(record, block);
    }
  }
}

// A part of a bit map, in units of the setup data.
struct BBM_WINDOW {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
};

// Empty unless rows of predicted CRAM are reconfigured.
BBM_WINDOW get_start_end_bbm_offset(const FBGEN_GROUP_STATE& group, const FBGEN_DBLOCK& block,
                                    const FBGEN_PR_PLAN& plan) {
  if (!group.is_predicted_cram() || group.params().pr_mode != FBGEN_OV_PR_ROWS) {
    return {};
  }
  const FBGEN_I2D_ENGINE* const engine = block.get_2d_engine();
  msg_require(engine != nullptr, "eng != nullptr");
  FBGEN_ASSERT(engine->get_bbm_size() > 0, "bbm_size > 0");
  FBGEN_ASSERT(group.m_grid.m_num_rows > 0, "m_num_rows > 0");
  const std::uint32_t row_units = engine->get_bbm_size() / group.m_grid.m_num_rows / SETUP_UNIT;
  const std::optional<FBGEN_ROW_RANGE> rows = get_pr_row_range(group, plan);
  msg_require(rows && rows->end > 0, "end_pr_row > 0");
  return {rows->start * row_units, rows->end * row_units};
}

// `offset` is where the engine's records lie in the thread's 2D setup data.
void write_prediction_fields(RECORD record, const FBGEN_GROUP_STATE& group, const FBGEN_I2D_ENGINE& engine,
                             std::uint32_t offset, BBM_WINDOW window) {
  const std::uint32_t fstruct = offset + FBGEN_I2D_ENGINE::BSTRUCT_SIZE;
  std::uint32_t bbm_unit = (fstruct + engine.get_fstruct_size()) / SETUP_UNIT;
  if (window.end > 0) {
    // Without padded rows the engine takes no start, so the bit map is said to begin where the window does.
    if (!fbgen_prediction_rules(group.params()).padded_libraries) {
      bbm_unit += window.start;
      window = {0, window.end - window.start};
    }
    record.set(FIELD_BBM_WINDOW, halves(window.end, window.start));
  }
  record.set(FIELD_PREDICTION, engine.get_num_blocks() << 8 | PREDICTION_ON);
  record.set(FIELD_BSTRUCT, offset / SETUP_UNIT);
  record.set(FIELD_FSTRUCT, engine.get_fstruct_size() > 0 ? halves(bbm_unit, fstruct / SETUP_UNIT) : 0);
  record.set(FIELD_BBM, bbm_unit);
}

}  // namespace

std::uint32_t get_num_sector_threads(const FBGEN_DC_THREAD& thread) {
  if (thread.sector_count() > OV_MAX_BLOCKS_PER_THREAD) {
    return 0;
  }
  FBGEN_DC_THREAD::require_room_for(thread.block_count());
  std::uint32_t on_second_bus = 0;
  for (std::uint32_t k = 0; k < thread.block_count(); ++k) {
    on_second_bus += thread.selects_second_bus(k) ? 1 : 0;
  }
  if (on_second_bus == 0) {
    return thread.block_count();
  }
  msg_require(SECOND_BUS_RECORD + on_second_bus <= OV_MAX_BLOCKS_PER_THREAD, "result <= OV_MAX_BLOCKS_PER_THREAD");
  return SECOND_BUS_RECORD + on_second_bus;
}

void fill_dc_params(std::span<std::uint8_t> records, std::uint32_t record_size, const FBGEN_GROUP_STATE& group,
                    const FBGEN_DC_THREAD& thread) {
  if (thread.sector_count() > OV_MAX_BLOCKS_PER_THREAD) {
    // Such a thread has no records, so none of its blocks may need one.
    if (std::ranges::any_of(thread.m_DBlocksArray, &FBGEN_DBLOCK::get_2d_engine)) {
      FBGEN_DC_THREAD::require_room_for(thread.sector_count());
    }
    return;
  }
  // A third block on the first bus shares its record with the first block of the second.
  std::array<std::uint32_t, 2> next_record{0, SECOND_BUS_RECORD};
  std::uint32_t setup_offset = 0;
  for (std::uint32_t k = 0; k < thread.block_count(); ++k) {
    const FBGEN_DBLOCK& block = *thread.m_DBlocksArray[k];
    const std::uint32_t slot = next_record[thread.selects_second_bus(k) ? 1 : 0]++;
    RECORD record(records.subspan(slot * record_size, record_size));

    if (group.kind() == FBGEN_GROUP_KIND::CRAM) {
      write_cram_fields(record, group, block, thread.m_pr_plans[k]);
    }
    const BBM_WINDOW window = get_start_end_bbm_offset(group, block, thread.m_pr_plans[k]);
    if (const FBGEN_I2D_ENGINE* const engine = block.get_2d_engine()) {
      write_prediction_fields(record, group, *engine, setup_offset, window);
    }
    setup_offset += get_2d_records_size(block);
    if (group.is_eram()) {
      record.set(FIELD_ERAM_COLUMNS, get_eram_columns(block));
    }
  }
}

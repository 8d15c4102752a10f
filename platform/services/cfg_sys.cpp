#include "cfg_sys.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <limits>
#include <mutex>
#include <shared_mutex>
#include <system_error>
#include <vector>

#include <ini.h>

#include "cvtl_hash.h"
#include "gen_string.h"
#include "msg_check.h"
#include "services_singleton.h"

namespace {

struct STORE {
  std::shared_mutex mutex;
  CVTL_HASH<std::string, std::string> values;
  std::atomic<bool> is_empty = true;  // lets the usual look-up skip the lock
};

using namespace std::string_view_literals;

constexpr std::array KNOWN_NAMES{
    "ASM2_ENABLE_CRAM_HASH"sv,
    "ASM2_ENABLE_HPIO_HASH"sv,
    "PGMIO_GZ_COMPRESS_FILES"sv,
    "asm2_asd_generate_test_data"sv,
    "asm2_assemble_hssi"sv,
    "asm2_bcm_assemble_a2b"sv,
    "asm2_bcm_assemble_compare"sv,
    "asm2_debug_msg"sv,
    "asm2_force_assemble_block_types"sv,
    "asm2_hssi_assemble_absent_tile"sv,
    "asm2_pof"sv,
    "asm2_populate_missing_attributes"sv,
    "asm2_pr_dump_masks"sv,
    "asm2_print_statistics"sv,
    "asm2_sector_pr_debug"sv,
    "asm_conflict_debug"sv,
    "asm_constant_cram_hash"sv,
    "asm_constant_cvp_hash"sv,
    "asm_constant_hpsio_hash"sv,
    "asm_debug_regions"sv,
    "asm_enable_advanced_hssi_support"sv,
    "asm_max_threads"sv,
    "asm_pr_disable_mask_verification"sv,
    "cvhd_pr_enable_shared_place_region"sv,
    "debug_back_routing_translation"sv,
    "debug_msg"sv,
    "debug_pr_security"sv,
    "debug_regions_routing_translation"sv,
    "debug_regions_security_translation"sv,
    "fbgen_cssm_dvmm_delay_size"sv,
    "fbgen_dvmm_single_segment"sv,
    "fbgen_enable_jvl_dvmm2_interrupt_wait"sv,
    "fbgen_enable_pxn_dvmm2_interrupt_wait"sv,
    "fbgen_force_cram_phys_thr_remapping"sv,
    "fbgen_intr_wait_size"sv,
    "fbgen_jvl_dvmm2_frame_size"sv,
    "fbgen_kbr_dvmm2_frame_size"sv,
    "fbgen_ov_aib_csr_multicast"sv,
    "fbgen_ov_aib_refclk_multicast"sv,
    "fbgen_ov_bbus_iph_dly"sv,
    "fbgen_ov_cram_ifr_dly"sv,
    "fbgen_ov_cram_irow_dly"sv,
    "fbgen_ov_dvmm_multicast"sv,
    "fbgen_ov_fw_load_dly"sv,
    "fbgen_pr_interframe_delay_size"sv,
    "fbgen_pr_interframe_delay_size_single"sv,
    "fbgen_pr_sparse_cmd_nop"sv,
    "fbgen_pxn_dvmm2_frame_size"sv,
    "fbgen_pxn_dvmm2_frm_prog_seq"sv,
    "fbgen_pxn_nop_delay_size"sv,
    "fbgen_row_prediction_zero_percentage"sv,
    "fbgen_target_mismatch_limit"sv,
    "fbgen_uibmmr_dly"sv,
    "fbgen_use_combined_2dpred_flow"sv,
    "fbgen_usr_bram_chunk_dly"sv,
    "fbgen_usr_bram_load_dly"sv,
    "fbgen_usr_bram_preamble_dly"sv,
    "fbgen_usr_cram_wr_dly"sv,
    "fbgen_usr_eth_chunk_dly"sv,
    "fbgen_usr_eth_load_dly"sv,
    "fbgen_usr_pcie_chunk_dly"sv,
    "fbgen_usr_pcie_load_dly"sv,
    "fbgen_usr_xcvr32p_chunk_dly"sv,
    "fbgen_usr_xcvr32p_load_dly"sv,
    "fbgen_usr_xcvr56_load_dly"sv,
    "fbgen_usr_xcvr_chunk_dly"sv,
    "fbgen_usr_xcvr_load_dly"sv,
    "fbgen_usr_xcvr_preamble_dly"sv,
    "msf_use_native_cvdl"sv,
    "write_empty_sof"sv,
};
static_assert(std::ranges::is_sorted(KNOWN_NAMES), "sorted, so that a look-up halves the list");

constexpr std::array ON_WORDS{"on", "true", "yes", "1"};
constexpr std::array OFF_WORDS{"off", "false", "no", "0"};

bool consume(std::string_view& text, std::string_view prefix) {
  const bool found = text.starts_with(prefix);
  text.remove_prefix(found ? prefix.size() : 0);
  return found;
}

using ASSIGNMENTS = std::vector<std::pair<std::string, std::string>>;

// Called from C, so nothing may be thrown. The result 0 makes the line an error.
int collect_assignment(void* assignments, const char* /*section*/, const char* name, const char* value) noexcept {
  try {
    static_cast<ASSIGNMENTS*>(assignments)->emplace_back(name, value);
    return 1;
  } catch (const std::exception&) {
    return 0;
  }
}

// By default inih cuts a line at 200 bytes, and takes an indented line as another value of the name above it.
void configure_parser() {
  ini_use_stack = false;
  ini_allow_realloc = true;
  ini_max_line = std::numeric_limits<int>::max();
  ini_allow_multiline = false;
}

}  // namespace

bool cfg_is_on(std::string_view name, bool default_value) {
  const std::string value = cfg_get_value(name);
  if (value.empty()) {
    return default_value;
  }
  const std::string word = stl_tolower(value);
  const bool is_on = std::ranges::count(ON_WORDS, word) > 0;
  msg_require(is_on || std::ranges::count(OFF_WORDS, word) > 0, "The setting %s must be on or off, not \"%s\"", name,
              value);
  return is_on;
}

int cfg_get_int_value(std::string_view name, int default_value) {
  const std::string value = cfg_get_value(name);
  if (value.empty()) {
    return default_value;
  }
  std::string_view digits = value;
  const bool is_negative = consume(digits, "-");
  const int base = consume(digits, "0x") || consume(digits, "0X") ? 16 : 10;

  std::uint32_t magnitude = 0;
  const char* const end = digits.data() + digits.size();
  const auto [stop, error] = std::from_chars(digits.data(), end, magnitude, base);
  const bool fits = !is_negative || -std::int64_t{magnitude} >= std::numeric_limits<int>::min();
  msg_require(error == std::errc() && stop == end && fits, "The setting %s must be a 32-bit integer, not \"%s\"", name,
              value);
  return static_cast<int>(is_negative ? -magnitude : magnitude);
}

std::string cfg_get_value(std::string_view name) {
  auto& store = services_singleton<STORE>();
  if (store.is_empty) {
    return {};
  }
  const std::shared_lock lock(store.mutex);
  const auto found = store.values.find(name);
  return found == store.values.end() ? std::string() : found->second;
}

void cfg_set_value(std::string_view name, std::string_view value) {
  auto& store = services_singleton<STORE>();
  const std::scoped_lock lock(store.mutex);
  store.values[std::string(name)] = value;
  store.is_empty = false;
}

std::vector<std::string> cfg_read_ini_file(const std::string& path) {
  configure_parser();
  ASSIGNMENTS assignments;
  // The parser opens the file itself, and a folder would open: the reason is errno, or that it is a folder.
  std::error_code ignored;
  int reason = EISDIR;
  int bad_line = -1;
  if (!std::filesystem::is_directory(path, ignored)) {
    errno = 0;
    bad_line = ini_parse(path.c_str(), collect_assignment, &assignments);
    reason = errno;
  }
  msg_require(bad_line >= 0, "%s: cannot read the settings file: %s", path, std::generic_category().message(reason));
  msg_require(bad_line == 0, "%s:%d: expected NAME = VALUE", path, bad_line);
  std::vector<std::string> unknown_names;
  for (const auto& [name, value] : assignments) {
    cfg_set_value(name, value);
    if (!cfg_is_known(name) && std::ranges::count(unknown_names, name) == 0) {
      unknown_names.push_back(name);
    }
  }
  return unknown_names;
}

std::span<const std::string_view> cfg_get_known_names() { return KNOWN_NAMES; }

bool cfg_is_known(std::string_view name) { return std::ranges::binary_search(KNOWN_NAMES, name); }

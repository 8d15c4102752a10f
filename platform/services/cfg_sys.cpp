#include "cfg_sys.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <system_error>
#include <vector>

#include <ini.h>

#include "cvtl_hash.h"
#include "fio_sys.h"
#include "gen_names.h"
#include "gen_string.h"
#include "msg_check.h"
#include "services_singleton.h"

namespace {

struct STORE {
  std::shared_mutex mutex;
  CVTL_HASH<std::string, std::string> values;
  std::atomic<bool> is_empty = true;  // lets the usual look-up skip the lock
};

// What the code that reads a setting can take. A number is never negative: a count, or a wait in cycles.
enum FORM : std::uint8_t {
  SWITCH,
  TEXT,
  COUNT,          // read as an int
  WAIT,           // read into a 32-bit word
  FIRMWARE_WAIT,  // shares its word with the count of buses above it
};

// The firmware's load wait shares its parameter word with the count of buses, which begins at this bit.
constexpr int FIRMWARE_WAIT_BITS = 28;

constexpr std::array<std::int64_t, 5> MOST_OF_FORM{0, 0, std::numeric_limits<int>::max(),
                                                   std::numeric_limits<std::uint32_t>::max(),
                                                   (std::int64_t{1} << FIRMWARE_WAIT_BITS) - 1};

struct KNOWN_SETTING {
  std::string_view name;
  FORM form;
};

constexpr std::array KNOWN_SETTINGS{
    KNOWN_SETTING{"ASM2_ENABLE_CRAM_HASH", SWITCH},
    KNOWN_SETTING{"ASM2_ENABLE_HPIO_HASH", SWITCH},
    KNOWN_SETTING{"PGMIO_GZ_COMPRESS_FILES", SWITCH},
    KNOWN_SETTING{"asm2_asd_generate_test_data", COUNT},
    KNOWN_SETTING{"asm2_assemble_hssi", SWITCH},
    KNOWN_SETTING{"asm2_bcm_assemble_a2b", SWITCH},
    KNOWN_SETTING{"asm2_bcm_assemble_compare", SWITCH},
    KNOWN_SETTING{"asm2_debug_msg", SWITCH},
    KNOWN_SETTING{"asm2_force_assemble_block_types", TEXT},
    KNOWN_SETTING{"asm2_hssi_assemble_absent_tile", SWITCH},
    KNOWN_SETTING{"asm2_pof", SWITCH},
    KNOWN_SETTING{"asm2_populate_missing_attributes", SWITCH},
    KNOWN_SETTING{"asm2_pr_dump_masks", SWITCH},
    KNOWN_SETTING{"asm2_print_statistics", SWITCH},
    KNOWN_SETTING{"asm2_sector_pr_debug", SWITCH},
    KNOWN_SETTING{"asm_conflict_debug", SWITCH},
    KNOWN_SETTING{"asm_constant_cram_hash", SWITCH},
    KNOWN_SETTING{"asm_constant_cvp_hash", SWITCH},
    KNOWN_SETTING{"asm_constant_hpsio_hash", SWITCH},
    KNOWN_SETTING{"asm_debug_regions", SWITCH},
    KNOWN_SETTING{"asm_enable_advanced_hssi_support", SWITCH},
    KNOWN_SETTING{"asm_max_threads", COUNT},
    KNOWN_SETTING{"asm_pr_disable_mask_verification", SWITCH},
    KNOWN_SETTING{"cvhd_pr_enable_shared_place_region", SWITCH},
    KNOWN_SETTING{"debug_back_routing_translation", SWITCH},
    KNOWN_SETTING{"debug_msg", SWITCH},
    KNOWN_SETTING{"debug_pr_security", SWITCH},
    KNOWN_SETTING{"debug_regions_routing_translation", SWITCH},
    KNOWN_SETTING{"debug_regions_security_translation", SWITCH},
    KNOWN_SETTING{"fbgen_cssm_dvmm_delay_size", WAIT},
    KNOWN_SETTING{"fbgen_dvmm_single_segment", SWITCH},
    KNOWN_SETTING{"fbgen_enable_jvl_dvmm2_interrupt_wait", SWITCH},
    KNOWN_SETTING{"fbgen_enable_pxn_dvmm2_interrupt_wait", SWITCH},
    KNOWN_SETTING{"fbgen_force_cram_phys_thr_remapping", SWITCH},
    KNOWN_SETTING{"fbgen_intr_wait_size", WAIT},
    KNOWN_SETTING{"fbgen_jvl_dvmm2_frame_size", COUNT},
    KNOWN_SETTING{"fbgen_kbr_dvmm2_frame_size", COUNT},
    KNOWN_SETTING{"fbgen_ov_aib_csr_multicast", SWITCH},
    KNOWN_SETTING{"fbgen_ov_aib_refclk_multicast", SWITCH},
    KNOWN_SETTING{"fbgen_ov_bbus_iph_dly", WAIT},
    KNOWN_SETTING{"fbgen_ov_cram_ifr_dly", WAIT},
    KNOWN_SETTING{"fbgen_ov_cram_irow_dly", WAIT},
    KNOWN_SETTING{"fbgen_ov_dvmm_multicast", SWITCH},
    KNOWN_SETTING{"fbgen_ov_fw_load_dly", FIRMWARE_WAIT},
    KNOWN_SETTING{"fbgen_pr_interframe_delay_size", WAIT},
    KNOWN_SETTING{"fbgen_pr_interframe_delay_size_single", WAIT},
    KNOWN_SETTING{"fbgen_pr_sparse_cmd_nop", WAIT},
    KNOWN_SETTING{"fbgen_pxn_dvmm2_frame_size", COUNT},
    KNOWN_SETTING{"fbgen_pxn_dvmm2_frm_prog_seq", SWITCH},
    KNOWN_SETTING{"fbgen_pxn_nop_delay_size", WAIT},
    KNOWN_SETTING{"fbgen_row_prediction_zero_percentage", COUNT},
    KNOWN_SETTING{"fbgen_target_mismatch_limit", COUNT},
    KNOWN_SETTING{"fbgen_uibmmr_dly", WAIT},
    KNOWN_SETTING{"fbgen_use_combined_2dpred_flow", SWITCH},
    KNOWN_SETTING{"fbgen_usr_bram_chunk_dly", WAIT},
    KNOWN_SETTING{"fbgen_usr_bram_load_dly", WAIT},
    KNOWN_SETTING{"fbgen_usr_bram_preamble_dly", WAIT},
    KNOWN_SETTING{"fbgen_usr_cram_wr_dly", WAIT},
    KNOWN_SETTING{"fbgen_usr_eth_chunk_dly", WAIT},
    KNOWN_SETTING{"fbgen_usr_eth_load_dly", WAIT},
    KNOWN_SETTING{"fbgen_usr_pcie_chunk_dly", WAIT},
    KNOWN_SETTING{"fbgen_usr_pcie_load_dly", WAIT},
    KNOWN_SETTING{"fbgen_usr_xcvr32p_chunk_dly", WAIT},
    KNOWN_SETTING{"fbgen_usr_xcvr32p_load_dly", WAIT},
    KNOWN_SETTING{"fbgen_usr_xcvr56_load_dly", WAIT},
    KNOWN_SETTING{"fbgen_usr_xcvr_chunk_dly", WAIT},
    KNOWN_SETTING{"fbgen_usr_xcvr_load_dly", WAIT},
    KNOWN_SETTING{"fbgen_usr_xcvr_preamble_dly", WAIT},
    KNOWN_SETTING{"msf_use_native_cvdl", SWITCH},
    KNOWN_SETTING{"write_empty_sof", SWITCH},
};
static_assert(std::ranges::is_sorted(KNOWN_SETTINGS, {}, &KNOWN_SETTING::name),
              "sorted, so that a look-up halves the list");

constexpr auto KNOWN_NAMES = [] {
  std::array<std::string_view, KNOWN_SETTINGS.size()> names;
  std::ranges::transform(KNOWN_SETTINGS, names.begin(), &KNOWN_SETTING::name);
  return names;
}();

const KNOWN_SETTING* find_known(std::string_view name) {
  const auto found = std::ranges::lower_bound(KNOWN_SETTINGS, name, {}, &KNOWN_SETTING::name);
  return found != KNOWN_SETTINGS.end() && found->name == name ? &*found : nullptr;
}

constexpr std::array ON_WORDS{"on", "true", "yes", "1"};
constexpr std::array OFF_WORDS{"off", "false", "no", "0"};

std::optional<bool> parse_switch(std::string_view value) {
  const std::string word = stl_tolower(value);
  if (std::ranges::count(ON_WORDS, word) > 0) {
    return true;
  }
  return std::ranges::count(OFF_WORDS, word) > 0 ? std::optional(false) : std::nullopt;
}

bool consume(std::string_view& text, std::string_view prefix) {
  const bool found = text.starts_with(prefix);
  text.remove_prefix(found ? prefix.size() : 0);
  return found;
}

// Decimal or "0x" hexadecimal, perhaps negative: from -2^31 to 2^32 - 1, as the readers take it.
std::optional<std::int64_t> parse_integer(std::string_view digits) {
  const bool is_negative = consume(digits, "-");
  const int base = consume(digits, "0x") || consume(digits, "0X") ? 16 : 10;
  std::uint32_t magnitude = 0;
  const char* const end = digits.data() + digits.size();
  const auto [stop, error] = std::from_chars(digits.data(), end, magnitude, base);
  const std::int64_t value = is_negative ? -std::int64_t{magnitude} : std::int64_t{magnitude};
  if (error != std::errc() || stop != end || value < std::numeric_limits<int>::min()) {
    return std::nullopt;
  }
  return value;
}

std::string switch_error(std::string_view name, std::string_view value) {
  return msg_text("The setting %s must be on or off, not \"%s\"", name, gen_shown_text(value));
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

// Read through the one door of a user's files, bounded as the others are, so that a file that never ends (as
// /dev/zero) is refused and not read for ever.
std::string read_settings_file(const std::string& path) {
  return fio_read_file(path, {.noun = "settings file", .max_bytes = CFG_MAX_INI_FILE_BYTES});
}

}  // namespace

bool cfg_is_on(std::string_view name, bool default_value) {
  const std::string value = cfg_get_value(name);
  if (value.empty()) {
    return default_value;
  }
  const std::optional<bool> is_on = parse_switch(value);
  msg_require(is_on.has_value(), "%s", switch_error(name, value));
  return *is_on;
}

int cfg_get_int_value(std::string_view name, int default_value) {
  const std::string value = cfg_get_value(name);
  if (value.empty()) {
    return default_value;
  }
  const std::optional<std::int64_t> number = parse_integer(value);
  msg_require(number.has_value(), "The setting %s must be a 32-bit integer, not \"%s\"", name, gen_shown_text(value));
  return static_cast<int>(*number);
}

std::string cfg_check_value(std::string_view name, std::string_view value) {
  const KNOWN_SETTING* const setting = find_known(name);
  if (setting == nullptr || value.empty() || setting->form == TEXT) {
    return "";
  }
  if (setting->form == SWITCH) {
    return parse_switch(value) ? "" : switch_error(name, value);
  }
  const std::int64_t most = MOST_OF_FORM[setting->form];
  const std::optional<std::int64_t> number = parse_integer(value);
  if (number && *number >= 0 && *number <= most) {
    return "";
  }
  return msg_text("The setting %s must be a number from 0 to %d, not \"%s\"", name, most, gen_shown_text(value));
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
  const std::string text = read_settings_file(path);
  ASSIGNMENTS assignments;
  const int bad_line = ini_parse_string(text.c_str(), collect_assignment, &assignments);
  msg_require(bad_line == 0, "%s:%d: expected NAME = VALUE", path, bad_line);
  for (const auto& [name, value] : assignments) {
    const std::string error = cfg_check_value(name, value);
    msg_require(error.empty(), "%s: %s", path, error);
  }
  std::vector<std::string> unknown_names;
  for (const auto& [name, value] : assignments) {
    if (cfg_is_known(name)) {
      cfg_set_value(name, value);
    } else if (std::ranges::count(unknown_names, name) == 0) {
      unknown_names.push_back(name);
    }
  }
  return unknown_names;
}

std::span<const std::string_view> cfg_get_known_names() { return KNOWN_NAMES; }

bool cfg_is_known(std::string_view name) { return find_known(name) != nullptr; }

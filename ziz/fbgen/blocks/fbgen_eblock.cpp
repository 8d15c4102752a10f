#include "blocks/fbgen_eblock.h"

#include "util/fbgen_module.h"

FBGEN_MODULE("fbgen_eblock");

namespace {

using TYPE_NAMES = std::span<const std::string_view>;

// The sector types of the outer arrays are simply numbered.
constexpr std::string_view NUMBERS[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
constexpr TYPE_NAMES s_aib_types(NUMBERS, 10);
constexpr TYPE_NAMES s_io_types(NUMBERS, 6);
constexpr TYPE_NAMES s_uib_types(NUMBERS, 3);
constexpr TYPE_NAMES s_dib_types(NUMBERS, 1);
constexpr TYPE_NAMES s_esram_types(NUMBERS, 1);
constexpr TYPE_NAMES s_crypto_types(NUMBERS, 1);
constexpr TYPE_NAMES s_hnoc_types(NUMBERS, 1);
constexpr TYPE_NAMES s_cssm_types(NUMBERS, 1);

constexpr std::string_view s_se_sector_types[] = {"dummy", "cbssm"};

// clang-format off
constexpr std::string_view s_ov_sector_types[] = {
    "dummy", "cl", "f1", "f6", "fc", "ir", "jl", "kl", "kr", "lr", "mi", "pl", "pr", "rl", "yl", "g1", "pb", "ll",
    "f6_top", "lr_top", "rl_top", "ir_top", "jl_top", "f1_top", "ip", "mp", "f1prime", "f6prime", "irprime",
    "jlprime", "pbprime", "rlprime", "f1prime_top", "f6prime_top", "irprime_top", "jlprime_top", "rlprime_top"};

constexpr std::string_view s_bk_sector_types[] = {
    "dummy", "fs", "apls", "afs", "pls", "vpls", "vfs", "f7", "apl7", "af7", "pl7", "vpl7", "vf7", "ansfn", "anspln",
    "aqsfn", "arsfn", "nnmfn", "nnmpln", "nnnfn", "nnnpln", "nnsfn", "nnspln", "nqmfn", "nqnfn", "nqsfn", "nrmfn",
    "nrnfn", "nrsfn", "vnnfn", "vnnpln", "vnspln", "vqnfn", "vrnfn", "vrsfn", "ansplf", "ansff", "arsff", "nnsplf",
    "nnsff", "nrsff", "nnmplf", "nnmff", "nrmff", "nnnplf", "nnnff", "nrnff", "vnnplf", "vnnff", "vrnff", "aplf",
    "aff", "plf", "ff", "vplf", "vff", "anxfv", "nnxfv", "vnxfv", "anxplv", "nnxplv", "vnxplv", "bnxplv", "anxfx",
    "nnxfx", "vnxfx", "anxplx", "nnxplx", "vnxplx"};
// clang-format on

struct FAMILY_SECTORS {
  NPCF_FAMILY_TYPE family;
  NPCF_FAMILY_TYPE sector_family;
  TYPE_NAMES types;
};

constexpr FAMILY_SECTORS CORE_SECTORS[] = {
    {NPCF_FAMILY_ORVIK, NPCF_FAMILY_ORVIK_SECTOR, s_ov_sector_types},
    {NPCF_FAMILY_BRISMARK, NPCF_FAMILY_BRISMARK_SECTOR, s_bk_sector_types},
    {NPCF_FAMILY_SELVANE, NPCF_FAMILY_SELVANE_SECTOR, s_se_sector_types},
};

}  // namespace

std::map<std::string, TYPE_NAMES, std::less<>> FBGEN_EBLOCK::s_npcf_map;

FBGEN_EBLOCK::FBGEN_EBLOCK(std::uint32_t block_type, FBGEN_GEN* parent)
    : FBGEN_CONFIGURED_BLOCK(block_type, parent, s_module) {}

void FBGEN_EBLOCK::init_static_data(NPCF_FAMILY_TYPE family) {
  for (const FAMILY_SECTORS& sectors : CORE_SECTORS) {
    if (family == sectors.family || family == sectors.sector_family) {
      s_npcf_map["sector_"] = sectors.types;
    }
  }
  s_npcf_map.insert({
      {"aib_", s_aib_types},
      {"io_", s_io_types},
      {"dib_", s_dib_types},
      {"uib_", s_uib_types},
      {"esram_", s_esram_types},
      {"crypto_", s_crypto_types},
      {"hnoc_", s_hnoc_types},
      {"cssm_", s_cssm_types},
  });
}

std::string_view FBGEN_EBLOCK::get_npcf_mapped_name(std::string_view prefix, std::uint32_t type) {
  const auto table = s_npcf_map.find(prefix);
  return table != s_npcf_map.end() && type < table->second.size() ? table->second[type] : std::string_view("");
}

void FBGEN_EBLOCK::create_sectors(std::uint32_t x_count, std::uint32_t y_count) {
  FBGEN_ASSERT(x_count > 0 && y_count > 0, "m_XSectorCount > 0 && m_YSectorCount > 0");
  std::vector<std::unique_ptr<FBGEN_MBLOCK>> sectors;
  for (std::uint32_t y = 0; y < y_count; ++y) {
    for (std::uint32_t x = 0; x < x_count; ++x) {
      sectors.push_back(std::make_unique<FBGEN_MBLOCK>(x, y, this));
    }
  }
  m_sectors = std::move(sectors);
  m_XSectorCount = x_count;
  m_YSectorCount = y_count;
}

FBGEN_MBLOCK* FBGEN_EBLOCK::get_sector(std::uint32_t x, std::uint32_t y) const {
  return x < m_XSectorCount && y < m_YSectorCount ? m_sectors[std::size_t{y} * m_XSectorCount + x].get() : nullptr;
}

std::string FBGEN_EBLOCK::describe_bad_access(NPCF_ARGUMENT_TYPE, std::uint32_t, std::uint32_t) const {
  return "index < uint_arg_list.size() && offset < arg_width";
}

bool FBGEN_EBLOCK::arg_exists(const std::string& name) const {
  return msg_guard([&] { return config().get_arg(argument_named(name)) != nullptr; });
}

std::uint32_t FBGEN_EBLOCK::get_arg_depth(const std::string& name, std::uint32_t& width) const {
  return msg_guard([&] {
    const NPCF_ARG* arg = config().get_arg(argument_named(name));
    if (arg != nullptr) {
      width = arg->width;
    }
    return static_cast<std::uint32_t>(NPCF_MANAGER::get_uint_arg_list(arg).size());
  });
}

bool FBGEN_EBLOCK::process(bool) {
  return msg_guard([&] {
    for (std::size_t i = 0; i < m_sectors.size(); ++i) {
      msg_vdebug(MSG_D_MED, "Processing sector %zu %zu", i % m_XSectorCount, i / m_XSectorCount);
      if (!m_sectors[i]->generator()->do_all_blocks()) {
        return false;
      }
    }
    return true;
  });
}

void FBGEN_EBLOCK::reset_process() {
  for (const auto& sector : m_sectors) {
    sector->generator()->reset_all_blocks();
  }
}

void FBGEN_EBLOCK::register_2d_engine() {
  for (const auto& sector : m_sectors) {
    sector->generator()->register_all_blocks_2d_engine();
  }
}

void FBGEN_EBLOCK::dump_expected_data(const std::string& path) {
  const MSG_CALL_SCOPE scope;  // so that a sector's failure is thrown, not answered
  for (std::uint32_t x = 0; x < m_XSectorCount; ++x) {
    for (std::uint32_t y = 0; y < m_YSectorCount; ++y) {
      get_sector(x, y)->generator()->dump_expected_data(path + MORVIK::fmt_sprintf("X%dY%d", x, y));
    }
  }
}

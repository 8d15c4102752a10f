// The name tables, and the look-ups in them.
#include <array>
#include <cstddef>
#include <unordered_map>

#include "npcf_manager.h"
#include "ziz_enums.h"

namespace {

constexpr std::string_view SEPARATOR = ", ";

// Every enumerator but the end marker has a name, so there are as many names as separators.
constexpr std::size_t count_names(std::string_view enumerators) {
  std::size_t count = 0;
  for (const char c : enumerators) {
    count += c == SEPARATOR.front() ? 1 : 0;
  }
  return count;
}

template <std::size_t COUNT>
constexpr std::array<std::string_view, COUNT> cut_names(std::string_view enumerators) {
  const std::size_t prefix = enumerators.find("NONE");
  std::array<std::string_view, COUNT> names{""};
  for (std::size_t i = 1; i < COUNT; ++i) {
    enumerators.remove_prefix(enumerators.find(SEPARATOR) + SEPARATOR.size() + prefix);
    names[i] = enumerators.substr(0, enumerators.find(SEPARATOR));
  }
  return names;
}

}  // namespace

#define DEFINE_NAMES(TYPE)                                                                             \
  static constexpr auto TYPE##_TABLE = cut_names<count_names(TYPE##_ENUMERATORS)>(TYPE##_ENUMERATORS); \
  constinit const std::span<const std::string_view> TYPE##_NAMES = TYPE##_TABLE

DEFINE_NAMES(NPCF_FAMILY_TYPE);
DEFINE_NAMES(NPCF_DEVICE_TYPE);
DEFINE_NAMES(NPCF_BLOCK_TYPE);
DEFINE_NAMES(NPCF_DYN_DATA_TYPE);
DEFINE_NAMES(NPCF_OB_DATA_TYPE);
DEFINE_NAMES(NPCF_FRAME_TYPE);
DEFINE_NAMES(NPCF_PARAMETER_TYPE);
DEFINE_NAMES(NPCF_INSTRUCTION_TYPE);
DEFINE_NAMES(NPCF_ARGUMENT_TYPE);
DEFINE_NAMES(NPCF_RBA_CRAM_TYPE);
DEFINE_NAMES(NPCF_RBA_CFF_TYPE);
DEFINE_NAMES(ZIZ_RBA_TYPE);
DEFINE_NAMES(ZIZ_FLASH_BLOCK_TYPE);
DEFINE_NAMES(ZIZ_ICB_TYPE);
DEFINE_NAMES(ZIZ_BITASM_GENERIC_ENUM_TYPE);

namespace {

constexpr std::array<std::span<const std::string_view>, NPCF_ENUM_TYPE_MAX> TABLES{
    NPCF_FAMILY_TYPE_TABLE,   NPCF_DEVICE_TYPE_TABLE,   NPCF_BLOCK_TYPE_TABLE,     NPCF_DYN_DATA_TYPE_TABLE,
    NPCF_OB_DATA_TYPE_TABLE,  NPCF_FRAME_TYPE_TABLE,    NPCF_PARAMETER_TYPE_TABLE, NPCF_INSTRUCTION_TYPE_TABLE,
    NPCF_ARGUMENT_TYPE_TABLE, NPCF_RBA_CRAM_TYPE_TABLE, NPCF_RBA_CFF_TYPE_TABLE,
};

using VALUE_BY_NAME = std::unordered_map<std::string_view, std::uint32_t>;

std::array<VALUE_BY_NAME, NPCF_ENUM_TYPE_MAX> index_tables() {
  std::array<VALUE_BY_NAME, NPCF_ENUM_TYPE_MAX> indexes;
  for (std::size_t kind = 0; kind < TABLES.size(); ++kind) {
    for (std::uint32_t value = 0; value < TABLES[kind].size(); ++value) {
      indexes[kind].emplace(TABLES[kind][value], value);
    }
  }
  return indexes;
}

}  // namespace

bool NPCF_MANAGER::check_type_name_supported(NPCF_ENUM_TYPE kind, std::string_view name, std::uint32_t* value) {
  static const auto s_indexes = index_tables();
  if (kind >= NPCF_ENUM_TYPE_MAX) {
    return false;
  }
  const auto found = s_indexes[kind].find(name);
  if (found == s_indexes[kind].end()) {
    return false;
  }
  if (value != nullptr) {
    *value = found->second;
  }
  return true;
}

bool NPCF_MANAGER::check_type_enum_supported(NPCF_ENUM_TYPE kind, std::uint32_t value, std::string* name) {
  if (kind >= NPCF_ENUM_TYPE_MAX || value >= TABLES[kind].size()) {
    return false;
  }
  if (name != nullptr) {
    *name = TABLES[kind][value];
  }
  return true;
}

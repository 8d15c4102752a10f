/*
 * Answers a block's configuration word width from the generator that owns it, and its type's name
 * from a table, each with a fallback.
 */
#include "blocks/fbgen_block.h"

#include "blocks/fbgen_gen.h"
#include "cvtl_bits.h"
#include "util/fbgen_module.h"

FBGEN_MODULE("fbgen_block");

namespace {

constexpr std::uint32_t DEFAULT_CONFIG_DATA_WIDTH = 32;

}  // namespace

std::uint32_t FBGEN_BLOCK::get_config_data_width() const {
  return m_parent == nullptr ? DEFAULT_CONFIG_DATA_WIDTH : m_parent->get_config_data_width();
}

// Follows the width above, so a block without a generator answers for 32 bits.
std::uint32_t FBGEN_BLOCK::get_config_data_bytes() const { return cvtl_bytes_for_bits(get_config_data_width()); }

std::string_view FBGEN_BLOCK::type_name() const {
  // The block factory takes any number for a type.
  return m_block_type < NPCF_BLOCK_MAX ? NPCF_BLOCK_TYPE_NAMES[m_block_type] : std::string_view("");
}

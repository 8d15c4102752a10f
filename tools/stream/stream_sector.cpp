/*
 * Builds a sector's record from its array's block, whose CNOC addresses are listed row by row.
 */
#include "stream_sector.h"

STREAM_SECTOR stream_sector(FBGEN_IGEN& gen, const std::string& array, std::uint32_t x, std::uint32_t y) {
  const FBGEN_IBLOCK* block = gen.get_block(array, false);
  if (block == nullptr) {
    return {};
  }
  // With an ARRAY_COUNT of 8, x 3 and y 2 give index 19.
  const std::uint32_t index = y * block->get_param_value("ARRAY_COUNT", 0) + x;
  return {.m_block = gen.get_meta_block(array, x, y),
          .m_cnoc_x = block->get_arg_value("CNOC_ADDRESSES", index, 0),
          .m_cnoc_y = block->get_arg_value("CNOC_ADDRESSES", index, 1)};
}

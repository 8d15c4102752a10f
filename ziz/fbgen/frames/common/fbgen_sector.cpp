#include "frames/common/fbgen_sector.h"

#include "util/fbgen_module.h"
#include "util/fbgen_util.h"

FBGEN_MODULE("fbgen_frame_mgr");

namespace {

constexpr std::uint32_t CNOC_SOURCE = 0;
constexpr std::uint32_t CNOC_WRITE_MESSAGE = 0;

FBGEN_EBLOCK* find_array(const FBGEN_BLOCK& block) {
  const FBGEN_MBLOCK* sector = block.get_parent()->get_mblock();
  return sector == nullptr ? nullptr : dynamic_cast<FBGEN_EBLOCK*>(sector->eblock());
}

}  // namespace

FBGEN_MBLOCK& fbgen_sector_of(const FBGEN_BLOCK& block) {
  FBGEN_ASSERT(find_array(block) != nullptr, "eblock != nullptr");
  return *block.get_parent()->get_mblock();
}

FBGEN_EBLOCK& fbgen_array_of(const FBGEN_BLOCK& block) {
  FBGEN_EBLOCK* array = find_array(block);
  FBGEN_ASSERT(array != nullptr, "eblock != nullptr");
  return *array;
}

FBGEN_PACKET_HEADERS fbgen_array_headers(const FBGEN_BLOCK& block) {
  const FBGEN_EBLOCK& array = fbgen_array_of(block);
  FBGEN_ASSERT(array.get_parent() != nullptr, "egen != nullptr");
  FBGEN_PACKET_HEADERS headers(*array.get_parent());
  FBGEN_ASSERT(headers.found(), "m_cnt_blk != nullptr && m_cnoc_blk != nullptr");
  return headers;
}

void fbgen_list_2d_engine(const FBGEN_DBLOCK& block) {
  const FBGEN_EBLOCK* array = find_array(block);
  if (block.get_2d_engine() != nullptr && array != nullptr) {
    FBGEN_ASSERT(array->get_parent() != nullptr, "egen != nullptr");
    array->get_parent()->add_2d_engine(*block.get_2d_engine());
  }
}

FBGEN_PACKET_HEADERS::FBGEN_PACKET_HEADERS(const FBGEN_GEN& gen)
    : m_cnoc_blk(gen.find_block_as<FBGEN_SBLOCK>(NPCF_BLOCK_CNOC_HEADER)),
      m_cnt_blk(gen.find_block_as<FBGEN_SBLOCK>(NPCF_BLOCK_CNT_HEADER)) {}

void FBGEN_PACKET_HEADERS::write(const FBGEN_MBLOCK& sector, const FBGEN_CNT_WRITE& packet, std::uint8_t* dest) const {
  FBGEN_UTIL::WriteCnocBlock(m_cnoc_blk, CNOC_SOURCE, packet.cnoc_length, CNOC_WRITE_MESSAGE, sector.cnoc_x(),
                             sector.cnoc_y(), dest);
  FBGEN_UTIL::WriteCntBlock(m_cnt_blk, packet.operation, packet.cnt_length, packet.areg, packet.offset, 0,
                            dest + cnoc_size());
}

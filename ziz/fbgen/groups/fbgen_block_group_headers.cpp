/*
 * Builds the packet headers of a descriptor by letting FBGEN_UTIL fill in a block's fields and
 * then loading the bytes as one integer. The constructor clones the three blocks that are written
 * to, looks up the others just for their sizes, and checks the sizes against the structs and
 * constants of the descriptor. The later calls rely on those checks and share the clones, which
 * they rewrite, so the returned integer is the result and one object cannot serve two calls at the
 * same time.
 */
#include "groups/fbgen_block_group_headers.h"

#include "groups/fbgen_block_group_descriptor.h"
#include "util/fbgen_module.h"
#include "util/fbgen_util.h"

FBGEN_MODULE("fbgen_block_group");

namespace {

constexpr std::uint32_t ERAM_WRITE_COMMAND = 1;
constexpr std::uint32_t ERAM_BLOCK_WORDS = 0x200;

// `name` is what the reports call the block.
std::uint32_t size_of(const FBGEN_SBLOCK* block, const char* name) {
  FBGEN_ASSERT(block != nullptr, "%s != nullptr", name);
  return block->get_block_size();
}

std::uint32_t header_size_of(const FBGEN_SBLOCK* block, const char* name) {
  const std::uint32_t size = size_of(block, name);
  FBGEN_ASSERT(size > 0, "%s_size > 0", name);
  return size;
}

template <typename IMAGE>
IMAGE image_of(const FBGEN_SBLOCK& block) {
  // Starts as zeros because a block may be shorter than the integer, as the ERAM header may be;
  // the missing bytes then read as zero. A longer block would overrun the array, which the size
  // checks of the constructor rule out.
  std::array<std::uint8_t, sizeof(IMAGE)> bytes{};
  block.read_block_data(bytes.data());
  return cvtl_load<IMAGE>(bytes.data());
}

}  // namespace

FBGEN_GROUP_HEADERS::FBGEN_GROUP_HEADERS(FBGEN_GEN& gen)
    : m_cnoc_blk(gen.clone_block(NPCF_BLOCK_CNOC_HEADER)),
      m_cnt_blk(gen.clone_block(NPCF_BLOCK_CNT_HEADER)),
      m_eram_hdr_blk(gen.clone_block(NPCF_BLOCK_ERAM_HEADER)) {
  const auto find = [&](NPCF_BLOCK_TYPE type) { return gen.find_block_as<FBGEN_SBLOCK>(type); };
  const std::uint32_t action_hdr_size = header_size_of(find(NPCF_BLOCK_ACTION_HDR), "m_action_hdr_blk");
  const std::uint32_t cnoc_size = header_size_of(m_cnoc_blk.get(), "m_cnoc_blk");
  const std::uint32_t cnt_size = header_size_of(m_cnt_blk.get(), "m_cnt_blk");
  const std::uint32_t eram_hdr_size = header_size_of(m_eram_hdr_blk.get(), "m_eram_hdr_blk");
  // A size of zero needs no test of its own for the action and the half, as the comparisons with
  // their structs refuse it.
  const std::uint32_t action_size = size_of(find(NPCF_BLOCK_SECTOR_GROUP_ACTION), "m_sector_grp_action_blk");
  const std::uint32_t half_size = size_of(find(NPCF_BLOCK_SECTOR_GROUP_HALF), "m_sector_grp_half_block");
  m_record_size = size_of(find(NPCF_BLOCK_DC_THREAD_PARAMS), "m_sector_grp_dc_params");

  FBGEN_ASSERT(action_hdr_size == sizeof(FBGEN_ACTION_HEADER), "m_action_hdr_blk_size == 8");
  // Together with the next check this fixes the CNT header at 12 - 4 = 8 bytes, which is what
  // cnt() loads.
  FBGEN_ASSERT(cnoc_size + cnt_size == PACKET_HEADER_BYTES, "result == CNOC_SEND_ACTION_SIZE");
  FBGEN_ASSERT(cnoc_size == sizeof(std::uint32_t), "m_cnoc_blk_size == 4");
  FBGEN_ASSERT(eram_hdr_size <= sizeof(std::uint64_t), "m_eram_hdr_blk_size <= 8");
  FBGEN_ASSERT(action_size == sizeof(FBGEN_SECTOR_GROUP_ACTION), "m_sector_grp_action_blk->get_block_size() == 16");
  FBGEN_ASSERT(half_size == sizeof(FBGEN_SECTOR_GROUP_HALF), "m_sector_grp_half_block->get_block_size() == 12");
}

std::uint32_t FBGEN_GROUP_HEADERS::cnoc(FBGEN_CNOC_ADDRESS address, std::uint32_t words, FBGEN_CNOC_MESSAGE message) {
  FBGEN_UTIL::WriteCnocBlock(m_cnoc_blk.get(), 0, words, static_cast<std::uint32_t>(message), address.x, address.y,
                             nullptr);
  return image_of<std::uint32_t>(*m_cnoc_blk);
}

std::uint32_t FBGEN_GROUP_HEADERS::cnoc_over(std::uint32_t word, FBGEN_CNOC_ADDRESS address) {
  std::array<std::uint8_t, sizeof word> bytes{};
  cvtl_store<std::uint32_t>(bytes.data(), word);
  // Here the fields go into the caller's bytes instead of the block, so the result is loaded from
  // `bytes` and not through image_of().
  FBGEN_UTIL::WriteCnocBlock(m_cnoc_blk.get(), 0, 0, static_cast<std::uint32_t>(FBGEN_CNOC_MESSAGE::UNICAST), address.x,
                             address.y, bytes.data());
  return cvtl_load<std::uint32_t>(bytes.data());
}

std::uint64_t FBGEN_GROUP_HEADERS::cnt(FBGEN_CNT_OP op, FBGEN_CNT_AREA area, std::uint32_t offset) {
  FBGEN_UTIL::WriteCntBlock(m_cnt_blk.get(), static_cast<std::uint32_t>(op), 0, static_cast<std::uint32_t>(area),
                            offset, 0, nullptr);
  return image_of<std::uint64_t>(*m_cnt_blk);
}

std::uint64_t FBGEN_GROUP_HEADERS::eram(std::uint32_t column) {
  FBGEN_UTIL::WriteEramHdrBlock(m_eram_hdr_blk.get(), column, ERAM_WRITE_COMMAND, ERAM_BLOCK_WORDS, 0, nullptr);
  return image_of<std::uint64_t>(*m_eram_hdr_blk);
}

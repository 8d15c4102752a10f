/*
 * Sends in-memory pieces through a top bitstream into a file and reads that file back; for the
 * opposite direction, it joins the bytes of one route from decoded blocks.
 */
#include "written_stream.h"

#include <gtest/gtest.h>

namespace {

constexpr std::size_t SHA256_BYTES = 32;

}  // namespace

BYTES write_hashed_stream(TEST_GENERATOR& gen, const std::vector<ROUTED_PIECE>& pieces, BYTES& root) {
  const std::unique_ptr<FBGEN_ITOP_BITSTREAM> top(gen->create_top_bitstream());
  for (const ROUTED_PIECE& piece : pieces) {
    BYTES& bytes = *piece.m_bytes;
    for (std::size_t at = 0; at < bytes.size(); at += STREAM_BLOCK_BYTES) {
      // The last chunk takes what remains: 5000 bytes go in as 4096 and then 904, and an empty
      // piece adds nothing.
      const auto size = static_cast<std::uint32_t>(std::min<std::size_t>(STREAM_BLOCK_BYTES, bytes.size() - at));
      EXPECT_NE(top->add_bitfield(bytes.data() + at, size, piece.m_route, true, true), 0U);
    }
  }
  EXPECT_FALSE(
      top->merge_by_routing(STREAM_BLOCK_BYTES, 0, top->get_bitfield_count() - 1, true, FBGEN_SHA_256).empty());
  // The hash call gets only a bare pointer, so the 32 bytes must exist before it.
  root.resize(SHA256_BYTES);
  EXPECT_TRUE(top->insert_block_hash_to_address(0, STREAM_BLOCK_BYTES, FBGEN_SHA_256, root.data()));
  const std::string path = gen.folder().path("stream.rbf");
  EXPECT_EQ(top->write_to_file(path, FBGEN_OUTPUT_RBF, 0, top->get_bitfield_count() - 1, false), 1U);
  const std::string written = read_file(path);
  return {written.begin(), written.end()};
}

BYTES route_bytes(const std::vector<ROUTED_BLOCK>& blocks, FBGEN_OV_BLOCK_ROUTING route) {
  BYTES bytes;
  for (const ROUTED_BLOCK& routed : blocks) {
    // Matching blocks keep their order in the list; a route without blocks gives an empty result.
    if (routed.m_route == route) {
      bytes.insert(bytes.end(), routed.m_bytes.begin(), routed.m_bytes.end());
    }
  }
  return bytes;
}

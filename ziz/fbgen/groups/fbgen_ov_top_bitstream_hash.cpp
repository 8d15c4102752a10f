// The hash chain. A hash block stands in front of the blocks that it covers, and its last digest is that of the next
// hash block, so the digest of the first one vouches for the whole stream. Hash blocks also tell the device the routes
// of the blocks to come, which it keeps in a queue.
#include <algorithm>

#include "cvtl_bits.h"
#include "groups/fbgen_ov_top_bitstream.h"
#include "util/fbgen_module.h"

FBGEN_MODULE("fbgen_ov_top_bitstream");

namespace {

using OV_BITFIELD = FBGEN_OV_TOP_BITSTREAM::OV_BITFIELD;
using BITFIELDS = FBGEN_OV_TOP_BITSTREAM::BITFIELDS;

// A hash block: this header, the digests, and the route table.
struct HASH_HEADER {
  std::uint32_t action;
  std::uint32_t action_size;
  std::uint32_t digests;
  std::uint32_t routes;
};

constexpr std::uint32_t HASH_ACTION = 1;
constexpr std::uint32_t DIGEST_AREA_BYTES = 4032;  // 126 digests of SHA-256, or 84 of SHA-384
constexpr std::uint32_t MAX_ROUTES_PER_BLOCK = 192;
constexpr std::uint32_t ROUTE_QUEUE_DEPTH = 240;
constexpr std::uint32_t ROUTE_BITS = 2;
constexpr std::uint32_t ROUTES_PER_BYTE = 4;
constexpr std::uint32_t ROUTES_PER_WORD = 16;

// One hash block and the bitfields up to the next. Positions are those before any insertion.
struct LINK {
  std::uint32_t start = 0;
  std::uint32_t hashed = 0;
  std::uint32_t non_hashed = 0;
  bool chained = false;
  std::uint32_t routes_before = 0;  // how many routes the earlier links had room for
  std::uint32_t routes = 0;

  std::uint32_t end() const { return start + hashed + non_hashed; }

  HASH_HEADER header(std::uint32_t digest_size) const {
    const std::uint32_t digests = hashed + (chained ? 1 : 0);
    const std::size_t table_bytes = cvtl_ceil_div(routes, ROUTES_PER_WORD) * sizeof(std::uint32_t);
    return {HASH_ACTION, static_cast<std::uint32_t>(sizeof(HASH_HEADER) + digests * digest_size + table_bytes), digests,
            routes};
  }
};

// Takes bitfields until only the chain's digest slot is left and a hashed bitfield is still to come.
LINK walk_link(const BITFIELDS& list, std::uint32_t start, std::uint32_t digests_per_block) {
  LINK link{.start = start};
  while (link.end() < list.size() && !link.chained) {
    if (list[link.end()].hashed) {
      ++link.hashed;
      link.chained = link.hashed == digests_per_block - 1 &&
                     std::any_of(list.begin() + link.end(), list.end(), [](const auto& next) { return next.hashed; });
    } else {
      ++link.non_hashed;
    }
  }
  return link;
}

// Cuts the list into links, and gives each as many routes as the device's queue has room for.
std::vector<LINK> walk_chain(const BITFIELDS& list, const FBGEN_MERGED_RANGE& range, std::uint32_t digests_per_block) {
  std::vector<LINK> links;
  std::uint32_t given = 0;
  std::uint32_t queued = 0;
  do {
    const std::uint32_t start = links.empty() ? range.first : links.back().end();
    msg_vdebug(MSG_D_MED,
               "Start insert hash function at init index %d, start index %d for %d blocks, %x hash block index and %x "
               "routes info\n  ",
               range.first, start, range.count, static_cast<unsigned>(links.size()), (queued << 16) + given);
    LINK& link = links.emplace_back(walk_link(list, start, digests_per_block));
    link.routes_before = given;
    link.routes = std::min(ROUTE_QUEUE_DEPTH - queued, MAX_ROUTES_PER_BLOCK);
    if (link.chained) {
      link.routes -= link.routes % ROUTES_PER_WORD;
    }
    const std::uint32_t used = link.hashed + link.non_hashed + 1;
    msg_require(queued + link.routes > used, "routes_in_queue > (num_hashed_blocks + non_hashed + 1)");
    queued += link.routes - used;
    msg_vdebug(MSG_D_MED, "\t Non hashed:%d, hashed:%d\n", link.non_hashed, link.hashed);
    msg_vdebug(MSG_D_MED, "\t Routable blocks: %d, pre routes: %d, routes_in_queue: %d\n", link.routes, given, queued);
    given += link.routes;
  } while (links.back().chained);
  return links;
}

// Only the merged range and the hash blocks after the first are routed; the last links may have room for more.
void trim_routes(std::vector<LINK>& links, const FBGEN_MERGED_RANGE& range) {
  const auto routed = static_cast<std::uint32_t>(range.count + links.size() - 1);
  for (LINK& link : links) {
    link.routes = std::min(link.routes, routed - std::min(routed, link.routes_before));
  }
}

// `list` holds the hash blocks already: that of this link at `position`, and the finished next one.
void fill_hash_block(const BITFIELDS& list, std::uint32_t position, const LINK& link, const FBGEN_MERGED_RANGE& range,
                     FBGEN_SHA_MODE mode) {
  const HASH_HEADER header = link.header(fbgen_digest_size(mode));
  std::uint8_t* out = list[position].data;
  std::memcpy(out, &header, sizeof header);
  out += sizeof header;

  for (std::uint32_t digests = 0; digests < header.digests;) {
    const OV_BITFIELD& covered = list[++position];
    if (covered.hashed) {
      out = std::ranges::copy(covered.digest(range.block_size, mode), out).out;
      ++digests;
    }
  }

  const std::uint32_t first_routed = range.first + 1 + link.routes_before;
  for (std::uint32_t i = 0; i < link.routes; ++i) {
    const auto route = list[first_routed + i].routing & cvtl_low_mask(ROUTE_BITS);
    out[i / ROUTES_PER_BYTE] |= static_cast<std::uint8_t>(route << (ROUTE_BITS * (i % ROUTES_PER_BYTE)));
  }
}

}  // namespace

std::vector<std::uint32_t> insert_hash_blocks_to_list(BITFIELDS& list, FBGEN_OV_TOP_BITSTREAM::BLOCKS& blocks,
                                                      const FBGEN_MERGED_RANGE& range, FBGEN_SHA_MODE mode) {
  const std::uint32_t digest_size = fbgen_digest_size(mode);
  std::vector<LINK> links = walk_chain(list, range, DIGEST_AREA_BYTES / digest_size);
  if (links.front().hashed == 0) {
    return {};
  }
  trim_routes(links, range);
  for (const LINK& link : links) {
    msg_require(link.header(digest_size).action_size <= range.block_size, "action_size <= block_size");
  }

  BITFIELDS chained(list.begin(), list.begin() + range.first);
  for (const LINK& link : links) {
    chained.push_back({FBGEN_OV_ROUTE_HASH, blocks.emplace_back(range.block_size).data(), range.block_size, true});
    chained.insert(chained.end(), list.begin() + link.start, list.begin() + link.end());
  }
  list = std::move(chained);

  std::vector<std::uint32_t> positions;
  for (auto depth = static_cast<std::uint32_t>(links.size()); depth-- > 0;) {
    fill_hash_block(list, links[depth].start + depth, links[depth], range, mode);
    positions.push_back(links[depth].start);
  }
  return positions;
}

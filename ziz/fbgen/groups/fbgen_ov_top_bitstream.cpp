#include "groups/fbgen_ov_top_bitstream.h"

#include <algorithm>
#include <optional>

#include "groups/fbgen_group_factory.h"
#include "util/fbgen_module.h"
#include "util/fbgen_util.h"

FBGEN_MODULE("fbgen_ov_top_bitstream");

namespace {

using OV_BITFIELD = FBGEN_OV_TOP_BITSTREAM::OV_BITFIELD;

// Appends bitfields to a list as whole blocks. A bitfield is never split.
class PACKER {
 public:
  PACKER(FBGEN_OV_TOP_BITSTREAM::BITFIELDS& list, FBGEN_OV_TOP_BITSTREAM::BLOCKS& blocks, std::uint32_t block_size)
      : m_list(list), m_blocks(blocks), m_block_size(block_size) {}

  void add(const OV_BITFIELD& bitfield) {
    msg_require(bitfield.size <= m_block_size, "A bitfield of %d bytes does not fit a block of %d bytes", bitfield.size,
                m_block_size);
    if (!fits_open_block(bitfield)) {
      if (bitfield.size == m_block_size) {
        m_list.push_back(bitfield);
        m_fill.reset();
        return;
      }
      m_list.push_back({bitfield.routing, m_blocks.emplace_back(m_block_size).data(), m_block_size, bitfield.hashed});
      m_fill = 0;
    }
    std::ranges::copy(bitfield.bytes(), m_list.back().data + *m_fill);
    *m_fill += bitfield.size;
    if (*m_fill == m_block_size) {
      m_fill.reset();
    }
  }

 private:
  bool fits_open_block(const OV_BITFIELD& bitfield) const {
    return m_fill && bitfield.routing == m_list.back().routing && bitfield.hashed == m_list.back().hashed &&
           bitfield.size <= m_block_size - *m_fill;
  }

  FBGEN_OV_TOP_BITSTREAM::BITFIELDS& m_list;
  FBGEN_OV_TOP_BITSTREAM::BLOCKS& m_blocks;
  std::uint32_t m_block_size;
  std::optional<std::uint32_t> m_fill;  // of the list's last block, while that is open
};

}  // namespace

std::unique_ptr<FBGEN_ITOP_BITSTREAM> fbgen_make_top_bitstream() { return std::make_unique<FBGEN_OV_TOP_BITSTREAM>(); }

std::span<const std::uint8_t> OV_BITFIELD::bytes() const {
  FBGEN_ASSERT(data != nullptr || size == 0, "blk_data != nullptr");
  return {data, size};
}

std::vector<std::uint8_t> OV_BITFIELD::digest(std::uint32_t length, FBGEN_SHA_MODE mode) const {
  FBGEN_ASSERT(data != nullptr, "blk_data != nullptr");
  if (length <= size) {
    return ZIZ_COMMON::get_block_sha(data, length, fbgen_digest_size(mode));
  }
  std::vector<std::uint8_t> padded(length);
  std::ranges::copy(bytes(), padded.begin());
  return ZIZ_COMMON::get_block_sha(padded.data(), length, fbgen_digest_size(mode));
}

std::uint32_t FBGEN_OV_TOP_BITSTREAM::add_bitfield(std::uint8_t* data, std::uint32_t size,
                                                   FBGEN_OV_BLOCK_ROUTING routing, bool at_end, bool hashed) {
  m_BitFieldList.insert(at_end ? m_BitFieldList.end() : m_BitFieldList.begin(), {routing, data, size, hashed});
  return get_bitfield_count();
}

std::vector<std::uint32_t> FBGEN_OV_TOP_BITSTREAM::merge_by_routing(std::uint32_t block_size, std::uint32_t first,
                                                                    std::uint32_t last, bool add_hash,
                                                                    FBGEN_SHA_MODE mode) {
  return msg_guard([&] {
    std::vector<std::uint32_t> hash_positions;
    if (last < first || last >= get_bitfield_count()) {
      return hash_positions;
    }
    BITFIELDS merged(m_BitFieldList.begin(), m_BitFieldList.begin() + first);
    BLOCKS blocks;
    PACKER packer(merged, blocks, block_size);
    for (std::uint32_t index = first; index <= last; ++index) {
      packer.add(m_BitFieldList[index]);
    }
    const FBGEN_MERGED_RANGE range{first, static_cast<std::uint32_t>(merged.size()) - first, block_size};
    merged.insert(merged.end(), m_BitFieldList.begin() + last + 1, m_BitFieldList.end());
    if (add_hash) {
      hash_positions = insert_hash_blocks_to_list(merged, blocks, range, mode);
    }

    m_BitFieldList = std::move(merged);
    m_blocks.splice(m_blocks.end(), blocks);
    return hash_positions;
  });
}

bool FBGEN_OV_TOP_BITSTREAM::insert_block_hash_to_address(std::uint32_t index, std::uint32_t size, FBGEN_SHA_MODE mode,
                                                          std::uint8_t* dest) const {
  return msg_guard([&] {
    msg_require(index < get_bitfield_count(), "block_idx < m_BitFieldList.size()");
    FBGEN_ASSERT(dest != nullptr, "hash_ptr != nullptr");
    std::ranges::copy(m_BitFieldList[index].digest(size, mode), dest);
  });
}

std::uint32_t FBGEN_OV_TOP_BITSTREAM::get_bitfield_count() const {
  return static_cast<std::uint32_t>(m_BitFieldList.size());
}

std::uint32_t FBGEN_OV_TOP_BITSTREAM::get_bitfield_size(std::uint32_t index) const {
  return index < get_bitfield_count() ? m_BitFieldList[index].size : 0;
}

std::uint8_t* FBGEN_OV_TOP_BITSTREAM::get_bitfield_data(std::uint32_t index) const {
  return index < get_bitfield_count() ? m_BitFieldList[index].data : nullptr;
}

std::uint32_t FBGEN_OV_TOP_BITSTREAM::write_to_file(const std::string& path, FBGEN_OUTPUT_FORMAT format,
                                                    std::uint32_t first, std::uint32_t last, bool append) const {
  return msg_guard([&] {
    if (format == FBGEN_OUTPUT_DAT) {
      return FBGEN_UTIL::write_dat_top_bitstream(this, first, last, path, append);
    }
    msg_require(format == FBGEN_OUTPUT_RBF, "A bitstream cannot be written in output format %d",
                static_cast<std::uint32_t>(format));
    return FBGEN_UTIL::write_rbf_top_bitstream(this, first, last, path, append);
  });
}

std::vector<std::uint32_t> FBGEN_OV_TOP_BITSTREAM::get_bitfiled_routings(std::uint32_t first,
                                                                         std::uint32_t last) const {
  std::vector<std::uint32_t> routings;
  for (std::uint32_t index = first; index <= last && index < get_bitfield_count(); ++index) {
    routings.push_back(m_BitFieldList[index].routing);
  }
  return routings;
}

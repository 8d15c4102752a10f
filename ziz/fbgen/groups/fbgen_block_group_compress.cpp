// From a thread's raw stream to what the device inflates: codebook substitution, then raw deflate.
#include <algorithm>
#include <bitset>
#include <memory>
#include <optional>

#include <zlib.h>

#include "groups/fbgen_block_group_stream.h"
#include "npcf_manager.h"
#include "util/fbgen_module.h"
#include "util/fbgen_util.h"

FBGEN_MODULE("fbgen_block_group");

namespace {

// The device's inflater has a window of 8 KiB, knows the fixed Huffman code only, and reads past the stream's end.
constexpr int RAW_DEFLATE_WINDOW_BITS = -13;
constexpr int DEFLATE_MEMORY_LEVEL = 8;
constexpr std::size_t TRAILING_ZEROS = 8;

constexpr FBGEN_MSG_LEVEL ZLIB_DEBUG_LEVEL = 5;

// The code that is sent for each byte value. The fixed Huffman code is shorter for the low codes.
constexpr std::uint32_t CODEBOOK_ENTRIES = 256;
using CODEBOOK = std::array<std::uint8_t, CODEBOOK_ENTRIES>;

const NPCF_PARAMETER& find_literals(const FBGEN_BLOCK_CONFIG& config, std::uint32_t block_type) {
  if (const NPCF_PARAMETER* const common = config.get_param(NPCF_PARAMETER_GZIP_MORVIK_LITERALS)) {
    return *common;
  }
  const std::string name = "GZIP_MORVIK_LITERALS_" + std::string(NPCF_BLOCK_TYPE_NAMES[block_type]);
  const auto type = NPCF_MANAGER::find<NPCF_PARAMETER_TYPE>(NPCF_ENUM_TYPE_PARAMETER, name);
  FBGEN_ASSERT(type.has_value(), "Unrecognized parameter name: %s", name);
  const NPCF_PARAMETER* const param = config.get_param(*type);
  FBGEN_ASSERT(param != nullptr, "param != nullptr");
  return *param;
}

// The parameter is the device's decoding table; this is its inverse.
CODEBOOK copy_reversed_morvik_literals(const FBGEN_BLOCK_CONFIG& config, std::uint32_t block_type) {
  const NPCF_PARAMETER& literals = find_literals(config, block_type);
  FBGEN_ASSERT(literals.count <= CODEBOOK_ENTRIES, "%s param size (%d) can't be greater than buffer size (%d)",
               std::string(NPCF_PARAMETER_TYPE_NAMES[literals.type]), literals.count, CODEBOOK_ENTRIES);
  FBGEN_ASSERT(!literals.entries.empty(), "literals_data != nullptr");

  CODEBOOK codebook{};
  std::bitset<CODEBOOK_ENTRIES> seen;
  std::uint32_t code = 0;
  for (const NPCF_PARAMETER_ENTRY& literal : literals.entries) {
    FBGEN_ASSERT(literal.value < CODEBOOK_ENTRIES, "byte_val <= MAXBYTE");
    FBGEN_ASSERT(!seen[literal.value], "tmp_map.count(byte_val) == 0");
    seen[literal.value] = true;
    codebook[literal.value] = static_cast<std::uint8_t>(code++);
  }
  FBGEN_ASSERT(code == CODEBOOK_ENTRIES, "Unsupported literals size (%d) != %d", code, CODEBOOK_ENTRIES);
  return codebook;
}

std::optional<CODEBOOK> find_codebook(const FBGEN_GROUP_STATE& group, const FBGEN_DC_THREAD& thread) {
  const std::uint32_t block_type = thread.m_DBlocksArray.back()->block_type();
  if (group.params().codebook_enable == 0 || group.m_Gen->get_morvik_codebook_size(block_type) == 0) {
    return std::nullopt;
  }
  return copy_reversed_morvik_literals(sector_array_of(*group.m_Gen).config(), block_type);
}

std::vector<std::uint8_t> write_raw_stream(const FBGEN_GROUP_STATE& group, const FBGEN_DC_THREAD& thread) {
  FBGEN_STREAM_WRITER out(*group.m_Gen, thread);
  if (std::ranges::any_of(thread.m_DBlocksArray, [](const auto* block) { return is_se_related_block(*block); })) {
    get_override_compressed_data(out, group, thread);
  } else {
    write_frame_stream(out, group, thread);
  }
  return out.take();
}

bool succeeded(int status, const char* call) {
  if (status != Z_OK) {
    FBGEN_UTIL::print_error_msg("zlib_%s() failed with error: %d", call, status);
  }
  return status == Z_OK;
}

// At level 0 the lengths of the stored blocks depend on the room for output and on how the calls are split, so both
// must stay as they are.
std::optional<std::vector<std::uint8_t>> deflate_stream(std::span<std::uint8_t> raw, int level) {
  const std::size_t room = raw.size() * 12 / 10 + 16;
  const auto output = std::make_unique_for_overwrite<std::uint8_t[]>(room);

  FBGEN_UTIL::print_debug_msg(ZLIB_DEBUG_LEVEL, "zlib_version: %s\n", zlibVersion());
  z_stream stream{};
  if (!succeeded(deflateInit2(&stream, level, Z_DEFLATED, RAW_DEFLATE_WINDOW_BITS, DEFLATE_MEMORY_LEVEL, Z_FIXED),
                 "deflateInit2")) {
    return std::nullopt;
  }
  stream.next_in = raw.data();
  stream.avail_in = static_cast<uInt>(raw.size());
  stream.next_out = output.get();
  stream.avail_out = static_cast<uInt>(room);
  if (!succeeded(deflate(&stream, Z_NO_FLUSH), "deflate")) {
    deflateEnd(&stream);
    return std::nullopt;
  }
  const int status = deflate(&stream, Z_FINISH);
  FBGEN_ASSERT(status == Z_STREAM_END, "err == ZLIB_STREAM_END");

  std::vector<std::uint8_t> compressed(stream.total_out + TRAILING_ZEROS);
  std::copy_n(output.get(), stream.total_out, compressed.begin());
  if (!succeeded(deflateEnd(&stream), "deflateEnd")) {
    return std::nullopt;
  }
  return compressed;
}

}  // namespace

bool compress_thread(const FBGEN_GROUP_STATE& group, FBGEN_DC_THREAD& thread) {
  if (thread.m_DBlocksArray.empty()) {
    return true;
  }
  std::vector<std::uint8_t> raw = write_raw_stream(group, thread);
  if (const std::optional<CODEBOOK> codebook = find_codebook(group, thread)) {
    std::ranges::transform(raw, raw.begin(), [&](std::uint8_t byte) { return (*codebook)[byte]; });
  }
  auto compressed = deflate_stream(raw, group.params().comp_level0 != 0 ? Z_NO_COMPRESSION : Z_BEST_COMPRESSION);
  if (!compressed) {
    return false;
  }
  thread.m_comp_data = std::move(*compressed);
  thread.m_thread_size = static_cast<std::uint32_t>(thread.m_comp_data.size());
  return true;
}

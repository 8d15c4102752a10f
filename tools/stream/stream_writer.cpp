/*
 * Builds the stream as a list of byte pieces and lets the top bitstream merge them. The order of
 * the calls is the order of the stream: add_header, then add_memory for each memory, then finish,
 * which merges what was added before it. All pieces pass through add, which keeps the bytes in
 * m_pieces and registers them in slices under a route: the header, set-up records and group
 * descriptors under the action route, and libraries, codebooks, 2D set-ups and group data under
 * the data route.
 */
#include "stream_writer.h"

#include <algorithm>

#include "stream_require.h"

namespace {

// The stream is handed over, and merged, in pieces of this size.
constexpr std::uint32_t PIECE_BYTES = 4096;
// The number of areas whose offsets open the header.
constexpr std::uint32_t IP_AREAS = 5;
constexpr std::uint32_t SHA_256_BYTES = 32;
constexpr std::uint32_t SHA_384_BYTES = 48;

// The operation of a partial-reconfiguration range: 0, the write of its frames, as for a sector whose thread has no
// range at all.
constexpr std::uint32_t PR_WRITE_OPCODE = 0;

// Lowest byte first, whatever the host's byte order: 0x11223344 is appended as 44 33 22 11.
void append_word(std::vector<std::uint8_t>& bytes, std::uint32_t word) {
  for (int shift = 0; shift < 32; shift += 8) {
    bytes.push_back(static_cast<std::uint8_t>(word >> shift));
  }
}

}  // namespace

// The settings are held by reference, like the generator, so they too must outlive the writer;
// add_memory and finish still read them.
STREAM_WRITER::STREAM_WRITER(FBGEN_IGEN& gen, const STREAM_SETTINGS& settings)
    : m_gen(gen), m_settings(settings), m_top(gen.create_top_bitstream()) {
  stream_require(m_top != nullptr, "create_top_bitstream");
}

// The top bitstream is given pointers into the kept bytes, so a piece must not be resized or
// dropped after this. Appending to the deque leaves the earlier pieces where they are.
void STREAM_WRITER::add(std::vector<std::uint8_t> bytes, FBGEN_OV_BLOCK_ROUTING route) {
  std::vector<std::uint8_t>& kept = m_pieces.emplace_back(std::move(bytes));
  // A piece of 10000 bytes is registered as 4096, 4096 and 1808 bytes. An empty piece registers
  // nothing.
  for (std::size_t at = 0; at < kept.size(); at += PIECE_BYTES) {
    const auto size = static_cast<std::uint32_t>(std::min<std::size_t>(PIECE_BYTES, kept.size() - at));
    stream_require(m_top->add_bitfield(kept.data() + at, size, route, true, true) != 0, "add_bitfield");
  }
}

// Goes right before the data that it announces for a thread. The arguments tell the uses apart: no
// group and type 0 for the 2D libraries, a block type for a codebook, a group for its 2D set-up.
void STREAM_WRITER::add_setup_record(std::uint32_t thread, FBGEN_IMBLOCK_GROUP* group, std::uint32_t block_type) {
  const std::uint32_t size = m_gen.get_decomp_setup_size(false);
  std::vector<std::uint8_t> record(size);
  stream_require(m_gen.copy_decomp_setup(record.data(), size, thread, group, block_type, false) != 0,
                 "copy_decomp_setup");
  add(std::move(record), FBGEN_OV_ROUTE_ACTION);
}

// The fixed part is ten words, 40 bytes: five offsets, two prediction words and three modes. Their
// order is part of the stream's format.
void STREAM_WRITER::add_header() {
  const FBGEN_MGR_PARAM& params = *m_gen.get_mgr_param();
  std::vector<std::uint8_t> header;
  for (std::uint32_t area = 0; area < IP_AREAS; ++area) {
    append_word(header, m_gen.get_ip_offset(area));
  }
  for (const std::uint32_t word : {0U, 1U}) {
    append_word(header, m_gen.get_2d_pred_settings(word));
  }
  for (const std::uint32_t mode :
       {std::uint32_t{params.cram_bbm_mode}, std::uint32_t{params.cram_dr_mode}, params.four_cnoc_mode}) {
    append_word(header, mode);
  }
  // stream_set_switches sets cram_dr_mode to 0, so under its switches this part is left out.
  if (params.cram_dr_mode != 0) {
    std::vector<std::uint8_t> s4(m_gen.get_s4_setup_size());
    stream_require(m_gen.copy_s4_setup(s4.data(), static_cast<std::uint32_t>(s4.size())), "copy_s4_setup");
    header.insert(header.end(), s4.begin(), s4.end());
  }
  add(std::move(header), FBGEN_OV_ROUTE_ACTION);

  const std::uint32_t size = m_gen.get_2d_libs_size();
  // A size of 0 skips the loop, set-up records included. Otherwise the same libraries are sent
  // once for each thread.
  for (std::uint32_t thread = 0; size > 0 && thread < OV_MAX_DC_THREADS; ++thread) {
    add_setup_record(thread, nullptr, 0);
    std::vector<std::uint8_t> libraries(size);
    stream_require(m_gen.copy_2d_libs(libraries.data(), size), "copy_2d_libs");
    add(std::move(libraries), FBGEN_OV_ROUTE_DATA);
  }
}

void STREAM_WRITER::add_memory(const STREAM_MEMORY& memory, const std::vector<STREAM_GROUP>& groups) {
  // A memory with no groups sends nothing at all, not even its codebook.
  if (groups.empty()) {
    return;
  }
  const std::uint32_t block_type = memory.m_block_type;
  // The size is 0 when the user turns codebooks off or the generator has none for the type; either
  // way the groups follow directly.
  const std::uint32_t codebook_size = m_settings.m_codebook ? m_gen.get_morvik_codebook_size(block_type) : 0;
  for (std::uint32_t thread = 0; codebook_size > 0 && thread < OV_MAX_DC_THREADS; ++thread) {
    add_setup_record(thread, nullptr, block_type);
    std::vector<std::uint8_t> codebook(codebook_size);
    stream_require(m_gen.copy_morvik_codebook(codebook.data(), codebook_size, block_type, true) != 0,
                   "copy_morvik_codebook");
    add(std::move(codebook), FBGEN_OV_ROUTE_DATA);
  }
  for (const STREAM_GROUP& group : groups) {
    add_group(memory.m_block, group);
  }
}

// Sectors go in by thread and in planned order, so `index` names the same sector in
// set_sector_frame_range as the add_mblock call just before it.
std::unique_ptr<FBGEN_IMBLOCK_GROUP> stream_collect_group(FBGEN_IGEN& gen, const std::string& block,
                                                          const STREAM_GROUP& threads) {
  std::unique_ptr<FBGEN_IMBLOCK_GROUP> group(gen.create_group());
  stream_require(group != nullptr, "create_group");
  group->set_group_type(block, "");
  group->enable_interleaving(true);
  for (std::uint32_t thread = 0; thread < threads.size(); ++thread) {
    for (std::uint32_t index = 0; index < threads[thread].size(); ++index) {
      const STREAM_SECTOR& sector = threads[thread][index];
      stream_require(group->add_mblock(sector.m_block, thread), "add_mblock");
      for (const FBGEN_FRAME_RANGE& range : sector.m_frames) {
        stream_require(
            group->set_sector_frame_range(range.first, range.last, thread, index, PR_WRITE_OPCODE, block, false),
            "set_sector_frame_range");
      }
    }
  }
  // Comes last, once the sectors and their frame ranges are in place. The sizes and data that
  // add_group reads come from the collected group.
  stream_require(group->collect_data(false), "collect_data");
  return group;
}

// Sends a group as the 2D set-up of each thread that has one, then the descriptor, then the data.
// The collected group is freed on return, so everything is copied into pieces first.
void STREAM_WRITER::add_group(const std::string& block, const STREAM_GROUP& threads) {
  const std::unique_ptr<FBGEN_IMBLOCK_GROUP> group = stream_collect_group(m_gen, block, threads);
  for (std::uint32_t thread = 0; thread < OV_MAX_DC_THREADS; ++thread) {
    if (const std::uint32_t size = group->get_2d_setup_size(thread); size > 0) {
      add_setup_record(thread, group.get(), 0);
      std::vector<std::uint8_t> setup(size);
      stream_require(group->get_2d_setup_data(setup.data(), thread) != 0, "get_2d_setup_data");
      add(std::move(setup), FBGEN_OV_ROUTE_DATA);
    }
  }
  const std::uint32_t descriptor_size = group->get_group_descriptor_size();
  std::vector<std::uint8_t> descriptor(descriptor_size);
  stream_require(group->get_group_descriptor_data(descriptor.data(), descriptor_size), "get_group_descriptor_data");
  add(std::move(descriptor), FBGEN_OV_ROUTE_ACTION);
  // The full size counts the descriptor, which has already been sent: 1000 bytes with a descriptor
  // of 200 leave 800 here.
  std::vector<std::uint8_t> data(group->get_group_full_size() - descriptor_size);
  group->get_group_data(data.data(), static_cast<std::uint32_t>(data.size()));
  add(std::move(data), FBGEN_OV_ROUTE_DATA);
}

std::vector<std::uint8_t> STREAM_WRITER::finish() {
  const std::uint32_t count = m_top->get_bitfield_count();
  // Also guards the `count - 1` below, which would wrap around to 4294967295 for an empty stream.
  stream_require(count > 0, "get_bitfield_count");
  stream_require(!m_top->merge_by_routing(PIECE_BYTES, 0, count - 1, true, m_settings.m_digest).empty(),
                 "merge_by_routing");
  // The buffer must fit the digest that insert_block_hash_to_address writes: 32 bytes for SHA-256,
  // 48 for any other mode.
  std::vector<std::uint8_t> root(m_settings.m_digest == FBGEN_SHA_256 ? SHA_256_BYTES : SHA_384_BYTES);
  stream_require(m_top->insert_block_hash_to_address(0, PIECE_BYTES, m_settings.m_digest, root.data()),
                 "insert_block_hash_to_address");
  return root;
}

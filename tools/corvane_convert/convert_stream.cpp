#include "convert_stream.h"

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include <dlfcn.h>

#include "convert_flat.h"
#include "cvtl_bits.h"
#include "fbgen_igen.h"
#include "fbgen_imblock_group.h"
#include "fbgen_mgr_param.h"
#include "gen_paths.h"
#include "msg_check.h"
#include "npcf_enums.h"
#include "programming_sequence.pb.h"

namespace {

// The stream is handed over, and merged, in pieces of this size.
constexpr std::uint32_t PIECE_BYTES = 4096;
constexpr std::uint32_t RECORD_BYTES = 24;
constexpr std::uint32_t IP_AREAS = 5;
constexpr std::uint32_t MAX_SECTORS_PER_COLUMN = 2;
// Sector thread t of a bus takes the slots 4 t to 4 t + 3, and a CRAM template of targeted prediction sets slot bit 3
// as its flag: the templates of sector threads 0 and 2, or 1 and 3, would share their slots and so their sector.
constexpr std::uint32_t MAX_TARGETED_CRAM_SECTORS_PER_THREAD = 2;
// Unless library rows are padded, the CRAM of the sector at this CNOC address is sent apart.
constexpr std::uint32_t EXEMPT_CNOC_X = 5;
constexpr std::uint32_t EXEMPT_CNOC_Y = 2;

// The operation of a partial-reconfiguration range: 0, the write of its frames, as for a sector whose thread has no
// range at all.
constexpr std::uint32_t PR_WRITE_OPCODE = 0;

// The families whose sectors are reached by four CNOC buses.
constexpr std::array FOUR_CNOC_FAMILIES{"brismark"};

// A block of the sectors of an array, and the SOF section that it takes.
struct MEMORY {
  const char* m_block;
  FBGEN_BLOCK_DATA_TYPE m_kind;
  POF_SECTION_TYPE m_section;
  std::uint32_t m_block_type;
  std::string_view m_array = "SECTOR_ARRAY";
  // The section of a region's PMSF that says which of its bits the region holds; only CRAM and ERAM have one.
  std::optional<POF_SECTION_TYPE> m_region_mask = std::nullopt;
};

// In the order of the stream. What the SOF calls the CFF section of an IO sector is its CSR chains; the hard NoC's
// DVMM2 and AXI4LITE sections are its two register buses.
constexpr std::array MEMORIES{
    MEMORY{"CRAM", FBGEN_BLOCK_DATA_CRAM, POF_SECTION_TYPE::CRAM, NPCF_BLOCK_CRAM, "SECTOR_ARRAY",
           POF_SECTION_TYPE::CRAM_MASK},
    MEMORY{"ERAM", FBGEN_BLOCK_DATA_ERAM, POF_SECTION_TYPE::ERAM, NPCF_BLOCK_ERAM, "SECTOR_ARRAY",
           POF_SECTION_TYPE::ERAM_MASK},
    MEMORY{"BBUS", FBGEN_BLOCK_DATA_BBUS, POF_SECTION_TYPE::BEADBUS, NPCF_BLOCK_BBUS},
    MEMORY{"IO_CSR", FBGEN_BLOCK_DATA_CSR, POF_SECTION_TYPE::CFF, NPCF_BLOCK_IO_CSR, "IO_ARRAY"},
    MEMORY{"HNOC_DVMM", FBGEN_BLOCK_DATA_HNOC, POF_SECTION_TYPE::DVMM2, NPCF_BLOCK_HNOC_DVMM, "HNOC_ARRAY"},
    MEMORY{"HNOC_AXI4LITE", FBGEN_BLOCK_DATA_HNOC, POF_SECTION_TYPE::AXI4LITE, NPCF_BLOCK_HNOC_AXI4LITE, "HNOC_ARRAY"},
};

// An array of the parameter files, and the kinds of SOF sector that it holds: each place the first kind that the SOF
// has there. The CORE sectors must fill the sector array; the others must lie within theirs.
struct SECTOR_GRID {
  const char* m_name;
  std::vector<POF_SECTOR_TYPE> m_kinds;
};

const std::array<SECTOR_GRID, 3> ARRAYS{{
    {"SECTOR_ARRAY", {POF_SECTOR_TYPE::CORE}},
    {"IO_ARRAY", {POF_SECTOR_TYPE::IO, POF_SECTOR_TYPE::PIO}},
    {"HNOC_ARRAY", {POF_SECTOR_TYPE::HNOC}},
}};

// Those that the summary counts.
bool is_core_memory(const MEMORY& memory) {
  return memory.m_block_type == NPCF_BLOCK_CRAM || memory.m_block_type == NPCF_BLOCK_ERAM;
}

// ostrel answers a failure with false or 0, and leaves its reason behind.
void require(bool success, const char* call) {
  if (!success) {
    throw MSG_USER_ERROR(msg_last_error().empty() ? msg_text("The bitstream generator failed in %s", call)
                                                  : msg_last_error());
  }
}

class OSTREL_LIBRARY {
 public:
  OSTREL_LIBRARY()
      : m_path(gen_get_corvane_path() + "/lib/libostrel.so"), m_handle(dlopen(m_path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
    msg_require(m_handle != nullptr, "Cannot load the bitstream generator: %s", dlerror());
  }
  ~OSTREL_LIBRARY() { dlclose(m_handle); }
  OSTREL_LIBRARY(const OSTREL_LIBRARY&) = delete;
  OSTREL_LIBRARY& operator=(const OSTREL_LIBRARY&) = delete;

  FBGEN_IGEN_FACTORY& factory() const {
    const auto get_factory = reinterpret_cast<decltype(&fbgen_get_factory)>(dlsym(m_handle, "fbgen_get_factory"));
    msg_require(get_factory != nullptr && get_factory() != nullptr, "%s has no generator factory", m_path);
    return *get_factory();
  }

 private:
  std::string m_path;
  void* m_handle;
};

// The pieces of the stream. The top bitstream keeps pointers into them until it has written the file.
class STREAM {
 public:
  explicit STREAM(FBGEN_ITOP_BITSTREAM& top) : m_top(top) {}

  void add(std::vector<std::uint8_t> bytes, FBGEN_OV_BLOCK_ROUTING route) {
    std::vector<std::uint8_t>& kept = m_buffers.emplace_back(std::move(bytes));
    for (std::size_t at = 0; at < kept.size(); at += PIECE_BYTES) {
      const auto size = static_cast<std::uint32_t>(std::min<std::size_t>(PIECE_BYTES, kept.size() - at));
      require(m_top.add_bitfield(kept.data() + at, size, route, true, true) != 0, "add_bitfield");
    }
  }

 private:
  FBGEN_ITOP_BITSTREAM& m_top;
  std::deque<std::vector<std::uint8_t>> m_buffers;
};

void append_word(std::vector<std::uint8_t>& bytes, std::uint32_t word) {
  for (int shift = 0; shift < 32; shift += 8) {
    bytes.push_back(static_cast<std::uint8_t>(word >> shift));
  }
}

// What no record of the stream says: where the libraries of each IP type lie, the row-history geometry and the modes.
std::vector<std::uint8_t> host_header(FBGEN_IGEN& gen, const FBGEN_MGR_PARAM& params) {
  std::vector<std::uint8_t> header;
  for (std::uint32_t area = 0; area < IP_AREAS; ++area) {
    append_word(header, gen.get_ip_offset(area));
  }
  for (const std::uint32_t word : {0U, 1U}) {
    append_word(header, gen.get_2d_pred_settings(word));
  }
  for (const std::uint32_t mode :
       {std::uint32_t{params.cram_bbm_mode}, std::uint32_t{params.cram_dr_mode}, params.four_cnoc_mode}) {
    append_word(header, mode);
  }
  if (params.cram_dr_mode != 0) {
    std::vector<std::uint8_t> s4(gen.get_s4_setup_size());
    require(gen.copy_s4_setup(s4.data(), static_cast<std::uint32_t>(s4.size())), "copy_s4_setup");
    header.insert(header.end(), s4.begin(), s4.end());
  }
  return header;
}

std::vector<std::uint8_t> setup_record(FBGEN_IGEN& gen, std::uint32_t thread, FBGEN_IMBLOCK_GROUP* group,
                                       std::uint32_t block_type) {
  std::vector<std::uint8_t> record(RECORD_BYTES);
  require(gen.copy_decomp_setup(record.data(), RECORD_BYTES, thread, group, block_type, false) != 0,
          "copy_decomp_setup");
  return record;
}

// Frames `first` to `last` of a block.
struct FRAME_RANGE {
  std::uint32_t m_first = 0;
  std::uint32_t m_last = 0;
};

struct SECTOR {
  FBGEN_IMBLOCK* m_block = nullptr;
  std::uint32_t m_cnoc_x = 0;
  std::uint32_t m_cnoc_y = 0;
  // In a partial bitstream: the region's bits in the memory, and the frames that hold them.
  const POF_ISECTION* m_region_mask = nullptr;
  std::vector<FRAME_RANGE> m_region_ranges;

  std::pair<std::uint32_t, std::uint32_t> cnoc_address() const { return {m_cnoc_x, m_cnoc_y}; }
};

using THREAD_SECTORS = std::vector<SECTOR>;

class CONVERTER {
 public:
  CONVERTER(const CONVERT_SOF& sof, const CONVERT_SETTINGS& settings)
      : m_sof(sof), m_settings(settings), m_gen(m_ostrel.factory().create_generator()) {}

  // A partial bitstream when `region_path` is not empty.
  CONVERT_SUMMARY run(const std::string& output_path, const std::string& region_path) {
    load(!region_path.empty());
    const bool sectored = m_gen->get_block("SECTOR_ARRAY", false) != nullptr;
    if (!region_path.empty()) {
      msg_require(sectored,
                  "Partial bitstreams need a sectored device, and the parameter files of %s have no sector array",
                  m_sof.m_device);
      m_region = convert_read_region(region_path, m_sof);
      m_summary.m_region = m_region->m_name;
    }
    if (!sectored) {
      return convert_flat_bitstream(*m_gen, m_sof, m_settings, output_path);
    }
    set_images();
    tell_region_frames();
    require(m_gen->do_all_blocks(), "do_all_blocks");

    const std::unique_ptr<FBGEN_ITOP_BITSTREAM> top(m_gen->create_top_bitstream());
    STREAM stream(*top);
    stream.add(host_header(*m_gen, m_params), FBGEN_OV_ROUTE_ACTION);
    add_libraries(stream);
    for (const MEMORY& memory : MEMORIES) {
      add_memory(stream, memory);
    }
    msg_require(!m_region || m_summary.m_sectors > 0,
                "The region %s of %s has bits of CRAM and ERAM only in spare rows, which send no frame",
                m_summary.m_region, region_path);
    finish(*top, output_path);
    return m_summary;
  }

 private:
  void load(bool partial) {
    m_gen->set_family_pcf(m_sof.get_device_file(m_sof.m_family + "_family_npcf"));
    m_gen->set_device_pcf(m_sof.get_device_file(m_sof.m_device));
    m_gen->set_device_name(m_sof.m_device);

    FBGEN_MGR_PARAM& params = *m_gen->get_mgr_param();
    params.skip_sector_headers = 1;  // the templates carry the headers
    params.compress = 1;
    params.cram_dr_mode = 0;
    params.four_cnoc_mode = std::ranges::count(FOUR_CNOC_FAMILIES, m_sof.m_family) != 0 ? 1 : 0;
    // The four-CNOC layout sends single frames, each range behind its command; the plain one whole rows.
    params.pr_mode = !partial ? FBGEN_OV_PR_NONE : params.four_cnoc_mode == 1 ? FBGEN_OV_PR_SPARSE : FBGEN_OV_PR_ROWS;
    params.codebook_enable = m_settings.m_codebook ? 1 : 0;
    params.two_d_enables = m_settings.m_prediction == CONVERT_PREDICTION::NONE ? 0
                           : m_settings.m_prediction == CONVERT_PREDICTION::TARGETED
                               ? FBGEN_2D_CRAM | FBGEN_2D_ERAM | FBGEN_2D_TARGETED
                               : FBGEN_2D_CRAM | FBGEN_2D_ERAM;
    params.cram_bbm_mode = m_settings.m_prediction == CONVERT_PREDICTION::TARGETED ? 1 : 0;
    require(m_gen->process_pcfs(false, false, false, nullptr, 0) == 0, "process_pcfs");
    m_params = params;
  }

  // Each sector of an array gets the sections of the SOF's sector at its place.
  void set_images() {
    read_programming_sequence();
    for (const SECTOR_GRID& array : ARRAYS) {
      const FBGEN_IBLOCK* block = m_gen->get_block(array.m_name, false);
      msg_require(block != nullptr || array.m_kinds.front() != POF_SECTOR_TYPE::CORE,
                  "The parameter files of %s have no sector array", m_sof.m_device);
      if (block != nullptr) {
        set_images(*block, array);
      }
    }
  }

  void set_images(const FBGEN_IBLOCK& block, const SECTOR_GRID& array) {
    const std::uint32_t columns = block.get_param_value("ARRAY_COUNT", 0);
    const std::uint32_t rows = block.get_param_value("ARRAY_COUNT", 1);
    const POF_ITYPE_SECTORS& layout = m_sof.m_sectors->get_type();
    for (const POF_SECTOR_TYPE kind : array.m_kinds) {
      const auto width0 = static_cast<std::uint32_t>(layout.get_width0(kind));
      const auto width1 = static_cast<std::uint32_t>(layout.get_width1(kind));
      const bool fits =
          kind == POF_SECTOR_TYPE::CORE ? width0 == columns && width1 == rows : width0 <= columns && width1 <= rows;
      msg_require(fits, "The SOF has %u x %u %s sectors, but the parameter files of %s have %u x %u", width0, width1,
                  pof_sector_type_name(kind), m_sof.m_device, columns, rows);
    }
    for (std::uint32_t x = 0; x < columns; ++x) {
      for (std::uint32_t y = 0; y < rows; ++y) {
        const std::uint32_t index = y * columns + x;
        set_images(x, y, array,
                   {.m_block = m_gen->get_meta_block(array.m_name, x, y),
                    .m_cnoc_x = block.get_arg_value("CNOC_ADDRESSES", index, 0),
                    .m_cnoc_y = block.get_arg_value("CNOC_ADDRESSES", index, 1)});
      }
    }
  }

  void set_images(std::uint32_t x, std::uint32_t y, const SECTOR_GRID& array, SECTOR sector) {
    const POF_ISECTIONS* sections = nullptr;
    for (const POF_SECTOR_TYPE kind : array.m_kinds) {
      const POF_ISECTIONS* found =
          m_sof.m_sectors->get_sector(kind, static_cast<int>(x), static_cast<int>(y), POF_NO_FENRA_TYPE);
      if (sections == nullptr && found != nullptr && found->is_present()) {
        sections = found;
      }
    }
    if (sections == nullptr || sector.m_block == nullptr) {
      return;
    }
    FBGEN_IGEN& sector_gen = *sector.m_block->generator();
    *sector_gen.get_mgr_param() = m_params;  // a sector inherits nothing
    bool has_image = false;
    for (const MEMORY& memory : MEMORIES) {
      const POF_ISECTION* section = memory.m_array == array.m_name ? sections->get_section(memory.m_section) : nullptr;
      FBGEN_IBLOCK* block = section != nullptr ? sector_gen.get_block(memory.m_block, false) : nullptr;
      sector.m_region_mask = region_mask(memory, x, y);
      if (block == nullptr || (m_region && sector.m_region_mask == nullptr)) {
        continue;
      }
      const auto bits = static_cast<std::uint32_t>(section->get_type().get_num_bits());
      require(block->set_data(memory.m_kind, section->get_data(), bits, nullptr) == bits, "set_data");
      block->set_programming_seq_vdata(m_sequence ? &*m_sequence : nullptr);
      m_sectors[memory.m_block_type].push_back(sector);
      if (is_core_memory(memory)) {
        m_summary.m_image_bytes += section->get_type().get_num_bytes();
        has_image = true;
      }
    }
    // A partial bitstream counts its sectors once it knows which send frames.
    m_summary.m_sectors += has_image && !m_region ? 1 : 0;
  }

  // Null for a full bitstream, and for a memory of which the region holds no bit.
  const POF_ISECTION* region_mask(const MEMORY& memory, std::uint32_t x, std::uint32_t y) const {
    if (!m_region || !memory.m_region_mask) {
      return nullptr;
    }
    return m_region->get_mask(x, y, *memory.m_region_mask);
  }

  // Before the blocks are made: their 2D prediction stays within the frames that the stream sends, which the region's
  // frames tell. Only the region's sectors of CRAM and ERAM have images in a partial bitstream.
  void tell_region_frames() {
    if (!m_region) {
      return;
    }
    for (const MEMORY& memory : MEMORIES) {
      for (const SECTOR& sector : m_sectors[memory.m_block_type]) {
        FBGEN_IBLOCK& block = *sector.m_block->generator()->get_block(memory.m_block, false);
        const std::uint32_t count = block.get_number_of_potential_frames();
        std::vector<std::uint8_t> frames(cvtl_bytes_for_bits(count));
        const auto bits = static_cast<std::uint64_t>(sector.m_region_mask->get_type().get_num_bits());
        require(block.get_frames_of_bits(sector.m_region_mask->get_data(), bits, frames.data()), "get_frames_of_bits");
        require(block.set_region_frames(frames.data(), count), "set_region_frames");
      }
    }
  }

  // The hard NoC's managers find their registers in the sequence that the SOF carries.
  void read_programming_sequence() {
    const POF_IVSECTIONS& vsections = m_sof.m_sectors->get_vsections();
    for (std::size_t index = 0; index < vsections.get_n_vsections(); ++index) {
      const POF_IVSECTION& vsection = vsections.get_vsection(index);
      if (vsection.get_type() == POF_IVSECTION::TYPE::T_PROGRAMMING_SEQUENCE) {
        m_sequence.emplace();
        msg_require(m_sequence->ParseFromString(vsection.get_data()), "The programming sequence of the SOF is damaged");
      }
    }
  }

  void add_libraries(STREAM& stream) {
    const std::uint32_t size = m_gen->get_2d_libs_size();
    if (size == 0) {
      return;
    }
    for (std::uint32_t thread = 0; thread < OV_MAX_DC_THREADS; ++thread) {
      stream.add(setup_record(*m_gen, thread, nullptr, 0), FBGEN_OV_ROUTE_ACTION);
      std::vector<std::uint8_t> libraries(size);
      require(m_gen->copy_2d_libs(libraries.data(), size), "copy_2d_libs");
      stream.add(std::move(libraries), FBGEN_OV_ROUTE_DATA);
    }
  }

  void add_memory(STREAM& stream, const MEMORY& memory) {
    THREAD_SECTORS& sectors = m_sectors[memory.m_block_type];
    std::ranges::sort(sectors, {}, &SECTOR::cnoc_address);
    if (m_region) {
      mark_region_frames(memory, sectors);
    }
    if (sectors.empty()) {
      return;
    }
    const std::uint32_t codebook_size =
        m_settings.m_codebook ? m_gen->get_morvik_codebook_size(memory.m_block_type) : 0;
    for (std::uint32_t thread = 0; codebook_size > 0 && thread < OV_MAX_DC_THREADS; ++thread) {
      stream.add(setup_record(*m_gen, thread, nullptr, memory.m_block_type), FBGEN_OV_ROUTE_ACTION);
      std::vector<std::uint8_t> codebook(codebook_size);
      require(m_gen->copy_morvik_codebook(codebook.data(), codebook_size, memory.m_block_type, true) != 0,
              "copy_morvik_codebook");
      stream.add(std::move(codebook), FBGEN_OV_ROUTE_DATA);
    }
    for (const std::vector<THREAD_SECTORS>& group : batches_of(memory, sectors)) {
      add_group(stream, memory, group);
    }
  }

  // The frames of each sector's block that hold the region's bits, as its frame manager maps them. A sector whose bits
  // lie where no frame is sent (in spare rows) is not sent.
  void mark_region_frames(const MEMORY& memory, THREAD_SECTORS& sectors) {
    for (SECTOR& sector : sectors) {
      const FBGEN_IBLOCK& block = *sector.m_block->generator()->get_block(memory.m_block, false);
      std::vector<std::uint8_t> frames(cvtl_bytes_for_bits(block.get_number_of_potential_frames()));
      const auto bits = static_cast<std::uint64_t>(sector.m_region_mask->get_type().get_num_bits());
      require(block.get_frames_of_bits(sector.m_region_mask->get_data(), bits, frames.data()), "get_frames_of_bits");
      for (std::uint32_t frame = 0; frame < block.get_number_of_potential_frames(); ++frame) {
        if (!cvtl_get_bit(frames.data(), frame)) {
          continue;
        }
        std::vector<FRAME_RANGE>& ranges = sector.m_region_ranges;
        if (!ranges.empty() && ranges.back().m_last + 1 == frame) {
          ranges.back().m_last = frame;
        } else {
          ranges.push_back({frame, frame});
        }
        ++m_summary.m_region_frames;
      }
    }
    std::erase_if(sectors, [](const SECTOR& sector) { return sector.m_region_ranges.empty(); });
    for (const SECTOR& sector : sectors) {
      m_sent_sectors.insert(sector.m_block);
    }
    m_summary.m_sectors = static_cast<std::uint32_t>(m_sent_sectors.size());
  }

  // The threads of each group, in the order of the CNOC addresses.
  std::vector<std::vector<THREAD_SECTORS>> batches_of(const MEMORY& memory, const THREAD_SECTORS& sectors) const {
    std::vector<THREAD_SECTORS> threads;
    std::vector<std::vector<THREAD_SECTORS>> groups;
    for (const SECTOR& sector : sectors) {
      if (is_sent_apart(memory, sector)) {
        groups.push_back({{sector}});
      } else if (threads.empty() || !joins(memory, threads.back(), sector)) {
        threads.push_back({sector});
      } else {
        threads.back().push_back(sector);
      }
    }
    // In the four-CNOC layout the two threads of a group reach different columns; a column's pairs go first.
    std::ranges::stable_sort(threads, std::greater{}, &THREAD_SECTORS::size);
    while (!threads.empty()) {
      std::vector<THREAD_SECTORS>& group = groups.emplace_back();
      group.push_back(threads.front());
      threads.erase(threads.begin());
      const auto other = std::ranges::find_if(threads, [&](const THREAD_SECTORS& next) {
        return m_params.four_cnoc_mode != 1 || next.front().m_cnoc_x != group.front().front().m_cnoc_x;
      });
      if (other != threads.end()) {
        group.push_back(*other);
        threads.erase(other);
      }
    }
    return groups;
  }

  bool is_sent_apart(const MEMORY& memory, const SECTOR& sector) const {
    return memory.m_block_type == NPCF_BLOCK_CRAM && (m_params.two_d_enables & FBGEN_2D_CRAM) != 0 &&
           m_params.cram_bbm_mode == 0 && sector.m_cnoc_x == EXEMPT_CNOC_X && sector.m_cnoc_y == EXEMPT_CNOC_Y;
  }

  bool has_targeted_templates(const MEMORY& memory) const {
    return memory.m_block_type == NPCF_BLOCK_CRAM && (m_params.two_d_enables & FBGEN_2D_TARGETED) != 0 &&
           m_params.cram_dr_mode == 0 && m_params.cram_bbm_mode != 0;
  }

  bool joins(const MEMORY& memory, const THREAD_SECTORS& thread, const SECTOR& sector) const {
    if (m_params.four_cnoc_mode != 1) {
      // A partial ERAM write in the plain layout puts the column into the frame headers, where the sector would be,
      // and gives all templates of the bus to its first sector: a thread reaches only one sector's ERAM.
      const bool one_sector = m_region && memory.m_block_type == NPCF_BLOCK_ERAM;
      const std::size_t most =
          has_targeted_templates(memory) ? MAX_TARGETED_CRAM_SECTORS_PER_THREAD : OV_MAX_BLOCKS_PER_THREAD;
      return !one_sector && thread.size() < most;
    }
    const SECTOR& last = thread.back();
    return thread.size() < MAX_SECTORS_PER_COLUMN && last.m_cnoc_x == sector.m_cnoc_x &&
           last.m_cnoc_y + 1 == sector.m_cnoc_y;
  }

  void add_group(STREAM& stream, const MEMORY& memory, const std::vector<THREAD_SECTORS>& threads) {
    const std::unique_ptr<FBGEN_IMBLOCK_GROUP> group(m_gen->create_group());
    group->set_group_type(memory.m_block, "");
    group->enable_interleaving(true);
    for (std::uint32_t thread = 0; thread < threads.size(); ++thread) {
      for (std::uint32_t index = 0; index < threads[thread].size(); ++index) {
        const SECTOR& sector = threads[thread][index];
        require(group->add_mblock(sector.m_block, thread), "add_mblock");
        for (const FRAME_RANGE& range : sector.m_region_ranges) {
          require(group->set_sector_frame_range(range.m_first, range.m_last, thread, index, PR_WRITE_OPCODE,
                                                memory.m_block, false),
                  "set_sector_frame_range");
        }
      }
    }
    require(group->collect_data(false), "collect_data");
    for (std::uint32_t thread = 0; thread < OV_MAX_DC_THREADS; ++thread) {
      if (const std::uint32_t size = group->get_2d_setup_size(thread); size > 0) {
        stream.add(setup_record(*m_gen, thread, group.get(), 0), FBGEN_OV_ROUTE_ACTION);
        std::vector<std::uint8_t> setup(size);
        require(group->get_2d_setup_data(setup.data(), thread) != 0, "get_2d_setup_data");
        stream.add(std::move(setup), FBGEN_OV_ROUTE_DATA);
      }
    }
    const std::uint32_t descriptor_size = group->get_group_descriptor_size();
    std::vector<std::uint8_t> descriptor(descriptor_size);
    require(group->get_group_descriptor_data(descriptor.data(), descriptor_size), "get_group_descriptor_data");
    stream.add(std::move(descriptor), FBGEN_OV_ROUTE_ACTION);
    std::vector<std::uint8_t> data(group->get_group_full_size() - descriptor_size);
    group->get_group_data(data.data(), static_cast<std::uint32_t>(data.size()));
    stream.add(std::move(data), FBGEN_OV_ROUTE_DATA);
  }

  void finish(FBGEN_ITOP_BITSTREAM& top, const std::string& output_path) {
    const std::uint32_t count = top.get_bitfield_count();
    require(count > 0, "get_bitfield_count");
    require(!top.merge_by_routing(PIECE_BYTES, 0, count - 1, true, m_settings.m_digest).empty(), "merge_by_routing");
    m_summary.m_root_digest.resize(m_settings.m_digest == FBGEN_SHA_256 ? 32 : 48);
    require(top.insert_block_hash_to_address(0, PIECE_BYTES, m_settings.m_digest, m_summary.m_root_digest.data()),
            "insert_block_hash_to_address");
    require(top.write_to_file(output_path, m_settings.m_format, 0, top.get_bitfield_count() - 1, false) == 1,
            "write_to_file");
  }

  const CONVERT_SOF& m_sof;
  std::optional<CONVERT_REGION> m_region;  // in a partial bitstream
  std::set<const FBGEN_IMBLOCK*> m_sent_sectors;
  const CONVERT_SETTINGS& m_settings;
  OSTREL_LIBRARY m_ostrel;
  std::unique_ptr<FBGEN_IGEN> m_gen;
  FBGEN_MGR_PARAM m_params;
  std::optional<PB::BLOCKS_PROGRAMMING_SEQUENCE> m_sequence;  // the blocks keep a pointer to it
  std::map<std::uint32_t, THREAD_SECTORS> m_sectors;          // with an image, by block type
  CONVERT_SUMMARY m_summary;
};

}  // namespace

CONVERT_SUMMARY convert_to_bitstream(const CONVERT_SOF& sof, const CONVERT_SETTINGS& settings,
                                     const std::string& output_path) {
  return CONVERTER(sof, settings).run(output_path, "");
}

CONVERT_SUMMARY convert_to_partial_bitstream(const CONVERT_SOF& sof, const std::string& region_path,
                                             const CONVERT_SETTINGS& settings, const std::string& output_path) {
  return CONVERTER(sof, settings).run(output_path, region_path);
}

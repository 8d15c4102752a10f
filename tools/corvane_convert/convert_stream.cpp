#include "convert_stream.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "convert_memories.h"
#include "gen_names.h"
#include "msg_check.h"
#include "npcf_data_export.h"
#include "programming_sequence.pb.h"
#include "stream_plan.h"
#include "stream_region.h"
#include "stream_require.h"
#include "stream_writer.h"

namespace {

// An array of the parameter files, and the kinds of SOF sector that it holds: each place the first kind that the SOF
// has there. The CORE sectors must fill the sector array; the others must lie within theirs.
struct SECTOR_GRID {
  std::string_view m_name;
  std::span<const POF_SECTOR_TYPE> m_kinds;
};

constexpr POF_SECTOR_TYPE CORE_KINDS[] = {POF_SECTOR_TYPE::CORE};
constexpr POF_SECTOR_TYPE IO_KINDS[] = {POF_SECTOR_TYPE::IO, POF_SECTOR_TYPE::PIO};
constexpr POF_SECTOR_TYPE HNOC_KINDS[] = {POF_SECTOR_TYPE::HNOC};
constexpr POF_SECTOR_TYPE TRANSCEIVER_KINDS[] = {POF_SECTOR_TYPE::HSSI};
constexpr POF_SECTOR_TYPE AIB_KINDS[] = {POF_SECTOR_TYPE::AIB};
constexpr POF_SECTOR_TYPE UIB_KINDS[] = {POF_SECTOR_TYPE::UIB};
constexpr std::array ARRAYS{
    SECTOR_GRID{STREAM_SECTOR_ARRAY, CORE_KINDS}, SECTOR_GRID{STREAM_IO_ARRAY, IO_KINDS},
    SECTOR_GRID{STREAM_HNOC_ARRAY, HNOC_KINDS},   SECTOR_GRID{STREAM_CSSM_ARRAY, TRANSCEIVER_KINDS},
    SECTOR_GRID{STREAM_AIB_ARRAY, AIB_KINDS},     SECTOR_GRID{STREAM_UIB_ARRAY, UIB_KINDS},
};

// The blocks whose data no SOF holds: the firmware road (convert_firmware.h) feeds or refuses them.
constexpr std::array FIRMWARE_FRAME_TYPES{NPCF_FRAME_OV_REGSCAN, NPCF_FRAME_OV_FW_FILE, NPCF_FRAME_OV_FW_XCVR_PHY};

// A memory on an array that the table lacks would be skipped in silence.
constexpr bool has_every_memorys_array() {
  return std::ranges::all_of(STREAM_MEMORIES, [](const STREAM_MEMORY& memory) {
    return std::ranges::any_of(ARRAYS, [&](const SECTOR_GRID& array) { return array.m_name == memory.m_array; });
  });
}
static_assert(has_every_memorys_array(), "every array of STREAM_MEMORIES needs its kinds of SOF sector in ARRAYS");

class CONVERTER {
 public:
  CONVERTER(FBGEN_IGEN& gen, const CONVERT_SOF& sof, const std::optional<CONVERT_REGION>& region,
            const std::vector<CONVERT_FIRMWARE>& firmware, const CONVERT_SETTINGS& settings)
      : m_gen(gen),
        m_sof(sof),
        m_region(region),
        m_firmware(firmware),
        m_settings(settings),
        m_params(*gen.get_mgr_param()) {
    if (m_region) {
      m_summary.m_region = m_region->m_name;
      m_summary.m_region_differences = m_region->m_differences;
    }
  }

  CONVERT_SUMMARY run(const std::string& output_path) {
    refuse_blocks_without_data();
    set_images();
    if (!m_region) {
      find_left_out();
    }
    msg_require(!m_region || m_summary.m_sectors > 0,
                "The region %s of %s has bits of CRAM and ERAM only in spare rows, which send no frame",
                m_summary.m_region, m_region ? m_region->shown_path() : "");
    convert_require_sof_data(m_gen.do_all_blocks(), m_sof, "do_all_blocks");

    STREAM_WRITER writer(m_gen, m_settings.m_stream);
    writer.add_header();
    for (const STREAM_MEMORY& memory : STREAM_MEMORIES) {
      writer.add_memory(memory,
                        stream_plan_groups(std::move(m_sectors[memory.m_block_type]), memory.m_block_type, m_params));
    }
    const STREAM_MEMORY& firmware = STREAM_SECTOR_FIRMWARE;
    writer.add_memory(firmware,
                      stream_plan_groups(std::move(m_sectors[firmware.m_block_type]), firmware.m_block_type, m_params));
    m_summary.m_root_digest = writer.finish();
    FBGEN_ITOP_BITSTREAM& top = writer.top();
    stream_require(top.write_to_file(output_path, m_settings.m_format, 0, top.get_bitfield_count() - 1, false) == 1,
                   "write_to_file");
    return m_summary;
  }

 private:
  // A data block that no section of a SOF feeds would be made and sent empty, or not at all, in silence: the device's
  // own blocks, and those of every sector of every array, must each be a memory of the stream on its array, of the
  // frame type that reads the memory's kind of data.
  void refuse_blocks_without_data() {
    refuse_blocks_without_data(m_gen, "");
    for (std::size_t type = 0; type < NPCF_BLOCK_TYPE_NAMES.size(); ++type) {
      const std::string array(NPCF_BLOCK_TYPE_NAMES[type]);
      const FBGEN_IBLOCK* block = array.ends_with("_ARRAY") ? m_gen.get_block(array, false) : nullptr;
      if (block == nullptr) {
        continue;
      }
      for (std::uint32_t x = 0; x < block->get_param_value("ARRAY_COUNT", 0); ++x) {
        for (std::uint32_t y = 0; y < block->get_param_value("ARRAY_COUNT", 1); ++y) {
          const FBGEN_IMBLOCK* sector = m_gen.get_meta_block(array, x, y);
          if (sector != nullptr && sector->generator() != nullptr) {
            refuse_blocks_without_data(*sector->generator(), array);
          }
        }
      }
    }
  }

  void refuse_blocks_without_data(FBGEN_IGEN& gen, std::string_view array) const {
    for (std::uint32_t index = 0; index < gen.max_block_index(); ++index) {
      const FBGEN_IBLOCK* block = gen.get_block_by_index(index);
      if (block == nullptr || block->frame_type() == NPCF_FRAME_MAX ||
          std::ranges::find(FIRMWARE_FRAME_TYPES, block->frame_type()) != FIRMWARE_FRAME_TYPES.end()) {
        continue;
      }
      const std::uint32_t type = block->block_type();
      const std::string_view name = type < NPCF_BLOCK_TYPE_NAMES.size() ? NPCF_BLOCK_TYPE_NAMES[type] : "?";
      const std::string_view frame_type = NPCF_FRAME_TYPE_NAMES[block->frame_type()];
      const STREAM_MEMORY* memory =
          array == STREAM_SECTOR_FIRMWARE.m_array && type == STREAM_SECTOR_FIRMWARE.m_block_type
              ? &STREAM_SECTOR_FIRMWARE
              : stream_find_memory(array, type);
      msg_require(memory != nullptr,
                  "The parameter file %s gives %s the data block %s of frame type %s, which no section of a SOF "
                  "feeds, so no bitstream of %s can be made",
                  gen_shown_text(gen.family_pcf()), array.empty() ? "the device" : msg_text("%s sectors", array), name,
                  frame_type, m_sof.m_device);
      msg_require(memory->m_frame_type == block->frame_type(),
                  "The parameter file %s gives the data block %s of %s sectors the frame type %s, whose manager does "
                  "not read what the SOF has for it; the block takes the frame type %s",
                  gen_shown_text(gen.family_pcf()), name, array, frame_type,
                  NPCF_FRAME_TYPE_NAMES[memory->m_frame_type]);
    }
  }

  // A present sector's section that holds a set bit and went to no block is told: the part has it, the design may
  // have set it, and the bitstream does not carry it.
  void find_left_out() {
    for (int index = 0; index < m_sof.m_sectors->get_n_sectors(); ++index) {
      const POF_ISECTIONS& sector = m_sof.m_sectors->get_sector(index);
      for (const POF_SECTION_TYPE type : sector.get_sections()) {
        const POF_ISECTION* section = sector.is_present() ? sector.get_section(type) : nullptr;
        if (section == nullptr || m_handed.contains(section) ||
            std::ranges::all_of(section->bytes(), [](std::uint8_t byte) { return byte == 0; })) {
          continue;
        }
        m_summary.m_left_out.push_back({sector_name(sector), pof_section_type_name(type)});
      }
    }
  }

  static std::string sector_name(const POF_ISECTIONS& sector) {
    const POF_ITYPE_SECTOR_ID& id = sector.get_type().get_id();
    std::string name = msg_text("%s_%d_%d", id.get_sector_type_name(), id.get_x0(), id.get_x1());
    if (id.get_fenra_type() != POF_NO_FENRA_TYPE) {
      name += '_' + id.get_fenra_type();
    }
    return name;
  }

  // The AHB bus's manager cuts its section into frames of the block's length and drops a shorter tail: a section that
  // is no whole number of them would lose its last bytes, or all of them, in silence.
  void require_whole_frames(const FBGEN_IGEN& gen, const STREAM_MEMORY& memory, const POF_ISECTIONS& sector,
                            const POF_ISECTION& section) const {
    if (memory.m_frame_type != NPCF_FRAME_OV_IO_AHB) {
      return;
    }
    NPCF_DATA_SERVER server;
    const std::unique_ptr<NPCF_INFO> info = server.get_npcf_info(gen.family_pcf(), false);
    const auto descriptor =
        std::ranges::find(info->family_info->blocks, memory.m_block_type,
                          [](const NPCF_BLOCK_DESCRIPTOR& block) { return std::uint32_t{block.type}; });
    // The load refuses frames of no length.
    if (descriptor == info->family_info->blocks.end() || !descriptor->frame || descriptor->frame->frame_words == 0) {
      return;
    }
    const std::uint64_t frame_bytes = 4 * std::uint64_t{descriptor->frame->frame_words};
    const auto bytes = static_cast<std::uint64_t>(section.get_type().get_num_bytes());
    msg_require(bytes % frame_bytes == 0,
                "The %s section of the SOF's sector %s is %u bytes, which is no whole number of the frames of %u "
                "bytes (frame_words %u) that the parameter file %s gives the block %s",
                pof_section_type_name(convert_sections_of(memory).m_section), sector_name(sector), bytes, frame_bytes,
                descriptor->frame->frame_words, gen_shown_text(gen.family_pcf()), memory.m_block);
  }

  // Each sector of an array gets the sections of the SOF's sector at its place.
  void set_images() {
    read_programming_sequence();
    convert_feed_firmware(m_gen, m_firmware, m_sof, CONVERT_FIRMWARE_ROAD::REFUSE);
    for (const SECTOR_GRID& array : ARRAYS) {
      const FBGEN_IBLOCK* block = m_gen.get_block(std::string(array.m_name), false);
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
        set_images(x, y, array, stream_sector(m_gen, std::string(array.m_name), x, y));
      }
    }
  }

  // The sector of the SOF at a place: of the first kind that has one there, and of a place with variants (an HSSI
  // tile's), the variant that the part has.
  const POF_ISECTIONS* present_sector(std::uint32_t x, std::uint32_t y, const SECTOR_GRID& array) const {
    for (const POF_SECTOR_TYPE kind : array.m_kinds) {
      std::vector<int> indexes;
      m_sof.m_sectors->get_type().get_sector_indexes(kind, static_cast<int>(x), static_cast<int>(y), indexes);
      for (const int index : indexes) {
        const POF_ISECTIONS& found = m_sof.m_sectors->get_sector(index);
        if (found.is_present()) {
          return &found;
        }
      }
    }
    return nullptr;
  }

  void set_images(std::uint32_t x, std::uint32_t y, const SECTOR_GRID& array, const STREAM_SECTOR& sector) {
    const POF_ISECTIONS* sections = present_sector(x, y, array);
    if (sections == nullptr || sector.m_block == nullptr) {
      return;
    }
    FBGEN_IGEN& sector_gen = *sector.m_block->generator();
    if (convert_feed_firmware(sector_gen, m_firmware, m_sof, firmware_road(array))) {
      m_sectors[STREAM_SECTOR_FIRMWARE.m_block_type].push_back(sector);
    }
    bool sends_image = false;
    for (const STREAM_MEMORY& memory : STREAM_MEMORIES) {
      const POF_ISECTION* section =
          memory.m_array == array.m_name ? sections->get_section(convert_sections_of(memory).m_section) : nullptr;
      FBGEN_IBLOCK* block = section != nullptr ? sector_gen.get_block(memory.m_block, false) : nullptr;
      const POF_ISECTION* mask = region_mask(memory, x, y);
      if (block == nullptr || (m_region && mask == nullptr)) {
        continue;
      }
      require_whole_frames(sector_gen, memory, *sections, *section);
      const auto bits = static_cast<std::uint32_t>(section->get_type().get_num_bits());
      convert_require_sof_data(block->set_data(memory.m_kind, section->get_data(), bits, nullptr) == bits, m_sof,
                               "set_data");
      m_handed.insert(section);
      block->set_programming_seq_vdata(m_sequence ? &*m_sequence : nullptr);
      // A transceiver tile's manager picks its framing by the variant's name.
      block->set_fenra_variant(sections->get_type().get_id().get_fenra_type());
      if (memory.m_image) {
        m_summary.m_image_bytes += section->get_type().get_num_bytes();
      }
      STREAM_SECTOR sent = sector;
      if (mask != nullptr) {
        sent.m_frames = region_frames(*block, *mask);
        // A sector whose bits lie where no frame is sent (in spare rows) is not sent.
        if (sent.m_frames.empty()) {
          continue;
        }
      }
      sends_image = sends_image || memory.m_image;
      m_sectors[memory.m_block_type].push_back(std::move(sent));
    }
    // The summary counts the sectors whose image the bitstream sends: all of it, or the frames of a region's bits.
    m_summary.m_sectors += sends_image ? 1 : 0;
  }

  // The firmware of the sector array's sectors goes in a full bitstream; a partial one sends a region's CRAM and ERAM
  // alone.
  CONVERT_FIRMWARE_ROAD firmware_road(const SECTOR_GRID& array) const {
    if (array.m_name != STREAM_SECTOR_FIRMWARE.m_array) {
      return CONVERT_FIRMWARE_ROAD::REFUSE;
    }
    return m_region ? CONVERT_FIRMWARE_ROAD::KEEP : CONVERT_FIRMWARE_ROAD::SEND;
  }

  // The frames of the block that hold the region's bits, which the summary counts; the block is told them before it is
  // processed.
  std::vector<FBGEN_FRAME_RANGE> region_frames(FBGEN_IBLOCK& block, const POF_ISECTION& mask) {
    std::vector<FBGEN_FRAME_RANGE> frames =
        stream_set_region_frames(block, mask.get_data(), static_cast<std::uint64_t>(mask.get_type().get_num_bits()));
    for (const FBGEN_FRAME_RANGE& range : frames) {
      m_summary.m_region_frames += range.last - range.first + 1;
    }
    return frames;
  }

  // Null for a full bitstream, and for a memory of which the region holds no bit.
  const POF_ISECTION* region_mask(const STREAM_MEMORY& memory, std::uint32_t x, std::uint32_t y) const {
    const std::optional<POF_SECTION_TYPE> mask = convert_sections_of(memory).m_region_mask;
    if (!m_region || !mask) {
      return nullptr;
    }
    return m_region->get_mask(x, y, *mask);
  }

  // The hard NoC's managers find their registers in the sequence that the SOF carries.
  void read_programming_sequence() {
    const POF_IVSECTIONS& vsections = m_sof.m_sectors->get_vsections();
    for (std::size_t index = 0; index < vsections.get_n_vsections(); ++index) {
      const POF_IVSECTION& vsection = vsections.get_vsection(index);
      if (vsection.get_type() == POF_IVSECTION::TYPE::T_PROGRAMMING_SEQUENCE) {
        m_sequence.emplace();
        // A name that is no UTF-8 text parses all the same, and would be told only as a block that is missing; the
        // library's own line about it would reach the terminal raw.
        const google::protobuf::LogSilencer silencer;
        msg_require(m_sequence->ParseFromString(vsection.get_data()),
                    "The SOF %s is damaged: its programming sequence does not parse", m_sof.shown_path());
        for (int block = 0; block < m_sequence->blocks_size(); ++block) {
          const std::string& name = m_sequence->blocks(block).name();
          msg_require(gen_shown_text(name) == name,
                      "The SOF %s is damaged: block %d of its programming sequence is named \"%s\", which is no "
                      "printable text",
                      m_sof.shown_path(), block, gen_shown_name(name));
        }
      }
    }
  }

  FBGEN_IGEN& m_gen;
  const CONVERT_SOF& m_sof;
  const std::optional<CONVERT_REGION>& m_region;  // in a partial bitstream
  const std::vector<CONVERT_FIRMWARE>& m_firmware;
  const CONVERT_SETTINGS& m_settings;
  const FBGEN_MGR_PARAM m_params;
  std::optional<PB::BLOCKS_PROGRAMMING_SEQUENCE> m_sequence;      // the blocks keep a pointer to it
  std::map<std::uint32_t, std::vector<STREAM_SECTOR>> m_sectors;  // with an image, by block type
  std::set<const POF_ISECTION*> m_handed;                         // to a block
  CONVERT_SUMMARY m_summary;
};

}  // namespace

CONVERT_SUMMARY convert_sectored_bitstream(FBGEN_IGEN& gen, const CONVERT_SOF& sof,
                                           const std::optional<CONVERT_REGION>& region,
                                           const std::vector<CONVERT_FIRMWARE>& firmware,
                                           const CONVERT_SETTINGS& settings, const std::string& output_path) {
  return CONVERTER(gen, sof, region, firmware, settings).run(output_path);
}

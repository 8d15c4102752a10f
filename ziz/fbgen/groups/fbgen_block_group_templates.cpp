#include "groups/fbgen_block_group_templates.h"

#include <algorithm>
#include <optional>

#include "cfg_sys.h"
#include "groups/fbgen_block_group_stream.h"
#include "util/fbgen_module.h"

FBGEN_MODULE("fbgen_block_group");

namespace {

using AREA = FBGEN_CNT_AREA;
using CNT = FBGEN_CNT_OP;

// The form of a template: what the engine sends of it.
constexpr std::uint32_t FORM_CNOC_ONLY = 0x10000;
constexpr std::uint32_t FORM_SHORT = 0x20000;  // all waits have this one
constexpr std::uint32_t FORM_PACKET = 0x30000;
constexpr std::uint32_t FORM_ERAM = 0x40000;

// The operation of a template; most have none.
constexpr std::uint32_t OP_EACH_NODE = 0x1000;  // firmware parameters, of which each frame is for another node
constexpr std::uint32_t OP_MASK = 0x2000;       // the parameter is a mask of blocks
constexpr std::uint32_t OP_AWAIT = 0x3000;      // the parameter is a time-out, perhaps below a count of buses
constexpr std::uint32_t OP_LEAD = 0x4000;       // the first of the interleaved CRAM blocks of a bus
constexpr std::uint32_t OP_CLOSE = 0x8000;      // the frame ends a row
constexpr std::uint32_t OP_CLOSE_COUNTED = 0x9000;
constexpr std::uint32_t OP_DELAY = 0xF000;  // the parameter is a number of cycles

constexpr std::uint32_t FRAME_COUNT_SHIFT = 24;
constexpr std::uint32_t BUS_COUNT_SHIFT = 28;
// Marks the CRAM templates of targeted prediction. It is also a bit of the slot, so a bus of such a thread reaches only
// the sectors whose slots lie below it: a third sector's templates would take the first one's slots.
constexpr std::uint32_t TARGETED = 0x8;
static_assert(TARGETED / FBGEN_CHANNELS_PER_SECTOR_THREAD == OV_MAX_TARGETED_CRAM_SECTORS_PER_BUS);

constexpr std::uint32_t slot_of(FBGEN_CHANNEL channel) {
  return channel.thr * FBGEN_CHANNELS_PER_SECTOR_THREAD + channel.ch;
}

constexpr std::uint32_t FIRST_WAIT_SLOT = 0x10;
constexpr std::uint32_t MAIN_WAIT = FIRST_WAIT_SLOT + slot_of(FBGEN_MAIN_WAIT);
constexpr std::uint32_t PLAIN_WAIT = FIRST_WAIT_SLOT + slot_of(FBGEN_PLAIN_WAIT);
constexpr std::uint32_t NOP_WAIT = FIRST_WAIT_SLOT + slot_of(FBGEN_NOP_WAIT);

// Header words that the device fixes, whatever the family's header layouts.
constexpr std::uint32_t MULTICAST_CNOC = 0x20000;
constexpr std::uint32_t PLAIN_LAYOUT_NOP_CNOC = 0xFBF00000;
constexpr std::uint64_t NOP_CNT = 0x0F;
constexpr std::array FIRMWARE_TEMPLATES{
    FBGEN_TEMPLATE{FORM_SHORT | 0, MULTICAST_CNOC, 4},
    FBGEN_TEMPLATE{FORM_SHORT | 2, MULTICAST_CNOC, 0},
    FBGEN_TEMPLATE{FORM_PACKET | 3, MULTICAST_CNOC, 0x10006},
};

// Parameters of waits.
constexpr std::uint32_t SHORT_TIMEOUT = 0x1000;
constexpr std::uint32_t LONGEST_TIMEOUT = 0xFFFFFF;
constexpr std::uint32_t FIRMWARE_LOAD_DELAY = 200000;
constexpr std::uint32_t ERAM_DELAY = 200;
constexpr std::uint32_t CRAM_ALT_DELAY = 0x400;
constexpr std::uint32_t ALL_BLOCKS = 0xFF;

// The firmware's load wait shares its parameter word with the count of buses above it.
const CFG_WAIT FIRMWARE_LOAD_WAIT{"fbgen_ov_fw_load_dly",
                                  FIRMWARE_LOAD_DELAY,
                                  "The wait after the firmware is loaded.",
                                  {.most = (1U << BUS_COUNT_SHIFT) - 1, .zero_keeps_default = true}};
// The device's own CRAM waits, between frames and between rows.
constexpr CFG_DEFAULT_IN_WORDS DEVICE_WAIT{"the device's"};
constexpr std::string_view CRAM_WAIT_MEANING = "The waits between CRAM frames and between CRAM rows.";
constexpr CFG_WAIT::FORM ZERO_KEEPS_DEFAULT{.zero_keeps_default = true};
const CFG_WAIT CRAM_FRAME_WAIT{"fbgen_ov_cram_ifr_dly", DEVICE_WAIT, CRAM_WAIT_MEANING, ZERO_KEEPS_DEFAULT};
const CFG_WAIT CRAM_ROW_WAIT{"fbgen_ov_cram_irow_dly", DEVICE_WAIT, CRAM_WAIT_MEANING, ZERO_KEEPS_DEFAULT};

const CFG_SWITCH DVMM_MULTICAST{"fbgen_ov_dvmm_multicast", false,
                                "Multicasts the first channel of memory-mapped bus writes."};
constexpr std::string_view AIB_MULTICAST_MEANING = "The same for AIB CSR and AIB reference-clock blocks.";
const CFG_SWITCH AIB_CSR_MULTICAST{"fbgen_ov_aib_csr_multicast", false, AIB_MULTICAST_MEANING};
const CFG_SWITCH AIB_REFCLK_MULTICAST{"fbgen_ov_aib_refclk_multicast", false, AIB_MULTICAST_MEANING};

constexpr std::uint32_t ERAM_PR_COLUMNS = 4;
constexpr std::uint32_t REGSCAN_OFFSET = 0x21000;
constexpr std::uint32_t FW_PARAMS_WITHOUT_TEMPLATE = 1;

// The node that the waits of a thread are sent to, as a CNOC header.
std::uint32_t fill_nop_cnoc_header(const FBGEN_GROUP_STATE& group, std::uint32_t thread_index,
                                   FBGEN_GROUP_HEADERS& headers) {
  const std::uint32_t word = group.layout().plain_nop_word ? PLAIN_LAYOUT_NOP_CNOC : 0;
  const FBGEN_EBLOCK& sectors = sector_array_of(*group.m_Gen);
  if (sectors.config().get_arg(NPCF_ARGUMENT_NOP_CNOC_ADDRESSES) == nullptr) {
    return word;
  }
  const std::size_t depth = sectors.config().get_rows(NPCF_ARGUMENT_NOP_CNOC_ADDRESSES).size();
  FBGEN_ASSERT(!group.layout().one_nop_entry || depth == 1, "Only one NOP entry for BK to the first CNT (0,0)");
  const std::string& type = group.m_group_type;
  const bool on_io_ring = type == "IO_CSR" || type == "IO_SERIAL" || (type == "FW" && group.m_group_subtype == "IO");
  const std::uint32_t entry = group.layout().one_nop_entry || on_io_ring ? 0 : thread_index + 1;
  FBGEN_ASSERT(entry < depth, "Invalid Access");
  return headers.cnoc_over(word, {sectors.get_arg_value(NPCF_ARGUMENT_NOP_CNOC_ADDRESSES, entry, 0),
                                  sectors.get_arg_value(NPCF_ARGUMENT_NOP_CNOC_ADDRESSES, entry, 1)});
}

std::uint32_t count_active_buses(const FBGEN_GROUP_STATE& group) {
  std::uint32_t buses = 0;
  for (const FBGEN_DC_THREAD& thread : group.m_threads) {
    for (const bool second_bus : {false, true}) {
      buses += thread.is_active() && thread.is_bus_active(second_bus) ? 1 : 0;
    }
  }
  return buses;
}

// A data block, and its place on its bus.
struct PLACE {
  const FBGEN_DBLOCK& block;
  std::uint32_t position;        // in the thread
  std::uint32_t bus;             // the bus bit of a command word
  std::uint32_t index;           // among the blocks of the bus
  std::uint32_t sectors_on_bus;  // those of them that belong to a sector
  FBGEN_CNOC_ADDRESS address;

  bool is_first() const { return index == 0; }
  // The bus and slot bits of one of the block's own four channels.
  std::uint32_t slot(std::uint32_t channel) const { return bus | (slot_of({0, index}) + channel); }
  // Of a packet with one frame.
  std::uint32_t packet_words() const {
    return (block.get_frame_size(0) + FBGEN_GROUP_HEADERS::PACKET_HEADER_BYTES) / 4;
  }
};

class TEMPLATE_WRITER {
 public:
  TEMPLATE_WRITER(const FBGEN_GROUP_STATE& group, std::uint32_t thread_index, FBGEN_GROUP_HEADERS& headers)
      : m_group(group),
        m_params(group.params()),
        m_thread(group.m_threads[thread_index]),
        m_headers(headers),
        m_lsm_delays(group),
        m_nop_cnoc(fill_nop_cnoc_header(group, thread_index, headers)),
        m_all_buses((count_active_buses(group) - 1) << BUS_COUNT_SHIFT) {}

  FBGEN_THREAD_TEMPLATES write() {
    FBGEN_ASSERT(!m_thread.m_pair_mode || m_thread.block_count() == 2, "num_blks == 2");
    std::array<std::uint32_t, 2> sectors{};
    for (std::uint32_t k = 0; k < m_thread.block_count(); ++k) {
      sectors[bus_of(k)] += sector_of(*m_thread.m_DBlocksArray[k]) != nullptr ? 1 : 0;
    }

    std::array<std::uint32_t, 2> blocks{};
    std::array<std::uint32_t, 2> counts{};
    for (std::uint32_t k = 0; k < m_thread.block_count(); ++k) {
      const FBGEN_DBLOCK& block = *m_thread.m_DBlocksArray[k];
      const FBGEN_MBLOCK* const sector = sector_of(block);
      const std::size_t bus = bus_of(k);
      const PLACE place{
          .block = block,
          .position = k,
          .bus = bus == 1 ? FBGEN_TEMPLATE::SECOND_BUS : 0,
          .index = blocks[bus]++,
          .sectors_on_bus = sectors[bus],
          .address = sector ? FBGEN_CNOC_ADDRESS{sector->cnoc_x(), sector->cnoc_y()} : FBGEN_CNOC_ADDRESS{}};
      const std::size_t before = m_templates.size();
      write_block(place);
      update_cram_delays(place);
      counts[bus] += static_cast<std::uint32_t>(m_templates.size() - before);
    }

    if (m_group.layout().sorted_interleaved_templates && m_group.m_interleaving &&
        (m_group.is_eram() || m_group.is_regscan())) {
      std::ranges::stable_sort(m_templates, {}, &FBGEN_TEMPLATE::key);
    }
    return {std::move(m_templates), counts};
  }

 private:
  std::size_t bus_of(std::uint32_t k) const {
    const bool paired = m_thread.m_pair_mode && k > 0 && sector_of(*m_thread.m_DBlocksArray[k]) != nullptr;
    return paired || m_thread.selects_second_bus(k) ? 1 : 0;
  }

  // The shapes of templates

  FBGEN_TEMPLATE& packet(const PLACE& place, std::uint32_t command, CNT op, AREA area, std::uint32_t offset = 0,
                         std::uint32_t words = 0) {
    m_templates.push_back({command, m_headers.cnoc(place.address, words), m_headers.cnt(op, area, offset)});
    return m_templates.back();
  }

  // For one of the block's own channels, completing a transfer.
  FBGEN_TEMPLATE& channel(const PLACE& place, std::uint32_t number, AREA area, std::uint32_t words = 0) {
    return packet(place, FORM_PACKET | place.slot(number), CNT::WRITE_LAST, area, 0, words);
  }

  void eram_column(const PLACE& place, std::uint32_t slot, std::uint32_t column, bool ends_row) {
    packet(place, FORM_ERAM | (ends_row ? OP_CLOSE : 0) | slot, ends_row ? CNT::WRITE_LAST : CNT::WRITE, AREA::DATA,
           FBGEN_ERAM_OFFSET)
        .tail = m_headers.eram(column);
  }

  void wait(std::uint32_t command, std::uint32_t parameter = 0) {
    m_templates.push_back({FORM_SHORT | command, m_nop_cnoc, NOP_CNT});
    m_templates.back().set_parameter(parameter);
  }

  static void multicast_if(bool on, FBGEN_TEMPLATE& entry) {
    if (on) {
      entry.cnoc = MULTICAST_CNOC;
    }
  }

  // A bead bus and a register scan give each block of the thread one slot, of those below the waits' slots; one more
  // block's frames would find no template.
  static void require_template_slot(const PLACE& place) {
    msg_require(place.position < OV_MAX_TEMPLATE_SLOTS_PER_THREAD,
                "A thread of %s blocks has templates for %u, and block %u is one more",
                NPCF_BLOCK_TYPE_NAMES[place.block.block_type()], OV_MAX_TEMPLATE_SLOTS_PER_THREAD, place.position + 1);
  }

  std::uint32_t block_mask() const {
    return (1U << std::min(m_thread.block_count(), OV_MAX_TEMPLATE_SLOTS_PER_THREAD)) - 1;
  }

  // The templates of each type of block

  void write_block(const PLACE& place) {
    switch (place.block.block_type()) {
      case NPCF_BLOCK_CRAM:
      case NPCF_BLOCK_CRAM_HIPI:
        return write_cram(place);
      case NPCF_BLOCK_ERAM:
        return m_group.layout().column_eram_templates ? write_four_cnoc_eram(place) : write_eram(place);
      case NPCF_BLOCK_BBUS:
        return write_bead_bus(place);
      case NPCF_BLOCK_REGSCAN:
        return write_register_scan(place);
      case NPCF_BLOCK_FENRA_CSR:
      case NPCF_BLOCK_HIP_DVMM:
      case NPCF_BLOCK_DVMM2:
      case NPCF_BLOCK_EHIP_DVMM:
      case NPCF_BLOCK_HNOC_DVMM:
        return write_mapped_bus(place, AREA::MAPPED);
      case NPCF_BLOCK_HNOC_AXI4LITE:
        return write_mapped_bus(place, AREA::CSR);
      case NPCF_BLOCK_XCVR_DVMM:
        return write_mapped_bus(place, AREA::DATA);
      case NPCF_BLOCK_AIB_CSR:
        return write_aib(place, AREA::CSR, AIB_CSR_MULTICAST);
      case NPCF_BLOCK_AIBAUX_REFCLK:
        return write_aib(place, AREA::COMMAND, AIB_REFCLK_MULTICAST);
      case NPCF_BLOCK_IO_CSR:
      case NPCF_BLOCK_IO_BBUS:
        return write_csr(place, OP_AWAIT | MAIN_WAIT, m_all_buses | LONGEST_TIMEOUT);
      case NPCF_BLOCK_UIB_BBUS:
      case NPCF_BLOCK_UIB_CSR:
      case NPCF_BLOCK_DIB_BBUS:
      case NPCF_BLOCK_UIB_MMR:
        return write_csr(place, place.bus | MAIN_WAIT, 0);
      case NPCF_BLOCK_IO_VDMM:
      case NPCF_BLOCK_IO_AHB:
        return write_transfer(place, FORM_SHORT, AREA::BUS);
      case NPCF_BLOCK_HVIO_BBUS:
        return write_transfer(place, FORM_PACKET, AREA::CSR);
      default:
        return write_loader(place);
    }
  }

  // These blocks are alone on their channels, so their templates know neither bus nor place.
  void write_loader(const PLACE& place) {
    if (place.block.block_type() == NPCF_BLOCK_CNT_FW) {
      m_templates.insert(m_templates.end(), FIRMWARE_TEMPLATES.begin(), FIRMWARE_TEMPLATES.end());
    } else if (check_is_fw_block(place.block)) {
      write_firmware_parameters();
    } else if (is_se_related_block(place.block)) {
      write_se_memory(place);
    } else if (place.block.block_type() == NPCF_BLOCK_FENRA_CAL) {
      m_templates.push_back({FORM_PACKET | 0, MULTICAST_CNOC, m_headers.cnt(CNT::WRITE_LAST, AREA::MAPPED)});
      m_templates.push_back({FORM_PACKET | 2, MULTICAST_CNOC, m_headers.cnt(CNT::WRITE_LAST, AREA::COMMAND)});
    } else if (place.block.block_type() == NPCF_BLOCK_PHY_CAL) {
      m_templates.push_back({FORM_CNOC_ONLY, m_headers.cnoc({}, 0, FBGEN_CNOC_MESSAGE::MULTICAST)});
    }
  }

  void write_cram(const PLACE& place) {
    if (place.is_first()) {
      m_cram_waits = m_templates.size();
      wait(OP_DELAY | place.bus | MAIN_WAIT);
      wait(OP_DELAY | place.bus | PLAIN_WAIT);
    }
    const bool lead = m_group.m_interleaving && place.sectors_on_bus > 1 && !m_group.is_partial() &&
                      m_group.kind() == FBGEN_GROUP_KIND::CRAM;
    const bool targeted = m_group.is_cram() && fbgen_prediction_rules(m_params).targeted_cram;
    msg_require(!targeted || place.index < OV_MAX_TARGETED_CRAM_SECTORS_PER_BUS,
                "Under targeted prediction a bus of a CRAM thread reaches %u sectors, and sector (%u, %u) is one more",
                OV_MAX_TARGETED_CRAM_SECTORS_PER_BUS, place.address.x, place.address.y);
    const std::uint32_t form = FORM_PACKET | (targeted ? TARGETED : 0);
    const std::uint32_t row_frames = m_group.m_grid.m_frames_per_row;

    FBGEN_TEMPLATE& frame = packet(place, form | place.slot(0), CNT::WRITE, AREA::DATA, 0, place.packet_words());
    if (place.is_first() && lead) {
      frame.command |= OP_LEAD | 1U << FRAME_COUNT_SHIFT;
      frame.set_parameter((row_frames - 1) << FRAME_COUNT_SHIFT | slot_of({1, place.sectors_on_bus - 1}));
    }
    const std::uint32_t counted = lead && place.index + 1 == place.sectors_on_bus ? row_frames : row_frames - 1;
    const std::uint32_t closing = place.is_first() ? OP_CLOSE : OP_CLOSE_COUNTED | counted << FRAME_COUNT_SHIFT;
    packet(place, form | closing | place.slot(1), CNT::WRITE_LAST, AREA::DATA, FBGEN_CRAM_LAST_OFFSET,
           place.packet_words());

    if (m_params.pr_mode == FBGEN_OV_PR_SPARSE) {
      channel(place, 2, AREA::COMMAND, place.packet_words());
      if (place.is_first()) {
        wait(place.bus | NOP_WAIT);
      }
    }
    const FBGEN_LSM_DELAYS::DELAYS delays = m_lsm_delays.shared(place.block);
    m_cram_delays = {std::max(m_cram_delays.inter_frame, delays.inter_frame),
                     std::max(m_cram_delays.inter_row, delays.inter_row)};
  }

  // The waits that were written last take the longest delays so far, or those of a block that has its bus to itself.
  void update_cram_delays(const PLACE& place) {
    if (!m_cram_waits) {
      return;
    }
    if (place.sectors_on_bus == 1 || m_thread.m_pair_mode) {
      m_cram_delays = m_lsm_delays.single(place.block);
    }
    if (m_params.cram_wr_alt != 0) {
      m_cram_delays = {CRAM_ALT_DELAY, CRAM_ALT_DELAY};
    }
    m_templates[*m_cram_waits].set_parameter(CRAM_FRAME_WAIT.get_or(m_cram_delays.inter_frame));
    m_templates[*m_cram_waits + 1].set_parameter(CRAM_ROW_WAIT.get_or(m_cram_delays.inter_row));
  }

  void write_eram(const PLACE& place) {
    const std::uint32_t columns = get_eram_columns(place.block);
    require_eram_slots(place, columns);
    if (m_group.is_partial()) {
      msg_require(place.index < OV_MAX_PLAIN_PARTIAL_ERAM_SECTORS_PER_BUS,
                  "A partial ERAM write of the plain layout reaches one sector a bus, and sector (%u, %u) is a second",
                  place.address.x, place.address.y);
      write_eram_pr(place);
      return;
    }
    if (place.is_first()) {
      wait(OP_DELAY | place.bus | MAIN_WAIT, ERAM_DELAY);
      if (device_info_of(*m_group.m_Gen).device_type == NPCF_DEVICE_OV7) {
        wait(place.bus | NOP_WAIT);
      }
    }
    for (std::uint32_t column = 0; column < columns; ++column) {
      eram_column(place, place.slot(column), column, column + 1 == columns);
    }
  }

  // A full write gives column c the slot c past the first of the block's sector thread. Those past the thread's four
  // are the next block's, so only the last block of a bus may take them, up to the waits' slots. A partial write has
  // templates for ERAM_PR_COLUMNS columns; the frames of any further column would take another column's or none.
  void require_eram_slots(const PLACE& place, std::uint32_t columns) const {
    const bool last_on_bus = place.index + 1 == place.sectors_on_bus;
    const std::uint32_t room = m_group.is_partial() ? ERAM_PR_COLUMNS
                               : last_on_bus        ? FIRST_WAIT_SLOT - slot_of({0, place.index})
                                                    : FBGEN_CHANNELS_PER_SECTOR_THREAD;
    msg_require(columns <= room,
                "In the plain layout the ERAM of sector (%u, %u) has %u columns of memory blocks, and its %s write has "
                "templates for %u",
                place.address.x, place.address.y, columns, m_group.is_partial() ? "partial" : "full", room);
  }

  // A row may end at any column, so all eight slots of the bus go to its first block, and the bus has no other.
  void write_eram_pr(const PLACE& place) {
    std::uint32_t slot = 0;
    for (std::uint32_t column = 0; column + 1 < ERAM_PR_COLUMNS; ++column) {
      eram_column(place, place.bus | slot++, column, false);
    }
    for (std::uint32_t column = 0; column < ERAM_PR_COLUMNS; ++column) {
      eram_column(place, place.bus | slot++, column, true);
    }
    packet(place, FORM_PACKET | slot, CNT::WRITE_LAST, AREA::COMMAND, 0, place.packet_words());
    wait(OP_DELAY | place.bus | MAIN_WAIT, ERAM_DELAY);
    write_eram_pr_waits(place);
  }

  void write_eram_pr_waits(const PLACE& place) {
    wait(place.bus | PLAIN_WAIT, SHORT_TIMEOUT);
    wait(OP_MASK | place.bus | NOP_WAIT, ALL_BLOCKS);
  }

  // Here the frame headers name the column, so two templates serve all of them.
  void write_four_cnoc_eram(const PLACE& place) {
    if (place.is_first()) {
      if (m_group.is_partial()) {
        write_eram_pr_waits(place);
      }
      wait(OP_DELAY | place.bus | MAIN_WAIT, ERAM_DELAY);
    }
    if (m_group.is_partial()) {
      channel(place, 3, AREA::COMMAND, place.packet_words());
    }
    eram_column(place, place.slot(0), 0, false);
    eram_column(place, place.slot(1), 0, true);
  }

  void write_bead_bus(const PLACE& place) {
    // Frame i of a bead-bus thread of n blocks takes channel (min(n, 8) - 1) AND i of the bus of its block, while a
    // block's template is at its place among the blocks of that bus. With turns and n a power of two, the frames of
    // block k take channel k, which is its template only while no block of the other bus comes before it. Any other
    // count, or frames not in turns, would spread a block's frames over the templates of others.
    const std::uint32_t blocks = m_thread.block_count();
    msg_require(
        ov_is_bead_bus_thread_size(blocks, m_thread.m_eram_interleave),
        "A bead-bus thread of %u blocks would send a block's frames to another's template; its blocks must take "
        "turns, and number 1, 2, 4 or 8",
        blocks);
    msg_require(place.index == place.position,
                "A bead-bus thread would send the frames of sector (%u, %u) to slot %u of its bus, and its template is "
                "at slot %u; the blocks of such a thread must share one bus",
                place.address.x, place.address.y, place.position, place.index);
    if (place.is_first()) {
      wait(OP_AWAIT | place.bus | MAIN_WAIT, m_all_buses | LONGEST_TIMEOUT);
      wait(place.bus | PLAIN_WAIT, SHORT_TIMEOUT);
      wait(place.bus | NOP_WAIT);
    }
    require_template_slot(place);
    FBGEN_TEMPLATE& frame = packet(place, FORM_PACKET | place.bus | place.index, CNT::WRITE_LAST, AREA::BUS);
    if (place.position == 0) {
      frame.command |= OP_MASK;
      frame.set_parameter(block_mask());
    }
  }

  void write_register_scan(const PLACE& place) {
    if (place.is_first()) {
      wait(OP_MASK | place.bus | MAIN_WAIT, block_mask());
      wait(place.bus | PLAIN_WAIT, SHORT_TIMEOUT);
    }
    require_template_slot(place);
    const std::uint32_t command = FORM_PACKET | place.bus | place.index;
    multicast_if(m_group.m_sg_param != 0, m_params.regscan_pre_actions != 0
                                              ? packet(place, command, CNT::SCAN_SELECTED, AREA::DATA)
                                              : packet(place, command, CNT::SCAN, AREA::BASE, REGSCAN_OFFSET));
  }

  void write_mapped_bus(const PLACE& place, AREA area) {
    if (place.is_first()) {
      wait(OP_AWAIT | MAIN_WAIT, SHORT_TIMEOUT);
      wait(place.bus | NOP_WAIT);
    }
    multicast_if(DVMM_MULTICAST.is_on(), channel(place, 0, area));
    if (place.block.block_type() != NPCF_BLOCK_XCVR_DVMM) {
      channel(place, 1, area);
    }
    channel(place, 2, AREA::COMMAND);
  }

  void write_aib(const PLACE& place, AREA area, const CFG_SWITCH& multicast) {
    if (place.is_first()) {
      wait(place.bus | NOP_WAIT);
    }
    multicast_if(multicast.is_on(), channel(place, 0, area));
  }

  void write_csr(const PLACE& place, std::uint32_t wait_command, std::uint32_t wait_parameter) {
    if (place.is_first()) {
      wait(wait_command, wait_parameter);
    }
    channel(place, 0, AREA::CSR);
  }

  // One channel for the frames of a transfer, and one for its last.
  void write_transfer(const PLACE& place, std::uint32_t form, AREA area) {
    packet(place, form | place.slot(0), CNT::WRITE, area);
    packet(place, form | place.slot(1), CNT::WRITE_LAST, area);
  }

  void write_firmware_parameters() {
    wait(OP_AWAIT | MAIN_WAIT, m_all_buses | FIRMWARE_LOAD_WAIT.get());
    if (m_params.fw_params_mode != FW_PARAMS_WITHOUT_TEMPLATE) {
      m_templates.push_back({FORM_PACKET | OP_EACH_NODE | 1, 0, m_headers.cnt(CNT::WRITE_LAST, AREA::PARAMS)});
    }
    wait(NOP_WAIT);
  }

  void write_se_memory(const PLACE& place) {
    packet(place, FORM_PACKET | 0, CNT::WRITE_LAST, AREA::COMMAND);
    // The chunks shape the compressed stream only.
    if (m_group.m_compressed && has_multi_frame_chunk(place.block)) {
      packet(place, FORM_SHORT | 2, CNT::WRITE, AREA::DATA);
    }
    packet(place, FORM_SHORT | 3, CNT::WRITE_LAST, AREA::DATA);
    wait(OP_AWAIT | MAIN_WAIT, SHORT_TIMEOUT);
    wait(PLAIN_WAIT);
  }

  const FBGEN_GROUP_STATE& m_group;
  const FBGEN_MGR_PARAM& m_params;
  const FBGEN_DC_THREAD& m_thread;
  FBGEN_GROUP_HEADERS& m_headers;
  FBGEN_LSM_DELAYS m_lsm_delays;
  std::uint32_t m_nop_cnoc;
  std::uint32_t m_all_buses;  // in the parameter of OP_AWAIT: wait for every bus of the group

  std::vector<FBGEN_TEMPLATE> m_templates;
  std::optional<std::size_t> m_cram_waits;  // where the last pair of CRAM waits is
  FBGEN_LSM_DELAYS::DELAYS m_cram_delays{1, 1};
};

}  // namespace

FBGEN_THREAD_TEMPLATES fill_templates(const FBGEN_GROUP_STATE& group, std::uint32_t thread_index,
                                      FBGEN_GROUP_HEADERS& headers) {
  return TEMPLATE_WRITER(group, thread_index, headers).write();
}

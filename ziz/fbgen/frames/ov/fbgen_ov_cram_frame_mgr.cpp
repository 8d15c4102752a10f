#include "frames/ov/fbgen_ov_cram_frame_mgr.h"

#include <algorithm>

#include "cvtl_bits.h"
#include "fbgen_imblock_group.h"
#include "frames/common/fbgen_user_data.h"
#include "prediction/fbgen_2d_engine_factory.h"
#include "util/fbgen_bits.h"
#include "util/fbgen_module.h"
#include "util/fbgen_util.h"

FBGEN_MODULE("fbgen_ov_cram_frame_mgr");

namespace {

// How the sector's controller is told to load each data register.
struct DATA_REGISTER {
  std::uint32_t operation;
  std::uint32_t offset;
};
constexpr DATA_REGISTER DATA_REGISTERS[] = {{3, 0x24000}, {5, 0x25000}};

// The values of cram_dr_mode. Any above 0 asks for S4.
enum DR_MODE : std::uint8_t { DR_PLAIN, DR_S4_BY_DEVICE, DR_S4_PAIRS, DR_S4_REV32 };

// Frames of this variant are never S4-coded or predicted.
constexpr std::uint32_t RAW_VARIANT = 1;

// The bits of a data register that stand for nothing, where ERAM columns cross it.
std::uint32_t phantom_bits(const FBGEN_BLOCK_CONFIG& config, NPCF_ARGUMENT_TYPE type) {
  const NPCF_ARG* ranges = config.get_arg(type);
  FBGEN_ASSERT(ranges == nullptr || ranges->width == 2, "width == 2");
  return NPCF_MANAGER::get_total_spare_rows(ranges);
}

std::vector<FBGEN_OV_BIT_SWAP> read_swap_table(const FBGEN_DBLOCK& block) {
  constexpr NPCF_ARGUMENT_TYPE SWAPS = NPCF_ARGUMENT_CRAM_BIT_SWAP_IDX;
  std::vector<FBGEN_OV_BIT_SWAP> table(block.config().get_rows(SWAPS).size());
  for (std::uint32_t i = 0; i < table.size(); ++i) {
    table[i] = {.position = block.get_arg_value(SWAPS, i, 0), .kind = block.get_arg_value(SWAPS, i, 1)};
  }
  return table;
}

}  // namespace

bool fbgen_ov_cram_is_exempt_from_2d(const FBGEN_MBLOCK* sector, const FBGEN_MGR_PARAM& params) {
  return sector != nullptr && ov_cram_is_exempt_from_2d(params, sector->cnoc_x(), sector->cnoc_y());
}

bool FBGEN_OV_CRAM_FRAME_MGR::setup_data(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config) {
  const NPCF_DEVICE_INFO* device = generator().get_device_info();
  FBGEN_ASSERT(device != nullptr, "device_pcf != nullptr");
  setup_cram_member(m_member, *device, config);

  m_headers = FBGEN_PACKET_HEADERS(generator());
  FBGEN_ASSERT(m_headers.found(), "m_cnoc_blk != nullptr && m_cnt_blk != nullptr");

  const std::vector<std::uint32_t> dras = config.get_param_values(NPCF_PARAMETER_DRAS);
  FBGEN_ASSERT(dras.size() == 2 || dras.size() == 4, "dras_count == 2 || dras_count == 4");
  const std::uint32_t dr0_data = dras[0] - phantom_bits(config, NPCF_ARGUMENT_OV_DR0_ERAM_PHTOM);
  const std::uint32_t dr1_data = dras[1] - phantom_bits(config, NPCF_ARGUMENT_OV_DR1_ERAM_PHTOM);
  FBGEN_ASSERT(dr0_data % FBGEN_DWORD_BITS == 0, "m_dr0_data % 32 == 0");
  FBGEN_ASSERT(dr1_data % FBGEN_DWORD_BITS == 0, "m_dr1_data % 32 == 0");

  m_swap_table = read_swap_table(block);
  return true;
}

FBGEN_USER_DATA FBGEN_OV_CRAM_FRAME_MGR::verify_user_data() const {
  return fbgen_checked_user_data(*parent(), FBGEN_BLOCK_DATA_CRAM,
                                 std::uint64_t{m_member.image_frame_count} * m_member.image_frame_bits,
                                 "Mismatch in user data size:user_cram_size %d != %d: cram_pcf_size");
}

// The form of a run

bool FBGEN_OV_CRAM_FRAME_MGR::is_raw() const { return parent()->frame_info().variant == RAW_VARIANT; }

bool FBGEN_OV_CRAM_FRAME_MGR::uses_rev32() const {
  switch (mgr_param().cram_dr_mode) {
    case DR_S4_BY_DEVICE:
      return !generator().is_early_orvik_device();
    case DR_S4_PAIRS:
      return false;
    case DR_S4_REV32:
      return true;
    default:
      return fbgen_prediction_rules(mgr_param()).padded_libraries;
  }
}

FBGEN_OV_CRAM_FORM FBGEN_OV_CRAM_FRAME_MGR::choose_form() const {
  FBGEN_OV_CRAM_FORM form{.s4 = mgr_param().cram_dr_mode != DR_PLAIN && !is_raw(), .rev32 = uses_rev32()};
  msg_require(!(form.s4 && with_headers()), "S4 and LSM mode not supported");
  FBGEN_ASSERT(!(form.rev32 ? m_member.rbf_to_sof_map_rev32 : m_member.rbf_to_sof_map).empty(), "m_rbf_to_sof_map");
  init_frame_sizes(form);
  return form;
}

void FBGEN_OV_CRAM_FRAME_MGR::init_frame_sizes(FBGEN_OV_CRAM_FORM& form) const {
  const std::size_t data_size = cvtl_bytes_for_bits(std::size_t{m_member.dras[0]} + m_member.dras[1]);
  if (form.s4 && form.rev32) {
    const std::size_t codes = m_member.s4_4bit_mask.size();
    FBGEN_ASSERT(codes > 0, "m_member.s4_4bit_mask_count > 0 && m_member.s4_4bit_mask != nullptr");
    FBGEN_ASSERT(codes * 4 % 64 == 0, "((m_member.s4_4bit_mask_count * 4) % 64) == 0");
    form.core_size = codes / 2;
    return;
  }
  if (form.s4) {
    form.core_size = 2 * data_size;
    return;
  }
  if (with_headers()) {
    form.before_dr0 = form.before_dr1 = m_headers.size();
  } else {
    FBGEN_ASSERT(data_size % FBGEN_DWORD_BYTES == 0, "(m_core_size % 4) == 0");
    const bool odd_words = m_member.dras[0] / FBGEN_DWORD_BITS % 2 != 0;
    form.before_dr1 = odd_words ? FBGEN_DWORD_BYTES : 0;
  }
  form.core_size = form.before_dr0 + form.before_dr1 + data_size;
}

std::vector<FBGEN_OV_CRAM_FRAME_MGR::HEADER> FBGEN_OV_CRAM_FRAME_MGR::make_headers(
    const FBGEN_OV_CRAM_FORM& form) const {
  std::vector<HEADER> headers;
  if (!with_headers()) {
    return headers;
  }
  const std::uint32_t size = m_headers.size();
  std::size_t offset = 0;
  for (std::size_t dr = 0; dr < std::size(DATA_REGISTERS); ++dr) {
    FBGEN_ASSERT(offset + size <= form.core_size, "header_end <= m_core_size");
    const std::uint32_t words = cvtl_ceil_div(m_member.dras[dr], FBGEN_DWORD_BITS);
    const FBGEN_CNT_WRITE packet{.cnoc_length = size / FBGEN_DWORD_BYTES + words,
                                 .operation = DATA_REGISTERS[dr].operation,
                                 .cnt_length = words,
                                 .offset = DATA_REGISTERS[dr].offset};
    headers.push_back({offset, std::vector<std::uint8_t>(size)});
    m_headers.write(fbgen_sector_of(*parent()), packet, headers.back().bytes.data());
    offset += size + std::size_t{FBGEN_DWORD_BYTES} * words;
  }
  return headers;
}

// Frames

std::uint32_t FBGEN_OV_CRAM_FRAME_MGR::sof_frame_of(std::uint32_t frame) const {
  const std::uint32_t sof_frame = m_member.bs_frame_to_sof_frame_map[frame];
  FBGEN_ASSERT(sof_frame < m_member.image_frame_count && m_member.sof_frame_to_bs_frame_map[sof_frame] == frame,
               "Invalid frame range");
  return sof_frame;
}

const S4_BIT_LIST* FBGEN_OV_CRAM_FRAME_MGR::s4_bits_of(std::uint32_t sof_frame) const {
  FBGEN_ASSERT(sof_frame < m_member.dra_s4_info.size(), "sof_frame < dra_s4_info.size()");
  if (m_member.dra_s4_info[sof_frame] == 0) {
    return nullptr;
  }
  FBGEN_ASSERT(m_member.sii_list != nullptr && sof_frame < m_member.sii_list->size(), "sof_frame < sii_count");
  const std::optional<S4_SII>& sii = (*m_member.sii_list)[sof_frame];
  FBGEN_ASSERT(sii.has_value(), "s2_bits_list != nullptr");
  const auto& lists = sii->get_data_list();
  FBGEN_ASSERT(!lists.empty() && lists.front().has_value(), "s2_bit_list != nullptr");
  return &*lists.front();
}

std::optional<std::vector<bool>> FBGEN_OV_CRAM_FRAME_MGR::frames_of_bits(const std::uint8_t* mask,
                                                                         std::uint64_t bits) const {
  const std::uint64_t frame_bits = m_member.image_frame_bits;
  msg_require(bits == m_member.image_frame_count * frame_bits, "A CRAM mask of %u bits where the CRAM has %u", bits,
              m_member.image_frame_count * frame_bits);
  std::vector<bool> sent(potential_frames());
  for (std::uint32_t sof_frame = 0; sof_frame < m_member.image_frame_count; ++sof_frame) {
    const std::uint32_t frame = m_member.sof_frame_to_bs_frame_map[sof_frame];
    if (frame < sent.size() && fbgen_any_bit(mask, sof_frame * frame_bits, frame_bits)) {
      sent[frame] = true;
    }
  }
  return sent;
}

bool FBGEN_OV_CRAM_FRAME_MGR::create_partial_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG&, std::uint32_t first,
                                                    std::uint32_t last) {
  const FBGEN_USER_DATA images = verify_user_data();
  if (images.data == nullptr) {
    return true;
  }
  if (last >= potential_frames()) {
    return false;
  }
  const FBGEN_OV_CRAM_FORM form = choose_form();
  block.set_alt_dr(form.rev32);
  if (last < first) {
    return true;
  }

  const FBGEN_OV_CRAM_ENCODER encoder(m_member, form);
  const std::vector<HEADER> headers = make_headers(form);
  const auto create_frame = [&](const std::uint8_t* image, std::uint32_t sof_frame, const S4_BIT_LIST* s4_bits) {
    FBGEN_FRAME frame;
    std::uint8_t* core = frame.add_frame_segment({FBGEN_FRAME_SEGMENT_CORE, form.core_size}).data();
    encoder.fill_core_frame_data(core, image, sof_frame, s4_bits);
    for (const HEADER& header : headers) {
      std::ranges::copy(header.bytes, core + header.offset);
    }
    return frame;
  };
  const bool with_lists = form.s4 && mgr_param().s4_bit_list_off == 0;
  fbgen_append_frames(block, {first, last}, [&](std::uint32_t index, std::vector<FBGEN_FRAME>& frames) {
    const std::uint32_t sof_frame = sof_frame_of(index);
    const S4_BIT_LIST* s4_bits = with_lists ? s4_bits_of(sof_frame) : nullptr;
    frames.push_back(create_frame(images.data, sof_frame, s4_bits));
    if (images.aux != nullptr) {
      frames.push_back(create_frame(images.aux, sof_frame, s4_bits));
    }
  });
  return true;
}

bool FBGEN_OV_CRAM_FRAME_MGR::create_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config) {
  verify_user_data();
  msg_vdebug(MSG_D_MED, "Generating CRAM frames ...");
  const bool made = create_selected_frames(block, config, NPCF_BLOCK_CRAM);
  msg_vdebug(MSG_D_MED, "Generated %u frames", block.get_number_of_frames());
  if (wants_2d_engine() && block.get_2d_engine() == nullptr) {
    block.set_2d_engine(fbgen_make_2d_engine(block, true));
  }
  return made;
}

bool FBGEN_OV_CRAM_FRAME_MGR::wants_2d_engine() const {
  const FBGEN_DBLOCK& block = *parent();
  FBGEN_ASSERT(block.get_arg_size(NPCF_ARGUMENT_BROW_FRAME_SIZE) > 0, "arg_size > 0");
  const std::uint32_t frames_per_row = block.get_arg_value(NPCF_ARGUMENT_BROW_FRAME_SIZE, 0, 0);
  FBGEN_ASSERT(frames_per_row > 0, "frames_per_row > 0");

  const std::uint32_t frames = block.get_number_of_frames();
  return (mgr_param().two_d_enables & FBGEN_2D_CRAM) != 0 && !is_raw() &&
         !fbgen_ov_cram_is_exempt_from_2d(generator().get_mblock(), mgr_param()) && frames > 0 &&
         frames % frames_per_row == 0;
}

void FBGEN_OV_CRAM_FRAME_MGR::dump_expected_data(const std::string& path) {
  msg_require(!path.empty(), "!path.empty()");
  const std::uint8_t* image = verify_user_data().data;
  if (image == nullptr) {
    return;
  }
  const std::uint32_t cols = m_member.image_frame_bits;
  const bool forward = mgr_param().dr_swap_forward != 0;
  fbgen_write_expected_data(path, [&](std::ostream& out) {
    fbgen_dump_image_rows(out, image, m_member.image_frame_count, cols,
                          [&](std::span<std::uint8_t> row) { swap_dr_bits(row.data(), cols, m_swap_table, forward); });
  });
}

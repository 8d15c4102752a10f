#include "frames/ov/fbgen_ov_csr_frame_mgr.h"

#include <algorithm>

#include "frames/common/fbgen_user_data.h"
#include "util/fbgen_module.h"
#include "util/fbgen_util.h"

FBGEN_MODULE("fbgen_ov_csr_frame_mgr");

namespace {

enum CSR_MODE : std::uint32_t { CSR_PLAIN = 0, CSR_NUMBERED = 1, CSR_IOSSM = 2 };

constexpr std::uint32_t IMAGE_HEADER_BYTES = 32;
constexpr std::uint32_t RECORD_HEADER_BYTES = 16;
constexpr std::uint32_t AUX_HEADER_BYTES = 48;
constexpr std::uint32_t HEADER_MARK = 0x20;
constexpr std::uint32_t COUNT_FRAME_BYTES = 16;
constexpr std::uint32_t AUX_MASTER = 1;

constexpr std::uint32_t CNT_WRITE = 4;
constexpr std::uint32_t CNT_COMMAND = 6;
constexpr std::uint32_t CNT_COMMAND_AREG = 6;

void put_word(std::span<std::uint8_t> bytes, std::size_t at, std::uint32_t value) {
  FBGEN_UTIL::write_dword_safely(value, bytes.data() + at);
}

// The header of an image, or of a page: its bytes and its count of records.
void write_image_header(std::span<std::uint8_t> image, std::uint32_t bytes, std::uint32_t records) {
  put_word(image, 0, bytes);
  put_word(image, 4, HEADER_MARK);
  put_word(image, 12, records);
}

}  // namespace

bool FBGEN_OV_CSR_FRAME_MGR::setup_data(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config) {
  const std::uint32_t chains = config.get_param_size(NPCF_PARAMETER_CSR_OFFSETS);
  if (chains == 0) {
    FBGEN_ASSERT(csr_mode() != CSR_PLAIN, "m_total_frames > 0");
    return true;
  }
  if (m_chain_sizes.empty()) {
    m_chain_sizes = config.get_param_values(NPCF_PARAMETER_CSR_OFFSETS);
    const std::uint32_t longest = *std::ranges::max_element(m_chain_sizes);
    m_max_frame_size =
        static_cast<std::uint32_t>(cvtl_round_up(cvtl_bytes_for_bits(std::uint64_t{longest}), FBGEN_DWORD_BYTES));
  }
  m_headers = fbgen_array_headers(block);
  const FBGEN_EBLOCK& array = fbgen_array_of(block);
  m_core_frame_size = 4 * block.frame_info().frame_words;
  FBGEN_ASSERT(m_core_frame_size > 0, "m_core_frame_size > 0");

  // The table of auxiliary masters has a value for each sector, by its position.
  if (array.config().get_param_size(NPCF_PARAMETER_IOSSM_AUX_MASTER) > 0) {
    const FBGEN_MBLOCK& sector = fbgen_sector_of(block);
    const std::uint32_t index =
        sector.array_y() * array.config().get_param_value(NPCF_PARAMETER_ARRAY_COUNT) + sector.array_x();
    const bool master = array.config().get_param_value(NPCF_PARAMETER_IOSSM_AUX_MASTER, index) == AUX_MASTER;
    m_aux_mode = master ? AUX_CARRIED : AUX_DROPPED;
  }
  m_io_aux_size = m_aux_mode == AUX_CARRIED ? cvtl_ceil_div(aux_bits(), FBGEN_DWORD_BITS) * FBGEN_DWORD_BYTES : 0;
  m_chain_count = static_cast<std::uint32_t>(m_chain_sizes.size()) - (m_aux_mode == AUX_NONE ? 0 : 1);
  FBGEN_ASSERT(m_chain_count > 0, "The auxiliary chain leaves no regular chain");
  if (m_chain_offsets.empty()) {
    m_chain_offsets = {0};
    for (std::uint32_t chain = 0; chain < m_chain_count; ++chain) {
      m_chain_offsets.push_back(m_chain_offsets.back() + cvtl_bytes_for_bits(std::uint64_t{m_chain_sizes[chain]}));
    }
  }
  return true;
}

const std::uint8_t* FBGEN_OV_CSR_FRAME_MGR::verify_user_data() const {
  const FBGEN_USER_DATA& given = parent()->user_data(FBGEN_BLOCK_DATA_CSR);
  const std::uint64_t chain_bytes = m_chain_offsets.empty() ? 0 : m_chain_offsets.back();
  const std::uint64_t expected =
      chain_bytes + (m_aux_mode == AUX_CARRIED ? cvtl_bytes_for_bits(std::uint64_t{aux_bits()}) : 0);
  const std::uint64_t given_bytes = cvtl_bytes_for_bits(given.bits);
  msg_require(given.bits == 0 || given_bytes == expected,
              "Mismatch in user data size: csr_user_size (%d bytes) != csr_pcf_size (%d bytes), where total chain size "
              "is %d bytes",
              given_bytes, expected, chain_bytes);
  return given.bits == 0 || m_chain_offsets.empty() ? nullptr : given.data;
}

void FBGEN_OV_CSR_FRAME_MGR::fill_slot(const std::uint8_t* chains, std::uint64_t offset, std::uint32_t bits,
                                       std::span<std::uint8_t> slot) const {
  FBGEN_ASSERT(slot.size() % 4 == 0, "(m_max_frame_size % 4 == 0)");
  FBGEN_ASSERT(slot.size() / 4 >= cvtl_ceil_div(bits, FBGEN_DWORD_BITS), "m_max_frame_size / 4 >= chain_num_words");
  for (std::uint32_t word = 0; 32 * word < bits; ++word) {
    FBGEN_UTIL::bit_copy(chains + offset, 32 * std::size_t{word}, slot.data() + slot.size() - 4 - 4 * word, 0,
                         std::min(32U, bits - 32 * word));
  }
}

void FBGEN_OV_CSR_FRAME_MGR::write_aux_record(const std::uint8_t* chains, std::span<std::uint8_t> record) const {
  FBGEN_ASSERT(m_io_aux_size > 0, "m_io_aux_size > 0");
  write_image_header(record, m_io_aux_size + AUX_HEADER_BYTES, 1);
  put_word(record, 32, m_io_aux_size + RECORD_HEADER_BYTES);
  put_word(record, 36, HEADER_MARK);
  fill_slot(chains, m_chain_offsets.back(), aux_bits(), record.subspan(AUX_HEADER_BYTES, m_io_aux_size));
}

std::vector<std::uint8_t> FBGEN_OV_CSR_FRAME_MGR::csr_image(const std::uint8_t* chains) const {
  const std::uint64_t record_bytes = std::uint64_t{m_max_frame_size} + RECORD_HEADER_BYTES;
  const std::uint64_t records_end = record_bytes * m_chain_count + IMAGE_HEADER_BYTES;
  const bool aux = m_aux_mode == AUX_CARRIED;
  std::vector<std::uint8_t> image(records_end + (aux ? m_io_aux_size + AUX_HEADER_BYTES : 0));
  write_image_header(image, static_cast<std::uint32_t>(records_end), m_chain_count);
  for (std::uint32_t chain = 0; chain < m_chain_count; ++chain) {
    const auto record = std::span(image).subspan(IMAGE_HEADER_BYTES + chain * record_bytes, record_bytes);
    put_word(record, 0, static_cast<std::uint32_t>(record_bytes));
    put_word(record, 4, chain);
    fill_slot(chains, m_chain_offsets[chain], m_chain_sizes[chain], record.subspan(RECORD_HEADER_BYTES));
  }
  if (aux) {
    write_aux_record(chains, std::span(image).subspan(records_end));
  }
  return image;
}

// A page holds the same part of every slot, a whole frame of it but for the last page.
std::vector<std::uint8_t> FBGEN_OV_CSR_FRAME_MGR::iossm_image(const std::uint8_t* chains,
                                                              std::vector<std::uint32_t>& page_bytes) const {
  const std::uint32_t slot_bytes = m_max_frame_size;
  std::vector<std::uint8_t> slots(std::uint64_t{slot_bytes} * m_chain_count);
  for (std::uint32_t chain = 0; chain < m_chain_count; ++chain) {
    fill_slot(chains, m_chain_offsets[chain], m_chain_sizes[chain],
              std::span(slots).subspan(chain * slot_bytes, slot_bytes));
  }
  std::vector<std::uint8_t> image;
  for (std::uint64_t from = 0; from < slot_bytes; from += m_core_frame_size) {
    const std::uint64_t words = std::min<std::uint64_t>(m_core_frame_size, slot_bytes - from) / 4;
    FBGEN_ASSERT(words > 0, "words_per_chain > 0");
    const std::uint64_t record_bytes = 4 * words + RECORD_HEADER_BYTES;
    const std::uint64_t bytes = m_chain_count * record_bytes + IMAGE_HEADER_BYTES;
    const std::size_t start = image.size();
    image.resize(start + bytes);
    const auto page = std::span(image).subspan(start);
    write_image_header(page, static_cast<std::uint32_t>(bytes), m_chain_count);
    for (std::uint32_t chain = 0; chain < m_chain_count; ++chain) {
      const auto record = page.subspan(IMAGE_HEADER_BYTES + chain * record_bytes, record_bytes);
      put_word(record, 0, static_cast<std::uint32_t>(record_bytes));
      put_word(record, 4, chain);
      std::copy_n(slots.begin() + chain * slot_bytes + from, 4 * words, record.begin() + RECORD_HEADER_BYTES);
    }
    page_bytes.push_back(static_cast<std::uint32_t>(bytes));
  }
  return image;
}

FBGEN_FRAME FBGEN_OV_CSR_FRAME_MGR::create_frame(std::span<const std::uint8_t> data, std::uint32_t index) const {
  const bool headers = mgr_param().skip_sector_headers == 0;
  const bool numbered = csr_mode() == CSR_NUMBERED;
  const std::uint32_t hdr = headers ? m_headers.size() : 0;
  const auto bytes = static_cast<std::uint32_t>(data.size());
  const std::uint32_t length = hdr + bytes + (numbered ? m_headers.size() + 4 : 0);

  FBGEN_FRAME frame;
  const auto core = frame.add_frame_segment({FBGEN_FRAME_SEGMENT_CORE, length});
  if (headers) {
    m_headers.write(fbgen_sector_of(*parent()),
                    {.cnoc_length = length, .operation = CNT_WRITE, .cnt_length = length / 4}, core.data());
  }
  std::uint8_t* at = core.data() + hdr;
  if (numbered) {
    // The sequence number is ORed in as it is.
    at = FBGEN_UTIL::write_dword_safely((m_headers.size() + bytes) / 4 << 8 | (index + 1), at);
    FBGEN_UTIL::WriteCnocBlock(m_headers.cnoc_block(), 0, 0, 0, 0, 0, at);
    FBGEN_UTIL::WriteCntBlock(m_headers.cnt_block(), CNT_COMMAND, 0, CNT_COMMAND_AREG, 0, 0,
                              at + m_headers.cnoc_size());
    at += m_headers.size();
  }
  std::ranges::copy(data, at);
  return frame;
}

std::vector<FBGEN_FRAME> FBGEN_OV_CSR_FRAME_MGR::make_frames() {
  std::vector<FBGEN_FRAME> frames;
  const std::uint8_t* chains = verify_user_data();
  if (chains == nullptr) {
    return frames;
  }
  if (csr_mode() == CSR_IOSSM) {
    std::vector<std::uint32_t> page_bytes;
    const std::vector<std::uint8_t> image = iossm_image(chains, page_bytes);
    std::size_t at = 0;
    for (std::uint32_t page = 0; page < page_bytes.size(); at += page_bytes[page++]) {
      frames.push_back(create_frame(std::span(image).subspan(at, page_bytes[page]), page));
    }
    if (m_aux_mode == AUX_CARRIED) {
      FBGEN_FRAME& aux = frames.emplace_back();
      write_aux_record(chains, aux.add_frame_segment({FBGEN_FRAME_SEGMENT_CORE, m_io_aux_size + AUX_HEADER_BYTES}));
    }
    return frames;
  }
  const std::vector<std::uint8_t> image = csr_image(chains);
  const std::uint64_t count = cvtl_ceil_div(image.size(), m_core_frame_size);
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint64_t from = i * m_core_frame_size;
    const auto data = std::span(image).subspan(from, std::min<std::uint64_t>(m_core_frame_size, image.size() - from));
    frames.push_back(create_frame(data, static_cast<std::uint32_t>(i)));
  }
  if (csr_mode() == CSR_NUMBERED) {
    FBGEN_FRAME& last = frames.emplace_back();
    put_word(last.add_frame_segment({FBGEN_FRAME_SEGMENT_CORE, COUNT_FRAME_BYTES}), 0,
             static_cast<std::uint32_t>(count + 1));
  }
  return frames;
}

void FBGEN_OV_CSR_FRAME_MGR::dump_expected_data(const std::string& path) {
  msg_require(!path.empty(), "!path.empty()");
  if (const std::uint8_t* chains = verify_user_data()) {
    fbgen_dump_chains(path, chains, m_chain_offsets.back(), m_chain_offsets);
  }
}

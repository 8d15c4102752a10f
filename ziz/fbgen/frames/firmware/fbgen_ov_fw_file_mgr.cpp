#include "frames/firmware/fbgen_ov_fw_file_mgr.h"

#include <algorithm>
#include <initializer_list>

#include "frames/firmware/fbgen_hex_block.h"
#include "util/fbgen_module.h"
#include "util/fbgen_util.h"

FBGEN_MODULE("fbgen_ov_fw_file_mgr");

namespace {

constexpr std::uint32_t DEFAULT_CHUNK_BYTES = 0x804;
constexpr std::uint32_t FENRA_HEADER_BYTES = 12;
constexpr std::uint32_t COMMAND_BYTES = 12;

// In the boot flow the first 0x400 bytes of the host's size are a boot image at address 0, sent as they are, and the
// firmware proper lies from BOOT_IMAGE_BASE on.
constexpr std::uint32_t FW_MODE_BOOT = 12;
constexpr std::uint32_t BOOT_IMAGE_BYTES = 0x400;
constexpr std::uint32_t BOOT_IMAGE_BASE = 0x1000000;

// The Fenra types that have flows of their own.
constexpr std::uint32_t FENRA_NONE = 0;
constexpr std::uint32_t FENRA_1 = 1;
constexpr std::uint32_t FENRA_2 = 2;
constexpr std::uint32_t FENRA_SPICO = 3;

enum FENRA_WRITE_OP_TYPE : std::uint32_t { FENRA_DATA, FENRA_OP_1, FENRA_OP_2, FENRA_OP_3, FENRA_OP_4 };

constexpr std::uint32_t FENRA_COMMAND_WORD = 0x2020;
constexpr std::uint32_t WAIT_COMMAND = 0x202B;
constexpr std::uint32_t FENRA_1_START = 0x2026;
constexpr std::uint32_t FENRA_2_START = 0x3019;
constexpr std::uint32_t SPICO_LAST_FLAG = 0x1000000;

// The register writes that prepare and start a target without a Fenra type.
constexpr std::uint32_t PREPARE_REGISTER = 7;
constexpr std::uint32_t FOUR_CNOC_ENABLE = 0x4000168;
constexpr std::uint32_t RESET_CONTROL = 0x4000148;
constexpr std::uint32_t START_CONTROL = 0x40000E8;

// The frames of one file's download. Every store stops at its segment's end.
class DOWNLOAD {
 public:
  DOWNLOAD(std::uint32_t fenra_type, std::uint32_t header_bytes, std::uint32_t mode, std::vector<FBGEN_FRAME>& frames)
      : m_fenra(fenra_type), m_hdr(header_bytes), m_mode(mode), m_frames(frames) {}

  std::uint32_t fenra() const { return m_fenra; }
  std::uint32_t hdr() const { return m_hdr; }
  bool mode(std::uint32_t mode) const { return m_mode == mode; }

  // A frame of one core segment, perhaps behind a header segment, to be filled in.
  FBGEN_FRAME& frame(std::uint32_t core_bytes) { return frame(0, core_bytes); }
  FBGEN_FRAME& frame(std::uint32_t header_bytes, std::uint32_t core_bytes) {
    FBGEN_FRAME& made = m_frames.emplace_back();
    if (header_bytes > 0) {
      made.add_frame_segment({FBGEN_FRAME_SEGMENT_HEADER, header_bytes});
    }
    made.add_frame_segment({FBGEN_FRAME_SEGMENT_CORE, core_bytes});
    return made;
  }
  // Words one after another from `offset` on.
  static void words(FBGEN_FRAME& frame, FBGEN_FRAME_SEGMENT_TYPE type, std::uint32_t offset,
                    std::initializer_list<std::uint32_t> values) {
    for (const std::uint32_t value : values) {
      frame.write_dword_to_segment(type, value, offset);
      offset += sizeof value;
    }
  }
  FBGEN_FRAME& command(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    FBGEN_FRAME& made = frame(COMMAND_BYTES);
    words(made, FBGEN_FRAME_SEGMENT_CORE, 0, {a, b, c});
    return made;
  }

  // The Fenra command header at the start of a segment; none without a Fenra type. The index is ORed in as it is.
  void fenra_header(FBGEN_FRAME& frame, FBGEN_FRAME_SEGMENT_TYPE type, FENRA_WRITE_OP_TYPE op, std::uint32_t len,
                    std::uint32_t index) const {
    if (m_fenra == FENRA_NONE) {
      return;
    }
    const std::uint32_t data_flags = m_fenra == FENRA_1 ? 4 : m_fenra == FENRA_SPICO ? 0x20006 : 0x40004;
    const std::uint32_t command_flags = op == FENRA_OP_1 || op == FENRA_OP_3 ? 0x10006 : op == FENRA_OP_4 ? 4 : 0;
    const std::uint32_t first = op == FENRA_DATA ? ((len + m_hdr) >> 2) << 8 | index : FENRA_COMMAND_WORD;
    words(frame, type, 0, {first, 0, op == FENRA_DATA ? data_flags : command_flags});
  }

  // The last word of a SPICO download header: set in the alternative paced flow.
  std::uint32_t spico_flag() const { return mode(FBGEN_OV_FENRA_PACED_ALT_FW) ? SPICO_LAST_FLAG : 0; }

 private:
  std::uint32_t m_fenra;
  std::uint32_t m_hdr;
  std::uint32_t m_mode;
  std::vector<FBGEN_FRAME>& m_frames;
};

void prepare(DOWNLOAD& out, bool four_cnoc) {
  if (out.fenra() <= FENRA_1) {
    FBGEN_FRAME& first = out.frame(out.hdr() + 8 + 4 * out.fenra());
    out.fenra_header(first, FBGEN_FRAME_SEGMENT_CORE, FENRA_OP_1, 0, 0);
    DOWNLOAD::words(first, FBGEN_FRAME_SEGMENT_CORE, out.hdr() + 4 * out.fenra(), {PREPARE_REGISTER});
    out.fenra_header(out.frame(out.hdr() + 12), FBGEN_FRAME_SEGMENT_CORE, FENRA_OP_2, 0, 0);
  }
  if (out.fenra() == FENRA_NONE) {
    if (four_cnoc) {
      out.command(FOUR_CNOC_ENABLE, 1, 0);
    }
    out.command(RESET_CONTROL, four_cnoc ? 7 : 3, 0);
  }
}

// The chunk at `offset` of the firmware proper, which lies at `base` of the image. It copies up to the image's end.
void send_chunk(DOWNLOAD& out, std::span<const std::uint8_t> image, std::uint32_t base, std::uint32_t offset,
                std::uint32_t bytes, std::uint32_t index) {
  const std::uint32_t hdr = out.hdr();
  FBGEN_FRAME& chunk = out.frame(hdr + (out.fenra() == FENRA_SPICO ? 12U : 4U), bytes);
  if (out.fenra() == FENRA_SPICO) {
    out.fenra_header(chunk, FBGEN_FRAME_SEGMENT_HEADER, FENRA_DATA, bytes + 8, index);
    DOWNLOAD::words(chunk, FBGEN_FRAME_SEGMENT_HEADER, hdr, {0, ((bytes + 1) >> 1) << 8 | index, out.spico_flag()});
  } else {
    out.fenra_header(chunk, FBGEN_FRAME_SEGMENT_HEADER, FENRA_DATA, bytes, index);
    DOWNLOAD::words(chunk, FBGEN_FRAME_SEGMENT_HEADER, hdr, {base + offset});
  }
  const std::uint64_t from = std::uint64_t{base} + offset;
  if (from < image.size()) {
    chunk.write_segment_data(FBGEN_FRAME_SEGMENT_CORE, image.data() + from,
                             static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes, image.size() - from)), 0);
  }
  if (out.fenra() == FENRA_SPICO) {
    out.command(WAIT_COMMAND, 0, 0);
  }
}

void finish(DOWNLOAD& out, std::uint32_t chunks, bool more_files) {
  const std::uint32_t hdr = out.hdr();
  if (out.fenra() == FENRA_SPICO) {
    FBGEN_FRAME& last = out.frame(hdr + 12);
    out.fenra_header(last, FBGEN_FRAME_SEGMENT_CORE, FENRA_DATA, 8, chunks + 1);
    DOWNLOAD::words(last, FBGEN_FRAME_SEGMENT_CORE, hdr, {0, chunks + 1, out.spico_flag()});
    out.command(chunks + 2, 0, 0);
    return;
  }
  if (out.fenra() != FENRA_NONE) {
    out.command(chunks + 1, 0, 0);
  }
  if (out.fenra() <= FENRA_1) {
    FBGEN_FRAME& start = out.frame(hdr + 12);
    out.fenra_header(start, FBGEN_FRAME_SEGMENT_CORE, FENRA_OP_4, 0, 0);
    DOWNLOAD::words(start, FBGEN_FRAME_SEGMENT_CORE, hdr, {START_CONTROL, 0, 2});
    if (out.fenra() == FENRA_1) {
      out.command(FENRA_1_START, 0, 0);
    }
  } else if (out.fenra() == FENRA_2) {
    FBGEN_FRAME& start = out.frame(hdr + 16);
    out.fenra_header(start, FBGEN_FRAME_SEGMENT_CORE, FENRA_OP_1, 0, 0);
    DOWNLOAD::words(start, FBGEN_FRAME_SEGMENT_CORE, hdr, {0, FENRA_2_START, 0, 0});
    start.mark_cmd_msg();
    if (more_files) {
      out.command(WAIT_COMMAND, 0, 0).mark_cmd_msg(true);
    }
  }
}

}  // namespace

FBGEN_OV_FW_FILE_MGR::FIRMWARE FBGEN_OV_FW_FILE_MGR::read_firmware(const std::string& path, std::uint32_t size) const {
  FBGEN_FIRMWARE_PIECES pieces = fbgen_read_firmware_file(path, true);
  const std::uint64_t end = pieces.end();
  const char* too_small = "fw_size >= (m_last_blk_address + m_last_blk_len)";
  if (mgr_param().fw_frame_mode == FW_MODE_BOOT) {
    msg_require(size >= BOOT_IMAGE_BYTES && end >= BOOT_IMAGE_BASE, too_small);
    msg_require(size - BOOT_IMAGE_BYTES >= end - BOOT_IMAGE_BASE, too_small);
  } else {
    msg_require(size >= end, too_small);
  }
  return {.image = fbgen_merge_hex_blocks(pieces.blocks, end), .size = size};
}

std::uint32_t FBGEN_OV_FW_FILE_MGR::download(const FBGEN_DBLOCK& block, const FIRMWARE& firmware, bool more_files,
                                             std::vector<FBGEN_FRAME>& frames) const {
  const std::uint32_t mode = mgr_param().fw_frame_mode;
  const std::uint32_t entry = block.frame_info().variant;
  const bool paced = mode == FBGEN_OV_FENRA_PACED_FW || mode == FBGEN_OV_FENRA_PACED_ALT_FW;
  const std::uint32_t fenra = mode == FBGEN_OV_FENRA_CMD_FW ? FENRA_2 : paced ? FENRA_SPICO : entry;
  const std::uint32_t hdr = entry != 0 ? FENRA_HEADER_BYTES : 0;
  msg_require(mode != FBGEN_OV_FENRA_CMD_FW || hdr != 0,
              "Firmware mode %d needs a Fenra command header, and block %s has none", mode, block.type_name());
  const std::size_t first_frame = frames.size();
  DOWNLOAD out(fenra, hdr, mode, frames);
  if (!paced) {
    prepare(out, fbgen_layout_rules(mgr_param()).four_cnoc_firmware_preamble);
  }

  std::uint32_t size = firmware.size;
  std::uint32_t base = 0;
  if (mode == FW_MODE_BOOT) {
    FBGEN_FRAME& boot = out.frame(hdr + 4 + (fenra == FENRA_SPICO ? 8U : 0U), BOOT_IMAGE_BYTES);
    boot.write_segment_data(FBGEN_FRAME_SEGMENT_CORE, firmware.image.data(), BOOT_IMAGE_BYTES, 0);
    size -= BOOT_IMAGE_BYTES;
    base = BOOT_IMAGE_BASE;
  }
  const std::uint32_t chunk_bytes = mgr_param().fw_chunk_size == 0 ? DEFAULT_CHUNK_BYTES : mgr_param().fw_chunk_size;
  const std::uint32_t chunks = static_cast<std::uint32_t>(cvtl_ceil_div(std::uint64_t{size}, chunk_bytes));
  for (std::uint32_t k = 0; k < chunks; ++k) {
    const std::uint32_t offset = k * chunk_bytes;
    send_chunk(out, firmware.image, base, offset, std::min(chunk_bytes, size - offset), k + 1);
  }
  finish(out, chunks, more_files);
  const std::size_t made = frames.size() - first_frame;
  return static_cast<std::uint32_t>(more_files && fenra == FENRA_2 ? made - 1 : made);
}

bool FBGEN_OV_FW_FILE_MGR::create_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG&) {
  const std::vector<std::string>& files = block.files();
  if (files.empty()) {
    return true;
  }
  const std::vector<std::uint32_t>& sizes = mgr_param().fw_size_list;
  msg_require(sizes.size() >= files.size(), "Block %s has %d firmware files and %d firmware sizes", block.type_name(),
              files.size(), sizes.size());
  std::vector<FBGEN_FRAME> frames;
  std::optional<FIRMWARE> firmware;
  std::uint32_t frame_count = 0;
  for (std::size_t file = 0; file < files.size(); ++file) {
    firmware = read_firmware(files[file], sizes[file]);
    frame_count = download(block, *firmware, file + 1 < files.size(), frames);
  }
  block.clear_frames();
  block.append_frames(std::move(frames));
  m_last_firmware = std::move(firmware);
  m_frame_count = frame_count;
  return true;
}

bool FBGEN_OV_FW_FILE_MGR::create_partial_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG&, std::uint32_t,
                                                 std::uint32_t) {
  if (m_last_firmware) {
    std::vector<FBGEN_FRAME> frames;
    m_frame_count = download(block, *m_last_firmware, false, frames);
    block.append_frames(std::move(frames));
  }
  return true;
}

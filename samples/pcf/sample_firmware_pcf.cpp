/*
 * Writes an image as khex text and gives a device's sectors a firmware block when there is
 * firmware for it. sample_khex cuts the bytes into pieces and leaves the format and checksum of
 * each to record.
 */
#include "pcf/sample_firmware_pcf.h"

#include <algorithm>

#include <fmt/format.h>

namespace {

constexpr std::uint32_t RECORD_BYTES = 16;
constexpr std::uint32_t DATA_RECORD = 0x00;
constexpr std::uint32_t END_OF_FILE_RECORD = 0x01;
constexpr std::uint32_t EXTENDED_LINEAR_ADDRESS_RECORD = 0x04;

// A record with its checksum, the two's complement of the sum of all bytes before it.
std::string record(std::uint32_t type, std::uint32_t address, const std::vector<std::uint8_t>& data) {
  // The address may be a full one. Its upper half adds only multiples of 256 here, which the mask
  // at the end drops.
  std::uint32_t sum = static_cast<std::uint32_t>(data.size()) + (address >> 8) + (address & 0xFF) + type;
  std::string text = fmt::format(":{:02X}{:04X}{:02X}", data.size(), address & 0xFFFF, type);
  for (const std::uint8_t byte : data) {
    text += fmt::format("{:02X}", byte);
    sum += byte;
  }
  // The outer mask turns 0x100 into 0 when the sum is a multiple of 256. The end-of-file record
  // sums to 1 and so ends in FF.
  return text + fmt::format("{:02X}\n", (0x100 - (sum & 0xFF)) & 0xFF);
}

}  // namespace

std::string sample_khex(std::uint32_t address, const std::vector<std::uint8_t>& bytes) {
  std::string text;
  // An upper half of 0 holds without a record, so an image below 64 KiB starts with its data.
  std::uint32_t upper = 0;
  for (std::size_t done = 0; done < bytes.size();) {
    const auto at = static_cast<std::uint32_t>(address + done);
    if (at >> 16 != upper) {
      upper = at >> 16;
      text += record(EXTENDED_LINEAR_ADDRESS_RECORD, 0,
                     {static_cast<std::uint8_t>(upper >> 8), static_cast<std::uint8_t>(upper)});
    }
    // Twenty bytes from 0xFFF8 become records of 8 and 12 bytes, with an address record between
    // them.
    const std::size_t length = std::min<std::size_t>({RECORD_BYTES, bytes.size() - done, 0x10000 - (at & 0xFFFF)});
    const auto first = bytes.begin() + static_cast<std::ptrdiff_t>(done);
    text += record(DATA_RECORD, at, {first, first + static_cast<std::ptrdiff_t>(length)});
    done += length;
  }
  return text + record(END_OF_FILE_RECORD, 0, {});
}

void sample_add_firmware_blocks(SAMPLE_PCF_SET& pcfs, const SAMPLE_DEVICE& device) {
  const std::string_view block = NPCF_BLOCK_TYPE_NAMES[NPCF_BLOCK_CNT_FW];
  if (std::ranges::count(device.m_firmware, block, &SAMPLE_FIRMWARE::m_block) != 0) {
    pcfs.sector_family().data_block(NPCF_BLOCK_CNT_FW, {.frame_type = NPCF_FRAME_OV_FW_FILE});
  }
}

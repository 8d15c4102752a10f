// Firmware files, and the image that their pieces make.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One piece of a firmware image: bytes at an address.
struct HEX_BLOCK {
  std::uint32_t address = 0;
  std::vector<std::uint8_t> bytes;

  std::uint32_t length() const { return static_cast<std::uint32_t>(bytes.size()); }
  // The byte behind the piece, which need not fit 32 bits.
  std::uint64_t end() const { return std::uint64_t{address} + bytes.size(); }
};

// The pieces of a file in the order of the file, and where its first and last pieces lie. Without pieces the three
// numbers are 0.
struct FBGEN_FIRMWARE_PIECES {
  std::vector<HEX_BLOCK> blocks;
  std::uint32_t first_address = 0;
  std::uint32_t last_address = 0;
  std::uint32_t last_length = 0;

  // The largest end of all pieces; 0 without pieces.
  std::uint64_t end() const;
};

// Reads a file of khex records: data (00), end of file (01), extended segment (02) and linear (04) addresses, and the
// start addresses (03, 05), which say nothing about the image. Checksums are read and not compared. Lines that do not
// start with ':' are passed over.
//
// False when a record is malformed, or a line has no line end or a character that is no hexadecimal digit; what is
// wrong is printed on standard output, and the pieces read before stay. A file that cannot be opened or read is an
// input error.
bool convert_hex_file_into_blocks(const std::string& path, FBGEN_FIRMWARE_PIECES& pieces);

// Reads a file of 12-bit words, one a line as three hexadecimal digits, and the rest of the line ignored. Word k
// becomes two bytes at address 2k, the low byte first. A line that does not start so, or a file that cannot be opened
// or read, is an input error.
void fbgen_read_rom_file(const std::string& path, FBGEN_FIRMWARE_PIECES& pieces);

// Reads a firmware file by the extension of its path, without regard to case: "hex" or "khex" for khex records, and
// "rom", where `rom_allowed`, for words. Any other, a file that cannot be read or a malformed one is an input error.
FBGEN_FIRMWARE_PIECES fbgen_read_firmware_file(const std::string& path, bool rom_allowed);

// Lays the pieces into an image of `size` bytes, zeros where no piece lies. Pieces lie in the order of their addresses;
// of two at one address, the later in the file. Where pieces overlap, the one laid later wins. Bytes beyond the image
// are left out. An image that cannot be allocated is an input error.
std::vector<std::uint8_t> fbgen_merge_hex_blocks(std::vector<HEX_BLOCK>& blocks, std::uint64_t size);

#include "frames/firmware/fbgen_hex_block.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <iostream>
#include <memory>
#include <new>
#include <string_view>

#include "fio_sys.h"
#include "morvik_format.h"
#include "msg_check.h"
#include "util/fbgen_module.h"
#include "util/fbgen_util.h"

FBGEN_MODULE("fbgen_ov_fw_file_mgr");

namespace {

// A khex line, its line end counted, and a record with its ':'.
constexpr std::size_t MAX_LINE_CHARS = 1022;
constexpr std::size_t MAX_RECORD_CHARS = 129;
// Count, two address bytes and type in front of the data, the checksum behind it.
constexpr std::uint32_t RECORD_FRAME_BYTES = 5;

enum RECORD_TYPE : std::uint32_t {
  RECORD_DATA = 0,
  RECORD_END = 1,
  RECORD_SEGMENT_ADDRESS = 2,
  RECORD_START_SEGMENT = 3,
  RECORD_LINEAR_ADDRESS = 4,
  RECORD_START_LINEAR = 5,
};

enum class READ : std::uint8_t { MORE, END, BAD };

std::string read_firmware_text(const std::string& path) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(FIO_FILE_SYSTEM::fopen(path, "r"), &std::fclose);
  msg_require(file != nullptr, "Unable to open firmware file (%s)", path);
  std::string text;
  std::array<char, 1 << 16> buffer;
  for (std::size_t read = 0; (read = std::fread(buffer.data(), 1, buffer.size(), file.get())) > 0;) {
    text.append(buffer.data(), read);
  }
  msg_require(std::ferror(file.get()) == 0, "Cannot read firmware file (%s)", path);
  return text;
}

bool is_hex_digit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// Calls `line(text, number)` for each line of the text, numbered from 1 and with its line end, until it answers other
// than MORE. A last line without line end is passed without one.
template <typename LINE>
READ for_each_line(std::string_view text, LINE line) {
  std::size_t number = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size() - 1) + 1;
    if (const READ result = line(text.substr(at, end - at), ++number); result != READ::MORE) {
      return result;
    }
    at = end;
  }
  return READ::END;
}

void print_record_error(const char* what, std::uint32_t value, std::size_t line) {
  std::cout << MORVIK::fmt_sprintf(what, value, line) << std::flush;
}

// Reads khex records into pieces. The base of data addresses holds until the next address record.
class KHEX_READER {
 public:
  explicit KHEX_READER(FBGEN_FIRMWARE_PIECES& pieces) : m_pieces(pieces) {}

  READ line(std::string_view line, std::size_t number) {
    if (line.size() > MAX_LINE_CHARS || std::isspace(static_cast<unsigned char>(line.back())) == 0) {
      return READ::BAD;
    }
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())) != 0) {
      line.remove_suffix(1);
    }
    if (line.empty() || line.front() != ':') {
      return READ::MORE;
    }
    if (line.size() % 2 == 0 || line.size() > MAX_RECORD_CHARS) {
      return READ::BAD;
    }
    // A digit that is none is decoded all the same, for the record's messages, and then reading stops.
    const std::string_view digits = line.substr(1);
    std::vector<std::uint8_t> bytes(digits.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      bytes[i] =
          static_cast<std::uint8_t>(FBGEN_UTIL::hexvalue(digits[2 * i]) * 16 + FBGEN_UTIL::hexvalue(digits[2 * i + 1]));
    }
    const READ result = record(bytes, number);
    return std::ranges::all_of(digits, is_hex_digit) ? result : READ::BAD;
  }

 private:
  READ record(const std::vector<std::uint8_t>& bytes, std::size_t number) {
    const std::uint32_t type = bytes.size() > 3 ? bytes[3] : 0;
    if (bytes.empty() || bytes[0] + RECORD_FRAME_BYTES != bytes.size() || type > RECORD_START_LINEAR) {
      print_record_error("Error: bad line length or unspported record type %d at line %d\n", type, number);
      return READ::BAD;
    }
    const std::uint32_t count = bytes[0];
    const auto data = std::span(bytes).subspan(4, count);
    const std::uint32_t word = count >= 2 ? std::uint32_t{data[0]} << 8 | data[1] : 0;
    switch (type) {
      case RECORD_DATA:
        add_piece(m_base + (std::uint32_t{bytes[1]} << 8 | bytes[2]), data);
        return READ::MORE;
      case RECORD_END:
        return READ::END;
      case RECORD_SEGMENT_ADDRESS:
        return set_base(count, word << 4, "Error: bad type 02 record with incorrect byte count %d at line %d\n",
                        number);
      case RECORD_LINEAR_ADDRESS:
        return set_base(count, word << 16, "Error: bad type 04 record with incorrect byte count %d at line %d\n",
                        number);
      case RECORD_START_LINEAR:
        if (count != 4) {
          print_record_error("Error: bad type 05 record with incorrect byte count %d at line %d\n", count, number);
          return READ::BAD;
        }
        return READ::MORE;
      default:  // the start segment address
        return count == 4 ? READ::MORE : READ::BAD;
    }
  }

  READ set_base(std::uint32_t count, std::uint32_t base, const char* bad_count_text, std::size_t number) {
    if (count != 2) {
      print_record_error(bad_count_text, count, number);
      return READ::BAD;
    }
    m_base = base;
    return READ::MORE;
  }

  void add_piece(std::uint32_t address, std::span<const std::uint8_t> data) {
    if (m_pieces.blocks.empty()) {
      m_pieces.first_address = address;
    }
    m_pieces.blocks.push_back({.address = address, .bytes = {data.begin(), data.end()}});
    m_pieces.last_address = address;
    m_pieces.last_length = static_cast<std::uint32_t>(data.size());
  }

  FBGEN_FIRMWARE_PIECES& m_pieces;
  std::uint32_t m_base = 0;
};

}  // namespace

std::uint64_t FBGEN_FIRMWARE_PIECES::end() const {
  std::uint64_t end = 0;
  for (const HEX_BLOCK& block : blocks) {
    end = std::max(end, block.end());
  }
  return end;
}

bool convert_hex_file_into_blocks(const std::string& path, FBGEN_FIRMWARE_PIECES& pieces) {
  KHEX_READER reader(pieces);
  return for_each_line(read_firmware_text(path), [&](std::string_view line, std::size_t number) {
           return reader.line(line, number);
         }) == READ::END;
}

void fbgen_read_rom_file(const std::string& path, FBGEN_FIRMWARE_PIECES& pieces) {
  constexpr std::size_t WORD_DIGITS = 3;
  const std::string text = read_firmware_text(path);
  for_each_line(text, [&](std::string_view line, std::size_t number) {
    msg_require(line.size() >= WORD_DIGITS, "strlen(line) >= 3");
    msg_require(std::all_of(line.begin(), line.begin() + WORD_DIGITS, is_hex_digit),
                "Firmware file %s: line %d does not start with three hexadecimal digits", path, number);
    const std::uint32_t word =
        FBGEN_UTIL::hexvalue(line[0]) << 8 | FBGEN_UTIL::hexvalue(line[1]) << 4 | FBGEN_UTIL::hexvalue(line[2]);
    const auto address = static_cast<std::uint32_t>(2 * pieces.blocks.size());
    pieces.blocks.push_back(
        {.address = address, .bytes = {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8)}});
    pieces.last_address = address;
    pieces.last_length = 2;
    return READ::MORE;
  });
}

FBGEN_FIRMWARE_PIECES fbgen_read_firmware_file(const std::string& path, bool rom_allowed) {
  const std::size_t dot = path.rfind('.');
  std::string extension = dot == std::string::npos ? "" : path.substr(dot + 1);
  std::ranges::transform(extension, extension.begin(), [](unsigned char c) { return std::tolower(c); });
  FBGEN_FIRMWARE_PIECES pieces;
  if (extension == "hex" || extension == "khex") {
    msg_require(convert_hex_file_into_blocks(path, pieces), "Malformed firmware file (%s)", path);
  } else {
    msg_require(rom_allowed && extension == "rom", "Unknown firmware format");
    fbgen_read_rom_file(path, pieces);
  }
  return pieces;
}

std::vector<std::uint8_t> fbgen_merge_hex_blocks(std::vector<HEX_BLOCK>& blocks, std::uint64_t size) {
  const auto by_address = [](const HEX_BLOCK& a, const HEX_BLOCK& b) { return a.address < b.address; };
  if (!std::ranges::is_sorted(blocks, by_address)) {
    std::ranges::stable_sort(blocks, by_address);
  }
  std::vector<std::uint8_t> image;
  try {
    image.resize(size);
  } catch (const std::bad_alloc&) {
    msg_fail("Cannot allocate a firmware image of %d bytes", size);
  } catch (const std::length_error&) {
    msg_fail("Cannot allocate a firmware image of %d bytes", size);
  }
  for (const HEX_BLOCK& block : blocks) {
    if (block.address < size) {
      const std::uint64_t count = std::min<std::uint64_t>(block.bytes.size(), size - block.address);
      std::copy_n(block.bytes.begin(), count, image.begin() + block.address);
    }
  }
  return image;
}

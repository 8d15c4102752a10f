// Reads the two files that describe a device's ACR registers. A missing file gives an empty reader; one that cannot be
// read, or has a malformed row, is an input error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <utility>
#include <vector>

// One line of comma-separated fields. There is no quoting.
class CSVRow {
 public:
  std::size_t size() const { return m_boundaries.size() - 1; }
  // Without the white space around it.
  std::string operator[](std::size_t index) const;

  friend std::istream& operator>>(std::istream& stream, CSVRow& row);

 private:
  static constexpr std::uint32_t BEFORE_LINE = 0xFFFFFFFF;

  std::string m_line;
  // Each field lies between two of these: one before the line, each comma, and the line's end.
  std::vector<std::uint32_t> m_boundaries{BEFORE_LINE};
};

// A range of the register space, both ends included, with the programming step that writes it.
struct ASM2_ACR_PROG_SEQ {
  std::uint64_t start_address;
  std::uint64_t end_address;
  std::int32_t seq_num;
  std::int32_t action;
};

class ASM2_ACR_PROG_SEQ_PARSER {
 public:
  explicit ASM2_ACR_PROG_SEQ_PARSER(const std::string& path);

  std::size_t size() const { return m_entries.size(); }
  // The step of the lowest entry that holds `start`, or (0, 0). It is an input error if that entry ends before `end`.
  std::pair<std::int32_t, std::int32_t> get_seq_num_action(std::uint64_t start, std::uint64_t end) const;

 private:
  // Ascending by start address. They may overlap.
  std::vector<ASM2_ACR_PROG_SEQ> m_entries;
  // The highest end address up to each entry.
  std::vector<std::uint64_t> m_reach;
};

// Turns configuration bytes into register bytes, and tells whether it could.
using ASM2_ACR_DECODE_FUNC = bool (*)(const std::uint8_t* src, std::uint32_t src_size, std::uint8_t* dst,
                                      std::uint32_t dst_size);

// The sizes must be equal.
bool asm2_decode_copy_func(const std::uint8_t* src, std::uint32_t src_size, std::uint8_t* dst, std::uint32_t dst_size);

// Bytes of a section in the sector of a block, and the registers that they fill.
struct ASM2_ACR_DBCM_DECODE_CONFIGURATION {
  std::string uid;
  std::string section_name;
  std::uint32_t src_starting_address;
  std::uint32_t src_size;
  std::uint64_t dst_address;
  std::uint32_t dst_size;
  ASM2_ACR_DECODE_FUNC decode_func;
};

class ASM2_ACR_DBCM_DECODE_CONFIGURATION_PARSER {
 public:
  explicit ASM2_ACR_DBCM_DECODE_CONFIGURATION_PARSER(const std::string& path);

  std::size_t size() const { return m_rows.size(); }
  // In the file's order.
  const std::vector<ASM2_ACR_DBCM_DECODE_CONFIGURATION>& get_decode_configuration_list() const { return m_rows; }

 private:
  static const std::map<std::string, ASM2_ACR_DECODE_FUNC> s_decode_func_map;

  std::vector<ASM2_ACR_DBCM_DECODE_CONFIGURATION> m_rows;
};

/*
 * Loads two comma-separated files into tables that are not changed after construction: address
 * ranges with their programming steps, and decode rows. Both constructors read through
 * for_each_row, which checks the number of columns before a visitor picks out fields by index. The
 * ranges are then sorted and given a running maximum of their end addresses, which makes the
 * lookup a binary search even where ranges overlap. Decode rows keep the file's order, with the
 * function's name already resolved to a pointer.
 */
#include "acr/asm2_acr_csv_parser.h"

#include <algorithm>
#include <sstream>
#include <string_view>

#include <safe_mem_lib.h>

#include "fio_sys.h"
#include "gen_string.h"
#include "support/asm2_device_file.h"
#include "support/asm2_module.h"

ASM2_MODULE("asm2_acr_csv_parser");

namespace {

constexpr int DECIMAL = 10;
constexpr int HEXADECIMAL = 16;

std::string_view trimmed(std::string_view text) {
  constexpr std::string_view WHITE_SPACE = " \t\n\v\f\r";
  // For text of white space alone the search gives npos, which min() turns into the full size. The
  // npos in the next line then wraps to 0 when 1 is added, and the result is empty.
  text.remove_prefix(std::min(text.find_first_not_of(WHITE_SPACE), text.size()));
  return text.substr(0, text.find_last_not_of(WHITE_SPACE) + 1);
}

// `content` names what the file holds, for the debug line.
template <class VISIT>
void for_each_row(const std::string& path, const char* content, std::size_t columns, VISIT visit) {
  if (!FIO_FILE_SYSTEM::exists(path)) {
    msg_vdebug(MSG_D_MED, "Empty %s. File not found: %s", content, path.c_str());
    return;
  }
  std::istringstream lines(asm2_read_device_file(path));
  for (CSVRow row; lines >> row;) {
    // No line is passed over: a blank one counts as a single empty field and fails here.
    msg_require(row.size() == columns, "row.size() == %zu", columns);
    visit(row);
  }
}

}  // namespace

std::string CSVRow::operator[](std::size_t index) const {
  // For the first field, 0xFFFFFFFF + 1 wraps to 0 in 32 bits. The line "AB, C" has boundaries
  // 0xFFFFFFFF, 2 and 5, so field 1 starts at 3, is 2 long and is trimmed to "C". The index must
  // be below size().
  const std::uint32_t start = m_boundaries[index] + 1;
  return std::string(trimmed(std::string_view(m_line).substr(start, m_boundaries[index + 1] - start)));
}

std::istream& operator>>(std::istream& stream, CSVRow& row) {
  std::getline(stream, row.m_line);
  // Starts afresh, so that one row object can serve for all lines.
  row.m_boundaries.assign(1, CSVRow::BEFORE_LINE);
  for (auto comma = row.m_line.find(','); comma != std::string::npos; comma = row.m_line.find(',', comma + 1)) {
    row.m_boundaries.push_back(static_cast<std::uint32_t>(comma));
  }
  row.m_boundaries.push_back(static_cast<std::uint32_t>(row.m_line.size()));
  return stream;
}

ASM2_ACR_PROG_SEQ_PARSER::ASM2_ACR_PROG_SEQ_PARSER(const std::string& path) {
  constexpr std::size_t COLUMNS = 4;
  for_each_row(path, "ASM2_ACR_PROG_SEQ", COLUMNS, [this](const CSVRow& row) {
    // Addresses are read as hexadecimal, the sequence number and action as decimal.
    m_entries.push_back({.start_address = gen_local_strtoQWORD(row[0].c_str(), HEXADECIMAL),
                         .end_address = gen_local_strtoQWORD(row[1].c_str(), HEXADECIMAL),
                         .seq_num = gen_local_strtoint(row[2].c_str(), DECIMAL),
                         .action = gen_local_strtoint(row[3].c_str(), DECIMAL)});
  });
  std::ranges::stable_sort(m_entries, {}, &ASM2_ACR_PROG_SEQ::start_address);

  // End addresses need not ascend, but their running maximum does. Ranges 0x100 to 0x1FF, 0x120 to
  // 0x13F and 0x300 to 0x3FF give 0x1FF, 0x1FF and 0x3FF.
  std::uint64_t reach = 0;
  for (const ASM2_ACR_PROG_SEQ& entry : m_entries) {
    reach = std::max(reach, entry.end_address);
    m_reach.push_back(reach);
  }
}

std::pair<std::int32_t, std::int32_t> ASM2_ACR_PROG_SEQ_PARSER::get_seq_num_action(std::uint64_t start,
                                                                                   std::uint64_t end) const {
  // The first entry whose maximum reaches `start` is the one that raised it, so its own end
  // reaches that far too. In the example above, 0x180 finds the first range, while 0x250 finds the
  // third, which starts later, and gets (0, 0).
  const auto entry = m_entries.begin() + (std::ranges::lower_bound(m_reach, start) - m_reach.begin());
  if (entry == m_entries.end() || start < entry->start_address) {
    return {0, 0};
  }
  msg_require(end <= entry->end_address, "end_address <= prog_seq.end_address");
  return {entry->seq_num, entry->action};
}

bool asm2_decode_copy_func(const std::uint8_t* src, std::uint32_t src_size, std::uint8_t* dst, std::uint32_t dst_size) {
  ASM2_ASSERT(src_size == dst_size, "src_size == dst_size");
  return memcpy_s(dst, dst_size, src, src_size) == 0;
}

// The names that a file may use in its last column. A further function has to be entered here to
// be found.
const std::map<std::string, ASM2_ACR_DECODE_FUNC> ASM2_ACR_DBCM_DECODE_CONFIGURATION_PARSER::s_decode_func_map{
    {"asm2_decode_copy_func", asm2_decode_copy_func},
};

ASM2_ACR_DBCM_DECODE_CONFIGURATION_PARSER::ASM2_ACR_DBCM_DECODE_CONFIGURATION_PARSER(const std::string& path) {
  constexpr std::size_t COLUMNS = 7;
  for_each_row(path, "ASM2_ACR_DBCM_DECODE_CONFIGURATION", COLUMNS, [this](const CSVRow& row) {
    const auto function = s_decode_func_map.find(row[6]);
    msg_require(function != s_decode_func_map.end(),
                "it != ASM2_ACR_DBCM_DECODE_CONFIGURATION_PARSER::s_decode_func_map.end()");
    // Sizes are hexadecimal like the addresses: 10 in the file means 16 bytes.
    m_rows.push_back({.uid = row[0],
                      .section_name = row[1],
                      .src_starting_address = gen_local_strtouint(row[2].c_str(), HEXADECIMAL),
                      .src_size = gen_local_strtouint(row[3].c_str(), HEXADECIMAL),
                      .dst_address = gen_local_strtoQWORD(row[4].c_str(), HEXADECIMAL),
                      .dst_size = gen_local_strtouint(row[5].c_str(), HEXADECIMAL),
                      .decode_func = function->second});
  });
}

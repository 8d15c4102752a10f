// Look-ups in loaded parameter records.
#include <algorithm>
#include <utility>

#include "msg_check.h"
#include "npcf_device.h"
#include "npcf_manager.h"

namespace {

constexpr MSG_MODULE MODULE{"NPCF", "ziz/npcf/npcf_records"};

template <typename VALUE>
NPCF_ROWS<VALUE> rows_of(const NPCF_ARG& arg, const std::shared_ptr<const std::vector<VALUE>>& values) {
  return {values ? std::span<const VALUE>(*values) : std::span<const VALUE>(), arg.width};
}

struct SPARE_ROW {
  std::uint32_t first;
  std::uint64_t height;
};

SPARE_ROW spare_row(const NPCF_ROWS<std::uint32_t>& rows, std::size_t index) {
  MSG_ASSERT(MODULE, index < rows.size(), "index < spare_rows.size()");
  MSG_ASSERT(MODULE, rows.width() == 2, "width == 2");
  const std::uint32_t first = rows[index][0];
  const std::uint32_t last = rows[index][1];
  MSG_ASSERT(MODULE, first <= last, "first <= last");
  return {first, std::uint64_t{last} - first + 1};
}

}  // namespace

const NPCF_PARAMETER_ENTRY* NPCF_PARAMETER::find(std::uint32_t offset) const {
  // Nearly every parameter has one entry at each offset from 0 on.
  if (offset < entries.size() && entries[offset].offset == offset &&
      (offset == 0 || entries[offset - 1].offset < offset)) {
    return &entries[offset];
  }
  const auto found = std::ranges::lower_bound(entries, offset, {}, &NPCF_PARAMETER_ENTRY::offset);
  return found != entries.end() && found->offset == offset ? &*found : nullptr;
}

NPCF_PARAMETER_ENTRY* NPCF_PARAMETER::find(std::uint32_t offset) {
  return const_cast<NPCF_PARAMETER_ENTRY*>(std::as_const(*this).find(offset));
}

const NPCF_PARAMETER_ENTRY* NPCF_PARAMETER::find(std::string_view name) const {
  const auto found = std::ranges::find(entries, name, &NPCF_PARAMETER_ENTRY::name);
  return found != entries.end() ? &*found : nullptr;
}

NPCF_PARAMETER_ENTRY* NPCF_PARAMETER::find(std::string_view name) {
  return const_cast<NPCF_PARAMETER_ENTRY*>(std::as_const(*this).find(name));
}

void NPCF_DEVICE_INFO::borrow_s4_list(const NPCF_DEVICE_INFO& source) {
  MSG_ASSERT(MODULE, m_s4_s2_list_size == source.m_s4_s2_list_size, "m_s4_s2_list_size == s4_size");
  MSG_ASSERT(MODULE, m_s4_s2_list == nullptr, "m_s4_s2_list == NULL");
  MSG_ASSERT(MODULE, m_fake_s4_s2_list == nullptr, "m_fake_s4_s2_list == NULL");
  MSG_ASSERT(MODULE, source.m_s4_s2_list != nullptr && source.m_s4_s2_list_size != 0, "s4 != NULL && s4_size != 0");
  m_fake_s4_s2_list = source.m_s4_s2_list;
}

NPCF_ROWS<std::uint32_t> NPCF_MANAGER::get_uint_arg_list(const NPCF_ARG* arg) {
  return arg != nullptr ? rows_of(*arg, arg->words) : NPCF_ROWS<std::uint32_t>();
}

NPCF_ROWS<std::uint8_t> NPCF_MANAGER::get_byte_arg_list(const NPCF_ARG* arg) {
  return arg != nullptr ? rows_of(*arg, arg->bytes) : NPCF_ROWS<std::uint8_t>();
}

std::uint32_t NPCF_MANAGER::get_total_spare_rows(const NPCF_ARG* arg) {
  const NPCF_ROWS<std::uint32_t> rows = get_uint_arg_list(arg);
  std::uint64_t total = 0;
  for (std::size_t index = 0; index < rows.size(); ++index) {
    total += spare_row(rows, index).height;
  }
  MSG_ASSERT(MODULE, std::in_range<std::uint32_t>(total), "total <= 0xFFFFFFFF");
  return static_cast<std::uint32_t>(total);
}

std::uint32_t NPCF_MANAGER::get_spare_row_location(const NPCF_ARG* arg, std::uint32_t index) {
  const SPARE_ROW row = spare_row(get_uint_arg_list(arg), index);
  return static_cast<std::uint32_t>(row.first / row.height);
}

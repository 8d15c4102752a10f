// Name checks, and the readers of arguments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "export_sys.h"
#include "npcf_device.h"
#include "npcf_enums.h"

CORVANE_PLATFORM_BEGIN

// A view of an argument's rows. The values live as long as the NPCF_INFO that holds the argument.
template <typename VALUE>
class NPCF_ROWS {
 public:
  NPCF_ROWS() = default;
  NPCF_ROWS(std::span<const VALUE> values, std::uint32_t width) : m_values(values), m_width(width) {}

  // The number of rows.
  std::size_t size() const { return m_width == 0 ? 0 : m_values.size() / m_width; }
  bool empty() const { return m_values.empty(); }
  std::uint32_t width() const { return m_width; }
  // `row` must be below size().
  std::span<const VALUE> operator[](std::size_t row) const { return m_values.subspan(row * m_width, m_width); }
  // All rows, back to back.
  std::span<const VALUE> values() const { return m_values; }

 private:
  std::span<const VALUE> m_values;
  std::uint32_t m_width = 0;
};

class NPCF_MANAGER {
 public:
  // Whether the table of `kind` has that name or value. If so, its counterpart is stored where a place is given.
  static bool check_type_name_supported(NPCF_ENUM_TYPE kind, std::string_view name, std::uint32_t* value);
  static bool check_type_enum_supported(NPCF_ENUM_TYPE kind, std::uint32_t value, std::string* name);

  // The same look-up with a typed result: find<NPCF_BLOCK_TYPE>(NPCF_ENUM_TYPE_BLOCK, "CRAM").
  template <typename ENUM>
  static std::optional<ENUM> find(NPCF_ENUM_TYPE kind, std::string_view name) {
    std::uint32_t value = 0;
    return check_type_name_supported(kind, name, &value) ? std::optional(static_cast<ENUM>(value)) : std::nullopt;
  }

  // An argument of the other kind has its width and no rows. A null one has neither.
  static NPCF_ROWS<std::uint32_t> get_uint_arg_list(const NPCF_ARG* arg);
  static NPCF_ROWS<std::uint8_t> get_byte_arg_list(const NPCF_ARG* arg);

  // Each row of a spare-row argument is the (first, last) frame of one spare row. A row that is missing or is no such
  // pair is an internal error.
  //
  // The frames in all spare rows; 0 for null.
  static std::uint32_t get_total_spare_rows(const NPCF_ARG* arg);
  // Where a spare row lies, counted in rows of its own height.
  static std::uint32_t get_spare_row_location(const NPCF_ARG* arg, std::uint32_t index);
};

CORVANE_PLATFORM_END

#include "dbcm_vsections.h"

#include <algorithm>

void DBCM_VSECTIONS::add_vsection(const std::string& name, std::uint32_t type, std::uint32_t subtype, std::string data,
                                  bool in_sof) {
  const auto found = std::ranges::find_if(m_sections, [&](const SECTION& section) {
    return section.name == name && section.type == type && section.subtype == subtype;
  });
  SECTION& section = found == m_sections.end() ? m_sections.emplace_back() : *found;
  section = {name, type, subtype, std::move(data), in_sof};
}

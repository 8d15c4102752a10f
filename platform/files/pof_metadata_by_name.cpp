/*
 * Looks up a file's metadata by a text name and returns it as text. The constructor fills a table
 * of getters and derives the name list from it, so one new table entry makes a value both listed
 * and readable. get_value then runs the getter on m_metadata.
 */
#include "pof_metadata_by_name.h"

#include "gen_string.h"
#include "pof_module.h"
#include "pof_sys.h"

namespace {

std::string to_hex(const std::string& bytes) { return gen_to_hex(gen_as_bytes(bytes)); }

}  // namespace

POF_METADATA2_BY_NAME::POF_METADATA2_BY_NAME()
    : m_getters{
          {"bootloader", [](const POF_IMETADATA2& file) { return to_hex(file.get_bootloader()); }},
          {"comment", [](const POF_IMETADATA2& file) { return file.get_comment(); }},
          {"creator", [](const POF_IMETADATA2& file) { return file.get_creator(); }},
          {"device", [](const POF_IMETADATA2& file) { return file.get_device(); }},
          {"icd_device", [](const POF_IMETADATA2& file) { return file.get_icd_device(); }},
          {"icd_version", [](const POF_IMETADATA2& file) { return file.get_icd_version(); }},
          {"pofid", [](const POF_IMETADATA2& file) { return MORVIK::fmt_sprintf("0x%x", file.get_pofid()); }},
          {"project_hash", [](const POF_IMETADATA2& file) { return "0x" + to_hex(file.get_project_hash()); }},
      } {
  for (const auto& entry : m_getters) {
    m_names.push_back(entry.first);
  }
}

std::string POF_METADATA2_BY_NAME::get_value(std::string_view name) const {
  const auto getter = m_getters.find(name);
  if (getter == m_getters.end()) {
    return "<UNDEFINED>";
  }
  // Reached only for a known name, so an unknown one yields <UNDEFINED> even while m_metadata is
  // null.
  POF_ASSERT(m_metadata != nullptr, "m_metadata != nullptr");
  return getter->second(*m_metadata);
}

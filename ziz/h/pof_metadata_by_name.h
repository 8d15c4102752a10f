#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "export_sys.h"

CORVANE_PLATFORM_BEGIN

class POF_IMETADATA2;

// The metadata of a programming file as texts, by the name of the field.
class POF_METADATA2_BY_NAME {
 public:
  POF_METADATA2_BY_NAME();

  // Borrowed, and read by every later `get_value`.
  void set_metadata(const POF_IMETADATA2* metadata) { m_metadata = metadata; }

  // In ascending order.
  const std::vector<std::string>& get_names() const { return m_names; }

  // "<UNDEFINED>" for a name that is not listed. For any other, the metadata must have been set.
  std::string get_value(std::string_view name) const;

 private:
  using GETTER = std::string (*)(const POF_IMETADATA2&);

  std::map<std::string, GETTER, std::less<>> m_getters;
  std::vector<std::string> m_names;
  const POF_IMETADATA2* m_metadata = nullptr;
};

CORVANE_PLATFORM_END

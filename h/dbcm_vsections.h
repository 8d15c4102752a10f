// A design's virtual sections: named blocks of bytes that travel in the SOF beside the configuration bits.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <utility>

#include "export_sys.h"

CORVANE_PLATFORM_BEGIN

// A section's data string keeps its address for the life of the container, because device images point to it.
class DBCM_VSECTIONS {
 public:
  struct SECTION {
    std::string name;
    std::uint32_t type = 0;
    std::uint32_t subtype = 0;
    std::string data;
    bool in_sof = true;
    // Where the design gave it, as "file:line:column" (the file alone for the binary form), for refusals and warnings.
    // Empty for a section that an assembly made.
    std::string place;
  };

  DBCM_VSECTIONS() = default;

  // Takes the sections as they are, duplicates included.
  explicit DBCM_VSECTIONS(std::deque<SECTION> sections) : m_sections(std::move(sections)) {}

  // Replaces the first section of the same name, type and subtype in place, so that assembling a design again adds
  // no copy. Any other section is appended.
  void add_vsection(const std::string& name, std::uint32_t type, std::uint32_t subtype, std::string data, bool in_sof);

  const std::deque<SECTION>& get_sections() const { return m_sections; }

  template <typename VISITOR>
  void for_each_section(VISITOR&& visit) const {
    for (const SECTION& section : m_sections) {
      visit(section);
    }
  }

 private:
  std::deque<SECTION> m_sections;
};

CORVANE_PLATFORM_END

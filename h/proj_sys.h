#pragma once

#include <string>
#include <utility>

#include "export_sys.h"

CORVANE_PLATFORM_BEGIN

class PROJ_PROJECT {
 public:
  PROJ_PROJECT(std::string name, bool has_active_revision)
      : m_name(std::move(name)), m_has_active_revision(has_active_revision) {}

  const std::string& name() const { return m_name; }
  bool has_active_revision() const { return m_has_active_revision; }

  // Null until a host opens a project. The host owns it.
  static PROJ_PROJECT* m_current;

 private:
  std::string m_name;
  bool m_has_active_revision;
};

CORVANE_PLATFORM_END

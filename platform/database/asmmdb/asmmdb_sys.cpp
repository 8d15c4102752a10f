/*
 * Prints the database's warnings and converts names between flat and hierarchical forms, with one
 * shared object for each task.
 */
#include "asmmdb_sys.h"

#include <iostream>
#include <mutex>

#include <boost/algorithm/string/replace.hpp>

namespace {

constexpr std::string_view LEVEL_SEPARATOR = "/";
constexpr std::string_view FLAT_SEPARATOR = "__";

class ASMMDB final : public IASMMDB {
 public:
  // The lock covers the whole text, so warnings from several threads do not mix.
  void warn(std::string_view lines) override {
    const std::scoped_lock lock(m_mutex);
    (m_stream != nullptr ? *m_stream : std::cout) << lines;
  }

  // Null goes back to standard output. The stream is not owned and must outlive its use here.
  void set_warning_stream(std::ostream* stream) override {
    const std::scoped_lock lock(m_mutex);
    m_stream = stream;
  }

 private:
  std::mutex m_mutex;
  std::ostream* m_stream = nullptr;
};

}  // namespace

std::string ASMMDB_INAME_CONVERT::to_flat_name(std::string_view name) const {
  return boost::replace_all_copy(std::string(name), LEVEL_SEPARATOR, FLAT_SEPARATOR);
}

// Turns every double underscore into a slash, wherever it came from: a__b gives a/b.
std::string ASMMDB_INAME_CONVERT::to_asm_name(std::string_view /*block_type*/, std::string_view flat_name) const {
  return boost::replace_all_copy(std::string(flat_name), FLAT_SEPARATOR, LEVEL_SEPARATOR);
}

IASMMDB& asmmdb_get_iasmmdb() {
  static ASMMDB s_database;
  return s_database;
}

const ASMMDB_INAME_CONVERT& asmmdb_get_name_convert() {
  static constexpr ASMMDB_INAME_CONVERT s_convert;
  return s_convert;
}

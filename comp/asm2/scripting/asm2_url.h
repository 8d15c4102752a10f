// DURL: path-like queries, such as /devices/D/blocks, about the device database and the open images.
#pragma once

#include <iosfwd>

class ASM2_ISTATE;

class ASM2_IURL_PRINTER {
 public:
  virtual ~ASM2_IURL_PRINTER() = default;

  // Writes the answer. When no pattern matches, it writes the list of patterns and answers false. A query that names
  // something unknown throws, and what was written until then stays.
  virtual bool fprint(std::ostream* out, const char* query) = 0;
};

// The caller owns the printer, which the state must outlive.
ASM2_IURL_PRINTER* vantor_create_iurl_printer(ASM2_ISTATE& state);

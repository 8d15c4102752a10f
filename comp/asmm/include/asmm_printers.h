// Printers of lumet's values, for debugging.
#pragma once

#include <iosfwd>

#include "asmm_idevice.h"
#include "asmm_ivalues.h"
#include "export_sys.h"

// The widths, then a line for each address, with "X" for a bit that is not defined.
CORVANE_EXPORT std::ostream& operator<<(std::ostream& out, const ASMM_IBITDATA& data);

// A line "name = value" for each bit or attribute.
CORVANE_EXPORT std::ostream& operator<<(std::ostream& out, const ASMM_IBITS& bits);
CORVANE_EXPORT std::ostream& operator<<(std::ostream& out, const ASMM_IATTRIBUTES& attributes);

// Each section's name and bits.
CORVANE_EXPORT std::ostream& operator<<(std::ostream& out, const ASMM_IABITS& abits);

// Writes nothing.
CORVANE_EXPORT std::ostream& operator<<(std::ostream& out, const ASMM_IDEVICE& device);

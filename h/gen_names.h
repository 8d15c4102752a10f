// Names read from a user's file, as messages show them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "export_sys.h"

CORVANE_PLATFORM_BEGIN

// Names longer than this are cut in a message: no name of a device comes near it.
inline constexpr std::size_t GEN_SHOWN_NAME_BYTES = 64;

// A text from a file or a user as a message or a printed line may show it whole: a control byte, and a byte that is no
// part of a well-formed UTF-8 character, as "\xHH", and a backslash as "\\", as the text form of a design writes them,
// so that a NUL cannot end the message and an escape sequence cannot reach the terminal. The C1 controls (U+0080 to
// U+009F) are escaped byte by byte too. Printable text, "bäse" as well as ASCII, without a backslash stays as it is.
std::string gen_shown_text(std::string_view text);

// A name as a message may show it: as gen_shown_text, and a name longer than GEN_SHOWN_NAME_BYTES keeps that many
// bytes, followed by "... (N bytes)".
std::string gen_shown_name(std::string_view name);

// The right names for a wrong one, to end a message with: ", only A, B" when there are no more than are shown, or else
// ", the nearest are A, B, C, D, E". Nearest come first: a name that the wrong one begins or ends (a name cut short, or
// one without its place prefix, as "lab0" for "x0y0_lab0"), then by the letters to insert, delete or replace; ties in
// name order. An empty wrong name, or one more than twice as long as the longest right one, is near none of them, and
// is compared with none. Empty when there are no names.
std::string gen_nearest_names(std::string_view name, std::vector<std::string_view> names);

// Whether a name that is not `known` may be a slip of the hand for it: letters' case aside, it takes at most one letter
// in four of `known` (and at least one) to insert, delete or replace. For a name that is taken all the same, where a
// warning should come only for a likely slip.
bool gen_is_near_name(std::string_view name, std::string_view known);

CORVANE_PLATFORM_END

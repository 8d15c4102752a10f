#include "gen_names.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <utility>

#include "gen_string.h"

namespace {

// The length of the character of more than one byte that begins `text`, when it is well-formed UTF-8 (of the shortest
// form, no surrogate, at most U+10FFFF) and no control character of the range U+0080 to U+009F, which a terminal acts
// on as it does on ESC. Else 0.
std::size_t printable_utf8_length(std::string_view text) {
  constexpr char32_t LAST_CONTROL = 0x9F;
  constexpr char32_t FIRST_SURROGATE = 0xD800;
  constexpr char32_t LAST_SURROGATE = 0xDFFF;
  constexpr char32_t LAST_CODE = 0x10FFFF;
  struct LEAD {
    unsigned char first;
    unsigned char last;
    std::size_t length;
    char32_t least;  // below it, the form is not the shortest
  };
  constexpr std::array LEADS{LEAD{0xC2, 0xDF, 2, 0x80}, LEAD{0xE0, 0xEF, 3, 0x800}, LEAD{0xF0, 0xF4, 4, 0x10000}};
  const auto lead = static_cast<unsigned char>(text.front());
  const auto kind =
      std::ranges::find_if(LEADS, [&](const LEAD& entry) { return lead >= entry.first && lead <= entry.last; });
  if (kind == LEADS.end() || text.size() < kind->length) {
    return 0;
  }
  // The bits of the lead byte that belong to the code point: 5, 4 or 3.
  char32_t code = lead & (0x7FU >> kind->length);
  for (std::size_t index = 1; index < kind->length; ++index) {
    const auto next = static_cast<unsigned char>(text[index]);
    if ((next & 0xC0U) != 0x80U) {
      return 0;
    }
    code = (code << 6U) | (next & 0x3FU);
  }
  const bool valid = code >= kind->least && code <= LAST_CODE && (code < FIRST_SURROGATE || code > LAST_SURROGATE);
  return valid && code > LAST_CONTROL ? kind->length : 0;
}

constexpr std::size_t MAX_SUGGESTIONS = 5;

// A name that is this many times as long as every candidate is near none of them.
constexpr std::size_t FAR_LONGER = 2;

// A slip changes at most one letter in this many.
constexpr std::size_t LETTERS_PER_SLIP = 4;

// The letters to insert, delete or replace to turn the one name into the other.
std::size_t edit_distance(std::string_view name, std::string_view candidate) {
  // Once the first i letters of the name are taken, entry j is the distance to the candidate's first j letters.
  std::vector<std::size_t> row(candidate.size() + 1);
  std::iota(row.begin(), row.end(), 0);
  for (std::size_t i = 0; i < name.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i + 1;
    for (std::size_t j = 0; j < candidate.size(); ++j) {
      const std::size_t above = row[j + 1];
      row[j + 1] = std::min({above + 1, row[j] + 1, diagonal + (name[i] == candidate[j] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row.back();
}

// How far a name lies from a candidate: 0 for the name itself, 1 for a candidate that the name begins or ends, and
// else one more than the edit distance, so that those come first.
std::size_t distance(std::string_view name, std::string_view candidate) {
  if (candidate == name) {
    return 0;
  }
  if (candidate.starts_with(name) || candidate.ends_with(name)) {
    return 1;
  }
  return 1 + edit_distance(name, candidate);
}

// A name far longer than every candidate, or an empty one (a value that a design left out), is no nearer to one
// candidate than to another.
bool is_near_none(std::string_view name, const std::vector<std::string_view>& names) {
  const std::size_t longest = std::ranges::max(names, {}, &std::string_view::size).size();
  return name.empty() || name.size() > FAR_LONGER * longest;
}

}  // namespace

std::string gen_shown_text(std::string_view text) {
  constexpr char DIGITS[] = "0123456789abcdef";
  constexpr char FIRST_PRINTABLE = ' ';
  constexpr char LAST_PRINTABLE = '~';
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const char byte = text[at];
    if (byte == '\\') {
      shown += "\\\\";
    } else if (byte >= FIRST_PRINTABLE && byte <= LAST_PRINTABLE) {
      shown += byte;
    } else if (const std::size_t length = printable_utf8_length(text.substr(at)); length > 0) {
      shown += text.substr(at, length);
      at += length;
      continue;
    } else {
      const auto code = static_cast<unsigned char>(byte);
      shown += {'\\', 'x', DIGITS[code / 16], DIGITS[code % 16]};
    }
    ++at;
  }
  return shown;
}

std::string gen_shown_name(std::string_view name) {
  const std::string_view kept = name.substr(0, GEN_SHOWN_NAME_BYTES);
  std::string text = gen_shown_text(kept);
  if (kept.size() < name.size()) {
    text += "... (" + std::to_string(name.size()) + " bytes)";
  }
  return text;
}

std::string gen_nearest_names(std::string_view name, std::vector<std::string_view> names) {
  std::ranges::sort(names);
  names.erase(std::unique(names.begin(), names.end()), names.end());
  if (names.empty()) {
    return {};
  }
  // Then all are as far: when they are few, they are listed all the same, in name order.
  const bool near_none = is_near_none(name, names);
  if (near_none && names.size() > MAX_SUGGESTIONS) {
    return {};
  }

  std::vector<std::pair<std::size_t, std::string_view>> ranked;
  ranked.reserve(names.size());
  for (const std::string_view candidate : names) {
    ranked.emplace_back(near_none ? 0 : distance(name, candidate), candidate);
  }
  const auto shown = ranked.begin() + static_cast<std::ptrdiff_t>(std::min(MAX_SUGGESTIONS, ranked.size()));
  std::partial_sort(ranked.begin(), shown, ranked.end());

  std::string text;
  for (auto entry = ranked.begin(); entry != shown; ++entry) {
    text += text.empty() ? (ranked.size() <= MAX_SUGGESTIONS ? ", only " : ", the nearest are ") : ", ";
    text += entry->second;
  }
  return text;
}

bool gen_is_near_name(std::string_view name, std::string_view known) {
  if (name == known) {
    return false;
  }
  const std::size_t slips = std::max<std::size_t>(1, known.size() / LETTERS_PER_SLIP);
  // Each letter of difference in length is one to insert or delete, so the far longer names cost no comparison.
  const std::size_t length_difference =
      name.size() > known.size() ? name.size() - known.size() : known.size() - name.size();
  return length_difference <= slips && edit_distance(stl_tolower(name), stl_tolower(known)) <= slips;
}

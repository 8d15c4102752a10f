#include "gen_names.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "gen_string.h"

namespace {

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
  for (const char byte : text) {
    if (byte == '\\') {
      shown += "\\\\";
    } else if (byte >= FIRST_PRINTABLE && byte <= LAST_PRINTABLE) {
      shown += byte;
    } else {
      const auto code = static_cast<unsigned char>(byte);
      shown += {'\\', 'x', DIGITS[code / 16], DIGITS[code % 16]};
    }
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

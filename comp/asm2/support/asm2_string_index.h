// A sorted index over a list of names, such as the prefixes of routing paths.
#pragma once

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace UTIL {

// A name's position is its place in the list that the index was made from. The index keeps its own copy of the names,
// sorted byte by byte, and never changes. Equal names stay apart, in the list's order.
template <class NAME>
class INDEX_TYPE {
 public:
  INDEX_TYPE() = default;

  explicit INDEX_TYPE(std::vector<NAME> names) : m_sorted_to_input(names.size()), m_input_to_sorted(names.size()) {
    std::iota(m_sorted_to_input.begin(), m_sorted_to_input.end(), 0);
    std::ranges::stable_sort(m_sorted_to_input, [&names](int a, int b) { return names[a] < names[b]; });
    m_sorted.reserve(names.size());
    for (const int position : m_sorted_to_input) {
      m_input_to_sorted[position] = static_cast<int>(m_sorted.size());
      m_sorted.push_back(std::move(names[position]));
    }
  }

  std::size_t size() const { return m_sorted.size(); }
  const NAME& name_at(int position) const { return m_sorted[m_input_to_sorted[position]]; }

  // Every position of the name, ascending: a view into the index.
  std::span<const int> find_all(std::string_view name) const {
    const auto [first, last] = std::equal_range(m_sorted.begin(), m_sorted.end(), name);
    return std::span(m_sorted_to_input).subspan(first - m_sorted.begin(), last - first);
  }

  // Maps the positions of `a` onto those of `b`. A name that `b` lacks is appended to `missing_a`, and mapped to minus
  // its place there; an empty name goes first, so that no such place is 0. `missing_b`, which may be null, receives
  // the names of `b` that are passed over before the last of `a` is settled.
  //
  // With a `missing_a` that came in empty, the result tells whether any name was found. On false, `map` is emptied.
  static bool compose(const INDEX_TYPE& a, const INDEX_TYPE& b, std::vector<int>* map, std::vector<NAME>* missing_a,
                      std::vector<NAME>* missing_b) {
    map->resize(a.size());
    missing_a->emplace_back();
    std::size_t j = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
      for (; j < b.size() && b.m_sorted[j] < a.m_sorted[i]; ++j) {
        if (missing_b != nullptr) {
          missing_b->push_back(b.m_sorted[j]);
        }
      }
      int& target = (*map)[a.m_sorted_to_input[i]];
      if (j < b.size() && b.m_sorted[j] == a.m_sorted[i]) {
        target = b.m_sorted_to_input[j++];
      } else {
        target = -static_cast<int>(missing_a->size());
        missing_a->push_back(a.m_sorted[i]);
      }
    }

    const bool composed = a.size() >= missing_a->size();
    if (!composed) {
      map->clear();
    }
    return composed;
  }

 private:
  std::vector<NAME> m_sorted;
  std::vector<int> m_sorted_to_input;
  std::vector<int> m_input_to_sorted;
};

}  // namespace UTIL

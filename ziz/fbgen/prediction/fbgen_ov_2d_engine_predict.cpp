// Libraries, targeted prediction and row history.
#include <algorithm>
#include <array>
#include <optional>

#include "cfg_sys.h"
#include "prediction/fbgen_ip_row.h"
#include "prediction/fbgen_ov_2d_engine.h"
#include "util/fbgen_module.h"

FBGEN_MODULE("fbgen_ov_2d_engine");

namespace {

// Both defaults come from a default-built FBGEN_2D_LIMITS, so limits read from the settings and
// limits built in code start from the same numbers.
const CFG_COUNT TARGET_MISMATCH_LIMIT{"fbgen_target_mismatch_limit", FBGEN_2D_LIMITS{}.target_mismatches,
                                      "An instance is predicted from a library only when they differ in fewer bytes "
                                      "than this. For ERAM, and for CRAM without the combined flow."};
const CFG_COUNT ROW_ZERO_PERCENTAGE{"fbgen_row_prediction_zero_percentage", FBGEN_2D_LIMITS{}.row_zero_percentage,
                                    "Row history is used only when it leaves more zeros than this percentage of those "
                                    "the row has. As the limit above."};

// By row-history mode, less one.
constexpr std::size_t HISTORY_MODES = 2;
using HISTORY_MASKS = std::array<FBGEN_IP_ROW, HISTORY_MODES>;

// Of the bytes that a mode predicts: how many are zero, and how many equal their prediction.
struct HISTORY_SCORE {
  // Zero in both, as an instance without a history leaves them, counts as 100 percent in
  // validate_row_prediction: no gain and no loss.
  std::uint32_t zeros = 0;
  std::uint32_t matches = 0;
};
using HISTORY_SCORES = std::array<HISTORY_SCORE, HISTORY_MODES>;

// Index 1 turns FBGEN_2D_TARGET into 11 and FBGEN_2D_ROW_HISTORY into 9. The callers get the index
// back by subtracting the same first code.
std::uint8_t code_of(FBGEN_2D_CODE first, std::size_t index) { return static_cast<std::uint8_t>(first + index); }

// The two wide types may differ in more bytes.
std::int64_t mismatch_limit(FBGEN_OV_IP_TYPE type, std::int64_t limit) {
  // With the default limit of 80, type 2 gets 200, type 3 gets 120 and the others keep 80. The
  // arithmetic has 64 bits, so that five times an int setting still fits.
  switch (type) {
    case 2:
      return limit * 5 / 2;
    case 3:
      return limit * 3 / 2;
    default:
      return limit;
  }
}

// The better mode, less one, if it is good enough. `bits` is the IP's width.
std::optional<std::size_t> validate_row_prediction(std::uint32_t bits, const HISTORY_SCORES& scores,
                                                   std::int64_t least_percentage) {
  // The width is a divisor below when a score has no zeros.
  FBGEN_ASSERT(bits > 0, "bits > 0");
  // Sets the zeros after prediction against those before it: 230 matches against 200 zeros are 115
  // percent. Without zeros that would divide by 0, so the width serves as the base: 32 matches at
  // a width of 320 give 110.
  const auto percentage = [&](const HISTORY_SCORE& score) {
    const std::int64_t matches = score.matches;
    return score.zeros != 0 ? matches * 100 / score.zeros : (matches + bits) * 100 / bits;
  };
  // On a tie the second mode wins.
  const std::size_t better = percentage(scores[1]) >= percentage(scores[0]) ? 1 : 0;
  // The limit itself is not enough: at the default of 110, a score of 115 passes and one of 110
  // does not.
  return percentage(scores[better]) > least_percentage ? std::optional(better) : std::nullopt;
}

// The code of the prediction that leaves the fewest bytes set. Of equal ones the first counts, and none comes first.
std::uint8_t best_prediction(const FBGEN_IP_ROW& data, std::span<const FBGEN_IP_ROW> libraries,
                             std::span<const FBGEN_IP_ROW> masks) {
  std::uint8_t best = FBGEN_2D_PLAIN;
  std::uint32_t fewest = data.count();
  // The strict comparison keeps the earlier candidate on a tie. A prediction that saves no byte is
  // thus refused, and a library beats a row-history mode that leaves as much, because its loop
  // runs first. With 50 bytes set, a library leaving 20 and a mode leaving 20, the library's code
  // is the answer.
  const auto consider = [&](std::uint8_t code, std::uint32_t left) {
    if (left < fewest) {
      best = code;
      fewest = left;
    }
  };
  for (std::size_t index = 0; index < libraries.size(); ++index) {
    consider(code_of(FBGEN_2D_TARGET, index), data.count_after_library(libraries[index]));
  }
  for (std::size_t index = 0; index < masks.size(); ++index) {
    consider(code_of(FBGEN_2D_ROW_HISTORY, index), data.count_after_history(masks[index]));
  }
  return best;
}

}  // namespace

FBGEN_2D_LIMITS FBGEN_2D_LIMITS::from_settings() { return {TARGET_MISMATCH_LIMIT.get(), ROW_ZERO_PERCENTAGE.get()}; }

// Instances as IP rows

std::vector<FBGEN_OV_2D_ENGINE::PLACE> FBGEN_OV_2D_ENGINE::candidates(FBGEN_OV_IP_TYPE type) const {
  const std::vector<FBGEN_2D_LAYOUT::IP>& ips = m_layout.ips();
  // Without hashes there is nothing to index, whatever number of rows the layout has, so no row is
  // visited and the callers find no places.
  const std::uint32_t rows = m_FullHashInfo.empty() ? 0 : m_layout.num_rows();
  std::vector<PLACE> places;
  for (std::uint32_t row = 0; row < rows; ++row) {
    for (std::uint32_t ip = 0; ip < ips.size(); ++ip) {
      // Skipping coded instances is what keeps one from being marked, and its frames from being
      // rewritten, a second time. The places are collected in a list of their own, so callers can
      // set codes while they walk it.
      if (ips[ip].type == type && m_FullHashInfo[index_of({row, ip})].code == FBGEN_2D_PLAIN) {
        places.push_back({row, ip});
      }
    }
  }
  return places;
}

FBGEN_IP_ROW FBGEN_OV_2D_ENGINE::make_ip_row(FBGEN_OV_IP_TYPE type) const {
  return {m_layout.get_ip_width(type), m_layout.ip_height(), m_layout.history_distance(type)};
}

void FBGEN_OV_2D_ENGINE::check_library(FBGEN_OV_IP_TYPE type, LIBRARY library) const {
  FBGEN_ASSERT(library.size() >= std::size_t{m_layout.get_lib_width(type)} * m_layout.ip_height(),
               "lib_size >= (lib_ip_width * m_IpHeight)");
}

// Brings a library into the same shape as an instance, so that the two can be compared and XORed.
// The library's lines are read at the library width, while the result has the IP's width.
FBGEN_IP_ROW FBGEN_OV_2D_ENGINE::library_ip_row(FBGEN_OV_IP_TYPE type, LIBRARY library) const {
  check_library(type, library);
  FBGEN_IP_ROW pattern = make_ip_row(type);
  pattern.read_library(library, m_layout.get_lib_width(type));
  return pattern;
}

// Marks with 0xFF each byte that the given mode, 1 or 2, predicts. One line is worked out and then
// shared by the frames, since the choice of mode depends on the byte's place in the line and not
// on the frame.
FBGEN_IP_ROW FBGEN_OV_2D_ENGINE::history_mask(FBGEN_OV_IP_TYPE type, std::uint32_t mode) const {
  std::vector<std::uint8_t> line(m_layout.get_ip_width(type));
  for (std::uint32_t byte = 0; byte < line.size(); ++byte) {
    line[byte] = m_layout.get_row_lib_index(type, byte) == mode ? 0xFF : 0x00;
  }
  FBGEN_IP_ROW mask = make_ip_row(type);
  for (std::uint32_t frame = 0; frame < m_layout.ip_height(); ++frame) {
    // A frame without a history is left out of the mask, so it is neither scored nor changed by
    // the prediction.
    if (m_layout.has_history(type, frame)) {
      std::ranges::copy(line, mask.line(frame));
    }
  }
  return mask;
}

void FBGEN_OV_2D_ENGINE::gather(PLACE place, FBGEN_IP_ROW& data) const {
  data.gather(row_frames(place.row), m_layout.ips()[place.ip].start);
}

bool FBGEN_OV_2D_ENGINE::gather_with_history(PLACE place, FBGEN_IP_ROW& data) const {
  const FBGEN_2D_LAYOUT::IP& ip = m_layout.ips()[place.ip];
  gather(place, data);
  // For the other types the instance's own frames are all that is needed, so no second row is
  // loaded.
  if (ip.type != OV_IP_TYPE_ERAM) {
    return true;
  }
  if (place.row > 0) {
    // Only the first frame of the row before is handed over as the history.
    data.gather_history(*row_frames(place.row - 1), ip.start);
  }
  return place.row > 0;
}

void FBGEN_OV_2D_ENGINE::update_frame_with_iprow_data(PLACE place, const FBGEN_IP_ROW& data) {
  data.scatter(row_frames(place.row), m_layout.ips()[place.ip].start);
}

// Libraries

bool FBGEN_OV_2D_ENGINE::find_hash_and_copy_lib(std::uint32_t hash, FBGEN_OV_IP_TYPE type,
                                                std::span<std::uint8_t> library) const {
  for (const PLACE place : candidates(type)) {
    if (m_FullHashInfo[index_of(place)].crc == hash) {
      // The size is checked only once there is something to copy; without a match the library is
      // left untouched.
      check_library(type, library);
      FBGEN_IP_ROW data = make_ip_row(type);
      gather(place, data);
      data.write_library(library, m_layout.get_lib_width(type));
      return true;
    }
  }
  return false;
}

std::uint32_t FBGEN_OV_2D_ENGINE::update_with_libs(FBGEN_OV_IP_TYPE type, std::uint32_t hash, std::uint32_t lib_index,
                                                   LIBRARY library) {
  std::vector<PLACE> places = candidates(type);
  // Filtering by hash first avoids reading the library at all when no instance can match it.
  std::erase_if(places, [&](PLACE place) { return instance(place).crc != hash; });
  std::uint32_t marked = 0;
  if (!places.empty()) {
    const FBGEN_IP_ROW pattern = library_ip_row(type, library);
    FBGEN_IP_ROW data = make_ip_row(type);
    for (const PLACE place : places) {
      gather(place, data);
      // The CRC has only three terms, so other bytes have the same one easily.
      if (data.count_after_library(pattern) == 0) {
        // Only the mark is set. The frames keep their data, since an instance that equals a
        // library is not sent.
        instance(place).code = code_of(FBGEN_2D_LIBRARY, lib_index);
        ++marked;
      }
    }
  }
  msg_vdebug(MSG_D_MED, "\t Found %u libs in sector %u %u", marked, sector().x, sector().y);
  return marked;
}

// Targeted prediction

std::uint32_t FBGEN_OV_2D_ENGINE::run_target(FBGEN_OV_IP_TYPE type, LIBRARY library, std::uint32_t lib_index,
                                             const FBGEN_2D_LIMITS& limits) {
  msg_vdebug(MSG_D_MED, "Running target prediction on sector x:%u y:%u, IP:%u for lib %u\n", sector().x, sector().y,
             type, lib_index);
  // The map serves one type and one library at a time. update_target_frames has to run with that
  // same pair before the next call here, or the places dropped now would keep their code without
  // having been rewritten.
  m_TargetMap.clear();
  if (const std::vector<PLACE> places = candidates(type); !places.empty()) {
    const std::int64_t limit = mismatch_limit(type, limits.target_mismatches);
    const FBGEN_IP_ROW pattern = library_ip_row(type, library);
    FBGEN_IP_ROW data = make_ip_row(type);
    for (const PLACE place : places) {
      gather(place, data);
      // The limit is a signed 64-bit number, so a limit of 0 or below marks nothing. At 80, an
      // instance with 79 mismatches is taken and one with 80 is not.
      if (const std::uint32_t mismatches = data.count_after_library(pattern); mismatches < limit) {
        instance(place).code = code_of(FBGEN_2D_TARGET, lib_index);
        m_TargetMap.push_back(place);
        msg_vdebug(MSG_D_MED, "Found target IP at row: %u IP index: %u, num mismatches: %u\n", place.row, place.ip,
                   mismatches);
      }
    }
  }
  const auto marked = static_cast<std::uint32_t>(m_TargetMap.size());
  msg_vdebug(MSG_D_MED, "Found %u target IP", marked);
  return marked;
}

void FBGEN_OV_2D_ENGINE::update_target_frames(FBGEN_OV_IP_TYPE type, LIBRARY library) {
  if (m_TargetMap.empty()) {
    return;
  }
  // Stricter than check_library, which also accepts a larger library.
  FBGEN_ASSERT(library.size() == std::size_t{m_layout.get_lib_width(type)} * m_layout.ip_height(),
               "lib_size == (lib_ip_width * m_IpHeight)");
  const FBGEN_IP_ROW pattern = library_ip_row(type, library);
  FBGEN_IP_ROW data = make_ip_row(type);
  for (const PLACE place : m_TargetMap) {
    gather(place, data);
    // This is the XOR that the code already announces; the decompressor applies the library again
    // to get the data back.
    data.apply_library(pattern);
    update_frame_with_iprow_data(place, data);
  }
  // A second call must find no places, because another XOR with the library would undo the first.
  m_TargetMap.clear();
}

// Row history

std::uint32_t FBGEN_OV_2D_ENGINE::run_row_target(FBGEN_OV_IP_TYPE type, const FBGEN_2D_LIMITS& limits) {
  msg_vdebug(MSG_D_MED, "Running row prediction on sector x:%u y:%u, IP:%u", sector().x, sector().y, type);
  std::vector<PLACE> marked;
  if (const std::vector<PLACE> places = candidates(type); !places.empty()) {
    // The masks and their counts depend only on the type, so they are made once for all places.
    const HISTORY_MASKS masks{history_mask(type, 1), history_mask(type, 2)};
    const std::array predicted{masks[0].count(), masks[1].count()};
    FBGEN_IP_ROW data = make_ip_row(type);
    for (const PLACE place : places) {
      // In a partial bitstream such an instance would need frames that the stream does not bring,
      // so it stays plain.
      if (!has_sent_history(place)) {
        continue;
      }
      HISTORY_SCORES scores;
      if (gather_with_history(place, data)) {
        for (std::size_t m = 0; m < HISTORY_MODES; ++m) {
          // The counts are of set bytes, so taking them from the predicted bytes gives zeros
          // before and after. If a mode predicts 1000 bytes, of which 600 are set before and 300
          // after, there are 400 zeros and 700 matches, which is 175 percent.
          scores[m] = {predicted[m] - data.count_within(masks[m]),
                       predicted[m] - data.count_after_history_within(masks[m])};
        }
      }
      if (const auto m = validate_row_prediction(8 * m_layout.get_ip_width(type), scores, limits.row_zero_percentage)) {
        // This pass only marks. Rewriting here would change the data that the next ERAM row is
        // still to be scored against.
        instance(place).code = code_of(FBGEN_2D_ROW_HISTORY, *m);
        marked.push_back(place);
        msg_vdebug(MSG_D_MED, "Found row IP at row: %u IP index: %u\n", place.row, place.ip);
      }
    }
    // From the back, since an ERAM row is predicted from the data of the row before it.
    for (auto place = marked.rbegin(); place != marked.rend(); ++place) {
      if (gather_with_history(*place, data)) {
        data.apply_history(masks[instance(*place).code - FBGEN_2D_ROW_HISTORY]);
        update_frame_with_iprow_data(*place, data);
      }
    }
  }
  msg_vdebug(MSG_D_MED, "Found %zu row IP", marked.size());
  return static_cast<std::uint32_t>(marked.size());
}

// Both at once

std::uint32_t FBGEN_OV_2D_ENGINE::run_combined_target(FBGEN_OV_IP_TYPE type,
                                                      std::span<const std::vector<std::uint8_t>> libraries) {
  // ERAM takes its history from another row, which this loop neither loads nor protects by its
  // order. It goes through run_target and run_row_target.
  if (type == OV_IP_TYPE_ERAM) {
    return 0;
  }
  msg_vdebug(MSG_D_MED, "Running targeted and row-history prediction on sector x:%u y:%u, IP:%u \n", sector().x,
             sector().y, type);
  const std::vector<PLACE> places = candidates(type);
  if (places.empty()) {
    return 0;
  }
  std::vector<FBGEN_IP_ROW> patterns;
  for (const LIBRARY library : libraries) {
    patterns.push_back(library_ip_row(type, library));
  }
  std::vector<FBGEN_IP_ROW> masks;
  // Without this feature of the layout the masks stay empty and only libraries compete.
  if (m_layout.four_cnoc_row_history()) {
    masks = {history_mask(type, 1), history_mask(type, 2)};
  }

  std::uint32_t marked = 0;
  FBGEN_IP_ROW data = make_ip_row(type);
  for (const PLACE place : places) {
    gather(place, data);
    // No limits apply here: saving a single byte is enough. An instance whose history is not sent
    // is offered no masks, but can still take a library.
    const std::uint8_t code =
        best_prediction(data, patterns, has_sent_history(place) ? std::span(masks) : std::span<FBGEN_IP_ROW>());
    if (code == FBGEN_2D_PLAIN) {
      continue;
    }
    // The history codes 8 and 9 lie below FBGEN_2D_TARGET, so one comparison tells the two kinds
    // apart.
    if (code >= FBGEN_2D_TARGET) {
      data.apply_library(patterns[code - FBGEN_2D_TARGET]);
    } else {
      data.apply_history(masks[code - FBGEN_2D_ROW_HISTORY]);
    }
    // Rewriting at once is possible because these types need no data from another row, so no later
    // place is scored against changed data.
    update_frame_with_iprow_data(place, data);
    instance(place).code = code;
    ++marked;
  }
  return marked;
}

// The engines and the library merge against a plain model of both, which works a byte at a time on copies.
#include <algorithm>
#include <array>
#include <map>
#include <random>
#include <set>

#include "prediction_fixture.h"

namespace {

constexpr std::uint32_t ROWS = 5;
constexpr std::uint32_t HEIGHT = 62;  // past the window of the plain layout
constexpr std::uint32_t ERAM_ROWS = 2 * ROWS;
// Types 0 to 3 occur twice in a frame and out of order, so their libraries must be counted across
// columns. Types 9 and 10 get no library.
const std::vector<std::uint32_t> IP_TYPES{0, 9, 1, 2, 0, 3, 10, 2, 1, 3};

struct MODE {
  const char* name;
  FBGEN_MGR_PARAM switches;
  bool combined;
  std::array<std::uint32_t, 4> widths;        // of the types 0 to 3
  std::array<std::uint32_t, 2> other_widths;  // of 9 and 10
  // Two bits for each pair of bytes, lowest pair first: 1 predicts the pair with code 8, 2 with
  // code 9. For example, 0x9 gives bytes 0 and 1 to code 8 and bytes 2 and 3 to code 9.
  std::array<std::uint32_t, 4> row_masks;
  // The codes that the CRAM blocks must show between them, neither more nor fewer.
  std::set<int> cram_codes;
  // The generator asks for row history although its sectors have the plain layout.
  bool plain_history = false;

  bool four_cnoc_layout() const { return switches.four_cnoc_mode == 1; }
  bool targeted() const { return switches.two_d_enables == 11 && switches.cram_bbm_mode != 0; }
  std::uint32_t width(std::uint32_t type) const {
    // Valid for ERAM and the types 0 to 3, 9 and 10 only; any other would index past an array.
    return type == OV_IP_TYPE_ERAM ? ERAM_FRAME_BYTES : type < 4 ? widths[type] : other_widths[type - 9];
  }
  // How many frames back the history of a CRAM frame lies.
  std::uint32_t distance() const { return four_cnoc_layout() ? 18 : 4; }
  bool has_history(std::uint32_t frame) const {
    // The first frames with history, 26 and 4, are not below the distances 18 and 4, so the frame
    // looked up exists. In the plain layout frames 40 to 59 have none, and a HEIGHT of 62 adds two
    // frames behind that gap.
    return four_cnoc_layout() ? frame > 25 : frame >= 4 && (frame < 40 || frame > 59);
  }
};

FBGEN_MGR_PARAM switches(std::uint32_t enables, std::uint32_t four_cnoc, std::uint8_t bbm, std::uint8_t dr_mode) {
  return {.two_d_enables = enables, .four_cnoc_mode = four_cnoc, .cram_bbm_mode = bbm, .cram_dr_mode = dr_mode};
}

constexpr std::array<std::uint32_t, 4> PLAIN{6, 6, 12, 12};
constexpr std::array<std::uint32_t, 4> S4{8, 8, 16, 16};
const std::set<int> LIBRARY_CODES{0, 1, 2, 3};
const std::set<int> TARGET_CODES{0, 1, 2, 3, 10, 11};
const std::set<int> ALL_CODES{0, 1, 2, 3, 8, 9, 10, 11};

// TargetsNeedPadding sets two_d_enables to 11 but leaves cram_bbm_mode at 0, so it may show
// library codes only. In StepwisePlainHistory no mask holds a 2, so code 9 cannot occur.
const std::vector<MODE> MODES{
    {"Libraries", switches(3, 0, 0, 0), true, PLAIN, {5, 1}, {}, LIBRARY_CODES},
    {"PaddedLibraries", switches(3, 0, 1, 0), true, PLAIN, {5, 1}, {}, LIBRARY_CODES},
    {"TargetsNeedPadding", switches(11, 1, 0, 1), true, S4, {8, 8}, {}, LIBRARY_CODES},
    {"CombinedDoubled", switches(11, 0, 1, 2), true, {12, 12, 24, 24}, {10, 2}, {}, TARGET_CODES},
    {"CombinedFourCnoc", switches(11, 1, 1, 0), true, PLAIN, {5, 1}, {0x60, 0x9, 0x900, 0x90}, ALL_CODES},
    {"CombinedFourCnocS4", switches(11, 1, 1, 3), true, S4, {8, 8}, {0x180, 0x9, 0x2400, 0x90}, ALL_CODES},
    {"Stepwise", switches(11, 0, 1, 0), false, PLAIN, {5, 1}, {}, TARGET_CODES},
    {"StepwiseFourCnoc", switches(11, 1, 1, 0), false, PLAIN, {5, 1}, {0x60, 0x9, 0x900, 0x90}, ALL_CODES},
    {"StepwisePlainHistory", switches(11, 0, 1, 0), false, PLAIN, {5, 1}, {1, 1, 0, 0}, {0, 1, 2, 3, 8, 10, 11}, true},
    {"StepwisePlainHistoryS4", switches(11, 0, 1, 1), false, S4, {8, 8}, {0xA5, 0xA5, 0x5A5A, 0x5A5A}, ALL_CODES, true},
};

struct INSTANCE {
  std::uint32_t type;
  FRAMES data;
  BYTES row_before;  // ERAM only
  int code = 0;
  FRAMES residue;
};

// A block's instances, row by row.
using BLOCK = std::vector<std::vector<INSTANCE>>;

// Test data

class PATTERNS {
 public:
  explicit PATTERNS(const MODE& mode) : m_mode(mode) {}

  BLOCK block(std::uint32_t rows, std::uint32_t height, const std::vector<std::uint32_t>& types) {
    BLOCK block(rows);
    for (std::uint32_t row = 0; row < rows; ++row) {
      for (const std::uint32_t type : types) {
        INSTANCE& instance = block[row].emplace_back(INSTANCE{type});
        // Must precede draw(), which may build on the row before. In the first row it stays empty,
        // which stands for no history. An ERAM row has one instance of one line, hence the two
        // zero indexes.
        if (type == OV_IP_TYPE_ERAM && row > 0) {
          instance.row_before = block[row - 1][0].data[0];
        }
        instance.data = draw(instance, height);
      }
    }
    return block;
  }

 private:
  FRAMES draw(const INSTANCE& instance, std::uint32_t height) {
    const std::uint32_t width = m_mode.width(instance.type);
    // The seed depends only on the type and the choice of two, such as 200 and 201 for type 2. The
    // same data thus returns in many rows and sectors and can become a library.
    const auto common = [&](unsigned which) { return noise(width, height, 100 * instance.type + which, 0.2); };
    // Of ten kinds one is all zero, three equal a common pattern, two come close to one, one is
    // nearly empty and three repeat earlier lines. Kinds 1 and 3 share a pattern, so it tends to
    // be the more frequent.
    switch (const unsigned kind = m_random() % 10) {
      case 0:
        return FRAMES(height, BYTES(width));
      case 1:
      case 2:
      case 3:
        return common(kind % 2);
      case 4:
      case 5:
        // Up to 150 changes fall on both sides of the limits 80 and 120.
        return disturbed(common(kind % 2), 1 + m_random() % 150);
      case 6:
        return noise(width, height, m_random(), 0.02);
      default:
        return repeating(instance, noise(width, height, m_random(), 0.2));
    }
  }

  static FRAMES noise(std::uint32_t width, std::uint32_t height, unsigned seed, double density) {
    const BYTES bytes = random_bytes(width * height, seed, density);
    FRAMES lines;
    for (auto at = bytes.begin(); at != bytes.end(); at += width) {
      lines.emplace_back(at, at + width);
    }
    return lines;
  }

  FRAMES disturbed(FRAMES lines, unsigned changes) {
    while (changes-- > 0) {
      BYTES& line = lines[m_random() % lines.size()];
      // A place may be drawn twice, so the number of changed bytes can be lower than the number of
      // changes.
      line[m_random() % line.size()] += 1;
    }
    return lines;
  }

  FRAMES repeating(const INSTANCE& instance, FRAMES lines) {
    if (!instance.row_before.empty()) {
      lines[0] = instance.row_before;
    }
    for (std::size_t frame = m_mode.distance(); frame < lines.size(); ++frame) {
      lines[frame] = lines[frame - m_mode.distance()];
    }
    // Some damage keeps the history from matching everywhere.
    return disturbed(lines, 100);
  }

  const MODE& m_mode;
  // A fixed seed gives the same data in each run, which the check of the codes seen relies on.
  std::mt19937 m_random{7};
};

// The model

int count_bytes(const FRAMES& lines, bool zero) {
  int count = 0;
  for (const BYTES& line : lines) {
    count += std::ranges::count_if(line, [&](std::uint8_t byte) { return (byte == 0) == zero; });
  }
  return count;
}

// XOR turns equal bytes into zeros, and a second XOR with the library restores the data. The
// library must have at least the size of the lines.
FRAMES minus_library(FRAMES lines, const FRAMES& library) {
  for (std::size_t frame = 0; frame < lines.size(); ++frame) {
    for (std::size_t byte = 0; byte < lines[frame].size(); ++byte) {
      lines[frame][byte] ^= library[frame][byte];
    }
  }
  return lines;
}

struct HISTORY {
  FRAMES residue;
  int percentage;
};

// XORs only the bytes whose mask value is history_mode with the earlier line; the others stay as
// they are. ERAM bytes all belong to mode 1, so mode 2 leaves ERAM unchanged.
HISTORY minus_history(const MODE& mode, const INSTANCE& instance, std::uint32_t history_mode) {
  const bool eram = instance.type == OV_IP_TYPE_ERAM;
  FRAMES residue = instance.data;
  int zeros = 0;
  int matches = 0;
  for (std::uint32_t frame = 0; frame < residue.size(); ++frame) {
    if (eram ? instance.row_before.empty() : !mode.has_history(frame)) {
      continue;
    }
    // Taken from the data and not from the residue, which may already be XORed at that frame.
    const BYTES& before = eram ? instance.row_before : instance.data[frame - mode.distance()];
    for (std::uint32_t byte = 0; byte < before.size(); ++byte) {
      // The masks cover types 0 to 3 only. Types 9 and 10 do not get here, because predict() stops
      // at a type without libraries.
      if ((eram ? 1 : mode.row_masks[instance.type] >> (byte / 2 * 2) & 3) == history_mode) {
        // Must be counted before the XOR, as matches is counted after it.
        zeros += residue[frame][byte] == 0;
        residue[frame][byte] ^= before[byte];
        matches += residue[frame][byte] == 0;
      }
    }
  }
  const int bits = 8 * static_cast<int>(mode.width(instance.type));
  // Zeros after the XOR in percent of those before: 20 and 25 give 125. Without any before, the
  // line's bits stand in to avoid a division by zero. At 6 bytes, 5 matches give 5300 / 48 = 110
  // and 6 give 112, so only 6 pass the test for more than 110.
  return {residue, zeros != 0 ? matches * 100 / zeros : (matches + bits) * 100 / bits};
}

void predict_combined(const MODE& mode, const std::vector<FRAMES>& libraries, INSTANCE& instance) {
  const auto consider = [&](int code, const FRAMES& residue) {
    // Only a strictly better residue replaces the earlier one. A tie thus goes to no prediction
    // first, then to library 0, library 1, code 8 and code 9.
    if (count_bytes(residue, true) > count_bytes(instance.residue, true)) {
      instance.code = code;
      instance.residue = residue;
    }
  };
  for (std::size_t index = 0; index < libraries.size(); ++index) {
    consider(10 + index, minus_library(instance.data, libraries[index]));
  }
  if (mode.four_cnoc_layout()) {
    consider(8, minus_history(mode, instance, 1).residue);
    consider(9, minus_history(mode, instance, 2).residue);
  }
}

void predict_stepwise(const MODE& mode, const std::vector<FRAMES>& libraries, INSTANCE& instance) {
  const int limit = instance.type == 2 ? 200 : instance.type == 3 ? 120 : 80;
  for (std::size_t index = 0; index < libraries.size(); ++index) {
    // The first library under the limit wins, even if the second is closer, and history is tried
    // only when both fail.
    if (const FRAMES residue = minus_library(instance.data, libraries[index]); count_bytes(residue, false) < limit) {
      instance.code = 10 + index;
      instance.residue = residue;
      return;
    }
  }
  if (mode.four_cnoc_layout() || mode.plain_history || instance.type == OV_IP_TYPE_ERAM) {
    const HISTORY first = minus_history(mode, instance, 1);
    const HISTORY second = minus_history(mode, instance, 2);
    // A history without matching bytes rates 100, so it cannot pass. On equal ratings code 9 wins.
    if (std::max(first.percentage, second.percentage) > 110) {
      instance.code = second.percentage >= first.percentage ? 9 : 8;
      instance.residue = (instance.code == 9 ? second : first).residue;
    }
  }
}

// The order matters: zero data takes code 1 before any library is looked at, and an exact match
// comes before a target. ERAM goes stepwise even in the combined modes. A type without libraries
// is not tried against history either.
void predict(const MODE& mode, const std::vector<FRAMES>& libraries, INSTANCE& instance) {
  // The predictors compare with this residue, and it stays in place when none of them improves on
  // it.
  instance.residue = instance.data;
  if (count_bytes(instance.data, false) == 0) {
    instance.code = 1;
  } else if (const auto equal = std::ranges::find(libraries, instance.data); equal != libraries.end()) {
    instance.code = 2 + (equal - libraries.begin());
  } else if (mode.targeted() && !libraries.empty()) {
    (mode.combined && instance.type != OV_IP_TYPE_ERAM ? predict_combined : predict_stepwise)(mode, libraries,
                                                                                              instance);
  }
}

std::vector<FRAMES> most_frequent(const std::vector<INSTANCE*>& instances, std::size_t wanted) {
  std::map<FRAMES, int> counts;
  for (const INSTANCE* instance : instances) {
    if (count_bytes(instance->data, false) != 0) {
      ++counts[instance->data];
    }
  }
  // Sorted by negative count and then by hash, so the first entry is the most frequent and a tie
  // goes to the smaller hash. Counts of 3 and 5 become -3 and -5, which puts 5 first.
  std::map<std::pair<int, std::uint32_t>, FRAMES> ranked;
  for (const auto& [data, count] : counts) {
    ranked[{-count, slow_crc(data)}] = data;
  }
  std::vector<FRAMES> libraries;
  for (auto next = ranked.begin(); next != ranked.end() && libraries.size() < wanted; ++next) {
    libraries.push_back(next->second);
  }
  return libraries;
}

struct LIBRARIES {
  BYTES bytes;
  std::vector<std::uint32_t> offsets;

  void append(const FRAMES& library, bool padded) {
    for (BYTES line : library) {
      // Lines under 12 bytes are filled to a multiple of 4, wider ones to a multiple of 8: 6
      // becomes 8 and 12 becomes 16. The width is read from the library, since the copy grows in
      // the loop.
      while (padded && line.size() % (library[0].size() < 12 ? 4 : 8) != 0) {
        line.push_back(0);
      }
      bytes.insert(bytes.end(), line.begin(), line.end());
    }
    // A library ends on a multiple of 8: without padding, 62 lines of 6 bytes are 372, filled up
    // to 376.
    bytes.resize((bytes.size() + 7) / 8 * 8);
  }
};

// Gives every instance its code and residue.
LIBRARIES predict_all(const MODE& mode, std::vector<BLOCK>& blocks) {
  // The map sorts by type, which sets the order of the libraries. The pointers stay valid because
  // the blocks are not resized.
  std::map<std::uint32_t, std::vector<INSTANCE*>> by_type;
  for (BLOCK& block : blocks) {
    for (std::vector<INSTANCE>& row : block) {
      for (INSTANCE& instance : row) {
        by_type[instance.type].push_back(&instance);
      }
    }
  }
  LIBRARIES all;
  for (const auto& [type, instances] : by_type) {
    // Two libraries for types 0 to 3, one for ERAM and none for the rest, drawn from all sectors
    // together.
    const std::vector<FRAMES> libraries = most_frequent(instances, type < 4 ? 2 : type == OV_IP_TYPE_ERAM ? 1 : 0);
    if (!libraries.empty()) {
      // In units of 8 bytes, which append() keeps exact.
      all.offsets.push_back(all.bytes.size() / 8);
    }
    for (const FRAMES& library : libraries) {
      all.append(library, mode.switches.cram_bbm_mode != 0);
    }
    for (INSTANCE* instance : instances) {
      predict(mode, libraries, *instance);
    }
  }
  return all;
}

FRAMES join(const BLOCK& block, FRAMES INSTANCE::*part, bool only_sent = false) {
  FRAMES frames;
  for (const std::vector<INSTANCE>& row : block) {
    for (std::size_t line = 0; line < row[0].data.size(); ++line) {
      BYTES& frame = frames.emplace_back();
      for (const INSTANCE& instance : row) {
        // Codes 1 to 3 say all there is to know about an instance, so its bytes are left out. Code
        // 0 and the codes from 8 on need their residue.
        if (!only_sent || instance.code == 0 || instance.code >= 8) {
          frame.insert(frame.end(), (instance.*part)[line].begin(), (instance.*part)[line].end());
        }
      }
    }
  }
  return frames;
}

std::vector<int> codes_of(const BLOCK& block) {
  std::vector<int> codes;
  for (const std::vector<INSTANCE>& row : block) {
    for (const INSTANCE& instance : row) {
      codes.push_back(instance.code);
    }
  }
  return codes;
}

void expect_as_modelled(const PREDICTED_BLOCK& predicted, const BLOCK& model) {
  EXPECT_EQ(predicted.codes(), codes_of(model));
  // A plain truth check, so that a failure does not print whole blocks.
  EXPECT_TRUE(predicted.frames() == join(model, &INSTANCE::residue));
  const FRAMES sent = join(model, &INSTANCE::residue, true);
  for (std::uint32_t frame = 0; frame < sent.size(); ++frame) {
    ASSERT_EQ(predicted.sent(frame), sent[frame]) << "frame " << frame;
  }
}

class Prediction : public testing::TestWithParam<MODE> {};

TEST_P(Prediction, MatchesThePlainModel) {
  constexpr std::uint32_t SECTORS = 4;
  const MODE& mode = GetParam();
  const SCOPED_SETTING flow("fbgen_use_combined_2dpred_flow", mode.combined ? "" : "off");
  const TEST_GENERATOR gen(predicted_device(SECTORS, ROWS, HEIGHT, IP_TYPES), mode.switches);
  if (mode.plain_history) {
    // Must follow the construction of the generator, which gave the sectors the plain layout.
    gen->get_mgr_param()->four_cnoc_mode = 1;
  }

  // An ERAM engine comes first, and must not fix the size of the CRAM libraries.
  PATTERNS patterns(mode);
  std::vector<BLOCK> models;
  // Runs parallel to models: even places are ERAM and odd ones CRAM, which the checks below use as
  // i % 2.
  std::vector<PREDICTED_BLOCK> blocks;
  for (std::uint32_t sector = 0; sector < SECTORS; ++sector) {
    models.push_back(patterns.block(ERAM_ROWS, 1, {OV_IP_TYPE_ERAM}));
    blocks.emplace_back(gen, sector, NPCF_BLOCK_ERAM, join(models.back(), &INSTANCE::data));
    models.push_back(patterns.block(ROWS, HEIGHT, IP_TYPES));
    blocks.emplace_back(gen, sector, NPCF_BLOCK_CRAM, join(models.back(), &INSTANCE::data));
  }
  // Works on the model's own data, as the blocks received joined copies. It needs all sectors at
  // once, since the libraries are shared.
  const LIBRARIES libraries = predict_all(mode, models);
  ASSERT_TRUE(gen->do_all_blocks()) << msg_last_error();

  EXPECT_TRUE(libraries_of(gen) == libraries.bytes);
  EXPECT_EQ(library_offsets_of(gen), libraries.offsets);
  std::array<std::set<int>, 2> codes_seen;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    expect_as_modelled(blocks[i], models[i]);
    std::ranges::copy(codes_of(models[i]), std::inserter(codes_seen[i % 2], codes_seen[i % 2].end()));
  }
  // Otherwise the data is too poor to show much.
  EXPECT_EQ(codes_seen[0], (mode.targeted() ? std::set{0, 1, 2, 8, 10} : std::set{0, 1, 2}));
  EXPECT_EQ(codes_seen[1], mode.cram_codes);
}

// The names become parts of test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Modes, Prediction, testing::ValuesIn(MODES), [](const auto& info) { return info.param.name; });

}  // namespace

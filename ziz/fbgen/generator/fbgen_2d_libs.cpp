/*
 * Merges the pattern hashes of all engines, picks the most frequent patterns as libraries and lets
 * the engines predict their frames from them. Everything runs in one LIBRARY_MERGE object: its
 * constructor checks the engines, adds up the hashes and fixes the library sizes, and run() then
 * works through the CRAM types and ERAM last. For each area, fill_area appends the library bytes
 * and tells the engines about them before any prediction for that area starts. The object serves
 * for one run, because run() moves the result out.
 */
#include "generator/fbgen_2d_libs.h"

#include <algorithm>
#include <optional>

#include "cfg_sys.h"
#include "prediction/fbgen_2d_hash_counts.h"
#include "prediction/fbgen_ov_2d_engine.h"
#include "util/fbgen_module.h"

FBGEN_MODULE("fbgen_base");

namespace {

const CFG_SWITCH COMBINED_FLOW{
    "fbgen_use_combined_2dpred_flow", true,
    "Predicts each CRAM instance from the best of all row libraries and its row history at once. Off, it tries the "
    "libraries one after another and then row history, within the two limits below."};

using ENGINES = std::span<FBGEN_OV_2D_ENGINE* const>;
using LIBRARY = std::vector<std::uint8_t>;

constexpr std::uint32_t LIBS_PER_CRAM_TYPE = 2;

// The first engine of the form that uses `type` fixes the size for all.
std::size_t library_size(ENGINES engines, FBGEN_OV_IP_TYPE type) {
  const auto fixing = std::ranges::find_if(engines, [&](const FBGEN_OV_2D_ENGINE* engine) {
    return engine->layout().is_cram() == (type != OV_IP_TYPE_ERAM);
  });
  // If no engine has the right form, the first engine's layout gives the size, so the list must
  // not be empty.
  const std::size_t size = (fixing != engines.end() ? *fixing : engines.front())->layout().get_lib_size(type);
  for (const FBGEN_OV_2D_ENGINE* engine : engines) {
    // One buffer size serves all engines: a smaller library fits into it, a larger one would not.
    FBGEN_ASSERT(!engine->layout().has_type(type) || engine->layout().get_lib_size(type) <= size,
                 "eng->get_lib_size(ip_type) <= lib_size");
  }
  return size;
}

// One merge. All that can be refused is looked at by the constructor, before any frame is touched.
class LIBRARY_MERGE {
 public:
  LIBRARY_MERGE(ENGINES engines, const FBGEN_MGR_PARAM& switches)
      : m_engines(engines),
        m_targeted(fbgen_prediction_rules(switches).targeted_libraries),
        m_row_history(fbgen_layout_rules(switches).four_cnoc_row_history),
        m_combined(COMBINED_FLOW.is_on()),
        m_limits(FBGEN_2D_LIMITS::from_settings()) {
    // The hashes go into this object's own counts, so an engine that is refused late in the loop
    // leaves no half-made library behind.
    for (const FBGEN_OV_2D_ENGINE* engine : engines) {
      engine->check_can_merge();
      m_counts.merge_hashes(*engine);
    }
    for (std::uint32_t area = 0; area < FBGEN_2D_LIBS::AREAS; ++area) {
      m_sizes[area] = library_size(engines, type_of(area));
    }
  }

  FBGEN_2D_LIBS run() {
    msg_vdebug(MSG_D_MED, "Running cram lib extraction...");
    for (std::uint32_t area = 0; area < FBGEN_2D_LIBS::ERAM_AREA; ++area) {
      const std::vector<LIBRARY> libraries = fill_area(area, LIBS_PER_CRAM_TYPE);
      // Without targeted libraries the areas are still filled and the engines still told of them;
      // only the prediction is left out.
      if (m_targeted) {
        predict_cram(type_of(area), libraries);
      }
    }
    msg_vdebug(MSG_D_MED, "Running eram lib extraction...");
    const std::vector<LIBRARY> libraries = fill_area(FBGEN_2D_LIBS::ERAM_AREA, 1);
    // No ERAM library means no ERAM prediction at all, row history included.
    if (m_targeted && !libraries.empty()) {
      predict_eram(libraries.front());
    }
    // Written only after the predictions for all areas are done.
    for (FBGEN_OV_2D_ENGINE* engine : m_engines) {
      engine->write_bbm();
    }
    return std::move(m_libs);
  }

 private:
  static FBGEN_OV_IP_TYPE type_of(std::uint32_t area) {
    return area == FBGEN_2D_LIBS::ERAM_AREA ? OV_IP_TYPE_ERAM : area;
  }

  // Appends up to `count` libraries, has the engines mark what equals them, and answers those that were found.
  std::vector<LIBRARY> fill_area(std::uint32_t area, std::uint32_t count) {
    const FBGEN_OV_IP_TYPE type = type_of(area);
    // Taken before anything is appended, so an empty area gets the same offset as the one after
    // it. With libraries of 100 bytes, one found in area 0 and none in area 1, the offsets start
    // 0, 100, 100.
    m_libs.offsets[area] = static_cast<std::uint32_t>(m_libs.bytes.size());
    std::vector<LIBRARY> libraries;
    for (std::uint32_t index = 0; index < count; ++index) {
      if (type != OV_IP_TYPE_ERAM) {
        msg_vdebug(MSG_D_MED, "Clear lib %u for IP %u", index, type);
      }
      // The winner is cleared from the counts, which is how the next round gets the next most
      // frequent pattern.
      const std::optional<std::uint32_t> hash = m_counts.find_and_clear_top_hash(type);
      if (!hash) {
        continue;
      }
      LIBRARY& library = libraries.emplace_back(m_sizes[area]);
      // Stops at the first engine that holds the pattern. The hash came from the engines' own
      // counts, so one of them must have it.
      const bool found_lib = std::ranges::any_of(m_engines, [&](const FBGEN_OV_2D_ENGINE* engine) {
        return engine->find_hash_and_copy_lib(*hash, type, library);
      });
      FBGEN_ASSERT(found_lib, "found_lib");
      for (FBGEN_OV_2D_ENGINE* engine : m_engines) {
        engine->update_with_libs(type, *hash, index, library);
      }
      m_libs.bytes.insert(m_libs.bytes.end(), library.begin(), library.end());
    }
    return libraries;
  }

  void predict_cram(FBGEN_OV_IP_TYPE type, const std::vector<LIBRARY>& libraries) {
    if (m_combined) {
      for (FBGEN_OV_2D_ENGINE* engine : m_engines) {
        engine->run_combined_target(type, libraries);
      }
      return;
    }
    // Each library is tried on all engines before the next one, and an engine's target frames are
    // updated between its two libraries. Row history comes last and so works on what the libraries
    // left.
    for (std::uint32_t index = 0; index < libraries.size(); ++index) {
      for (FBGEN_OV_2D_ENGINE* engine : m_engines) {
        engine->run_target(type, libraries[index], index, m_limits);
        engine->update_target_frames(type, libraries[index]);
      }
    }
    if (m_row_history) {
      for (FBGEN_OV_2D_ENGINE* engine : m_engines) {
        engine->run_row_target(type, m_limits);
      }
    }
  }

  // A row is predicted from the data of the row before it, so the targets are rewritten last.
  void predict_eram(const LIBRARY& library) {
    for (FBGEN_OV_2D_ENGINE* engine : m_engines) {
      engine->run_target(OV_IP_TYPE_ERAM, library, 0, m_limits);
      engine->run_row_target(OV_IP_TYPE_ERAM, m_limits);
      engine->update_target_frames(OV_IP_TYPE_ERAM, library);
    }
  }

  ENGINES m_engines;
  bool m_targeted;
  bool m_row_history;
  bool m_combined;
  FBGEN_2D_LIMITS m_limits;
  FBGEN_2D_HASH_COUNTS m_counts;
  std::array<std::size_t, FBGEN_2D_LIBS::AREAS> m_sizes{};  // of one library
  FBGEN_2D_LIBS m_libs;
};

}  // namespace

FBGEN_2D_LIBS fbgen_create_2d_libs(ENGINES engines, const FBGEN_MGR_PARAM& switches) {
  // Must come before the merge is built, since library_size reads the first engine.
  FBGEN_ASSERT(!engines.empty(), "first_eng != nullptr");
  return LIBRARY_MERGE(engines, switches).run();
}

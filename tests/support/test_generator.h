// A generator over parameter files in a folder of its own, for the tests that link ostrel_objects and corvane_samples:
//
//   SAMPLE_PCF_SET pcfs(NPCF_FAMILY_ORVIK, NPCF_DEVICE_OV7);
//   pcfs.add_array(2, 1).sector_family().data_block(NPCF_BLOCK_BBUS, {NPCF_FRAME_BK_ESRAM_BBUS});
//   TEST_GENERATOR gen(pcfs, {.compress = 1});
//   FBGEN_DBLOCK* block = gen.sector(1, 0).find_block_as<FBGEN_DBLOCK>(NPCF_BLOCK_BBUS);
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>

#include "blocks/fbgen_gen.h"
#include "blocks/fbgen_mblock.h"
#include "msg_check.h"
#include "pcf/sample_pcf.h"
#include "test_support.h"

// Its files are written and its paths and switches set, but it is not loaded yet.
class UNLOADED_GENERATOR {
 public:
  explicit UNLOADED_GENERATOR(const SAMPLE_PCF_SET& pcfs, const FBGEN_MGR_PARAM& switches = {})
      : m_generator(dynamic_cast<FBGEN_GEN*>(fbgen_get_factory()->create_generator())) {
    pcfs.write(m_folder.path());
    m_generator->set_family_pcf(m_folder.path(pcfs.family_file()));
    m_generator->set_device_pcf(m_folder.path(pcfs.device_file()));
    *m_generator->get_mgr_param() = switches;
  }

  // Answers an FBGEN_LOAD_RESULT.
  std::uint32_t load() { return m_generator->process_pcfs(false, false, false, nullptr, 0); }

  FBGEN_GEN* get() const { return m_generator.get(); }
  FBGEN_GEN* operator->() const { return m_generator.get(); }
  const TEMP_FOLDER& folder() const { return m_folder; }

  // The generator of the sector at an array position.
  FBGEN_GEN& sector(std::uint32_t x, std::uint32_t y, NPCF_BLOCK_TYPE array = NPCF_BLOCK_SECTOR_ARRAY) const {
    FBGEN_MBLOCK* found = m_generator->find_sector(array, x, y);
    if (found == nullptr) {
      throw std::out_of_range("no such sector");
    }
    return *found->generator();
  }

  // Gives new switches to the generator and to every sector, which took the generator's when they were loaded.
  void set_switches(const FBGEN_MGR_PARAM& switches) {
    *m_generator->get_mgr_param() = switches;
    for (std::uint32_t type = 0; type < NPCF_BLOCK_MAX; ++type) {
      const auto array = static_cast<NPCF_BLOCK_TYPE>(type);
      if (NPCF_BLOCK_TYPE_NAMES[array].ends_with("_ARRAY") && m_generator->find_block(array) != nullptr) {
        set_sector_switches(array, switches);
      }
    }
  }

 private:
  void set_sector_switches(NPCF_BLOCK_TYPE array, const FBGEN_MGR_PARAM& switches) {
    for (std::uint32_t x = 0; m_generator->find_sector(array, x, 0) != nullptr; ++x) {
      for (std::uint32_t y = 0; m_generator->find_sector(array, x, y) != nullptr; ++y) {
        *sector(x, y, array).get_mgr_param() = switches;
      }
    }
  }

  TEMP_FOLDER m_folder;
  std::unique_ptr<FBGEN_GEN> m_generator;
};

// Loaded, with the same switches in every sector. Throws when the load fails.
class TEST_GENERATOR : public UNLOADED_GENERATOR {
 public:
  explicit TEST_GENERATOR(const SAMPLE_PCF_SET& pcfs, const FBGEN_MGR_PARAM& switches = {})
      : UNLOADED_GENERATOR(pcfs, switches) {
    if (load() != FBGEN_LOAD_OK) {
      throw std::runtime_error("the generator did not load: " + msg_last_error());
    }
  }
};

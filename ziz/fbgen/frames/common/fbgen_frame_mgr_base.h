#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "blocks/fbgen_dblock.h"
#include "blocks/fbgen_frame_mgr.h"
#include "blocks/fbgen_gen.h"

// What all managers that make frames have in common: their block, what the host has set, and the choice of frames for
// a whole run. A manager without a filler or expected data need not say so.
class FBGEN_FRAME_MGR_BASE : public FBGEN_FRAME_MGR {
 public:
  void set_parent(FBGEN_DBLOCK* block) override { m_parent = block; }
  FBGEN_DBLOCK* parent() const override { return m_parent; }
  bool init() override;
  void set_random_filler(std::uint16_t filler) override { m_random_filler = filler; }
  void set_user_frame_count(std::uint32_t count) override { m_user_frame_count = count; }
  void dump_expected_data(const std::string&) override {}

 protected:
  // Reads and checks the configuration, once. The host may still change its switches afterwards, and a sector does not
  // have its CNOC address yet, so each run reads those itself.
  virtual bool setup_data(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config) = 0;

  // The block's own generator, and its switches.
  FBGEN_GEN& generator() const { return *m_parent->get_parent(); }
  const FBGEN_MGR_PARAM& mgr_param() const { return *generator().get_mgr_param(); }
  std::uint16_t random_filler() const { return m_random_filler; }

  // All potential frames, or as many as the host has asked for. Without any frame, `last` is FBGEN_INVALID_DWORD.
  FBGEN_FRAME_RANGE counted_range() const;
  // The same, narrowed by the host's start and end frame for a type of block. A start that is not before the last
  // frame, and an end that is before the start, are ignored.
  FBGEN_FRAME_RANGE selected_range(NPCF_BLOCK_TYPE type) const;
  // A whole run of a manager that makes the frames of a range: the block's frames give way to those of
  // selected_range(type), which create_partial_frames makes. Its data is checked before.
  bool create_selected_frames(FBGEN_DBLOCK& block, const FBGEN_BLOCK_CONFIG& config, NPCF_BLOCK_TYPE type);

 private:
  FBGEN_DBLOCK* m_parent = nullptr;
  std::uint32_t m_user_frame_count = 0;
  std::uint16_t m_random_filler = 0;
};

// Calls `make(index, frames)` for each index of the range, to append what it makes to `frames`. The block gets them
// only when all are made, so a run that throws leaves it as it was.
template <typename MAKE>
void fbgen_append_frames(FBGEN_DBLOCK& block, FBGEN_FRAME_RANGE range, MAKE make) {
  std::vector<FBGEN_FRAME> frames;
  for (std::uint64_t index = range.first; index <= range.last; ++index) {
    make(static_cast<std::uint32_t>(index), frames);
  }
  block.append_frames(std::move(frames));
}

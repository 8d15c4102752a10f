#pragma once

#include "blocks/fbgen_frame_mgr.h"

// For blocks that a family declares but nothing is sent to. It accepts every request and makes no frames.
class FBGEN_DUMMY_FRAME_MGR final : public FBGEN_FRAME_MGR {
 public:
  bool create_frames(FBGEN_DBLOCK&, const FBGEN_BLOCK_CONFIG&) override { return true; }
  bool create_partial_frames(FBGEN_DBLOCK&, const FBGEN_BLOCK_CONFIG&, std::uint32_t, std::uint32_t) override {
    return true;
  }
  void set_parent(FBGEN_DBLOCK*) override {}
  FBGEN_DBLOCK* parent() const override { return nullptr; }
  std::uint32_t potential_frames() const override { return 0; }
  bool init() override { return true; }
  void set_random_filler(std::uint16_t) override {}
  void set_user_frame_count(std::uint32_t) override {}
  void dump_expected_data(const std::string&) override {}
};

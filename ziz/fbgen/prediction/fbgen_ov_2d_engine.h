#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "blocks/fbgen_i2d_engine.h"
#include "prediction/fbgen_2d_layout.h"

class FBGEN_DBLOCK;
class FBGEN_IP_ROW;

// How the decompressor rebuilds an IP instance. Where there are two, adding the library's index, or the mode less one,
// gives the second.
enum FBGEN_2D_CODE : std::uint8_t {
  FBGEN_2D_PLAIN = 0,        // sent as it is
  FBGEN_2D_ZERO = 1,         // not sent
  FBGEN_2D_LIBRARY = 2,      // not sent: it equals a library
  FBGEN_2D_ROW_HISTORY = 8,  // sent as its XOR with earlier frames
  FBGEN_2D_TARGET = 10,      // sent as its XOR with a library
};

// When a prediction is worth making, where the choice is not simply the best one.
struct FBGEN_2D_LIMITS {
  int target_mismatches = 80;     // an instance must differ from a library in fewer bytes
  int row_zero_percentage = 110;  // row history must leave more zeros, as a percentage of those there are

  // Throws MSG_USER_ERROR for a setting that is no number.
  static FBGEN_2D_LIMITS from_settings();
};

// Finds the parts of one block's frames that the device can rebuild without receiving them, or from fewer set bits.
//
// The block owns its engine and runs it when its frames are made. The generator then chooses libraries from the hashes
// of all engines and has each one mark, and rewrite in place, what it can predict. An instance is marked only once.
// write_bbm ends that; from then on the engine tells what is left to send.
//
// An engine whose block has not exactly the frames of its rows has no hashes and predicts nothing.
//
// In a partial bitstream the block knows its region's frames. The stream sends those, and in whole rows all rows from
// the first of them to the last; an instance then takes row history only if each of its frames that is sent has its
// history among the frames sent, so that the stream rebuilds every frame by itself.
class FBGEN_OV_2D_ENGINE final : public FBGEN_I2D_ENGINE {
 public:
  using LIBRARY = std::span<const std::uint8_t>;

  struct INSTANCE {
    std::uint32_t crc = 0;  // only of the types that have libraries
    std::uint8_t code = FBGEN_2D_PLAIN;
  };

  FBGEN_OV_2D_ENGINE(FBGEN_DBLOCK& block, bool cram) : m_blk(block), m_layout(block, cram) {}

  const FBGEN_2D_LAYOUT& layout() const { return m_layout; }
  // Row by row, and in a row by IP. Empty when there are no hashes.
  const std::vector<INSTANCE>& instances() const { return m_FullHashInfo; }
  // Takes the engine from its block, and so hands it to the caller.
  [[nodiscard]] std::unique_ptr<FBGEN_I2D_ENGINE> unregister_from_block();

  // Throws MSG_USER_ERROR if the frames were predicted already, or have data that no IP would send.
  void check_can_merge() const;

  // fbgen_ov_2d_engine_predict.cpp. A library is at least as large as the layout's for its type. The operations that
  // mark answer how many instances they marked.

  // Makes a library of the first unmarked instance with that hash, if there is one.
  bool find_hash_and_copy_lib(std::uint32_t hash, FBGEN_OV_IP_TYPE type, std::span<std::uint8_t> library) const;
  // Marks the instances that equal a library.
  std::uint32_t update_with_libs(FBGEN_OV_IP_TYPE type, std::uint32_t hash, std::uint32_t lib_index, LIBRARY library);
  // Marks the instances that are close to a library. update_target_frames rewrites them.
  std::uint32_t run_target(FBGEN_OV_IP_TYPE type, LIBRARY library, std::uint32_t lib_index,
                           const FBGEN_2D_LIMITS& limits);
  void update_target_frames(FBGEN_OV_IP_TYPE type, LIBRARY library);
  // Marks and rewrites the instances that are close to their earlier frames.
  std::uint32_t run_row_target(FBGEN_OV_IP_TYPE type, const FBGEN_2D_LIMITS& limits);
  // For a CRAM type: marks and rewrites each instance with the prediction that leaves the most zero bytes.
  std::uint32_t run_combined_target(FBGEN_OV_IP_TYPE type, std::span<const std::vector<std::uint8_t>> libraries);

  // Turns the marks into the bit map and the row segments.
  void write_bbm();

  // FBGEN_I2D_ENGINE

  void reset() override;
  void run() override;
  std::span<const SEGMENT> get_frame_segments(std::uint32_t frame) const override;
  std::uint32_t get_num_blocks() const override { return m_layout.num_blocks(); }
  std::uint32_t get_fstruct_size() const override { return m_layout.bbm_row_size(); }
  std::uint32_t get_bbm_size() const override;
  std::uint32_t copy_bstruct(std::uint8_t* dst) const override;
  std::uint32_t copy_fstruct(std::uint8_t* dst) const override;
  std::uint32_t copy_BBM(std::uint8_t* dst) const override;

 private:
  // Where an instance lies.
  struct PLACE {
    std::uint32_t row;
    std::uint32_t ip;
  };

  struct SECTOR {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
  };

  // For debug lines.
  SECTOR sector() const;

  void check_frames() const;
  void hash_row(std::uint32_t row);
  void find_sent_frames();
  // Whether row history would rebuild the instance's sent frames from sent frames alone.
  bool has_sent_history(PLACE place) const;

  INSTANCE& instance(PLACE place) { return m_FullHashInfo[index_of(place)]; }
  std::size_t index_of(PLACE place) const { return std::size_t{place.row} * m_layout.ips().size() + place.ip; }
  std::uint8_t* const* row_frames(std::uint32_t row) const {
    return &m_frames[std::size_t{row} * m_layout.ip_height()];
  }

  // The unmarked instances of a type, in order.
  std::vector<PLACE> candidates(FBGEN_OV_IP_TYPE type) const;
  FBGEN_IP_ROW make_ip_row(FBGEN_OV_IP_TYPE type) const;
  FBGEN_IP_ROW library_ip_row(FBGEN_OV_IP_TYPE type, LIBRARY library) const;
  FBGEN_IP_ROW history_mask(FBGEN_OV_IP_TYPE type, std::uint32_t mode) const;
  void check_library(FBGEN_OV_IP_TYPE type, LIBRARY library) const;
  void gather(PLACE place, FBGEN_IP_ROW& data) const;
  // Answers whether the instance has a history, which only the first ERAM row lacks.
  bool gather_with_history(PLACE place, FBGEN_IP_ROW& data) const;
  void update_frame_with_iprow_data(PLACE place, const FBGEN_IP_ROW& data);

  FBGEN_DBLOCK& m_blk;
  FBGEN_2D_LAYOUT m_layout;

  // From run. The block resets the engine before its frames go away.
  std::vector<std::uint8_t*> m_frames;
  std::vector<INSTANCE> m_FullHashInfo;
  std::vector<bool> m_sent;  // by frame, what the stream surely sends; empty when it sends all

  std::vector<PLACE> m_TargetMap;  // marked by run_target and not yet rewritten

  // From write_bbm.
  std::vector<std::uint8_t> m_BBM;
  std::vector<SEGMENT> m_Segments;
  std::vector<std::size_t> m_row_starts;  // in m_Segments, and then its end
};

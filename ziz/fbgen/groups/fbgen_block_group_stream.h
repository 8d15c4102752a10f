// A thread's raw stream: frames, messages and waits, each behind one COMP_FRAME_HDR.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "groups/fbgen_block_group_state.h"
#include "groups/fbgen_byte_writer.h"

// Where the decompression engine hands an item: a channel of one of its sector threads. Sector threads 0 and 1 drive
// the first bus, 2 and 3 the second. The two numbers select the command template that wraps the item.
struct FBGEN_CHANNEL {
  std::uint32_t ch = 0;
  std::uint32_t thr = 0;
};

inline constexpr std::uint32_t FBGEN_CHANNELS_PER_SECTOR_THREAD = 4;
inline constexpr std::uint32_t FBGEN_SECOND_BUS_THREAD = 2;

// The waits that have templates. What each does is up to the templates of the block type.
inline constexpr FBGEN_CHANNEL FBGEN_MAIN_WAIT{0, 0};
inline constexpr FBGEN_CHANNEL FBGEN_PLAIN_WAIT{1, 0};
inline constexpr FBGEN_CHANNEL FBGEN_NOP_WAIT{0, 1};

// The COMP_HDR_FRTYPE field.
enum class FBGEN_ITEM_TYPE : std::uint32_t { DATA = 0, CRAM = 1, ERAM = 2, WAIT = 3 };

// The type of the frames of a group.
FBGEN_ITEM_TYPE item_type_of(FBGEN_GROUP_KIND kind);

// Commands to a sector's local manager, in the stream or in the descriptor's actions.
inline constexpr std::uint32_t FBGEN_LSM_CRAM_WRITE = 0x1008;
inline constexpr std::uint32_t FBGEN_LSM_ERAM_WRITE = 0x1009;
inline constexpr std::uint32_t FBGEN_LSM_CRAM_HIPI_WRITE = 0x100A;
inline constexpr std::uint32_t FBGEN_LSM_CRAM_PR_WRITE = 0x1013;
inline constexpr std::uint32_t FBGEN_LSM_ERAM_PR_WRITE = 0x1014;
inline constexpr std::uint32_t FBGEN_LSM_CRAM_ALT_WRITE = 0x1037;
inline constexpr std::uint32_t FBGEN_LSM_COUNTER_SELECT = 0x1038;

// The word that follows FBGEN_LSM_CRAM_PR_WRITE: the row (counted from 1) and column of the first frame, and a count.
std::uint32_t pr_window_word(const FBGEN_FRAME_GRID& grid, std::uint32_t first, std::uint32_t count);

class FBGEN_STREAM_WRITER {
 public:
  struct HEADER {
    FBGEN_CHANNEL channel;
    FBGEN_ITEM_TYPE type = FBGEN_ITEM_TYPE::DATA;
    bool s4 = false;         // the stream is predicted against targets
    std::uint32_t ulen = 0;  // words of payload, or cycles of a wait
    std::uint32_t ch_ext = 0;
  };

  // The generator must have the static block COMP_FRAME_HDR. `thread` tells how much room to reserve.
  FBGEN_STREAM_WRITER(const FBGEN_GEN& gen, const FBGEN_DC_THREAD& thread);

  void header(const HEADER& header);
  // Throws MSG_USER_ERROR for more cycles than a header's length field holds.
  void wait(FBGEN_CHANNEL channel, std::uint32_t cycles, bool s4 = false);
  // A header for `bytes` of payload, then the payload: zeroed, padded, and the caller's to fill before the next write.
  std::uint8_t* item(HEADER header, std::uint32_t bytes);
  void message(FBGEN_CHANNEL channel, std::initializer_list<std::uint32_t> words);
  // The header gives the length of the whole frame, but only the parts that prediction left follow, without padding.
  void predicted_frame(HEADER header, const FBGEN_DBLOCK& block, std::uint32_t frame);

  std::vector<std::uint8_t> take() { return m_out.take(); }

 private:
  FBGEN_SBLOCK* m_CompFrmHdrBlk;
  std::uint32_t m_header_size = 0;
  std::uint32_t m_most_length = 0;  // of a frame in words, or of a wait in cycles
  FBGEN_BYTE_WRITER m_out;
};

// The frame that a slot of a stream carries. It may lie past the end of a block that is shorter than the others.
struct FBGEN_STREAM_SLOT {
  std::uint32_t block;
  std::uint32_t frame;
};

// The slots of a thread that has blocks. The type of the block at `lead` decides the order for the first slot. Throws
// MSG_USER_ERROR for a firmware pair that is none.
std::vector<FBGEN_STREAM_SLOT> order_slots(const FBGEN_GROUP_STATE& group, const FBGEN_DC_THREAD& thread,
                                           std::uint32_t lead);

// The frames alone, as a group gives them when compression is off.
void copy_plain_frames(const FBGEN_GROUP_STATE& group, const FBGEN_DC_THREAD& thread, std::uint8_t* dest);

// The stream of a thread that has blocks, slot by slot.
void write_frame_stream(FBGEN_STREAM_WRITER& out, const FBGEN_GROUP_STATE& group, const FBGEN_DC_THREAD& thread);

// The stream that replaces it for a thread of one SE block.
void get_override_compressed_data(FBGEN_STREAM_WRITER& out, const FBGEN_GROUP_STATE& group,
                                  const FBGEN_DC_THREAD& thread);
// Whether that stream uses the channel for the frames before a chunk's last.
bool has_multi_frame_chunk(const FBGEN_DBLOCK& block);

// Writes a thread's stream, substitutes its bytes through the codebook, and deflates it into m_comp_data. A thread
// without blocks stays as it is. False when zlib fails.
bool compress_thread(const FBGEN_GROUP_STATE& group, FBGEN_DC_THREAD& thread);

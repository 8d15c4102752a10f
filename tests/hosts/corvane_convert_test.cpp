// From a SOF to a bitstream, through the program and ostrel as its plug-in.

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <span>
#include <thread>
#include <tuple>

#include <sys/stat.h>

#include "asm2_iscripting0.h"
#include "cvtl_bits.h"
#include "dev_sys.h"
#include "fio_sys.h"
#include "gen_string.h"
#include "host_usage.h"
#include "parameter_file.pb.h"
#include "partial_stream.h"
#include "pcf/sample_core_pcf.h"
#include "pcf/sample_firmware_pcf.h"
#include "pof_io.h"
#include "predicted_frames.h"
#include "programming_sequence.pb.h"
#include "sample_devices.h"
#include "sample_files.h"
#include "sample_writer.h"
#include "stream_decoder.h"
#include "stream_memories.h"
#include "test_csr.h"
#include "test_support.h"
#include "ziz_digest.h"

namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using ARGUMENTS = std::vector<std::string>;

constexpr std::size_t BLOCK_BYTES = 4096;

std::string digest_text(std::string_view bytes, std::size_t length) {
  return gen_to_hex(
      ZIZ_COMMON::get_block_sha(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), length));
}

std::uint32_t word_at(std::string_view bytes, std::size_t at) {
  std::uint32_t word = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    word |= std::uint32_t{static_cast<std::uint8_t>(bytes[at + i])} << (8 * i);
  }
  return word;
}

// Bead-bus chains of two CORE sectors, CSR chains of the IO, PIO, AIB and UIB sectors, and registers of the hard NoC
// at both edges.
constexpr const char* REGISTERS_DESIGN = R"(part: "OV7A1"
sector { name: "CORE_0_0" instance { uid: "x0y0_bead0" type: "bead" attribute { name: "pattern" bits: "1111111011111111" } } }
sector { name: "CORE_1_0" instance { uid: "x1y0_bead0" type: "bead" attribute { name: "pattern" bits: "0110110111011010" } } }
sector {
  name: "IO_0_0"
  instance { uid: "io_pad0_0" type: "io_pad" attribute { name: "direction" value: "INPUT" } attribute { name: "strength" bits: "1011" } }
  instance { uid: "io_pad4_2" type: "io_pad" attribute { name: "strength" bits: "0111" } }
}
sector {
  name: "PIO_0_1"
  instance { uid: "pio_pad3_1" type: "io_pad" attribute { name: "direction" value: "OUTPUT" } }
  instance { uid: "pio_bank" type: "io_bank" attribute { name: "voltage" value: "V1_8" } }
}
sector {
  name: "AIB_0_0"
  instance {
    uid: "aib_bridge" type: "bridge"
    attribute { name: "delay" bits: "101100111010" } attribute { name: "map" bits: "0110000011111001" }
  }
}
sector {
  name: "UIB_1_0"
  instance {
    uid: "uib_port" type: "memory_port"
    attribute { name: "timing" bits: "1001110000101101" } attribute { name: "base_address" bits: "11110000000000000000000000001011" }
  }
}
sector {
  name: "HNOC_1_0"
  instance {
    uid: "top_nocssmpll" type: "nocssmpll"
    attribute { name: "config" bits: "1100101011111110000000010010001101000101011001111000100110101011" }
  }
  instance { uid: "top_noctw8_hps_fn" type: "noctw8_hps_fn" attribute { name: "route" bits: "10110011100011110000111110000001" } }
}
sector {
  name: "HNOC_0_0"
  instance {
    uid: "bottom_noctw8_io96b4_pln" type: "noctw8_io96b4_pln"
    attribute { name: "config" bits: "0001001000110100010101100111100010011010101111001101111011110001" }
    attribute { name: "route" bits: "11111111000000001010101001010101" }
  }
}
)";

// The records of a thread of the group; none for a thread without data.
std::vector<STREAM_RECORD> records_of_thread(const std::pair<BYTES, BYTES>& group, std::size_t thread) {
  const std::vector<BYTES> threads = split_group_pages(group.first, group.second);
  EXPECT_EQ(threads.size(), 2U);
  if (threads.size() != 2 || threads[thread].empty()) {
    return {};
  }
  return read_thread_stream(inflate_raw(threads[thread]));
}

// The records of the group's first thread; the second must be empty.
std::vector<STREAM_RECORD> thread_records(const std::pair<BYTES, BYTES>& group) {
  EXPECT_TRUE(records_of_thread(group, 1).empty());
  return records_of_thread(group, 0);
}

// Each frame of a thread by its slot, waits left out.
std::map<std::uint32_t, std::vector<BYTES>> frames_by_slot(const std::pair<BYTES, BYTES>& group) {
  std::map<std::uint32_t, std::vector<BYTES>> frames;
  for (STREAM_RECORD& record : thread_records(group)) {
    if (record.m_type != STREAM_WAIT) {
      frames[record.m_slot].push_back(std::move(record.m_bytes));
    }
  }
  return frames;
}

// The waits that follow each frame of the thread, up to the next frame.
std::vector<std::vector<STREAM_RECORD>> waits_after_frames(const std::pair<BYTES, BYTES>& group) {
  std::vector<std::vector<STREAM_RECORD>> waits;
  for (const STREAM_RECORD& record : thread_records(group)) {
    if (record.m_type != STREAM_WAIT) {
      waits.emplace_back();
    } else if (!waits.empty()) {
      waits.back().push_back(stream_wait(record.m_channel, record.m_slot, record.m_words));
    }
  }
  return waits;
}

// Whether the waits after a frame start with these.
bool starts_with(const std::vector<STREAM_RECORD>& waits, const std::vector<STREAM_RECORD>& first) {
  return waits.size() >= first.size() && std::equal(first.begin(), first.end(), waits.begin());
}

// A group is a run of record blocks, then one of data blocks. The ten words of the header lead the first.
std::vector<std::pair<BYTES, BYTES>> groups_of(const std::vector<ROUTED_BLOCK>& blocks) {
  std::vector<std::pair<BYTES, BYTES>> groups;
  for (std::size_t k = 0; k < blocks.size(); ++k) {
    const bool is_record = blocks[k].m_route == 0;
    if (is_record && (k == 0 || blocks[k - 1].m_route != 0)) {
      groups.emplace_back();
    }
    EXPECT_FALSE(groups.empty());
    BYTES& part = is_record ? groups.back().first : groups.back().second;
    part.insert(part.end(), blocks[k].m_bytes.begin(), blocks[k].m_bytes.end());
  }
  return groups;
}

constexpr std::size_t HEADER_BYTES = 40;
constexpr std::uint32_t SETUP_RECORD = 0x15;
constexpr std::uint32_t SETUP_LIBRARIES = 8;
constexpr std::uint32_t SETUP_CODEBOOK = 2;
constexpr std::uint32_t SETUP_2D_RECORDS = 4;
constexpr std::size_t THREADS = 2;

// A group as the device receives it: its descriptor and data, the 2D records of each thread, and the codebook that
// each thread's bytes go through, the latest sent for that thread.
struct RECEIVED_GROUP {
  BYTES m_descriptor;
  BYTES m_data;
  std::array<BYTES, THREADS> m_records;
  std::array<BYTES, THREADS> m_codebooks;
};

struct RECEIVED_STREAM {
  BYTES m_header;
  std::array<BYTES, THREADS> m_libraries;
  std::vector<RECEIVED_GROUP> m_groups;
};

// The header leads the first run of record blocks; after it each run is one set-up record or one descriptor, and the
// data blocks after it what it announces.
RECEIVED_STREAM received_stream(const std::vector<ROUTED_BLOCK>& blocks) {
  RECEIVED_STREAM received;
  std::array<BYTES, THREADS> records;
  std::array<BYTES, THREADS> codebooks;
  std::vector<std::pair<BYTES, BYTES>> pieces = groups_of(blocks);
  if (pieces.empty() || pieces[0].first.size() < HEADER_BYTES) {
    ADD_FAILURE() << "no header";
    return {};
  }
  received.m_header.assign(pieces[0].first.begin(), pieces[0].first.begin() + HEADER_BYTES);
  pieces[0].first.erase(pieces[0].first.begin(), pieces[0].first.begin() + HEADER_BYTES);
  for (auto& [actions, data] : pieces) {
    const std::string_view words(reinterpret_cast<const char*>(actions.data()), actions.size());
    if (word_at(words, 0) != SETUP_RECORD) {
      received.m_groups.push_back({std::move(actions), std::move(data), std::exchange(records, {}), codebooks});
      continue;
    }
    const std::uint32_t thread = word_at(words, 12);
    const std::uint32_t kind = word_at(words, 16);
    EXPECT_EQ(data.size(), word_at(words, 8) * BLOCK_BYTES) << "the pages of a set-up record's data";
    EXPECT_LT(thread, THREADS);
    if (thread >= THREADS) {
      continue;
    }
    EXPECT_TRUE(kind == SETUP_LIBRARIES || kind == SETUP_CODEBOOK || kind == SETUP_2D_RECORDS) << kind;
    (kind == SETUP_LIBRARIES  ? received.m_libraries
     : kind == SETUP_CODEBOOK ? codebooks
                              : records)[thread] = std::move(data);
  }
  return received;
}

// The stream of the file that the program just wrote, checked from its root digest.
RECEIVED_STREAM received_stream(const std::string& path, const BYTES& root) {
  const std::string file = read_file(path);
  return received_stream(decode_hash_chain(BYTES(file.begin(), file.end()), root, BLOCK_BYTES));
}

class CorvaneConvert : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_folder = new TEMP_FOLDER;
    const PROGRAM_RESULT result =
        run_host("corvane_asm", {source_path("examples/orvik.design"), "-o", s_folder->path("example.sof")});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string registers = s_folder->write("registers.design", REGISTERS_DESIGN);
    ASSERT_EQ(run_host("corvane_asm", {registers, "-o", s_folder->path("registers.sof")}).status, 0);
    const std::string brismark = s_folder->write("brismark.design", "part: 'BK6A1'");
    ASSERT_EQ(run_host("corvane_asm", {brismark, "-o", s_folder->path("brismark.sof")}).status, 0);
  }
  static void TearDownTestSuite() { delete s_folder; }

  static std::string example_sof() { return s_folder->path("example.sof"); }
  static std::string registers_sof() { return s_folder->path("registers.sof"); }
  // Four CNOC buses, and sectors of an empty design.
  static std::string brismark_sof() { return s_folder->path("brismark.sof"); }

  // The groups of a stream without prediction and codebook, the header taken off the first.
  std::vector<std::pair<BYTES, BYTES>> plain_groups(const std::string& sof, const ARGUMENTS& more = {}) {
    ARGUMENTS options{"--prediction", "off", "--no-codebook"};
    options.insert(options.end(), more.begin(), more.end());
    const PROGRAM_RESULT result = convert(sof, options);
    EXPECT_EQ(result.status, 0) << result.err;
    const std::string file = read_file(m_output);
    const RECEIVED_STREAM stream = received_stream(
        m_output, ZIZ_COMMON::get_block_sha(reinterpret_cast<const std::uint8_t*>(file.data()), BLOCK_BYTES, 32));
    std::vector<std::pair<BYTES, BYTES>> groups;
    for (const RECEIVED_GROUP& group : stream.m_groups) {
      groups.emplace_back(group.m_descriptor, group.m_data);
    }
    return groups;
  }

  PROGRAM_RESULT convert(const std::string& sof, ARGUMENTS options = {}) {
    options.insert(options.begin(), {sof, "-o", m_output});
    return run_host("corvane_convert", options);
  }

  inline static TEMP_FOLDER* s_folder = nullptr;
  TEMP_FOLDER m_folder;
  std::string m_output = m_folder.path("example.rbf");
};

TEST_F(CorvaneConvert, WritesWholeBlocksAndPrintsTheSizesAndTheRootDigest) {
  const PROGRAM_RESULT result = convert(example_sof());
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const std::string stream = read_file(m_output);
  ASSERT_GT(stream.size(), 0U);
  EXPECT_EQ(stream.size() % BLOCK_BYTES, 0U);
  // Three sectors have a CRAM of 64 frames of 512 bits, and two of them an ERAM of 1,536 rows of 80 bits.
  EXPECT_THAT(lines_of(result.out),
              ElementsAre(example_sof() + ": 43008 bytes of CRAM and ERAM in 3 sectors",
                          m_output + ": " + std::to_string(stream.size()) + " bytes",
                          "root digest: " + digest_text(std::string_view(stream).substr(0, BLOCK_BYTES), 32)));
}

// What a user names reaches the terminal with its control and invalid bytes escaped, and its printable UTF-8 as it is.
TEST_F(CorvaneConvert, PrintsThePathsItIsGivenEscaped) {
  const std::string sof = m_folder.path("s\x1b[2Jb\xc3\xa4se.sof");
  std::filesystem::copy_file(example_sof(), sof);
  const std::string output = m_folder.path("out\n.rbf");
  const std::string ini = m_folder.write("in\x7f\xff.ini", "nosuch = 1\n");
  const PROGRAM_RESULT result = run_host("corvane_convert", {sof, "-o", output, "--ini", ini});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_THAT(lines_of(result.out),
              ElementsAre(m_folder.path("s\\x1b[2Jb\xc3\xa4se.sof") + ": 43008 bytes of CRAM and ERAM in 3 sectors",
                          m_folder.path("out\\x0a.rbf") + ": " + std::to_string(read_file(output).size()) + " bytes",
                          StartsWith("root digest: ")));
  EXPECT_THAT(lines_of(result.err),
              ElementsAre(StartsWith("Warning: " + m_folder.path("in\\x7f\\xff.ini") + ": nosuch is no setting")));

  // And so do the converter's refusals: of a file that is no SOF, and of a SOF given as a region.
  const std::string text = m_folder.write("t\x1b[2J.sof", "part: 'OV7A1'");
  const std::pair<ARGUMENTS, std::string> refusals[]{
      {{text, "-o", output}, m_folder.path("t\\x1b[2J.sof")},
      {{sof, "--region", sof, "-o", output},
       m_folder.path("s\\x1b[2Jb\xc3\xa4se.sof") + " is a SOF, not the PMSF of a region"},
  };
  for (const auto& [arguments, shown] : refusals) {
    const PROGRAM_RESULT refused = run_host("corvane_convert", arguments);
    EXPECT_EQ(refused.status, 1) << shown;
    EXPECT_THAT(refused.err, AllOf(StartsWith("Error: "), HasSubstr(shown), Not(HasSubstr("\x1b")))) << refused.err;
  }
}

TEST_F(CorvaneConvert, EachSwitchChangesTheStreamAndTheSameInputGivesTheSameBytes) {
  const ARGUMENTS modes[]{{},
                          {"--prediction", "rows"},
                          {"--prediction", "off"},
                          {"--prediction", "targeted"},
                          {"--no-codebook"},
                          {"--prediction", "off", "--no-codebook"},
                          {"--digest", "sha384"}};
  for (const std::string& sof : {example_sof(), brismark_sof()}) {
    std::set<std::string> streams;
    for (const ARGUMENTS& mode : modes) {
      const PROGRAM_RESULT first = convert(sof, mode);
      ASSERT_EQ(first.status, 0) << sof << ::testing::PrintToString(mode) << first.err;
      const std::string stream = read_file(m_output);
      const std::size_t length = mode == ARGUMENTS{"--digest", "sha384"} ? 48 : 32;
      EXPECT_EQ(lines_of(first.out).back(),
                "root digest: " + digest_text(std::string_view(stream).substr(0, BLOCK_BYTES), length));
      streams.insert(stream);
      ASSERT_EQ(convert(sof, mode).status, 0);
      EXPECT_EQ(read_file(m_output), stream) << sof << ::testing::PrintToString(mode);
    }
    // The default is rows.
    EXPECT_EQ(streams.size(), std::size(modes) - 1) << sof;
  }
}

// Each line is a little-endian 16-bit word, most significant digit first.
TEST_F(CorvaneConvert, DatTextHoldsTheSameBytesTwoALine) {
  ASSERT_EQ(convert(example_sof()).status, 0);
  const std::string raw = read_file(m_output);
  ASSERT_EQ(convert(example_sof(), {"--format", "dat"}).status, 0);
  std::vector<std::string> words;
  for (std::size_t at = 0; at < raw.size(); at += 2) {
    const auto low = static_cast<std::uint8_t>(raw[at]);
    const auto high = static_cast<std::uint8_t>(raw[at + 1]);
    words.push_back(gen_to_hex(std::vector<std::uint8_t>{high, low}, GEN_LETTER_CASE::UPPER));
  }
  EXPECT_EQ(lines_of(read_file(m_output)), words);
}

// The strongest test of the host: the test's own decoder takes the file back to the SOF's CRAM bits. Without prediction
// and codebook the stream is the header, then for each group its descriptor and its pages.
TEST_F(CorvaneConvert, TheStreamDecodesBackToTheSofsCramBits) {
  const std::vector<std::pair<BYTES, BYTES>> groups = plain_groups(example_sof());
  ASSERT_EQ(groups.size(), STREAM_MEMORIES.size()) << "one group for each memory of the stream, in its order";
  std::map<std::uint32_t, std::vector<BYTES>> frames = frames_by_slot(groups[0]);

  // ov7's CRAM: rows of 8 frames of 512 bits, rows 0 and 4 spare, cut into IPs as its parameter files are.
  const SAMPLE_CRAM_GEOMETRY cram{
      .rows = 6, .frames_per_row = 8, .spare_rows = {0, 4}, .ip_types = {0, 1, 2, 3, 4, 0, 1, 14}, .dr0_bits = 320};
  ASSERT_EQ(cram.frame_bits(), 512U);
  const std::vector<std::uint32_t> frame_map = cram.frame_map();
  const std::vector<std::uint32_t> bit_map = cram.bit_map(false);
  sample_use_devices(sample_devices_directory());
  ASM2_ISCRIPTING0& scripting = *asm2_get_iscripting0();
  const int handle = scripting.open_sof(example_sof().c_str());
  // In the order of their CNOC addresses (x + 1, y + 3): the sectors with CRAM.
  const std::pair<int, int> sectors[]{{0, 0}, {0, 1}, {1, 0}};
  ASSERT_EQ(frames.size(), std::size(sectors));
  std::uint32_t ones = 0;
  for (std::uint32_t slot = 0; slot < std::size(sectors); ++slot) {
    const auto [x, y] = sectors[slot];
    ASSERT_EQ(frames[slot].size(), frame_map.size()) << slot;
    std::uint32_t wrong = 0;
    for (std::size_t frame = 0; frame < frame_map.size(); ++frame) {
      for (std::uint32_t bit = 0; bit < cram.frame_bits(); ++bit) {
        const auto position = scripting.get_bit_address_2d(handle, POF_SECTOR_TYPE::CORE, x, y, SAMPLE_KIND::CRAM,
                                                           static_cast<int>(frame_map[frame]),
                                                           static_cast<int>(bit_map[bit]), ASMMDB_SYMBOL());
        const bool expected = scripting.get_bit(handle, POF_SECTOR_TYPE::CORE, x, y, position, ASMMDB_SYMBOL());
        const bool sent = (frames[slot][frame][bit / 8] >> (bit % 8) & 1) != 0;
        wrong += expected != sent ? 1 : 0;
        ones += sent ? 1 : 0;
      }
    }
    EXPECT_EQ(wrong, 0U) << "sector " << x << ", " << y;
  }
  EXPECT_GT(ones, 0U) << "the example sets CRAM bits";
  scripting.cleanup();
}

// Where the hard NoC's registers lie on each bus at each edge, by the name of their block in the programming sequence.
struct NOC_SECTION {
  const char* m_name;
  std::uint32_t m_address;
};
const std::vector<NOC_SECTION> TOP_DVMM{{"nocssmpll", 0x4010000},        {"noctw8_io96b0_pln", 0x4020000},
                                        {"noctw8_io96b1_fn", 0x4022000}, {"noctw8_uib0_fn", 0x4024000},
                                        {"noctw8_uib1_fn", 0x4026000},   {"noctw8_uib2_fn", 0x4028000},
                                        {"noctw8_io96b3_fn", 0x402A000}, {"noctw8_hps_fn", 0x402C000}};
const std::vector<NOC_SECTION> TOP_AXI4LITE{{"noctw8_io96b0_pln", 0x5001000}, {"noctw8_io96b1_fn", 0x5002000},
                                            {"noctw8_uib0_fn", 0x5004000},    {"noctw8_uib1_fn", 0x5005000},
                                            {"noctw8_uib2_fn", 0x5006000},    {"noctw8_io96b3_fn", 0x5007000},
                                            {"noctw8_hps_fn", 0x5009000}};
const std::vector<NOC_SECTION> BOTTOM_DVMM{
    {"nocssmpll", 0x4010000},        {"noctw8_sdm_pln", 0x4020000},   {"noctw8_io96b1_fn", 0x4022000},
    {"noctw8_io96b2_fn", 0x4024000}, {"noctw8_uib0_fn", 0x4026000},   {"noctw8_uib1_fn", 0x4028000},
    {"noctw8_uib2_fn", 0x402A000},   {"noctw8_io96b3_fn", 0x402C000}, {"noctw8_io96b4_pln", 0x402E000}};
const std::vector<NOC_SECTION> BOTTOM_AXI4LITE{{"noctw8_sdm_pln", 0x5000000},   {"noctw8_io96b1_fn", 0x5002000},
                                               {"noctw8_io96b2_fn", 0x5003000}, {"noctw8_uib0_fn", 0x5004000},
                                               {"noctw8_uib1_fn", 0x5005000},   {"noctw8_uib2_fn", 0x5006000},
                                               {"noctw8_io96b3_fn", 0x5007000}, {"noctw8_io96b4_pln", 0x5008000}};

// Register writes by bus address; writes that continue one another are joined, wherever packets cut them.
using WRITES = std::map<std::uint32_t, BYTES>;

void add_write(WRITES& writes, std::uint32_t address, const BYTES& bytes) {
  if (!writes.empty()) {
    auto& [last, data] = *writes.rbegin();
    if (last + data.size() == address) {
      data.insert(data.end(), bytes.begin(), bytes.end());
      return;
    }
  }
  writes[address] = bytes;
}

// What the sequence asks of one edge's bus: for each section, the first block of its name that has a base for the
// edge; each of its ranges (in words from that base) goes to the section's address plus the range's start.
WRITES expected_writes(const PB::BLOCKS_PROGRAMMING_SEQUENCE& sequence, const std::vector<NOC_SECTION>& sections,
                       const std::string& bus, bool bottom, const BYTES& data) {
  WRITES writes;
  for (const auto& [name, address] : sections) {
    bool found = false;
    for (const PB::BLOCKS_PROGRAMMING_SEQUENCE_BLOCK& block : sequence.blocks()) {
      for (const PB::BLOCKS_PROGRAMMING_SEQUENCE_BLOCK_SECTIONS& section : block.sections()) {
        if (found || block.name() != name || section.type() != bus ||
            !(bottom ? section.base().has_second() : section.base().has_first())) {
          continue;
        }
        found = true;
        const std::uint32_t base = bottom ? section.base().second() : section.base().first();
        for (const PB::BLOCKS_PROGRAMMING_SEQUENCE_BLOCK_OFFSET& range : section.offsets()) {
          const auto start = data.begin() + 4 * (base + range.first());
          add_write(writes, address + 4 * range.first(), BYTES(start, start + 4 * range.second()));
        }
      }
    }
    EXPECT_TRUE(found) << name;
  }
  return writes;
}

// Bare packets of at most 64 bytes: the marker 1, the packet's size, then records of address, length and data.
WRITES sent_writes(const std::vector<BYTES>& frames) {
  WRITES writes;
  for (const BYTES& frame : frames) {
    EXPECT_LE(frame.size(), 64U);
    EXPECT_EQ(word_at({reinterpret_cast<const char*>(frame.data()), frame.size()}, 0), 1U);
    EXPECT_EQ(word_at({reinterpret_cast<const char*>(frame.data()), frame.size()}, 4), frame.size());
    for (std::size_t at = 8; at + 8 <= frame.size();) {
      const std::string_view bytes(reinterpret_cast<const char*>(frame.data()), frame.size());
      const std::uint32_t address = word_at(bytes, at);
      const std::uint32_t length = word_at(bytes, at + 4);
      EXPECT_LE(at + 8 + length, frame.size());
      add_write(writes, address,
                BYTES(frame.begin() + static_cast<std::ptrdiff_t>(at + 8),
                      frame.begin() + static_cast<std::ptrdiff_t>(std::min(at + 8 + length, frame.size()))));
      at += 8 + length;
    }
  }
  return writes;
}

// The SOF as the device sees it: its sectors' sections and the programming sequence that it carries.
std::unique_ptr<POF_ISECTORS> read_sectors(const std::string& path, std::unique_ptr<POF_IPROTOBUF>& format,
                                           const std::string& part = "OV7A1") {
  const POF_IIO_FACTORY& io = *pof_get_io_factory();
  const std::string meta = DEV_PATH::get_part_file_path(part, "sof_meta.pb");
  format.reset(io.create_protobuf(read_file(meta), meta, POF_FILE_KIND::SOF));
  std::unique_ptr<POF_ISECTORS> sectors(io.create_sectors(*format));
  std::ifstream file(path, std::ios::binary);
  const std::unique_ptr<POF_IINPUT_TRANSPORT> transport(pof_get_transport_factory()->create_input_transport(file));
  EXPECT_TRUE(io.read(*transport, *sectors, nullptr));
  return sectors;
}

// The bytes of a section of the SOF's sector.
BYTES section_bytes(const POF_ISECTORS& sectors, POF_SECTOR_TYPE kind, int x0, int x1, POF_SECTION_TYPE type) {
  const POF_ISECTIONS* sections = sectors.get_sector(kind, x0, x1, POF_NO_FENRA_TYPE);
  const POF_ISECTION* section = sections != nullptr ? sections->get_section(type) : nullptr;
  EXPECT_NE(section, nullptr) << x0 << ", " << x1;
  if (section == nullptr) {
    return {};
  }
  const auto* bytes = static_cast<const std::uint8_t*>(section->get_data());
  return {bytes, bytes + section->get_type().get_num_bytes()};
}

// The hard NoC's groups come last: one for its DVMM bus, one for its AXI4LITE bus, each a thread with the top sector
// (CNOC row 0) before the bottom one. The registers that they write are those that the programming sequence of the
// SOF picks out of each sector's section.
TEST_F(CorvaneConvert, TheProgrammingSequenceOfTheSofPicksTheHardNocsRegisters) {
  const std::vector<std::pair<BYTES, BYTES>> groups = plain_groups(registers_sof());
  ASSERT_EQ(groups.size(), STREAM_MEMORIES.size());

  sample_use_devices(sample_devices_directory());
  std::unique_ptr<POF_IPROTOBUF> format;
  const std::unique_ptr<POF_ISECTORS> sectors = read_sectors(registers_sof(), format);
  PB::BLOCKS_PROGRAMMING_SEQUENCE sequence;
  const POF_IVSECTIONS& vsections = sectors->get_vsections();
  for (std::size_t index = 0; index < vsections.get_n_vsections(); ++index) {
    if (vsections.get_vsection(index).get_type() == POF_IVSECTION::TYPE::T_PROGRAMMING_SEQUENCE) {
      ASSERT_TRUE(sequence.ParseFromString(vsections.get_vsection(index).get_data()));
    }
  }
  ASSERT_GT(sequence.blocks_size(), 0);

  struct BUS {
    std::size_t m_group;
    POF_SECTION_TYPE m_section;
    const char* m_name;
    const std::vector<NOC_SECTION>& m_top;
    const std::vector<NOC_SECTION>& m_bottom;
  };
  for (const BUS& bus :
       {BUS{stream_memory_position(NPCF_BLOCK_HNOC_DVMM), POF_SECTION_TYPE::DVMM2, "DVMM", TOP_DVMM, BOTTOM_DVMM},
        BUS{stream_memory_position(NPCF_BLOCK_HNOC_AXI4LITE), POF_SECTION_TYPE::AXI4LITE, "AXI4LITE", TOP_AXI4LITE,
            BOTTOM_AXI4LITE}}) {
    std::map<std::uint32_t, std::vector<BYTES>> frames = frames_by_slot(groups[bus.m_group]);
    ASSERT_EQ(frames.size(), 2U) << bus.m_name;
    // Slot 0 is the top sector, at x0 = 1; slot 1 the bottom one, at x0 = 0.
    for (const bool bottom : {false, true}) {
      const BYTES data = section_bytes(*sectors, POF_SECTOR_TYPE::HNOC, bottom ? 0 : 1, 0, bus.m_section);
      EXPECT_NE(std::ranges::count(data, 0), std::ssize(data)) << "the design sets registers";
      const WRITES expected = expected_writes(sequence, bottom ? bus.m_bottom : bus.m_top, bus.m_name, bottom, data);
      EXPECT_FALSE(expected.empty());
      EXPECT_EQ(sent_writes(frames[bottom ? 1 : 0]), expected) << bus.m_name << (bottom ? " bottom" : " top");
    }
    // Each packet is followed by a plain wait of 1024 cycles.
    for (const std::vector<STREAM_RECORD>& waits : waits_after_frames(groups[bus.m_group])) {
      EXPECT_TRUE(starts_with(waits, {stream_wait(0, 1, 1024)})) << bus.m_name << testing::PrintToString(waits);
    }
  }
}

// The segments of the sample's clock network on a chain 0 of 48 bits: bits, then kind.
constexpr std::pair<std::size_t, int> CLOCK_SEGMENTS[]{{3, 0}, {6, 2}, {3, 1}, {3, 3}, {33, 0}};

// Chain 0 in a phase frame: phase 0 clears every segment of kind 1 to 3, phase 1 those of kind 1 and 3 and each
// triplet of a kind-2 segment that is not all ones, phase 2 those of kind 3.
std::vector<bool> in_phase(std::vector<bool> chain, int phase) {
  std::size_t at = 0;
  for (const auto& [bits, kind] : CLOCK_SEGMENTS) {
    for (std::size_t triplet = at; triplet < at + bits; triplet += 3) {
      const bool ones = kind == 2 && chain[triplet] && chain[triplet + 1] && chain[triplet + 2];
      const bool cleared =
          kind != 0 && (phase == 0 || kind == 3 || (phase == 1 && kind == 1) || (phase == 1 && kind == 2 && !ones));
      for (std::size_t bit = triplet; bit < std::min(triplet + 3, at + bits); ++bit) {
        chain[bit] = chain[bit] && !cleared;
      }
    }
    at += bits;
  }
  return chain;
}

// Only chain 0 of each bead bus reaches the stream: three frames that walk the clock network through its phases,
// then the chain as it is. Each is the one-word bead-bus header (the chain's length in 20 bits, channel 2 in 4 bits,
// operation 3 for a phase and 0 for the plain chain in 4 bits), then the chain's bits last first, in whole words. The
// sectors share one slot and take turns: each sector's first frame, then each one's second, and so on.
TEST_F(CorvaneConvert, ChainZeroOfEachBeadBusReachesTheStreamInItsPhases) {
  const std::vector<std::pair<BYTES, BYTES>> groups = plain_groups(registers_sof());
  ASSERT_EQ(groups.size(), STREAM_MEMORIES.size());

  sample_use_devices(sample_devices_directory());
  std::unique_ptr<POF_IPROTOBUF> format;
  const std::unique_ptr<POF_ISECTORS> sectors = read_sectors(registers_sof(), format);
  // In the order of their CNOC addresses: every CORE sector has a bead bus, of chains of 48, 21 and 70 bits. A thread's
  // frames take their sectors' channels by turns masked by the count less one, so three go as two and one.
  const std::vector<std::vector<std::pair<int, int>>> threads{{{0, 0}, {0, 1}}, {{1, 0}}};
  constexpr std::size_t CHAIN_BITS = 48;
  std::size_t ones = 0;
  for (std::size_t thread = 0; thread < threads.size(); ++thread) {
    const std::vector<std::pair<int, int>>& places = threads[thread];
    std::vector<STREAM_RECORD> sent;
    std::vector<std::vector<STREAM_RECORD>> waits;
    for (const STREAM_RECORD& record : records_of_thread(groups[stream_memory_position(NPCF_BLOCK_BBUS)], thread)) {
      if (record.m_type != STREAM_WAIT) {
        sent.push_back(record);
        waits.emplace_back();
      } else if (!waits.empty()) {
        waits.back().push_back(stream_wait(record.m_channel, record.m_slot, record.m_words));
      }
    }
    ASSERT_EQ(sent.size(), 4 * places.size());
    for (std::size_t turn = 0; turn < places.size(); ++turn) {
      const auto [x, y] = places[turn];
      const BYTES data = section_bytes(*sectors, POF_SECTOR_TYPE::CORE, x, y, POF_SECTION_TYPE::BEADBUS);
      ASSERT_EQ(data.size(), 6U + 3 + 9);
      std::vector<bool> chain;
      for (std::size_t bit = 0; bit < CHAIN_BITS; ++bit) {
        chain.push_back((data[bit / 8] >> (bit % 8) & 1) != 0);
        ones += chain.back() ? 1 : 0;
      }
      for (const int phase : {0, 1, 2, 3}) {
        const std::vector<bool> bits = phase == 3 ? chain : in_phase(chain, phase);
        BYTES frame(12);
        const std::uint32_t header = CHAIN_BITS | 2U << 20 | (phase == 3 ? 0U : 3U) << 24;
        for (std::size_t byte = 0; byte < 4; ++byte) {
          frame[byte] = static_cast<std::uint8_t>(header >> (8 * byte));
        }
        for (std::size_t bit = 0; bit < CHAIN_BITS; ++bit) {
          frame[4 + bit / 8] |= static_cast<std::uint8_t>((bits[CHAIN_BITS - 1 - bit] ? 1 : 0) << (bit % 8));
        }
        const STREAM_RECORD& record = sent[phase * places.size() + turn];
        EXPECT_EQ(record.m_bytes, frame) << "sector " << x << ", " << y << ", phase " << phase;
        // Sector thread 0, and the channel of the sector's template: its place in the thread.
        EXPECT_EQ(std::pair(record.m_slot, record.m_channel), std::pair(0U, static_cast<std::uint32_t>(turn)))
            << "sector " << x << ", " << y << ", phase " << phase;
      }
    }
    // After each frame of the thread's last bead bus: a plain wait of 100 cycles, then 4 cycles on channel 16.
    for (std::size_t frame = places.size() - 1; frame < waits.size(); frame += places.size()) {
      EXPECT_TRUE(starts_with(waits[frame], {stream_wait(0, 1, 100), stream_wait(16, 0, 4)}))
          << testing::PrintToString(waits[frame]);
    }
  }
  EXPECT_GT(ones, 0U) << "the design sets bead bits";
}

// The CSR chains of the IO sector (slot 0) and the PIO sector above it (slot 1), at CNOC addresses (6, 3) and (6, 4):
// each sends one image of its chains, cut into plain frames of 256 bytes.
// An image cut into frames of `bytes`, the last one shorter.
std::vector<BYTES> cut_into_frames(const BYTES& image, std::size_t bytes) {
  std::vector<BYTES> frames;
  for (std::size_t at = 0; at < image.size(); at += bytes) {
    frames.emplace_back(image.begin() + static_cast<std::ptrdiff_t>(at),
                        image.begin() + static_cast<std::ptrdiff_t>(std::min(at + bytes, image.size())));
  }
  return frames;
}

TEST_F(CorvaneConvert, TheCsrChainsOfTheIoSectorsReachTheStreamAsOneImageEach) {
  const std::vector<std::pair<BYTES, BYTES>> groups = plain_groups(registers_sof());
  ASSERT_EQ(groups.size(), STREAM_MEMORIES.size());
  const std::pair<BYTES, BYTES>& csr_group = groups[stream_memory_position(NPCF_BLOCK_IO_CSR)];
  std::map<std::uint32_t, std::vector<BYTES>> frames = frames_by_slot(csr_group);
  ASSERT_EQ(frames.size(), 2U);

  sample_use_devices(sample_devices_directory());
  std::unique_ptr<POF_IPROTOBUF> format;
  const std::unique_ptr<POF_ISECTORS> sectors = read_sectors(registers_sof(), format);
  struct SECTOR {
    POF_SECTOR_TYPE m_kind;
    int m_x1;
    std::vector<std::uint32_t> m_chains;  // 3 and 2 tiles of 3363, 3363, 2559, 3363 and 3363 bits, and the bank's 100
  };
  const SECTOR io_sectors[]{{POF_SECTOR_TYPE::IO, 0, {10089, 10089, 7677, 10089, 10089, 100}},
                            {POF_SECTOR_TYPE::PIO, 1, {6726, 6726, 5118, 6726, 6726, 100}}};
  for (std::uint32_t slot = 0; slot < std::size(io_sectors); ++slot) {
    const SECTOR& sector = io_sectors[slot];
    const BYTES data = section_bytes(*sectors, sector.m_kind, 0, sector.m_x1, POF_SECTION_TYPE::CFF);
    EXPECT_NE(std::ranges::count(data, 0), std::ssize(data)) << "the design sets CSR bits";
    // The chains start on whole bytes of the section and fill it.
    ASSERT_EQ(test_csr_chain_bytes(sector.m_chains), data.size());
    EXPECT_EQ(frames[slot], cut_into_frames(test_csr_image(data, sector.m_chains), 256))
        << pof_sector_type_name(sector.m_kind);
  }
  // Each CSR frame is followed by a wait of 200 cycles.
  for (const std::vector<STREAM_RECORD>& waits : waits_after_frames(csr_group)) {
    EXPECT_TRUE(starts_with(waits, {stream_wait(0, 0, 200)})) << testing::PrintToString(waits);
  }
}

// The CSR chains of the AIB sector go out as an OV CSR image in frames of 64 bytes, like those of the IO sectors; the
// UIB sector's one chain to a frame: a payload header of 8 words (its size, 0x20, 0, the record count, zeros), then a
// record of 4 words (its size, its place in the frame, zeros) and the chain, its words last first.
TEST_F(CorvaneConvert, TheCsrChainsOfTheAibAndUibSectorsAndTheUibBusReachTheStream) {
  const std::vector<std::pair<BYTES, BYTES>> groups = plain_groups(registers_sof());
  ASSERT_EQ(groups.size(), STREAM_MEMORIES.size());
  sample_use_devices(sample_devices_directory());
  std::unique_ptr<POF_IPROTOBUF> format;
  const std::unique_ptr<POF_ISECTORS> sectors = read_sectors(registers_sof(), format);

  const std::vector<std::uint32_t> aib_chains{44, 70};
  const BYTES aib = section_bytes(*sectors, POF_SECTOR_TYPE::AIB, 0, 0, POF_SECTION_TYPE::CFF);
  EXPECT_NE(std::ranges::count(aib, 0), std::ssize(aib)) << "the design sets the bridge's delay";
  ASSERT_EQ(test_csr_chain_bytes(aib_chains), aib.size());
  EXPECT_EQ(frames_by_slot(groups[stream_memory_position(NPCF_BLOCK_AIB_CSR)])[0],
            cut_into_frames(test_csr_image(aib, aib_chains), 64));

  const std::vector<std::uint32_t> uib_chains{40, 72, 33, 64};
  const BYTES uib = section_bytes(*sectors, POF_SECTOR_TYPE::UIB, 1, 0, POF_SECTION_TYPE::CFF);
  EXPECT_NE(std::ranges::count(uib, 0), std::ssize(uib)) << "the design sets the port's timing";
  ASSERT_EQ(test_csr_chain_bytes(uib_chains), uib.size());
  std::vector<BYTES> uib_frames;
  std::size_t byte = 0;
  for (const std::uint32_t bits : uib_chains) {
    const std::size_t slot_bytes = 4 * ((bits + 31) / 32);
    const BYTES slot = test_csr_slot(uib, byte, bits, slot_bytes);
    const auto payload = static_cast<std::uint32_t>(32 + 16 + slot_bytes);
    BYTES frame = little_endian_words({payload, 0x20, 0, 1, 0, 0, 0, 0});
    const BYTES record = test_csr_record(0, slot);
    frame.insert(frame.end(), record.begin(), record.end());
    uib_frames.push_back(frame);
    byte += (bits + 7) / 8;
  }
  EXPECT_EQ(frames_by_slot(groups[stream_memory_position(NPCF_BLOCK_UIB_CSR)])[0], uib_frames);

  // And its AHB registers: one frame of the whole section behind the bus address 0x47B000.
  const BYTES ahb = section_bytes(*sectors, POF_SECTOR_TYPE::UIB, 1, 0, POF_SECTION_TYPE::AHB);
  EXPECT_NE(std::ranges::count(ahb, 0), std::ssize(ahb)) << "the design sets the port's base address";
  ASSERT_EQ(ahb.size(), 8U * 4);
  BYTES ahb_frame = little_endian_words({0x47B000});
  ahb_frame.insert(ahb_frame.end(), ahb.begin(), ahb.end());
  EXPECT_EQ(frames_by_slot(groups[stream_memory_position(NPCF_BLOCK_IO_AHB)])[0], std::vector<BYTES>{ahb_frame});
}

// No block of the samples takes the AIB sector's VDMM0 section or any section of bk6's PCTRL sector: where the design
// sets bits in one, the full bitstream is made without it, and each such section is told. An unset one is not.
TEST_F(CorvaneConvert, WarnsOfEachSectionWithConfigurationThatNoBlockTakes) {
  const auto warning = [](const std::string& sof, const std::string& section, const std::string& sector) {
    return "Warning: The SOF " + sof + " has configuration in the " + section + " section of its sector " + sector +
           ", which no block of the parameter files takes; the bitstream leaves it out";
  };
  const std::string pctrl = m_folder.write("pctrl.design", R"(part: "BK6A1"
sector {
  name: "PCTRL_0_0"
  instance {
    uid: "pctrl_link" type: "link_controller"
    attribute { name: "lanes" bits: "1011000000000001" } attribute { name: "identity" bits: "10000000000000000000000000000001" }
  }
}
)");
  ASSERT_EQ(run_host("corvane_asm", {pctrl, "-o", pctrl + ".sof"}).status, 0);
  struct CASE {
    std::string m_sof;
    std::vector<std::string> m_warnings;
  };
  const CASE cases[]{
      {registers_sof(), {warning(registers_sof(), "VDMM0", "AIB_0_0")}},
      {pctrl + ".sof",
       {warning(pctrl + ".sof", "BEADBUS", "PCTRL_0_0"), warning(pctrl + ".sof", "DVMM2", "PCTRL_0_0")}},
      {example_sof(), {}},
  };
  for (const CASE& told : cases) {
    const PROGRAM_RESULT result = convert(told.m_sof);
    EXPECT_EQ(result.status, 0) << told.m_sof;
    EXPECT_EQ(lines_of(result.err), told.m_warnings);
  }
}

// A transceiver tile's DVMM2 section, from the variant of its place that the part has.
BYTES tile_section(const POF_ISECTORS& sectors, int x1, const std::string& variant) {
  const POF_ISECTIONS* tile = sectors.get_sector(POF_SECTOR_TYPE::HSSI, 0, x1, variant);
  EXPECT_TRUE(tile != nullptr && tile->is_present()) << variant;
  const POF_ISECTION* section = tile != nullptr ? tile->get_section(POF_SECTION_TYPE::DVMM2) : nullptr;
  if (section == nullptr) {
    return {};
  }
  const auto* bytes = static_cast<const std::uint8_t*>(section->get_data());
  return {bytes, bytes + section->get_type().get_num_bytes()};
}

// The frame of a Fenra type-2 tile of at most 64 bytes of registers: the firmware message 0x2020, a CNOC header of
// zeros, the CNT header of a last write to register area 1, the write command 0x3300, then the section as it is.
BYTES fenra_type2_frame(const BYTES& section) {
  BYTES frame;
  const auto word = [&](std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
      frame.push_back(static_cast<std::uint8_t>(value >> shift));
    }
  };
  word(0x2020);
  word(0);
  word(0);
  word(0);
  word(0x3300);
  frame.insert(frame.end(), section.begin(), section.end());
  return frame;
}

// The HSSI tiles come after the hard NoC: OV7A1 has its tile HSSI_0_0 as the variant serdes_a and no tile at
// HSSI_0_1, so one frame goes out, and no end frame follows it.
TEST_F(CorvaneConvert, TheTransceiverTileSendsItsWholeDvmm2Section) {
  const std::vector<std::pair<BYTES, BYTES>> groups = plain_groups(registers_sof());
  ASSERT_EQ(groups.size(), STREAM_MEMORIES.size());
  const std::vector<STREAM_RECORD> records = thread_records(groups[stream_memory_position(NPCF_BLOCK_HIP_DVMM)]);
  std::vector<BYTES> frames;
  for (const STREAM_RECORD& record : records) {
    if (record.m_type != STREAM_WAIT) {
      EXPECT_EQ(record.m_slot, 0U);
      frames.push_back(record.m_bytes);
    }
  }
  ASSERT_EQ(frames.size(), 1U);

  sample_use_devices(sample_devices_directory());
  std::unique_ptr<POF_IPROTOBUF> format;
  const std::unique_ptr<POF_ISECTORS> sectors = read_sectors(registers_sof(), format);
  const BYTES section = tile_section(*sectors, 0, "serdes_a");
  ASSERT_EQ(section.size(), 8U * 4) << "hssi_a has 8 words";
  const BYTES expected = fenra_type2_frame(section);
  ASSERT_EQ(frames[0].size(), expected.size());
  // The CNT header's words are the family's; the rest is the tile's framing and its section.
  EXPECT_EQ(BYTES(frames[0].begin(), frames[0].begin() + 8), BYTES(expected.begin(), expected.begin() + 8));
  EXPECT_EQ(BYTES(frames[0].begin() + 16, frames[0].end()), BYTES(expected.begin() + 16, expected.end()));
}

// The lane's equalizer lies in word 2 of hssi_a's section: setting it changes those four bytes of the tile's frame,
// after the 20 bytes of its framing, and nothing else of the bitstream but the hash blocks.
TEST_F(CorvaneConvert, TheLanesEqualizerChangesOnlyTheWordOfTheTileThatCarriesIt) {
  const std::string design = read_file(source_path("examples/acr.design"));
  const std::string xml = read_file(source_path("examples/acr.xml"));
  m_folder.write("acr.xml", xml);
  const std::string set = m_folder.write("set.design", design);
  const std::string bits = "10110100000000000000000000000000";
  ASSERT_NE(design.find(bits), std::string::npos);
  std::string cleared_design = design;
  cleared_design.replace(design.find(bits), bits.size(), std::string(bits.size(), '0'));
  const std::string cleared = m_folder.write("cleared.design", cleared_design);
  for (const std::string& name : {set, cleared}) {
    ASSERT_EQ(run_host("corvane_asm", {name, "-o", name + ".sof"}).status, 0) << name;
  }
  const std::vector<std::pair<BYTES, BYTES>> with = plain_groups(set + ".sof");
  const std::vector<std::pair<BYTES, BYTES>> without = plain_groups(cleared + ".sof");
  ASSERT_EQ(with.size(), STREAM_MEMORIES.size());
  ASSERT_EQ(without.size(), STREAM_MEMORIES.size());
  const std::size_t tile = stream_memory_position(NPCF_BLOCK_HIP_DVMM);
  for (std::size_t group = 0; group < with.size(); ++group) {
    if (group != tile) {
      EXPECT_EQ(with[group], without[group]) << group;
    }
  }
  const std::vector<STREAM_RECORD> set_records = thread_records(with[tile]);
  const std::vector<STREAM_RECORD> cleared_records = thread_records(without[tile]);
  ASSERT_FALSE(set_records.empty());
  ASSERT_EQ(set_records.size(), cleared_records.size());
  const BYTES& set_frame = set_records.front().m_bytes;
  BYTES expected = cleared_records.front().m_bytes;
  ASSERT_EQ(expected.size(), 52U);
  EXPECT_EQ(BYTES(expected.begin() + 28, expected.begin() + 32), BYTES(4, 0));
  // 0x0000002D, little-endian.
  expected[28] = 0x2D;
  EXPECT_EQ(set_frame, expected);
}

// bk6 sends its IO and PIO chains, its HSSI tile and its AIB chains after its CRAM and ERAM, in the four-CNOC layout:
// the IO sectors share a thread of their column, one sector thread each.
TEST_F(CorvaneConvert, TheSectorsAroundTheCoreOfTheFourCnocSampleReachTheStream) {
  const std::string design = m_folder.write("bk6_registers.design", R"(part: "BK6A1"
sector { name: "IO_0_0" instance { uid: "io_pad1_2" type: "io_pad" attribute { name: "strength" bits: "1101" } } }
sector { name: "PIO_0_1" instance { uid: "pio_bank" type: "io_bank" attribute { name: "voltage" value: "V1_8" } } }
sector { name: "AIB_0_0" instance { uid: "aib_bridge" type: "bridge" attribute { name: "delay" bits: "111000111000" } } }
sector {
  name: "HSSI_0_0_serdes_a"
  instance { uid: "hssi0a_lane" type: "serdes" attribute { name: "equalizer" bits: "10000000000000000000000000000011" } }
}
)");
  const std::string sof = design + ".sof";
  ASSERT_EQ(run_host("corvane_asm", {design, "-o", sof}).status, 0);
  const std::vector<std::pair<BYTES, BYTES>> groups = plain_groups(sof);
  ASSERT_GE(groups.size(), 3U);
  const std::pair<BYTES, BYTES>& io_group = groups[groups.size() - 3];
  const std::pair<BYTES, BYTES>& tile_group = groups[groups.size() - 2];
  const std::pair<BYTES, BYTES>& aib_group = groups.back();

  sample_use_devices(sample_devices_directory());
  std::unique_ptr<POF_IPROTOBUF> format;
  const std::unique_ptr<POF_ISECTORS> sectors = read_sectors(sof, format, "BK6A1");
  std::map<std::uint32_t, std::vector<BYTES>> io_frames = frames_by_slot(io_group);
  ASSERT_EQ(io_frames.size(), 2U);
  EXPECT_EQ(io_frames[0],
            cut_into_frames(test_csr_image(section_bytes(*sectors, POF_SECTOR_TYPE::IO, 0, 0, POF_SECTION_TYPE::CFF),
                                           {10089, 10089, 7677, 10089, 10089, 100}),
                            256));
  EXPECT_EQ(io_frames[1],
            cut_into_frames(test_csr_image(section_bytes(*sectors, POF_SECTOR_TYPE::PIO, 0, 1, POF_SECTION_TYPE::CFF),
                                           {6726, 6726, 5118, 6726, 6726, 100}),
                            256));

  const BYTES expected = fenra_type2_frame(tile_section(*sectors, 0, "serdes_a"));
  const std::vector<BYTES> tile_frames = frames_by_slot(tile_group)[0];
  ASSERT_EQ(tile_frames.size(), 1U);
  ASSERT_EQ(tile_frames[0].size(), expected.size());
  EXPECT_EQ(BYTES(tile_frames[0].begin() + 16, tile_frames[0].end()), BYTES(expected.begin() + 16, expected.end()));

  const BYTES aib = section_bytes(*sectors, POF_SECTOR_TYPE::AIB, 0, 0, POF_SECTION_TYPE::CFF);
  EXPECT_NE(std::ranges::count(aib, 0), std::ssize(aib));
  EXPECT_EQ(frames_by_slot(aib_group)[0], cut_into_frames(test_csr_image(aib, {44, 70}), 64));
}

// The firmware of the sectors' CNT_FW blocks: 3000 bytes of image, in device memory of 5000.
constexpr std::uint32_t FIRMWARE_IMAGE_BYTES = 3000;
constexpr std::uint32_t FIRMWARE_SIZE = 5000;
// The converter reads no longer firmware file.
constexpr std::uint64_t MAX_FIRMWARE_FILE_BYTES = std::uint64_t{64} << 20;

BYTES firmware_image() {
  BYTES image(FIRMWARE_IMAGE_BYTES);
  for (std::size_t k = 0; k < image.size(); ++k) {
    image[k] = static_cast<std::uint8_t>(k * 7 + k / 256 + 1);
  }
  return image;
}

// The sample devices, with the sectors of `name` downloading `firmware` (none: the catalogue names no file for the
// block).
void write_firmware_devices(const std::string& root, const std::optional<SAMPLE_FIRMWARE>& firmware,
                            const std::string& name = "ov7") {
  std::vector<SAMPLE_DEVICE> devices = sample_devices();
  const auto device = std::ranges::find(devices, name, &SAMPLE_DEVICE::m_name);
  ASSERT_NE(device, devices.end());
  device->m_firmware = {firmware.value_or(SAMPLE_FIRMWARE{"CNT_FW", "cnt_fw.khex", FIRMWARE_SIZE})};
  sample_write_devices(root, devices);
  if (!firmware) {
    std::filesystem::remove(root + '/' + device->get_directory() + "/cnt_fw.khex");
    device->m_firmware.clear();
    sample_write_catalogue(root, devices);
  }
}

SAMPLE_FIRMWARE sample_firmware() { return {"CNT_FW", "cnt_fw.khex", FIRMWARE_SIZE, sample_khex(0, firmware_image())}; }

// The words of a frame, as a thread stream carries them.
BYTES word_bytes(std::initializer_list<std::uint32_t> words) {
  BYTES bytes;
  for (const std::uint32_t word : words) {
    for (int shift = 0; shift < 32; shift += 8) {
      bytes.push_back(static_cast<std::uint8_t>(word >> shift));
    }
  }
  return bytes;
}

// The download of a sector's firmware without a Fenra type, in the default flow and chunks of 0x804 bytes: the two
// frames and the command that prepare the target, which the four-CNOC layout prefixes with the command that enables
// its buses and resets otherwise; each chunk behind its offset, from the image as far as it goes and zeros beyond; the
// command that starts it.
std::vector<BYTES> expected_download(const BYTES& image, std::uint32_t size, FBGEN_LAYOUT layout) {
  constexpr std::uint32_t CHUNK = 0x804;
  const bool four_cnoc = layout == FBGEN_LAYOUT::FOUR_CNOC;
  std::vector<BYTES> frames{word_bytes({7, 0}), word_bytes({0, 0, 0})};
  if (four_cnoc) {
    frames.push_back(word_bytes({0x4000168, 1, 0}));
  }
  frames.push_back(word_bytes({0x4000148, four_cnoc ? 7U : 3U, 0}));
  for (std::uint32_t offset = 0; offset < size; offset += CHUNK) {
    BYTES frame = word_bytes({offset});
    const std::uint32_t length = std::min(CHUNK, size - offset);
    for (std::uint32_t k = 0; k < length; ++k) {
      frame.push_back(offset + k < image.size() ? image[offset + k] : 0);
    }
    frames.push_back(std::move(frame));
  }
  frames.push_back(word_bytes({0x40000E8, 0, 2}));
  return frames;
}

TEST_F(CorvaneConvert, EachCoreSectorDownloadsTheFirmwareThatTheCatalogueNames) {
  struct DEVICE {
    std::string m_name;
    std::string m_sof;
    FBGEN_LAYOUT m_layout;
    std::size_t m_sectors;  // of the SOF's CORE sectors: ov7's (1, 1) is a hole
  };
  for (const DEVICE& device : {DEVICE{"ov7", example_sof(), FBGEN_LAYOUT::PLAIN, 3},
                               DEVICE{"bk6", brismark_sof(), FBGEN_LAYOUT::FOUR_CNOC, 4}}) {
    const std::vector<std::pair<BYTES, BYTES>> without = plain_groups(device.m_sof);
    const std::string devices = m_folder.path(device.m_name);
    ASSERT_NO_FATAL_FAILURE(write_firmware_devices(devices, sample_firmware(), device.m_name));
    const std::vector<std::pair<BYTES, BYTES>> groups = plain_groups(device.m_sof, {"--devices", devices});

    // The groups of the SOF's memories keep their bytes and their place; the firmware's follow them.
    ASSERT_GT(groups.size(), without.size()) << device.m_name;
    EXPECT_TRUE(std::equal(without.begin(), without.end(), groups.begin())) << device.m_name;
    // Each CORE sector receives the whole download.
    const std::vector<BYTES> download = expected_download(firmware_image(), FIRMWARE_SIZE, device.m_layout);
    std::size_t sectors = 0;
    for (std::size_t group = without.size(); group < groups.size(); ++group) {
      for (std::size_t thread = 0; thread < THREADS; ++thread) {
        std::map<std::uint32_t, std::vector<BYTES>> frames;
        for (STREAM_RECORD& record : records_of_thread(groups[group], thread)) {
          if (record.m_type != STREAM_WAIT) {
            frames[record.m_slot].push_back(std::move(record.m_bytes));
          }
        }
        for (const auto& [slot, sent] : frames) {
          EXPECT_EQ(sent, download) << device.m_name << " group " << group << " thread " << thread << " slot " << slot;
          ++sectors;
        }
      }
    }
    EXPECT_EQ(sectors, device.m_sectors) << device.m_name;
  }
}

// The sample devices, with a data block of that frame type added to a family file of ov7, by default its CORE sectors'.
void write_block_devices(const std::string& root, const std::string& block, const std::string& frame_type,
                         std::uint32_t frame_words, const std::string& family_file = "orvik_sector_family_npcf") {
  sample_write_devices(root, sample_devices());
  const std::string path = root + "/14nm/ov7/" + family_file;
  PB::PCF::PARAMETER_FILE file;
  ASSERT_TRUE(file.ParseFromString(read_file(path)));
  PB::PCF::BLOCK& added = *file.mutable_family_info()->add_blocks();
  added.set_type(block);
  added.mutable_frame()->set_type(frame_type);
  added.mutable_frame()->set_frame_words(frame_words);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << file.SerializeAsString();
}

// Every regular file under the folder, by its path, with its bytes: what a refused run must leave as it was.
std::map<std::string, std::string> files_under(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const std::filesystem::directory_entry& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      files.emplace(entry.path().string(), read_file(entry.path().string()));
    }
  }
  return files;
}

void write_container(const POF_ISECTORS& sectors, const std::string& to) {
  std::ofstream file(to, std::ios::binary);
  const std::unique_ptr<POF_IOUTPUT_TRANSPORT> transport(pof_get_transport_factory()->create_output_transport(file));
  EXPECT_TRUE(pof_get_io_factory()->write(*transport, sectors, nullptr)) << to;
}

// The SOF with the first hard-NoC block of its programming sequence that `change` takes changed by it, written anew so
// that every checksum holds. `change` gets the block and its index, and answers whether it changed it.
void write_changed_sequence(const std::string& from, const std::string& to,
                            const std::function<bool(PB::BLOCKS_PROGRAMMING_SEQUENCE_BLOCK&, int)>& change) {
  std::unique_ptr<POF_IPROTOBUF> format;
  const std::unique_ptr<POF_ISECTORS> sof = read_sectors(from, format);
  POF_VSECTIONSD vsections(sof->get_vsections());
  int changed = 0;
  for (std::size_t index = 0; index < vsections.get_n_vsections(); ++index) {
    POF_VSECTIONSD::POF_VSECTIOND& vsection = vsections.get_vsection(index);
    PB::BLOCKS_PROGRAMMING_SEQUENCE sequence;
    if (vsection.get_type() != POF_IVSECTION::TYPE::T_PROGRAMMING_SEQUENCE ||
        !sequence.ParseFromString(vsection.get_data())) {
      continue;
    }
    for (int at = 0; at < sequence.blocks_size(); ++at) {
      PB::BLOCKS_PROGRAMMING_SEQUENCE_BLOCK& block = *sequence.mutable_blocks(at);
      if (changed == 0 && block.name().starts_with("noc") && change(block, at)) {
        ++changed;
      }
    }
    vsection.set_data(sequence.SerializeAsString());
  }
  ASSERT_EQ(changed, 1);
  sof->set_vsections(vsections);
  write_container(*sof, to);
}

// The first range of a placed hard-NoC block made far longer than the block's data: damage that only the reading of
// the data finds.
void write_range_past_the_data(const std::string& from, const std::string& to) {
  write_changed_sequence(from, to, [](PB::BLOCKS_PROGRAMMING_SEQUENCE_BLOCK& block, int /*index*/) {
    if (block.sections_size() == 0 || !block.sections(0).base().has_first() || block.sections(0).offsets_size() == 0) {
      return false;
    }
    block.mutable_sections(0)->mutable_offsets(0)->set_second(1U << 20);
    return true;
  });
}

// The first hard-NoC block's name made no UTF-8 text; gives its index and the name as a message shows it.
void write_name_that_is_no_text(const std::string& from, const std::string& to, std::string& shown_name,
                                int& block_index) {
  write_changed_sequence(from, to, [&](PB::BLOCKS_PROGRAMMING_SEQUENCE_BLOCK& block, int index) {
    shown_name = "\\xff" + block.name().substr(1);
    block.mutable_name()->front() = '\xff';
    block_index = index;
    return true;
  });
}

TEST_F(CorvaneConvert, ADamagedOrUnfittingSofIsOneErrorAndNoOutput) {
  const std::string sof = read_file(example_sof());
  std::string flipped = sof;
  flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x10);

  // The same devices, but with sectors whose CRAM rows are one frame shorter.
  const std::string devices = m_folder.path("devices");
  sample_write_devices(devices, sample_devices());
  const SAMPLE_CRAM_GEOMETRY narrow{.rows = 6, .frames_per_row = 7, .spare_rows = {0, 4}, .dr0_bits = 320};
  sample_core_pcfs(NPCF_FAMILY_ORVIK, NPCF_DEVICE_OV7, 2, 2, narrow, {}).write(devices + "/14nm/ov7");
  // And devices whose parameter files have room for one HNOC sector only.
  const std::string one_noc = m_folder.path("one_noc");
  std::vector<SAMPLE_DEVICE> all = sample_devices();
  sample_write_devices(one_noc, all);
  const auto ov7 = std::ranges::find(all, std::string("ov7"), &SAMPLE_DEVICE::m_name);
  ASSERT_NE(ov7, all.end());
  ov7->m_grids[POF_SECTOR_TYPE::HNOC] = {.m_num_x0 = 1, .m_num_x1 = 1};
  sample_write_parameter_files(one_noc + "/14nm/ov7", *ov7);

  // A first-generation SOF has a reader of its own, which must say why it refuses one as well.
  const std::string velshar = m_folder.path("velshar.sof");
  ASSERT_EQ(run_host("corvane_asm", {source_path("examples/velshar.design"), "-o", velshar}).status, 0);
  const std::string first_generation = read_file(velshar);
  const std::string cut_first_generation =
      m_folder.write("cut_first_generation.sof", first_generation.substr(0, first_generation.size() / 2));
  // A file of another kind: the sensitivity map that an ASD design writes beside its SOF.
  FIO_FILE_SYSTEM::mkdir(m_folder.path("asd"));
  ASSERT_EQ(run_host("corvane_asm", {source_path("examples/asd.design"), "-o", m_folder.path("asd/top.sof")}).status,
            0);
  // A part whose device has no parameter files, and a devices folder with nothing but the catalogue.
  const std::string ov3 = m_folder.path("ov3.sof");
  ASSERT_EQ(run_host("corvane_asm", {m_folder.write("ov3.design", "part: 'OV3A1'"), "-o", ov3}).status, 0);
  const std::string only_catalogue = m_folder.path("only_catalogue");
  FIO_FILE_SYSTEM::mkdir(only_catalogue);
  std::filesystem::copy_file(sample_devices_directory() + "/parts.catalogue", only_catalogue + "/parts.catalogue");
  const std::string name_that_is_no_text = m_folder.path("name_that_is_no_text.sof");
  std::string shown_name;
  int block_index = -1;
  ASSERT_NO_FATAL_FAILURE(write_name_that_is_no_text(example_sof(), name_that_is_no_text, shown_name, block_index));
  const std::string range_past_the_data = m_folder.path("range_past_the_data.sof");
  ASSERT_NO_FATAL_FAILURE(write_range_past_the_data(example_sof(), range_past_the_data));
  // A header whose part name is no text, with every checksum whole.
  const std::string unprintable_part = m_folder.path("unprintable_part.sof");
  {
    std::unique_ptr<POF_IPROTOBUF> format;
    const std::unique_ptr<POF_ISECTORS> sectors = read_sectors(example_sof(), format);
    sectors->set_device("VS\xff\x1b[2JA1");
    write_container(*sectors, unprintable_part);
  }

  // A SOF that a script writes of an image that nothing was assembled into.
  const std::string never_assembled = m_folder.path("never_assembled.sof");
  ASSERT_EQ(run_host("corvane_asm", {"--run", "write_sof", "[open_part OV7A1]", never_assembled}).status, 1);
  ASSERT_EQ(run_host("corvane_asm", {"--script", m_folder.write("never_assembled.tcl",
                                                                "write_sof [open_part OV7A1] " + never_assembled)})
                .status,
            0);
  // Devices whose ov7 sectors have a register-scan block, which no SOF can feed; and one whose frames hold no byte.
  const std::string regscan = m_folder.path("regscan");
  ASSERT_NO_FATAL_FAILURE(write_block_devices(regscan, "REGSCAN", "OV_REGSCAN", 4096));
  const std::string empty_regscan = m_folder.path("empty_regscan");
  ASSERT_NO_FATAL_FAILURE(write_block_devices(empty_regscan, "REGSCAN", "OV_REGSCAN", 0));
  // Devices whose sectors download firmware that is missing, too long for a firmware file, larger than the device
  // memory given for it, or that the catalogue does not name.
  const std::string no_firmware = m_folder.path("no_firmware");
  ASSERT_NO_FATAL_FAILURE(write_firmware_devices(no_firmware, sample_firmware()));
  std::filesystem::remove(no_firmware + "/14nm/ov7/cnt_fw.khex");
  const std::string long_firmware = m_folder.path("long_firmware");
  ASSERT_NO_FATAL_FAILURE(write_firmware_devices(long_firmware, sample_firmware()));
  std::filesystem::resize_file(long_firmware + "/14nm/ov7/cnt_fw.khex", MAX_FIRMWARE_FILE_BYTES + 1);
  const std::string large_firmware = m_folder.path("large_firmware");
  SAMPLE_FIRMWARE large = sample_firmware();
  large.m_size = FIRMWARE_IMAGE_BYTES - 1;
  ASSERT_NO_FATAL_FAILURE(write_firmware_devices(large_firmware, large));
  const std::string unnamed_firmware = m_folder.path("unnamed_firmware");
  ASSERT_NO_FATAL_FAILURE(write_firmware_devices(unnamed_firmware, std::nullopt));
  // And a transceiver's PHY firmware in a CORE sector, which the bitstream does not send.
  const std::string phy_firmware = m_folder.path("phy_firmware");
  ASSERT_NO_FATAL_FAILURE(write_block_devices(phy_firmware, "XCVR", "OV_FW_XCVR_PHY", 0));
  // And firmware and a register scan beside the sector array, of the device itself and of its IO sectors.
  const std::string top_regscan = m_folder.path("top_regscan");
  ASSERT_NO_FATAL_FAILURE(write_block_devices(top_regscan, "REGSCAN", "OV_REGSCAN", 4096, "orvik_family_npcf"));
  const std::string io_firmware = m_folder.path("io_firmware");
  ASSERT_NO_FATAL_FAILURE(write_block_devices(io_firmware, "CNT_FW", "OV_FW_FILE", 0, "orvik_io_family_npcf"));

  struct CASE {
    std::string sof;
    ARGUMENTS options;
    std::string error;
  };
  const CASE cases[]{
      {m_folder.path("missing.sof"), {}, "missing.sof: cannot open the file: No such file or directory"},
      {never_assembled,
       {},
       "please regenerate SOF with latest corvane version: it has no virtual section of the programming sequence, "
       "which the assembly of a design writes; a SOF written from an image that nothing was assembled into, as "
       "open_part gives, has none"},
      {m_folder.write("cut.sof", sof.substr(0, sof.size() / 2)), {}, "cut.sof"},
      {m_folder.write("flipped.sof", flipped), {}, "flipped.sof"},
      {m_folder.write("text.sof", "part: 'OV7A1'"), {}, "text.sof"},
      // A device that never ends is refused at its first bytes, which no container begins with.
      {"/dev/zero", {}, "Cannot read the SOF /dev/zero: It is not a programming file."},
      {example_sof(), {"--region", "/dev/zero"}, "Cannot read the PMSF /dev/zero: It is not a programming file."},
      {cut_first_generation, {}, "Cannot read the SOF " + cut_first_generation + ": The file is cut short."},
      {m_folder.path("asd/top.smh"), {}, m_folder.path("asd/top.smh") + " is an SMH, not a SOF"},
      {ov3,
       {},
       "The part OV3A1 has no bitstream parameter files (there is no " + sample_devices_directory() +
           "/14nm/ov3/orvik_family_npcf), so no bitstream can be made of its SOF; the parts that have them are "
           "OV7A1, "},
      {example_sof(),
       {"--devices", only_catalogue},
       "Invalid family orvik: " + only_catalogue +
           "/14nm/ov7/sof_meta.pb: cannot open the file: No such file or directory"},
      {name_that_is_no_text,
       {},
       "The SOF " + name_that_is_no_text +
           msg_text(" is damaged: block %d of its programming sequence is named \"%s\", which is no printable text",
                    block_index, shown_name)},
      {range_past_the_data,
       {},
       "The SOF " + range_past_the_data +
           " is damaged, or not of the device files of ov7: the bitstream generator "
           "refuses its data: "},
      {unprintable_part,
       {},
       "The SOF " + unprintable_part + " is of the part VS\\xff\\x1b[2JA1, which the devices directory does not list"},
      {example_sof(), {"--devices", devices}, "Mismatch in user data size"},
      {example_sof(),
       {"--devices", one_noc},
       "The SOF has 2 x 1 HNOC sectors, but the parameter files of ov7 have 1 x 1"},
      {example_sof(),
       {"--devices", regscan},
       "The parameter files of ov7 have a block REGSCAN of frame type OV_REGSCAN (in " + regscan +
           "/14nm/ov7/orvik_sector_family_npcf), whose frames cannot be made without its register-scan image, which "
           "no section of a SOF holds and no device file gives"},
      {example_sof(),
       {"--devices", empty_regscan},
       empty_regscan +
           "/14nm/ov7/orvik_sector_family_npcf: Block REGSCAN of frame type OV_REGSCAN has frame_words 0: its frames "
           "hold no byte"},
      {example_sof(),
       {"--devices", no_firmware},
       "The firmware of block CNT_FW of ov7 cannot be read: " + no_firmware +
           "/14nm/ov7/cnt_fw.khex: cannot open the file: No such file or directory"},
      {example_sof(),
       {"--devices", long_firmware},
       msg_text("/14nm/ov7/cnt_fw.khex is %u bytes long, more than the %u bytes that a firmware file can be",
                MAX_FIRMWARE_FILE_BYTES + 1, MAX_FIRMWARE_FILE_BYTES)},
      {example_sof(), {"--devices", large_firmware}, "fw_size >= (m_last_blk_address + m_last_blk_len)"},
      {example_sof(),
       {"--devices", unnamed_firmware},
       "The parameter files of ov7 have a block CNT_FW of frame type OV_FW_FILE (in " + unnamed_firmware +
           "/14nm/ov7/orvik_sector_family_npcf), whose frames cannot be made without its firmware, for which the "
           "catalogue names no file"},
      {example_sof(),
       {"--devices", phy_firmware},
       "The parameter files of ov7 have a block XCVR of frame type OV_FW_XCVR_PHY (in " + phy_firmware +
           "/14nm/ov7/orvik_sector_family_npcf), whose frames cannot be made without its firmware, which the "
           "bitstream sends for blocks CNT_FW alone"},
      {example_sof(),
       {"--devices", top_regscan},
       "The parameter files of ov7 have a block REGSCAN of frame type OV_REGSCAN (in " + top_regscan +
           "/14nm/ov7/orvik_family_npcf), whose frames cannot be made without its register-scan image"},
      {example_sof(),
       {"--devices", io_firmware},
       "The parameter files of ov7 have a block CNT_FW of frame type OV_FW_FILE (in " + io_firmware +
           "/14nm/ov7/orvik_io_family_npcf), whose frames cannot be made without its firmware, which the bitstream "
           "sends from the sectors of the sector array alone"},
  };
  for (const bool output_exists : {false, true}) {
    const std::map<std::string, std::string> before = files_under(m_folder.path());
    for (const CASE& refused : cases) {
      const PROGRAM_RESULT result = convert(refused.sof, refused.options);
      EXPECT_TRUE(files_under(m_folder.path()) == before) << refused.error;
      EXPECT_EQ(result.status, 1) << refused.error;
      EXPECT_EQ(result.out, "") << refused.error;
      EXPECT_THAT(lines_of(result.err), ElementsAre(AllOf(StartsWith("Error: "), HasSubstr(refused.error))));
      EXPECT_EQ(std::filesystem::exists(m_output), output_exists) << refused.error;
    }
    m_folder.write("example.rbf", "earlier");
  }
  EXPECT_EQ(read_file(m_output), "earlier");
}

// A parameter file of the devices folder, changed in place.
void change_parameter_file(const std::string& path, const std::function<void(PB::PCF::PARAMETER_FILE&)>& change) {
  PB::PCF::PARAMETER_FILE file;
  ASSERT_TRUE(file.ParseFromString(read_file(path))) << path;
  change(file);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << file.SerializeAsString();
}

PB::PCF::BLOCK& block_of(PB::PCF::PARAMETER_FILE& file, const std::string& type) {
  for (PB::PCF::BLOCK& block : *file.mutable_family_info()->mutable_blocks()) {
    if (block.type() == type) {
      return block;
    }
  }
  ADD_FAILURE() << "no block " << type;
  return *file.mutable_family_info()->add_blocks();
}

// Parameter files given with --devices are the user's: one whose data block the host cannot feed, or which contradicts
// the block's manager, is refused with the file and the block, and no output is written.
TEST_F(CorvaneConvert, RefusesParameterFilesWhoseBlocksItCannotFeed) {
  struct CASE {
    const char* m_file;
    std::function<void(PB::PCF::PARAMETER_FILE&)> m_change;
    std::string m_error;
  };
  const CASE cases[]{
      {"orvik_cssm_family_npcf",
       [](PB::PCF::PARAMETER_FILE& file) {
         PB::PCF::BLOCK& block = *file.mutable_family_info()->add_blocks();
         block.set_type("BRAM");
         block.mutable_frame()->set_type("BRAM_XCVR");
         block.mutable_frame()->set_frame_words(16);
       },
       "gives CSSM_ARRAY sectors the data block BRAM of frame type BRAM_XCVR, which no section of a SOF feeds"},
      {"orvik_io_family_npcf",
       [](PB::PCF::PARAMETER_FILE& file) { block_of(file, "IO_CSR").mutable_frame()->set_type("OV_UIB_CSR"); },
       "gives the data block IO_CSR of IO_ARRAY sectors the frame type OV_UIB_CSR, whose manager does not read what "
       "the SOF has for it; the block takes the frame type OV_CSR"},
      // The bead bus's frames have no length of their own; a register scan's must.
      {"orvik_sector_family_npcf",
       [](PB::PCF::PARAMETER_FILE& file) { block_of(file, "BBUS").mutable_frame()->set_type("OV_REGSCAN"); },
       "Block BBUS of frame type OV_REGSCAN has frame_words 0: its frames hold no byte"},
      {"orvik_cssm_family_npcf",
       [](PB::PCF::PARAMETER_FILE& file) { block_of(file, "HIP_DVMM").mutable_frame()->set_frame_words(0); },
       "gives the data block HIP_DVMM of frame type OV_HIP_DVMM frames of 0 words"},
      // The AHB section of the UIB sector is 8 words: frames of 16 would take none of it, frames of 3 all but 2 words.
      {"orvik_uib_family_npcf",
       [](PB::PCF::PARAMETER_FILE& file) { block_of(file, "IO_AHB").mutable_frame()->set_frame_words(16); },
       "The AHB section of the SOF's sector UIB_1_0 is 32 bytes, which is no whole number of the frames of 64 bytes "
       "(frame_words 16) that the parameter file "},
      {"orvik_uib_family_npcf",
       [](PB::PCF::PARAMETER_FILE& file) { block_of(file, "IO_AHB").mutable_frame()->set_frame_words(3); },
       "The AHB section of the SOF's sector UIB_1_0 is 32 bytes, which is no whole number of the frames of 12 bytes "
       "(frame_words 3) that the parameter file "},
      // A record that the tile's manager reads.
      {"ov_cssm_1", [](PB::PCF::PARAMETER_FILE& file) { file.mutable_device_info()->clear_arguments(); },
       "lacks what the block HIP_DVMM needs: Invalid PCF argument access (SOF_OFFSETS)"},
  };
  for (const CASE& refused : cases) {
    TEMP_FOLDER folder;
    sample_write_devices(folder.path("devices"), sample_devices());
    const std::string path = folder.path("devices") + "/14nm/ov7/" + refused.m_file;
    change_parameter_file(path, refused.m_change);
    const PROGRAM_RESULT result = convert(registers_sof(), {"--devices", folder.path("devices")});
    EXPECT_EQ(result.status, 1) << refused.m_error;
    EXPECT_THAT(lines_of(result.err),
                ElementsAre(AllOf(StartsWith("Error: "), HasSubstr(refused.m_file), HasSubstr(refused.m_error))));
    EXPECT_FALSE(std::filesystem::exists(m_output)) << refused.m_error;
  }
}

TEST_F(CorvaneConvert, AWriteCutShortLeavesTheEarlierStreamWholeAndExitsWithOne) {
  m_folder.write("example.rbf", "earlier");
  const PROGRAM_RESULT result = [&] {
    const SCOPED_FILE_SIZE_LIMIT limit(BLOCK_BYTES);
    return convert(example_sof());
  }();
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(lines_of(result.err),
              ElementsAre("Error: Cannot write the bitstream to " + m_output + ": File too large"));
  EXPECT_EQ(read_file(m_output), "earlier");
  EXPECT_THAT(m_folder.list(), ElementsAre("example.rbf"));
}

// The frame CRC a bit at a time: reflected, polynomial 0xA001, from 0xFFFF.
std::uint16_t slow_crc16(std::string_view bytes) {
  std::uint16_t crc = 0xFFFF;
  for (const char byte : bytes) {
    for (int bit = 0; bit < 8; ++bit) {
      const bool feedback = ((crc ^ (static_cast<std::uint8_t>(byte) >> bit)) & 1) != 0;
      crc = static_cast<std::uint16_t>(crc >> 1 ^ (feedback ? 0xA001 : 0));
    }
  }
  return crc;
}

// A Maudric SOF has no sector array: its blocks' frames go out back to back, in the family's order.
TEST_F(CorvaneConvert, WritesTheBlocksOfAFlatDeviceBackToBack) {
  const std::string sof = m_folder.path("maudric.sof");
  ASSERT_EQ(run_host("corvane_asm", {m_folder.write("maudric.design", "part: 'MD2A1'"), "-o", sof}).status, 0);
  const PROGRAM_RESULT result = convert(sof);
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string stream = read_file(m_output);
  // The periphery bus: chains of at most 70 bits in slots of 32, so 3 frames of 1 + 16 + 1 words. Each clock bus:
  // chains of at most 48 bits in slots of 16, 3 frames of 1 + 8 + 1 words. The CRAM: 32 frames of 1 + 4 + 1 words.
  // The ERAM: two groups of 512 rows and two columns of blocks, 4 frames of 1 + 640 + 1 words.
  constexpr std::size_t BUSES = 3 * 72 + 2 * 3 * 40;
  constexpr std::size_t CRAM_FRAME = 24;
  ASSERT_EQ(stream.size(), BUSES + 32 * CRAM_FRAME + 4 * 2568);
  EXPECT_THAT(lines_of(result.out), ElementsAre(sof + ": 10819 bytes of CRAM and ERAM in 1 sector",
                                                m_output + ": " + std::to_string(stream.size()) + " bytes"));
  // Each CRAM frame names its row and its place in the row, and its trailer covers the frame.
  for (std::size_t frame = 0; frame < 32; ++frame) {
    const std::string_view bytes = std::string_view(stream).substr(BUSES + frame * CRAM_FRAME, CRAM_FRAME);
    EXPECT_EQ(word_at(bytes, 0), (frame / 8 + 1) << 12 | 1 << 9 | frame % 8) << frame;
    const std::string covered = std::string(bytes.substr(0, 20)) + std::string(2, '\0');
    EXPECT_EQ(word_at(bytes, 20), std::uint32_t{slow_crc16(covered)} << 16) << frame;
  }
  // The first ERAM frame is group 0, column 0: column code 1 + 3 - 0.
  EXPECT_EQ(word_at(stream, BUSES + 32 * CRAM_FRAME), 1U << 18 | 4 | 0x20010);
}

// A first-generation SOF is read by its sections, the option bits and the I/O chains among them.
TEST_F(CorvaneConvert, WritesTheBlocksOfAFirstGenerationDeviceBackToBack) {
  const std::string sof = m_folder.path("velshar.sof");
  ASSERT_EQ(run_host("corvane_asm", {source_path("examples/velshar.design"), "-o", sof}).status, 0);
  const PROGRAM_RESULT result = convert(sof);
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string stream = read_file(m_output);
  // OPTION_BITS: 8 words. IOCSR: 32 chains of 24 bits behind 32 of 8, a bit of each a word, in frames of 2 + 6 + 1
  // words: 6 frames. CRAM: 128 frames of 3 + 6 + 1 words, ASSERT_ARIN (2 words) before the first, WRITE_LAST_FRAME
  // (2 + 27 + 1 words) and CONFIG_DONE (2 + 1 + 1) after the last. ERAM: 512 rows of 2 + 3 + 1 words, then the closing
  // frame of 21 words and CONFIG_DONE. The padding takes the CRAM and ERAM to a multiple of 256 bytes, and 256 more.
  constexpr std::size_t OPTIONS = 32;
  constexpr std::size_t IOCSR = 6 * 36;
  constexpr std::size_t CRAM = 128 * 40 + 8 + 120 + 16;
  constexpr std::size_t ERAM = 512 * 24 + 84 + 16;
  constexpr std::size_t PAD = 256 - (CRAM + ERAM) % 256;
  ASSERT_EQ(stream.size(), OPTIONS + IOCSR + CRAM + ERAM + PAD);
  EXPECT_THAT(lines_of(result.out).at(0), ::testing::EndsWith(" bytes of CRAM and ERAM in 1 sector"));
  EXPECT_EQ(word_at(stream, OPTIONS + IOCSR), 0x1001U);      // ASSERT_ARIN
  EXPECT_EQ(word_at(stream, OPTIONS + IOCSR + 8), 0x2001U);  // the first frame's instruction
  EXPECT_EQ(word_at(stream, OPTIONS + IOCSR + 12), 0xFFFFFFFCU);
  EXPECT_EQ(word_at(stream, OPTIONS + IOCSR + 16), 3U << 18 | 3U << 4);  // both DRAs of 3 words
  EXPECT_EQ(stream.substr(stream.size() - PAD), std::string(PAD, '\xFF'));
}

// The regions of partial reconfiguration: examples/pr's persona of "blinky", and "blinky" with the RAM block of
// CORE_1_0 as well, on both layouts; and on the plain layout "blinky" with a RAM block and logic in each of CORE_0_0
// and CORE_1_0.
struct PR_SAMPLE {
  const char* m_part;
  SAMPLE_CRAM_GEOMETRY m_cram;
  std::vector<std::uint32_t> m_eram_spare_rows;  // of block rows, counted among all three
};

SAMPLE_CRAM_GEOMETRY bk6_cram() {
  SAMPLE_CRAM_GEOMETRY cram{.rows = 3, .frames_per_row = 32, .spare_rows = {2}, .ip_types = {}, .dr0_bits = 256};
  constexpr std::array IP_CYCLE{0U, 1U, 2U, 3U, 4U, 0U, 1U, 14U};
  while (cram.frame_bits() < 384) {
    cram.ip_types.push_back(IP_CYCLE[cram.ip_types.size() % IP_CYCLE.size()]);
  }
  return cram;
}

const PR_SAMPLE OV7_PR{"OV7A1", {.rows = 6, .frames_per_row = 8, .spare_rows = {0, 4}, .dr0_bits = 320}, {0}};
const PR_SAMPLE BK6_PR{"BK6A1", bk6_cram(), {1}};

constexpr std::uint32_t ERAM_BLOCK_ROWS = 512;
constexpr std::uint32_t ERAM_BLOCK_COLS = 40;
constexpr std::uint32_t ERAM_BLOCKS_ACROSS = 2;
constexpr std::uint32_t ERAM_ALL_BLOCK_ROWS = 3;
bool any_bit(const BYTES& bits, std::size_t first, std::size_t count) {
  for (std::size_t bit = first; bit < first + count; ++bit) {
    if ((bits[bit / 8] >> (bit % 8) & 1) != 0) {
      return true;
    }
  }
  return false;
}

// What the device must receive of one sector's memory: each frame that holds a bit of the region, as the SOF has it.
struct EXPECTED_SECTOR {
  std::vector<std::uint32_t> m_frames;
  std::vector<BYTES> m_all;  // every frame of the memory
};

// The frames of a CRAM are its SOF frames outside the spare rows; frame f's bit b is bit bit_map[b] of SOF frame
// frame_map[f]. Padded library rows also turn the words of the bit map round.
BYTES cram_frame(const SAMPLE_CRAM_GEOMETRY& cram, const BYTES& image, std::uint32_t frame, bool padded_rows) {
  const std::size_t first = std::size_t{cram.frame_map()[frame]} * cram.frame_bits();
  const std::vector<std::uint32_t> bit_map = cram.bit_map(padded_rows);
  BYTES bytes(cram.frame_bits() / 8);
  for (std::uint32_t bit = 0; bit < cram.frame_bits(); ++bit) {
    if (any_bit(image, first + bit_map[bit], 1)) {
      bytes[bit / 8] = static_cast<std::uint8_t>(bytes[bit / 8] | 1U << (bit % 8));
    }
  }
  return bytes;
}

EXPECTED_SECTOR expected_cram(const SAMPLE_CRAM_GEOMETRY& cram, const BYTES& mask, const BYTES& image,
                              bool padded_rows) {
  const std::vector<std::uint32_t> frame_map = cram.frame_map();
  EXPECTED_SECTOR sector;
  for (std::uint32_t frame = 0; frame < frame_map.size(); ++frame) {
    if (any_bit(mask, std::size_t{frame_map[frame]} * cram.frame_bits(), cram.frame_bits())) {
      sector.m_frames.push_back(frame);
    }
    sector.m_all.push_back(cram_frame(cram, image, frame, padded_rows));
  }
  return sector;
}

// An ERAM frame is a memory block outside the spare block rows, row after row of the grid: its rows from the last to
// the first, each its 40 bits.
EXPECTED_SECTOR expected_eram(const std::vector<std::uint32_t>& spare_rows, const BYTES& mask, const BYTES& image) {
  const std::uint32_t cols = ERAM_BLOCKS_ACROSS * ERAM_BLOCK_COLS;
  EXPECTED_SECTOR sector;
  std::uint32_t frame = 0;
  for (std::uint32_t block_row = 0; block_row < ERAM_ALL_BLOCK_ROWS; ++block_row) {
    if (std::ranges::count(spare_rows, block_row) != 0) {
      continue;
    }
    for (std::uint32_t across = 0; across < ERAM_BLOCKS_ACROSS; ++across, ++frame) {
      BYTES bytes;
      bool in_region = false;
      for (std::uint32_t row = (block_row + 1) * ERAM_BLOCK_ROWS; row-- > block_row * ERAM_BLOCK_ROWS;) {
        const std::size_t first = std::size_t{row} * cols + across * ERAM_BLOCK_COLS;
        in_region = in_region || any_bit(mask, first, ERAM_BLOCK_COLS);
        for (std::uint32_t bit = 0; bit < ERAM_BLOCK_COLS; bit += 8) {
          std::uint8_t byte = 0;
          for (std::uint32_t k = 0; k < 8; ++k) {
            byte = static_cast<std::uint8_t>(byte | (any_bit(image, first + bit + k, 1) ? 1U << k : 0U));
          }
          bytes.push_back(byte);
        }
      }
      if (in_region) {
        sector.m_frames.push_back(frame);
      }
      sector.m_all.push_back(std::move(bytes));
    }
  }
  return sector;
}

// Reads a SOF or a PMSF of the part.
std::unique_ptr<POF_ISECTORS> read_container(const std::string& path, const std::string& part, POF_FILE_KIND kind,
                                             std::unique_ptr<POF_IPROTOBUF>& format) {
  const POF_IIO_FACTORY& io = *pof_get_io_factory();
  const std::string meta =
      DEV_PATH::get_part_file_path(part, kind == POF_FILE_KIND::SOF ? "sof_meta.pb" : "pmsf_meta.pb");
  format.reset(io.create_protobuf(read_file(meta), meta, kind));
  std::unique_ptr<POF_ISECTORS> sectors(io.create_sectors(*format));
  std::ifstream file(path, std::ios::binary);
  const std::unique_ptr<POF_IINPUT_TRANSPORT> transport(pof_get_transport_factory()->create_input_transport(file));
  EXPECT_TRUE(io.read(*transport, *sectors, nullptr)) << path;
  return sectors;
}

// Gives the PMSF's CRAM and ERAM the SOF's bits under the PMSF's masks, as the assembly writes them: they tie the PMSF
// to the SOF's revision.
void keep_sof_bits_under_masks(POF_ISECTORS& pmsf, const POF_ISECTORS& sof) {
  for (int index = 0; index < pmsf.get_n_sectors(); ++index) {
    POF_ISECTIONS& sector = pmsf.get_sector(index);
    const POF_ITYPE_SECTOR_ID& id = sector.get_type().get_id();
    if (id.get_type() != POF_SECTOR_TYPE::CORE) {
      continue;
    }
    for (const auto& [mask_type, type] : {std::pair{POF_SECTION_TYPE::CRAM_MASK, POF_SECTION_TYPE::CRAM},
                                          {POF_SECTION_TYPE::ERAM_MASK, POF_SECTION_TYPE::ERAM}}) {
      const POF_ISECTION* mask = sector.get_section(mask_type);
      POF_ISECTION* masked = sector.get_section(type);
      if (mask == nullptr || masked == nullptr) {
        continue;
      }
      const BYTES bits = section_bytes(sof, POF_SECTOR_TYPE::CORE, id.get_x0(), id.get_x1(), type);
      ASSERT_EQ(bits.size(), masked->bytes().size());
      for (std::size_t k = 0; k < bits.size(); ++k) {
        masked->bytes()[k] = static_cast<std::uint8_t>(bits[k] & mask->bytes()[k]);
      }
    }
  }
}

// What a partial bitstream is checked under: the defaults that a user gets, targeted prediction (which also pads the
// library rows), and neither prediction nor codebook.
struct PARTIAL_SETTINGS {
  ARGUMENTS m_options;
  bool m_predicted;
  bool m_targeted;
  bool m_codebook;
};
const PARTIAL_SETTINGS PARTIAL_SETTINGS_CASES[]{{{}, true, false, true},
                                                {{"--prediction", "targeted"}, true, true, true},
                                                {{"--prediction", "off", "--no-codebook"}, false, false, false}};

// An Orvik design on Brismark, which has neither the transceiver variant of the options nor the HPIO tile.
std::string on_brismark(std::string design) {
  design.replace(design.find("OV7A1"), 5, "BK6A1");
  for (const std::string_view line : {"vsection {", "hpio_sector"}) {
    const std::size_t at = design.find(line);
    design.erase(at, design.find('\n', at) - at);
  }
  return design;
}

std::string with_part(std::string design, const std::string& part) {
  const std::string line = "part: \"OV7A1\"";
  return design.replace(design.find(line), line.size(), "part: \"" + part + '"');
}

class PartialBitstream : public CorvaneConvert {
 protected:
  static void SetUpTestSuite() {
    CorvaneConvert::SetUpTestSuite();
    const std::string base = read_file(source_path("examples/pr/base.design"));
    const std::string blink = read_file(source_path("examples/pr/blink.design"));
    std::string with_ram = base;
    const std::string blinky = "block: \"x0y0_lab1\"";
    with_ram.replace(with_ram.find(blinky), blinky.size(), blinky + " block: \"x1y0_ram0\"");
    // Two sectors' ERAM, and CRAM in both.
    std::string two_sectors = with_ram;
    two_sectors.replace(two_sectors.find(blinky), blinky.size(), blinky + " block: \"x0y0_ram0\" block: \"x1y0_lab0\"");
    const std::string ram_instance = "  instance {\n    uid: \"x1y0_ram0\"";
    two_sectors.insert(
        two_sectors.find(ram_instance),
        R"(  instance { uid: "x1y0_lab0" type: "logic" attribute { name: "lut_mask" bits: "0110100110010110" } }
)");
    const std::string router = "  instance {\n    uid: \"x0y0_router0\"";
    two_sectors.insert(two_sectors.find(router),
                       R"(  instance { uid: "x0y0_ram0" type: "ram" attribute { name: "width" value: "X40" } }
)");
    // The persona is verified against the base revision, which must come first. A part keeps the name that its design
    // gives it: "lower" is the persona under the part's name in lower case, the "b2" revisions a part of two names.
    for (const auto& [name, design] : {std::pair{"base", base},
                                       {"blink", blink},
                                       {"lower", with_part(blink, "ov7a1")},
                                       {"b2", with_part(base, "OV7-B2")},
                                       {"b2_debug_name", with_part(base, "OV7B2")},
                                       {"ram", with_ram},
                                       {"two_sectors", two_sectors},
                                       {"brismark_ram", on_brismark(with_ram)},
                                       {"brismark_two_sectors", on_brismark(two_sectors)}}) {
      FIO_FILE_SYSTEM::mkdir(s_folder->path(name));
      const PROGRAM_RESULT result = run_host("corvane_asm", {s_folder->write(std::string(name) + ".design", design),
                                                             "-o", s_folder->path(std::string(name) + "/top.sof")});
      ASSERT_EQ(result.status, 0) << name << result.err;
    }
  }

  void check_partial_bitstream(const std::string& name, const PR_SAMPLE& sample, std::size_t memories,
                               const PARTIAL_SETTINGS& settings);

  static std::string sof_of(const std::string& name) { return s_folder->path(name + "/top.sof"); }
  static std::string pmsf_of(const std::string& name) { return s_folder->path(name + "/blinky.pmsf"); }

  // The partial bitstream of the flow's region with these options, checked from its printed root; and the line that
  // tells the region.
  RECEIVED_STREAM partial_stream(const std::string& name, ARGUMENTS options, std::string& region_line) {
    options.insert(options.begin(), {"--region", pmsf_of(name)});
    const PROGRAM_RESULT result = convert(sof_of(name), options);
    EXPECT_EQ(result.status, 0) << result.err;
    const std::vector<std::string> lines = lines_of(result.out);
    EXPECT_EQ(lines.size(), 3U);
    if (lines.size() != 3 || !lines[2].starts_with("root digest: ")) {
      return {};
    }
    region_line = lines[0];
    const std::string file = read_file(m_output);
    EXPECT_EQ(lines[1], m_output + ": " + std::to_string(file.size()) + " bytes");
    // The printed root is what the chain must verify from.
    const std::string printed = lines[2].substr(std::string_view("root digest: ").size());
    BYTES root;
    for (std::size_t at = 0; at + 2 <= printed.size(); at += 2) {
      root.push_back(static_cast<std::uint8_t>(std::stoul(printed.substr(at, 2), nullptr, 16)));
    }
    return received_stream(m_output, root);
  }
};

constexpr std::uint32_t FLUSH_WORDS = 128 / 32;  // bk6's second data register
constexpr std::uint32_t GROUP_CODEBOOK = 0x08;
constexpr std::uint32_t GROUP_PREDICTED = 0x10;
constexpr std::uint32_t WAIT_SLOTS = 16;

// The sectors of each thread of a group, in the order of its blocks: those that the thread's frame templates name,
// each once, in the order of the templates' keys (the first bus first).
std::array<std::vector<SECTOR_PLACE>, THREADS> thread_sectors(
    const std::array<TEMPLATE_ADDRESSES, THREADS>& templates) {
  std::array<std::vector<SECTOR_PLACE>, THREADS> sectors;
  for (std::size_t thread = 0; thread < THREADS; ++thread) {
    for (const auto& [key, address] : templates[thread]) {
      if ((key & 0xFF) < WAIT_SLOTS && std::ranges::count(sectors[thread], place_of(address)) == 0) {
        sectors[thread].push_back(place_of(address));
      }
    }
  }
  return sectors;
}

// The sectors whose mask has bits of the memory, by place, and what they must send.
std::map<SECTOR_PLACE, EXPECTED_SECTOR> expected_sectors(const POF_ISECTORS& sof, const POF_ISECTORS& pmsf,
                                                         const PR_SAMPLE& sample, bool cram, bool padded_rows) {
  std::map<SECTOR_PLACE, EXPECTED_SECTOR> expected;
  for (int x = 0; x < 2; ++x) {
    for (int y = 0; y < 2; ++y) {
      // Not every sector of Orvik has an ERAM.
      const POF_ISECTIONS* sector = sof.get_sector(POF_SECTOR_TYPE::CORE, x, y, POF_NO_FENRA_TYPE);
      if (sector == nullptr || sector->get_section(cram ? POF_SECTION_TYPE::CRAM : POF_SECTION_TYPE::ERAM) == nullptr) {
        continue;
      }
      const BYTES mask = section_bytes(pmsf, POF_SECTOR_TYPE::CORE, x, y,
                                       cram ? POF_SECTION_TYPE::CRAM_MASK : POF_SECTION_TYPE::ERAM_MASK);
      const BYTES image =
          section_bytes(sof, POF_SECTOR_TYPE::CORE, x, y, cram ? POF_SECTION_TYPE::CRAM : POF_SECTION_TYPE::ERAM);
      EXPECTED_SECTOR frames = cram ? expected_cram(sample.m_cram, mask, image, padded_rows)
                                    : expected_eram(sample.m_eram_spare_rows, mask, image);
      if (!frames.m_frames.empty()) {
        expected.emplace(SECTOR_PLACE(x, y), std::move(frames));
      }
    }
  }
  return expected;
}

// In the plain layout every sector of a thread sends the same whole rows: those from the first row of any to the last
// of any.
void send_whole_rows(std::map<SECTOR_PLACE, EXPECTED_SECTOR>& expected, const std::vector<SECTOR_PLACE>& thread,
                     std::uint32_t row_frames) {
  std::uint32_t first = ~0U;
  std::uint32_t last = 0;
  for (const SECTOR_PLACE& place : thread) {
    first = std::min(first, expected[place].m_frames.front() / row_frames);
    last = std::max(last, expected[place].m_frames.back() / row_frames);
  }
  std::vector<std::uint32_t> rows_frames;
  for (std::uint32_t frame = first * row_frames; frame < (last + 1) * row_frames; ++frame) {
    rows_frames.push_back(frame);
  }
  for (const SECTOR_PLACE& place : thread) {
    expected[place].m_frames = rows_frames;
  }
}

// "1 frame", "2 frames".
std::string counted(std::size_t count, const std::string& noun) {
  return std::to_string(count) + ' ' + noun + (count == 1 ? "" : "s");
}

constexpr std::uint32_t CNOC_SEND_ACTION = 22;
constexpr std::uint32_t SECTOR_GROUP_ACTION = 23;
// Of a packet action: its CNOC header, and its payload after the CNT header.
constexpr std::size_t PACKET_CNOC_BYTE = 16;
constexpr std::size_t PACKET_PAYLOAD_BYTE = 28;

// In the plain layout each CRAM sector's packet comes ahead of the group, thread by thread in the order of its blocks,
// to that sector: the CNT's write, then the rows counted from 1, the column, the count and the operation 0.
void expect_cnt_packets(const BYTES& descriptor, const std::array<std::vector<SECTOR_PLACE>, THREADS>& sectors,
                        const std::map<SECTOR_PLACE, EXPECTED_SECTOR>& expected, std::uint32_t row_frames) {
  std::size_t at = 0;
  const std::string_view words{reinterpret_cast<const char*>(descriptor.data()), descriptor.size()};
  for (const std::vector<SECTOR_PLACE>& thread : sectors) {
    for (const SECTOR_PLACE& place : thread) {
      const std::vector<std::uint32_t>& frames = expected.at(place).m_frames;
      ASSERT_EQ(words_of(descriptor, at, 1), std::vector<std::uint32_t>{CNOC_SEND_ACTION});
      const std::uint32_t cnoc = word_at(words, at + PACKET_CNOC_BYTE);
      EXPECT_EQ(place_of({cnoc >> 20 & 0x3F, cnoc >> 26}), place);
      EXPECT_EQ(
          words_of(descriptor, at + PACKET_PAYLOAD_BYTE, 3),
          (std::vector<std::uint32_t>{
              CRAM_PR_WRITE, (frames.front() / row_frames + 1) | static_cast<std::uint32_t>(frames.size()) << 16, 0}));
      at += word_at(words, at + 4);
    }
  }
  EXPECT_EQ(words_of(descriptor, at, 1), std::vector<std::uint32_t>{SECTOR_GROUP_ACTION}) << "the sector-group action";
}

// The header names the layout and whether library rows are padded; the libraries come to both threads alike, and
// every group is CRAM or ERAM, with the flags of the settings.
void expect_settings(const RECEIVED_STREAM& stream, const PARTIAL_SETTINGS& settings, FBGEN_LAYOUT layout) {
  EXPECT_EQ(
      words_of(stream.m_header, 28, 3),
      (std::vector<std::uint32_t>{settings.m_targeted ? 1U : 0U, 0, layout == FBGEN_LAYOUT::FOUR_CNOC ? 1U : 0U}));
  EXPECT_EQ(stream.m_libraries[0].empty(), !settings.m_predicted);
  EXPECT_EQ(stream.m_libraries[0], stream.m_libraries[1]);
  for (std::size_t k = 0; k < stream.m_groups.size(); ++k) {
    const RECEIVED_GROUP& group = stream.m_groups[k];
    const std::optional<std::size_t> action = sector_group_action(group.m_descriptor);
    ASSERT_TRUE(action);
    const std::vector<std::uint32_t> words = words_of(group.m_descriptor, *action + 12, 2);
    ASSERT_EQ(words.size(), 2U);
    EXPECT_EQ(words[0] & (GROUP_CODEBOOK | GROUP_PREDICTED),
              (settings.m_codebook ? GROUP_CODEBOOK : 0) | (settings.m_predicted ? GROUP_PREDICTED : 0));
    EXPECT_EQ(words[1], k + 1) << "CRAM, then ERAM where the region has any; nothing else";
    for (std::size_t thread = 0; thread < THREADS; ++thread) {
      EXPECT_EQ(group.m_codebooks[thread].empty(), !settings.m_codebook);
    }
  }
}

// What the device knows of the libraries, from the header and the libraries that the stream brought.
PREDICTION_KEY prediction_key(const RECEIVED_STREAM& stream, const PR_SAMPLE& sample, FBGEN_LAYOUT layout,
                              bool targeted) {
  PREDICTION_KEY key{.m_ip_types = sample.m_cram.ip_types,
                     .m_frames_per_row = sample.m_cram.frames_per_row,
                     .m_history = layout == FBGEN_LAYOUT::FOUR_CNOC ? FOUR_CNOC_ROW_HISTORY : PLAIN_ROW_HISTORY,
                     .m_padded_library_rows = targeted,
                     .m_libraries = stream.m_libraries[0],
                     .m_eram_frame_bytes = ERAM_BLOCK_ROWS * ERAM_BLOCK_COLS / 8};
  for (const std::uint32_t type : sample.m_cram.ip_types) {
    key.m_ip_bytes.push_back(SAMPLE_IP_BITS[type] / 8);
  }
  const std::vector<std::uint32_t> offsets = words_of(stream.m_header, 0, key.m_library_offsets.size());
  std::ranges::copy(offsets, key.m_library_offsets.begin());
  return key;
}

// What one memory's group is checked with; the templates and the sectors of its threads are read from the group.
struct MEMORY_CHECK {
  bool m_cram = true;
  FBGEN_LAYOUT m_layout = FBGEN_LAYOUT::PLAIN;
  const PR_SAMPLE* m_sample = nullptr;
  const PARTIAL_SETTINGS* m_settings = nullptr;
  const PREDICTION_KEY* m_prediction = nullptr;
  std::uint32_t m_eram_frames = 0;  // of a sector
  std::array<TEMPLATE_ADDRESSES, THREADS> m_templates;
  std::array<std::vector<SECTOR_PLACE>, THREADS> m_sectors;
};

// What the device received for each sector, each item credited to the sector that its template names.
struct RECEIVED_SECTORS {
  std::map<SECTOR_PLACE, std::vector<BYTES>> m_frames;
  std::map<SECTOR_PLACE, std::vector<SENT_COMMAND>> m_commands;
};

RECEIVED_SECTORS received_sectors(const RECEIVED_GROUP& group, const MEMORY_CHECK& check,
                                  const std::map<SECTOR_PLACE, EXPECTED_SECTOR>& expected) {
  const std::vector<BYTES> threads = split_group_pages(group.m_descriptor, group.m_data);
  EXPECT_EQ(threads.size(), THREADS);
  RECEIVED_SECTORS received;
  for (std::size_t thread = 0; thread < threads.size(); ++thread) {
    if (threads[thread].empty()) {
      continue;
    }
    THREAD_KEY key{.m_cram = check.m_cram,
                   .m_layout = check.m_layout,
                   .m_templates = &check.m_templates[thread],
                   .m_sectors = &check.m_sectors[thread],
                   .m_frame_bytes = expected.begin()->second.m_all.front().size(),
                   .m_codebook = check.m_settings->m_codebook ? &group.m_codebooks[thread] : nullptr,
                   .m_prediction = check.m_settings->m_predicted ? check.m_prediction : nullptr,
                   .m_records = group.m_records[thread],
                   .m_cram_rows = check.m_sample->m_cram.rows,
                   .m_eram_frames = check.m_eram_frames,
                   .m_flush_words = FLUSH_WORDS};
    for (const SECTOR_PLACE& place : check.m_sectors[thread]) {
      key.m_frames_of_block.push_back(expected.at(place).m_frames);
    }
    const std::size_t block_records =
        check.m_cram ? cram_block_records_bytes(check.m_sample->m_cram.ip_types.size(), check.m_sample->m_cram.rows)
                     : eram_block_records_bytes(check.m_eram_frames);
    // Whole pages.
    EXPECT_EQ(
        group.m_records[thread].size(),
        check.m_settings->m_predicted ? cvtl_round_up(check.m_sectors[thread].size() * block_records, BLOCK_BYTES) : 0);
    SENT sent = sent_by(threads[thread], key);
    // Items without a sector have failed the test already.
    for (auto& [block, frames] : sent.m_frames) {
      if (block < check.m_sectors[thread].size()) {
        received.m_frames[check.m_sectors[thread][block]] = std::move(frames);
      }
    }
    for (auto& [block, commands] : sent.m_commands) {
      if (block < check.m_sectors[thread].size()) {
        received.m_commands[check.m_sectors[thread][block]] = std::move(commands);
      }
    }
  }
  return received;
}

void check_memory(const RECEIVED_GROUP& group, MEMORY_CHECK& check, std::map<SECTOR_PLACE, EXPECTED_SECTOR> expected) {
  ASSERT_FALSE(expected.empty());
  check.m_templates = template_addresses(group.m_descriptor);
  check.m_sectors = thread_sectors(check.m_templates);
  for (const std::vector<SECTOR_PLACE>& thread : check.m_sectors) {
    for (const SECTOR_PLACE& place : thread) {
      ASSERT_TRUE(expected.contains(place))
          << "a sector without bits of the region: " << ::testing::PrintToString(place);
    }
  }
  const std::uint32_t row_frames = check.m_cram ? check.m_sample->m_cram.frames_per_row : ERAM_BLOCKS_ACROSS;
  for (const std::vector<SECTOR_PLACE>& thread : check.m_sectors) {
    if (check.m_layout == FBGEN_LAYOUT::PLAIN && !thread.empty()) {
      send_whole_rows(expected, thread, row_frames);
    }
  }
  if (check.m_cram && check.m_layout == FBGEN_LAYOUT::PLAIN) {
    expect_cnt_packets(group.m_descriptor, check.m_sectors, expected, row_frames);
  }
  RECEIVED_SECTORS wanted;
  for (auto& [place, sector] : expected) {
    auto commands = expected_commands(check.m_cram, check.m_layout, row_frames, sector.m_frames);
    if (!commands.empty()) {
      wanted.m_commands[place] = std::move(commands);
    }
    sector.m_frames = sent_order(check.m_cram, check.m_layout, row_frames, sector.m_frames);
    for (const std::uint32_t frame : sector.m_frames) {
      wanted.m_frames[place].push_back(sector.m_all[frame]);
    }
  }
  const RECEIVED_SECTORS received = received_sectors(group, check, expected);
  EXPECT_EQ(received.m_frames, wanted.m_frames);
  EXPECT_EQ(received.m_commands, wanted.m_commands);
}

void PartialBitstream::check_partial_bitstream(const std::string& name, const PR_SAMPLE& sample, std::size_t memories,
                                               const PARTIAL_SETTINGS& settings) {
  const FBGEN_LAYOUT layout = &sample == &BK6_PR ? FBGEN_LAYOUT::FOUR_CNOC : FBGEN_LAYOUT::PLAIN;
  std::unique_ptr<POF_IPROTOBUF> sof_format;
  std::unique_ptr<POF_IPROTOBUF> pmsf_format;
  const std::unique_ptr<POF_ISECTORS> sof = read_container(sof_of(name), sample.m_part, POF_FILE_KIND::SOF, sof_format);
  const std::unique_ptr<POF_ISECTORS> pmsf =
      read_container(pmsf_of(name), sample.m_part, POF_FILE_KIND::PMSF, pmsf_format);
  std::string region_line;
  const RECEIVED_STREAM stream = partial_stream(name, settings.m_options, region_line);
  ASSERT_EQ(stream.m_groups.size(), memories) << "CRAM, then ERAM where the region has any; nothing else";
  ASSERT_NO_FATAL_FAILURE(expect_settings(stream, settings, layout));
  const PREDICTION_KEY prediction = prediction_key(stream, sample, layout, settings.m_targeted);
  // The summary counts the frames that hold the region's bits, before any are widened to rows, and their sectors.
  std::set<SECTOR_PLACE> region_sectors;
  std::size_t region_frames = 0;

  for (std::size_t memory = 0; memory < memories; ++memory) {
    const bool cram = memory == 0;
    SCOPED_TRACE(cram ? "CRAM" : "ERAM");
    std::map<SECTOR_PLACE, EXPECTED_SECTOR> expected = expected_sectors(*sof, *pmsf, sample, cram, settings.m_targeted);
    for (const auto& [place, sector] : expected) {
      region_sectors.insert(place);
      region_frames += sector.m_frames.size();
    }
    MEMORY_CHECK check{.m_cram = cram,
                       .m_layout = layout,
                       .m_sample = &sample,
                       .m_settings = &settings,
                       .m_prediction = &prediction,
                       .m_eram_frames = static_cast<std::uint32_t>(
                           ERAM_BLOCKS_ACROSS * (ERAM_ALL_BLOCK_ROWS - sample.m_eram_spare_rows.size()))};
    ASSERT_NO_FATAL_FAILURE(check_memory(stream.m_groups[memory], check, std::move(expected)));
  }
  EXPECT_EQ(region_line, pmsf_of(name) + ": region blinky, " + counted(region_frames, "frame") +
                             " of CRAM and ERAM in " + counted(region_sectors.size(), "sector"));
}

TEST_F(PartialBitstream, HoldsExactlyTheFramesOfTheRegionWithTheirCommands) {
  sample_use_devices(sample_devices_directory());
  const std::tuple<const char*, const PR_SAMPLE*, std::size_t> cases[]{{"blink", &OV7_PR, 1},
                                                                       {"ram", &OV7_PR, 2},
                                                                       {"two_sectors", &OV7_PR, 2},
                                                                       {"brismark_ram", &BK6_PR, 2},
                                                                       {"brismark_two_sectors", &BK6_PR, 2}};
  for (const PARTIAL_SETTINGS& settings : PARTIAL_SETTINGS_CASES) {
    SCOPED_TRACE(::testing::PrintToString(settings.m_options));
    for (const auto& [name, sample, memories] : cases) {
      SCOPED_TRACE(name);
      ASSERT_NO_FATAL_FAILURE(check_partial_bitstream(name, *sample, memories, settings));
    }
  }
}

// A persona of the region "blinky" whose rows make row history win, in the CRAM of sector (1, 0) and its ERAM: in CRAM
// row 1 each frame that row history predicts repeats the frame that it is predicted from with a bit flipped, and ERAM
// frame 2 repeats frame 1 so. The region holds one CRAM frame that row history predicts, but not the frame before it at
// the history's distance (frame 59 and not 41 in the four-CNOC layout), and ERAM frame 2 but not 1. What is alike
// makes the libraries, and the CRAM takes two for each type: all rows of sector (0, 0), which the region holds by its
// first frame; CRAM rows 0 and 2 of sector (1, 0); and ERAM frames 0 and 3.
class ROW_HISTORY_PERSONA {
 public:
  explicit ROW_HISTORY_PERSONA(const PR_SAMPLE& sample)
      : m_sample(sample),
        m_history(&sample == &BK6_PR ? FOUR_CNOC_ROW_HISTORY : PLAIN_ROW_HISTORY),
        m_sof_frames(sample.m_cram.frame_map()) {}

  void write(const std::string& from, const std::string& to) {
    std::unique_ptr<POF_IPROTOBUF> sof_format;
    std::unique_ptr<POF_IPROTOBUF> pmsf_format;
    const std::unique_ptr<POF_ISECTORS> sof =
        read_container(from + "/top.sof", m_sample.m_part, POF_FILE_KIND::SOF, sof_format);
    const std::unique_ptr<POF_ISECTORS> pmsf =
        read_container(from + "/blinky.pmsf", m_sample.m_part, POF_FILE_KIND::PMSF, pmsf_format);
    for (int index = 0; index < pmsf->get_n_sectors(); ++index) {
      for (const POF_SECTION_TYPE type : {POF_SECTION_TYPE::CRAM_MASK, POF_SECTION_TYPE::ERAM_MASK}) {
        if (POF_ISECTION* mask = pmsf->get_sector(index).get_section(type); mask != nullptr) {
          std::ranges::fill(mask->bytes(), 0);
        }
      }
    }
    const auto section = [](POF_ISECTORS& sectors, int x, POF_SECTION_TYPE type) {
      POF_ISECTIONS* sector = sectors.get_sector(POF_SECTOR_TYPE::CORE, x, 0, POF_NO_FENRA_TYPE);
      POF_ISECTION* found = sector != nullptr ? sector->get_section(type) : nullptr;
      EXPECT_NE(found, nullptr) << "no section " << static_cast<int>(type) << " in sector (" << x << ", 0)";
      if (found != nullptr) {
        std::ranges::fill(found->bytes(), 0);
      }
      return found;
    };
    POF_ISECTION* libraries = section(*sof, 0, POF_SECTION_TYPE::CRAM);
    POF_ISECTION* libraries_mask = section(*pmsf, 0, POF_SECTION_TYPE::CRAM_MASK);
    POF_ISECTION* cram = section(*sof, 1, POF_SECTION_TYPE::CRAM);
    POF_ISECTION* cram_mask = section(*pmsf, 1, POF_SECTION_TYPE::CRAM_MASK);
    POF_ISECTION* eram = section(*sof, 1, POF_SECTION_TYPE::ERAM);
    POF_ISECTION* eram_mask = section(*pmsf, 1, POF_SECTION_TYPE::ERAM_MASK);
    ASSERT_TRUE(libraries && libraries_mask && cram && cram_mask && eram && eram_mask);
    write_libraries(*libraries, *libraries_mask);
    write_cram(*cram, *cram_mask);
    write_eram(*eram, *eram_mask);
    ASSERT_NO_FATAL_FAILURE(keep_sof_bits_under_masks(*pmsf, *sof));
    FIO_FILE_SYSTEM::mkdir(to);
    for (const auto& [file, sectors] : {std::pair{"/top.sof", sof.get()}, {"/blinky.pmsf", pmsf.get()}}) {
      std::ofstream out(to + file, std::ios::binary);
      const std::unique_ptr<POF_IOUTPUT_TRANSPORT> transport(pof_get_transport_factory()->create_output_transport(out));
      ASSERT_TRUE(pof_get_io_factory()->write(*transport, *sectors, nullptr)) << to << file;
    }
  }

 private:
  static constexpr std::uint32_t HISTORY_ROW = 1;
  static constexpr std::array ALIKE_ROWS{0U, 2U};
  static constexpr std::uint32_t COPIED_ERAM_FRAME = 1;
  static constexpr std::array ALIKE_ERAM_FRAMES{0U, 3U};

  std::uint64_t first_bit(std::uint32_t frame) const {
    return std::uint64_t{m_sof_frames.at(frame)} * m_sample.m_cram.frame_bits();
  }

  // Random bits in the IPs of the types that have libraries, and none elsewhere.
  void fill_ips(POF_ISECTION& image, std::uint32_t frame) {
    std::uint64_t bit = first_bit(frame);
    for (const std::uint32_t type : m_sample.m_cram.ip_types) {
      for (std::uint32_t k = 0; k < SAMPLE_IP_BITS[type]; ++k, ++bit) {
        cvtl_set_bit(image.get_data(), bit, type < LIBRARY_AREAS && random_bit());
      }
    }
  }

  void copy_frame(POF_ISECTION& image, std::uint32_t from, std::uint32_t to) const {
    for (std::uint32_t bit = 0; bit < m_sample.m_cram.frame_bits(); ++bit) {
      cvtl_set_bit(image.get_data(), first_bit(to) + bit, cvtl_get_bit(image.get_data(), first_bit(from) + bit));
    }
  }

  void write_libraries(POF_ISECTION& image, POF_ISECTION& mask) {
    const std::uint32_t across = m_sample.m_cram.frames_per_row;
    for (std::uint32_t frame = 0; frame < m_sof_frames.size(); ++frame) {
      if (frame < across) {
        fill_ips(image, frame);
      } else {
        copy_frame(image, frame % across, frame);
      }
    }
    cvtl_set_bit(mask.get_data(), first_bit(0), true);
  }

  void write_cram(POF_ISECTION& image, POF_ISECTION& mask) {
    const std::uint32_t across = m_sample.m_cram.frames_per_row;
    std::optional<std::uint32_t> predicted;
    for (std::uint32_t in_row = 0; in_row < across; ++in_row) {
      const std::uint32_t frame = HISTORY_ROW * across + in_row;
      if (!m_history.is_predicted(in_row)) {
        fill_ips(image, frame);
        continue;
      }
      copy_frame(image, frame - m_history.distance, frame);
      const std::uint64_t flipped = first_bit(frame) + in_row % SAMPLE_IP_BITS[m_sample.m_cram.ip_types.front()];
      cvtl_set_bit(image.get_data(), flipped, !cvtl_get_bit(image.get_data(), flipped));
      predicted = predicted.value_or(frame + 1);
    }
    ASSERT_TRUE(predicted.has_value());
    for (std::uint32_t in_row = 0; in_row < across; ++in_row) {
      fill_ips(image, ALIKE_ROWS.front() * across + in_row);
      copy_frame(image, ALIKE_ROWS.front() * across + in_row, ALIKE_ROWS.back() * across + in_row);
    }
    cvtl_set_bit(mask.get_data(), first_bit(*predicted), true);
  }

  // ERAM frame f is memory block f mod 2 across, in the block row f / 2 among those that are not spare.
  void write_eram(POF_ISECTION& image, POF_ISECTION& mask) {
    constexpr std::uint32_t COLS = ERAM_BLOCKS_ACROSS * ERAM_BLOCK_COLS;
    std::vector<std::uint32_t> block_rows;
    for (std::uint32_t row = 0; row < ERAM_ALL_BLOCK_ROWS; ++row) {
      if (std::ranges::count(m_sample.m_eram_spare_rows, row) == 0) {
        block_rows.push_back(row);
      }
    }
    const auto bit_of = [&](std::uint32_t frame, std::uint32_t k) {
      const std::uint32_t row = block_rows.at(frame / ERAM_BLOCKS_ACROSS) * ERAM_BLOCK_ROWS + k / ERAM_BLOCK_COLS;
      return std::uint64_t{row} * COLS + frame % ERAM_BLOCKS_ACROSS * ERAM_BLOCK_COLS + k % ERAM_BLOCK_COLS;
    };
    const auto copy = [&](std::uint32_t from, std::uint32_t to) {
      for (std::uint32_t k = 0; k < ERAM_BLOCK_ROWS * ERAM_BLOCK_COLS; ++k) {
        cvtl_set_bit(image.get_data(), bit_of(to, k), cvtl_get_bit(image.get_data(), bit_of(from, k)));
      }
    };
    for (const std::uint32_t frame : {ALIKE_ERAM_FRAMES.front(), COPIED_ERAM_FRAME}) {
      for (std::uint32_t k = 0; k < ERAM_BLOCK_ROWS * ERAM_BLOCK_COLS; ++k) {
        cvtl_set_bit(image.get_data(), bit_of(frame, k), random_bit());
      }
    }
    const std::uint32_t predicted = COPIED_ERAM_FRAME + 1;
    copy(ALIKE_ERAM_FRAMES.front(), ALIKE_ERAM_FRAMES.back());
    copy(COPIED_ERAM_FRAME, predicted);
    cvtl_set_bit(image.get_data(), bit_of(predicted, 0), !cvtl_get_bit(image.get_data(), bit_of(predicted, 0)));
    cvtl_set_bit(mask.get_data(), bit_of(predicted, 0), true);
  }

  bool random_bit() {
    m_state ^= m_state << 13;
    m_state ^= m_state >> 7;
    m_state ^= m_state << 17;
    return (m_state & 1) != 0;
  }

  const PR_SAMPLE& m_sample;
  ROW_HISTORY m_history;
  std::vector<std::uint32_t> m_sof_frames;
  std::uint64_t m_state = 0x9E3779B97F4A7C15;
};

// A partial bitstream rebuilds every frame that it sends from itself alone, under every prediction: none is predicted
// from a frame that it does not send.
TEST_F(PartialBitstream, RebuildsEachFrameFromItsOwnFramesWhereRowHistoryWouldReachOthers) {
  for (const auto& [from, sample] : {std::pair{"ram", &OV7_PR}, {"brismark_ram", &BK6_PR}}) {
    const std::string name = std::string(from) + "_row_history";
    ASSERT_NO_FATAL_FAILURE(ROW_HISTORY_PERSONA(*sample).write(s_folder->path(from), s_folder->path(name)));
    for (const PARTIAL_SETTINGS& settings : PARTIAL_SETTINGS_CASES) {
      SCOPED_TRACE(name + ' ' + ::testing::PrintToString(settings.m_options));
      EXPECT_NO_FATAL_FAILURE(check_partial_bitstream(name, *sample, 2, settings));
    }
  }
}

// The example's three CRAM sectors, each credited with the items of the template that it takes, receive every frame
// of their SOF's CRAM, under each prediction: targeted prediction flags its templates with a bit of the slot.
TEST_F(CorvaneConvert, EachCramSectorOfTheStreamReceivesAllItsFrames) {
  sample_use_devices(sample_devices_directory());
  std::unique_ptr<POF_IPROTOBUF> format;
  const std::unique_ptr<POF_ISECTORS> sof = read_container(example_sof(), OV7_PR.m_part, POF_FILE_KIND::SOF, format);
  for (const PARTIAL_SETTINGS& settings : PARTIAL_SETTINGS_CASES) {
    SCOPED_TRACE(::testing::PrintToString(settings.m_options));
    const PROGRAM_RESULT result = convert(example_sof(), settings.m_options);
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string file = read_file(m_output);
    const RECEIVED_STREAM stream = received_stream(
        m_output, ZIZ_COMMON::get_block_sha(reinterpret_cast<const std::uint8_t*>(file.data()), BLOCK_BYTES, 32));
    ASSERT_FALSE(stream.m_groups.empty());
    const PREDICTION_KEY prediction = prediction_key(stream, OV7_PR, FBGEN_LAYOUT::PLAIN, settings.m_targeted);
    std::map<SECTOR_PLACE, EXPECTED_SECTOR> expected;
    RECEIVED_SECTORS wanted;
    for (const SECTOR_PLACE& place : {SECTOR_PLACE{0, 0}, {0, 1}, {1, 0}}) {
      const auto [x, y] = place;
      const BYTES image =
          section_bytes(*sof, POF_SECTOR_TYPE::CORE, static_cast<int>(x), static_cast<int>(y), POF_SECTION_TYPE::CRAM);
      const BYTES whole(image.size(), 0xFF);
      const EXPECTED_SECTOR& sector =
          expected.emplace(place, expected_cram(OV7_PR.m_cram, whole, image, settings.m_targeted)).first->second;
      ASSERT_EQ(sector.m_frames.size(), sector.m_all.size());
      wanted.m_frames[place] = sector.m_all;
    }
    MEMORY_CHECK check{.m_sample = &OV7_PR, .m_settings = &settings, .m_prediction = &prediction};
    const RECEIVED_GROUP& group = stream.m_groups.front();
    check.m_templates = template_addresses(group.m_descriptor);
    check.m_sectors = thread_sectors(check.m_templates);
    const RECEIVED_SECTORS received = received_sectors(group, check, expected);
    EXPECT_EQ(received.m_frames, wanted.m_frames);
    EXPECT_TRUE(received.m_commands.empty());
  }
}

// Clears a region's CRAM and ERAM masks and sets every bit of their spare rows: the frames of the spare CRAM rows and
// the rows of the spare block rows of memory blocks, in each core sector that has the mask. Writes it to `to`.
void write_spare_rows_region(const std::string& sof_path, const std::string& from, const std::string& to) {
  std::unique_ptr<POF_IPROTOBUF> format;
  const std::unique_ptr<POF_ISECTORS> region = read_container(from, OV7_PR.m_part, POF_FILE_KIND::PMSF, format);
  std::unique_ptr<POF_IPROTOBUF> sof_format;
  const std::unique_ptr<POF_ISECTORS> sof = read_container(sof_path, OV7_PR.m_part, POF_FILE_KIND::SOF, sof_format);
  const SAMPLE_CRAM_GEOMETRY& cram = OV7_PR.m_cram;
  const std::uint64_t cram_row_bits = std::uint64_t{cram.frames_per_row} * cram.frame_bits();
  const std::uint64_t eram_row_bits = std::uint64_t{ERAM_BLOCK_ROWS} * ERAM_BLOCKS_ACROSS * ERAM_BLOCK_COLS;
  const auto set_rows = [](POF_ISECTION& mask, const std::vector<std::uint32_t>& rows, std::uint64_t row_bits,
                           std::uint64_t all_rows) {
    EXPECT_EQ(mask.get_type().get_num_bits(), all_rows * row_bits);
    std::ranges::fill(mask.bytes(), 0);
    for (const std::uint32_t row : rows) {
      for (std::uint64_t bit = row * row_bits; bit < (row + 1) * row_bits; ++bit) {
        cvtl_set_bit(mask.get_data(), bit, true);
      }
    }
  };
  int cram_masks = 0;
  int eram_masks = 0;
  for (int index = 0; index < region->get_n_sectors(); ++index) {
    POF_ISECTIONS& sector = region->get_sector(index);
    if (sector.get_type().get_id().get_type() != POF_SECTOR_TYPE::CORE) {
      continue;
    }
    if (POF_ISECTION* mask = sector.get_section(POF_SECTION_TYPE::CRAM_MASK); mask != nullptr) {
      set_rows(*mask, cram.spare_rows, cram_row_bits, cram.rows + cram.spare_rows.size());
      ++cram_masks;
    }
    if (POF_ISECTION* mask = sector.get_section(POF_SECTION_TYPE::ERAM_MASK); mask != nullptr) {
      set_rows(*mask, OV7_PR.m_eram_spare_rows, eram_row_bits, ERAM_ALL_BLOCK_ROWS);
      ++eram_masks;
    }
  }
  EXPECT_GT(cram_masks, 0);
  EXPECT_GT(eram_masks, 0);
  ASSERT_NO_FATAL_FAILURE(keep_sof_bits_under_masks(*region, *sof));
  write_container(*region, to);
}

// The PMSF with its CORE sector (0, 0) changed by `edit`.
void write_edited_region(const std::string& from, const std::string& to,
                         const std::function<void(POF_ISECTIONS&)>& edit) {
  std::unique_ptr<POF_IPROTOBUF> format;
  const std::unique_ptr<POF_ISECTORS> region = read_container(from, OV7_PR.m_part, POF_FILE_KIND::PMSF, format);
  POF_ISECTIONS* sector = nullptr;
  for (int index = 0; index < region->get_n_sectors(); ++index) {
    const POF_ITYPE_SECTOR_ID& id = region->get_sector(index).get_type().get_id();
    if (id.get_type() == POF_SECTOR_TYPE::CORE && id.get_x0() == 0 && id.get_x1() == 0) {
      sector = &region->get_sector(index);
    }
  }
  ASSERT_NE(sector, nullptr);
  ASSERT_NE(sector->get_section(POF_SECTION_TYPE::CRAM_MASK), nullptr);
  ASSERT_NE(sector->get_section(POF_SECTION_TYPE::ERAM_MASK), nullptr);
  ASSERT_NO_FATAL_FAILURE(edit(*sector));
  write_container(*region, to);
}

// The PMSF with the SOF's bits under its masks, as the assembly of the SOF would have written it.
void write_region_of_sof(const std::string& sof_path, const std::string& from, const std::string& to) {
  std::unique_ptr<POF_IPROTOBUF> format;
  const std::unique_ptr<POF_ISECTORS> region = read_container(from, OV7_PR.m_part, POF_FILE_KIND::PMSF, format);
  std::unique_ptr<POF_IPROTOBUF> sof_format;
  const std::unique_ptr<POF_ISECTORS> sof = read_container(sof_path, OV7_PR.m_part, POF_FILE_KIND::SOF, sof_format);
  ASSERT_NO_FATAL_FAILURE(keep_sof_bits_under_masks(*region, *sof));
  write_container(*region, to);
}

// The SOF with its CORE sector (0, 0) marked absent, as a SOF of a part without that sector would have it.
void write_without_first_sector(const std::string& from, const std::string& to) {
  std::unique_ptr<POF_IPROTOBUF> format;
  const std::unique_ptr<POF_ISECTORS> sof = read_container(from, OV7_PR.m_part, POF_FILE_KIND::SOF, format);
  EXPECT_TRUE(sof->mark_unused_location(POF_SECTOR_TYPE::CORE, 0, 0));
  write_container(*sof, to);
}

// The part's name as a file's header stores it.
std::string stored_part(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  const std::unique_ptr<POF_IINPUT_TRANSPORT> transport(pof_get_transport_factory()->create_input_transport(file));
  POF_PROGRAMMING_OBJECT header;
  EXPECT_TRUE(pof_get_io_factory()->read(*transport, header)) << path;
  return header.part_name;
}

// A partial bitstream sends the region's CRAM and ERAM alone: a device whose sectors download firmware gives the
// same bytes.
TEST_F(PartialBitstream, SendsNoFirmware) {
  const std::string devices = m_folder.path("devices");
  ASSERT_NO_FATAL_FAILURE(write_firmware_devices(devices, sample_firmware()));
  std::string bytes[2];
  for (const bool firmware : {false, true}) {
    ARGUMENTS options{"--region", pmsf_of("blink")};
    if (firmware) {
      options.insert(options.end(), {"--devices", devices});
    }
    const PROGRAM_RESULT result = convert(sof_of("blink"), options);
    ASSERT_EQ(result.status, 0) << result.err;
    bytes[firmware ? 1 : 0] = read_file(m_output);
  }
  EXPECT_FALSE(bytes[0].empty());
  EXPECT_EQ(bytes[0], bytes[1]);
}

// A part is the same by every name and in every case that the catalogue gives it. Files keep the name that their
// design wrote, so the region of a PMSF that names the part otherwise than its SOF is the one that the same names give.
TEST_F(PartialBitstream, TakesAPmsfThatNamesThePartOtherwise) {
  EXPECT_EQ(stored_part(pmsf_of("lower")), "ov7a1");
  EXPECT_EQ(stored_part(sof_of("blink")), "OV7A1");
  EXPECT_EQ(stored_part(pmsf_of("b2")), "OV7-B2");
  EXPECT_EQ(stored_part(sof_of("b2_debug_name")), "OV7B2");
  for (const auto& [sof, named_otherwise, named_alike] : {std::tuple{"blink", "lower", "blink"},
                                                          {"lower", "blink", "lower"},
                                                          {"b2_debug_name", "b2", "b2_debug_name"},
                                                          {"b2", "b2_debug_name", "b2"}}) {
    std::string bytes[2];
    for (const int named : {0, 1}) {
      const PROGRAM_RESULT result =
          convert(sof_of(sof), {"--region", pmsf_of(named == 0 ? named_otherwise : named_alike)});
      EXPECT_EQ(result.status, 0) << sof << ' ' << named_otherwise << result.err;
      bytes[named] = read_file(m_output);
    }
    EXPECT_FALSE(bytes[1].empty()) << sof;
    EXPECT_EQ(bytes[0], bytes[1]) << sof << " with the region of " << named_otherwise;
  }
}

// Each refused mask file is one error that names it, and no output.
TEST_F(PartialBitstream, RefusesAMaskFileThatIsNoRegionOfTheSof) {
  const std::string pmsf = read_file(pmsf_of("blink"));
  std::string flipped = pmsf;
  flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 0x10);
  // The region of the static partition holds no CRAM or ERAM of its own: a base revision without "blinky".
  std::string empty_design = read_file(source_path("examples/pr/base.design"));
  const std::string blinky_block = "block: \"x0y0_lab1\" ";
  empty_design.replace(empty_design.find(blinky_block), blinky_block.size(), "");
  FIO_FILE_SYSTEM::mkdir(m_folder.path("empty"));
  ASSERT_EQ(
      run_host("corvane_asm", {m_folder.write("empty.design", empty_design), "-o", m_folder.path("empty/top.sof")})
          .status,
      0);
  const std::string maudric = m_folder.path("maudric.sof");
  ASSERT_EQ(run_host("corvane_asm", {m_folder.write("maudric.design", "part: 'MD2A1'"), "-o", maudric}).status, 0);
  FIO_FILE_SYSTEM::mkdir(m_folder.path("asd"));
  ASSERT_EQ(run_host("corvane_asm", {source_path("examples/asd.design"), "-o", m_folder.path("asd/top.sof")}).status,
            0);
  // A Velshar SOF, of the first generation, and its sensitivity map.
  FIO_FILE_SYSTEM::mkdir(m_folder.path("velshar"));
  const std::string velshar_asd =
      read_file(source_path("examples/velshar.design")) +
      R"(asd { partition { name: "root" block: "lab0" } partition { name: "3" block: "lab0" } })";
  ASSERT_EQ(
      run_host("corvane_asm", {m_folder.write("velshar.design", velshar_asd), "-o", m_folder.path("velshar/top.sof")})
          .status,
      0);
  const std::string spare_rows = m_folder.path("spare_rows.pmsf");
  ASSERT_NO_FATAL_FAILURE(write_spare_rows_region(sof_of("blink"), pmsf_of("blink"), spare_rows));
  const std::string without_sector = m_folder.path("without_sector.sof");
  ASSERT_NO_FATAL_FAILURE(write_without_first_sector(sof_of("blink"), without_sector));
  // A bit of the region's CRAM where its mask has none, which no assembly writes.
  const std::string outside_mask = m_folder.path("outside_mask.pmsf");
  ASSERT_NO_FATAL_FAILURE(write_edited_region(pmsf_of("blink"), outside_mask, [](POF_ISECTIONS& sector) {
    const std::span<std::uint8_t> mask = sector.get_section(POF_SECTION_TYPE::CRAM_MASK)->bytes();
    const auto at = static_cast<std::size_t>(std::ranges::find(mask, 0) - mask.begin());
    ASSERT_LT(at, mask.size());
    sector.get_section(POF_SECTION_TYPE::CRAM)->bytes()[at] = 1;
  }));

  const std::string unprintable_part = m_folder.path("unprintable_part.pmsf");
  {
    std::unique_ptr<POF_IPROTOBUF> format;
    const std::unique_ptr<POF_ISECTORS> region =
        read_container(pmsf_of("blink"), OV7_PR.m_part, POF_FILE_KIND::PMSF, format);
    region->set_device("OV7\nError: A1");
    write_container(*region, unprintable_part);
  }

  // An empty path is a bad command line (status 2); every other case an error (status 1).
  struct CASE {
    std::string sof;
    std::string region;
    std::string error;
    int status = 1;
  };
  const CASE cases[]{
      {sof_of("blink"), "", "--region: the path of a PMSF is empty", 2},
      {sof_of("blink"), m_folder.path("missing.pmsf"), "missing.pmsf: cannot open the file: No such file or directory"},
      {sof_of("blink"), m_folder.write("cut.pmsf", pmsf.substr(0, pmsf.size() / 2)), "cut.pmsf"},
      {sof_of("blink"), m_folder.write("flipped.pmsf", flipped), "flipped.pmsf"},
      {sof_of("blink"), sof_of("blink"), "is a SOF, not the PMSF of a region"},
      {sof_of("blink"), s_folder->path("blink/top.static.msf"), "is an MSF, not the PMSF of a region"},
      {sof_of("blink"), m_folder.path("asd/top.smh"), "is an SMH, not the PMSF of a region"},
      {brismark_sof(), pmsf_of("blink"), "is of the part OV7A1, but the SOF is of BK6A1"},
      // Another part of the same device, and another name of the part of another device.
      {sof_of("blink"), pmsf_of("b2"), "The PMSF " + pmsf_of("b2") + " is of the part OV7-B2, but the SOF is of OV7A1"},
      {brismark_sof(), pmsf_of("lower"), "is of the part ov7a1, but the SOF is of BK6A1"},
      {sof_of("blink"), unprintable_part, "is of the part OV7\\x0aError: A1, but the SOF is of OV7A1"},
      {m_folder.path("empty/top.sof"), m_folder.path("empty/blinky.pmsf"), "has no bit of CRAM or ERAM"},
      {sof_of("blink"), spare_rows,
       "The region blinky of " + spare_rows + " has bits of CRAM and ERAM only in spare rows, which send no frame"},
      {maudric, pmsf_of("blink"), "Partial bitstreams need a sectored device"},
      {sof_of("blink"), m_folder.path("velshar/top.smh"), "is an SMH, not the PMSF of a region"},
      // What no PMSF could mend comes first.
      {m_folder.path("velshar/top.sof"), pmsf_of("blink"),
       "Partial bitstreams need a sectored device, and the parameter files of vs4 have no sector array; the PMSF " +
           pmsf_of("blink") + " is besides of the part OV7A1, not of the SOF's VS4A1"},
      {without_sector, pmsf_of("blink"),
       "The SOF " + without_sector + " has no CORE sector (0, 0), where the region blinky of " + pmsf_of("blink") +
           " has bits of CRAM"},
      {sof_of("blink"), outside_mask,
       "The PMSF " + outside_mask +
           " is damaged: its region blinky has bits of CRAM outside its mask in CORE sector "
           "(0, 0)"},
  };
  // Without a file at the output, and over an earlier one, which must stay as it was.
  const std::string earlier = "an earlier bitstream";
  for (const bool over_earlier : {false, true}) {
    for (const CASE& refused : cases) {
      if (over_earlier) {
        m_folder.write("example.rbf", earlier);
      }
      const std::map<std::string, std::string> before = files_under(m_folder.path());
      const PROGRAM_RESULT result = convert(refused.sof, {"--region", refused.region});
      EXPECT_TRUE(files_under(m_folder.path()) == before) << refused.error;
      EXPECT_EQ(result.status, refused.status) << refused.error;
      EXPECT_EQ(result.out, "") << refused.error;
      if (refused.status == 1) {
        EXPECT_THAT(lines_of(result.err), ElementsAre(AllOf(StartsWith("Error: "), HasSubstr(refused.error))));
      } else {
        EXPECT_THAT(lines_of(result.err), ElementsAre(HasSubstr(refused.error), HasSubstr("--help")));
      }
      if (over_earlier) {
        EXPECT_EQ(read_file(m_output), earlier) << refused.error;
      } else {
        EXPECT_FALSE(std::filesystem::exists(m_output)) << refused.error;
      }
    }
  }
}

// A SOF carries no identity of its revision, so a persona's SOF edited with Tcl since its assembly and another
// revision's SOF differ from the PMSF alike. Each memory of a sector where they differ is one warning that counts the
// bits, and the bitstream is the one that a PMSF with the SOF's own bits gives.
TEST_F(PartialBitstream, WarnsWhereThePmsfHoldsOtherBitsThanTheSofAndSendsTheSofs) {
  // The Tcl package's edit of the persona prints each attribute's bits before and after.
  const std::string edited = m_folder.path("edited.sof");
  const std::string script = m_folder.write("edit.tcl", R"(lassign $argv input output
set image [open_sof $input]
foreach {attribute value} {mode NORMAL lut_mask 0001011100010111} {
  set before [get_attribute_in_binary $image x0y0_lab1 $attribute]
  set_attribute $image x0y0_lab1 $attribute $value
  puts "$before [get_attribute_in_binary $image x0y0_lab1 $attribute]"
}
write_sof $image $output
)");
  const PROGRAM_RESULT edit = run_host("corvane_asm", {"--script", script, sof_of("blink"), edited});
  ASSERT_EQ(edit.status, 0) << edit.err;
  std::uint64_t edited_bits = 0;
  for (const std::string& line : lines_of(edit.out)) {
    const std::size_t space = line.find(' ');
    ASSERT_EQ(2 * space + 1, line.size()) << line;
    for (std::size_t k = 0; k < space; ++k) {
      edited_bits += line[k] != line[space + 1 + k] ? 1 : 0;
    }
  }
  ASSERT_GT(edited_bits, 0U);
  // The persona's region with one bit of ERAM as well, which the PMSF holds opposite to the SOF's: the region's CRAM
  // agrees, so only its ERAM can tell.
  std::unique_ptr<POF_IPROTOBUF> format;
  const BYTES sof_eram = section_bytes(*read_container(sof_of("blink"), OV7_PR.m_part, POF_FILE_KIND::SOF, format),
                                       POF_SECTOR_TYPE::CORE, 0, 0, POF_SECTION_TYPE::ERAM);
  const std::string eram_bit = m_folder.path("eram_bit.pmsf");
  ASSERT_NO_FATAL_FAILURE(write_edited_region(pmsf_of("blink"), eram_bit, [&](POF_ISECTIONS& sector) {
    POF_ISECTION* eram = sector.get_section(POF_SECTION_TYPE::ERAM);
    ASSERT_NE(eram, nullptr);
    ASSERT_EQ(eram->bytes().size(), sof_eram.size());
    const std::size_t bit = static_cast<std::size_t>(eram->get_type().get_num_bits()) / 2;
    cvtl_set_bit(sector.get_section(POF_SECTION_TYPE::ERAM_MASK)->get_data(), bit, true);
    cvtl_set_bit(eram->get_data(), bit, !cvtl_get_bit(sof_eram.data(), bit));
  }));

  struct CASE {
    std::string sof;
    std::string pmsf;
    const char* memory;
    std::uint64_t bits;
  };
  // The base revision's truth table of x0y0_lab1 is the persona's with every one of its 16 bits inverted.
  const CASE cases[]{
      {edited, pmsf_of("blink"), "CRAM", edited_bits},
      {sof_of("base"), pmsf_of("blink"), "CRAM", 16},
      {sof_of("blink"), pmsf_of("base"), "CRAM", 16},
      {sof_of("blink"), eram_bit, "ERAM", 1},
  };
  const std::string agreeing = m_folder.path("agreeing.pmsf");
  for (const CASE& differing : cases) {
    const PROGRAM_RESULT result = convert(differing.sof, {"--region", differing.pmsf});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_THAT(lines_of(result.err),
                ElementsAre("Warning: The SOF " + differing.sof + " differs from the region blinky of " +
                            differing.pmsf + " in " + counted(differing.bits, "bit") + " of " + differing.memory +
                            " in CORE sector (0, 0): the SOF was edited since, or is of another revision, and the "
                            "bitstream holds its bits"));
    const std::string stream = read_file(m_output);
    ASSERT_NO_FATAL_FAILURE(write_region_of_sof(differing.sof, differing.pmsf, agreeing));
    const PROGRAM_RESULT with_sofs_bits = convert(differing.sof, {"--region", agreeing});
    ASSERT_EQ(with_sofs_bits.status, 0) << with_sofs_bits.err;
    EXPECT_EQ(with_sofs_bits.err, "");
    EXPECT_TRUE(read_file(m_output) == stream) << differing.pmsf;
  }
}

// The output is compared with the inputs as files, so that no other spelling of an input's path gets past; and it
// must have a folder to go into. Each refusal comes before any work and leaves every file as it was.
TEST_F(PartialBitstream, RefusesAnOutputThatIsAnInputOrHasNoFolder) {
  const std::string sof = m_folder.write("r6.sof", read_file(sof_of("blink")));
  const std::string pmsf = m_folder.write("blinky.pmsf", read_file(pmsf_of("blink")));
  const std::string ini = m_folder.write("settings.ini", "");
  std::filesystem::create_symlink("r6.sof", m_folder.path("link.sof"));
  std::filesystem::create_hard_link(sof, m_folder.path("hard.sof"));
  // The device files that the conversion reads are its inputs too.
  const std::string devices = m_folder.path("devs");
  std::filesystem::copy(sample_devices_directory(), devices, std::filesystem::copy_options::recursive);
  const auto device_file = [&](const std::string& name) {
    return ARGUMENTS{sof, "--devices", devices, "--region", pmsf, "-o", devices + '/' + name};
  };
  const auto over_device_file = [&](const std::string& name) {
    return "Cannot write the bitstream to " + devices + '/' + name + ": it is the same file as the input " + devices +
           '/' + name + ", which writing it would destroy";
  };
  const std::string region = "--region";
  std::filesystem::create_symlink(m_folder.path("no/such.rbf"), m_folder.path("dangling.rbf"));
  // A sparse file one byte larger than a SOF can be, in a folder of its own that the table does not read through.
  const TEMP_FOLDER elsewhere;
  const std::string large_sof = elsewhere.write("large.sof", "");
  std::filesystem::resize_file(large_sof, (std::uint64_t{2} << 30) + 1);
  struct CASE {
    ARGUMENTS arguments;
    std::string error;
  };
  const CASE cases[]{
      {{sof, "-o", sof}, "The output " + sof + " is the same file as the input " + sof},
      {{sof, region, pmsf, "-o", sof}, "The output " + sof + " is the same file as the input " + sof},
      {{sof, "-o", m_folder.path("./r6.sof")}, "is the same file as the input " + sof},
      {{sof, "-o", m_folder.path("link.sof")}, "The output " + m_folder.path("link.sof") + " is the same file"},
      {{sof, "-o", m_folder.path("hard.sof")}, "The output " + m_folder.path("hard.sof") + " is the same file"},
      {{m_folder.path("link.sof"), "-o", sof}, "is the same file as the input " + m_folder.path("link.sof")},
      {{sof, region, pmsf, "-o", pmsf}, "The output " + pmsf + " is the same file as the input " + pmsf},
      {{sof, "--ini", ini, "-o", ini}, "The output " + ini + " is the same file as the input " + ini},
      {{sof, "-o", m_folder.path("no/such.rbf")},
       "The folder " + m_folder.path("no") + " of the output " + m_folder.path("no/such.rbf") + " does not exist"},
      {{sof, "-o", sof + "/under.rbf"}, sof + " is no folder, so the output " + sof + "/under.rbf cannot be written"},
      // What the writer would find only as it fails is told before the work.
      {{sof, "-o", devices}, "The output " + devices + " is a folder"},
      {{sof, "-o", m_folder.path("dangling.rbf")},
       "The output " + m_folder.path("dangling.rbf") + " is a symbolic link to " + m_folder.path("no/such.rbf") +
           ", whose folder " + m_folder.path("no") + " does not exist"},
      {{devices, "-o", m_output}, devices + " is a folder, not a SOF"},
      {{sof, region, devices, "-o", m_output}, devices + " is a folder, not a PMSF"},
      {{large_sof, "-o", m_output},
       large_sof + " is 2147483649 bytes long, more than the 2147483648 bytes that a SOF can be"},
      {device_file("parts.catalogue"), over_device_file("parts.catalogue")},
      {device_file("14nm/ov7/orvik_family_npcf"), over_device_file("14nm/ov7/orvik_family_npcf")},
      {device_file("14nm/ov7/sof_meta.pb"), over_device_file("14nm/ov7/sof_meta.pb")},
      {device_file("14nm/ov7/pmsf_meta.pb"), over_device_file("14nm/ov7/pmsf_meta.pb")},
  };
  for (const CASE& refused : cases) {
    expect_host_refuses("corvane_convert", refused.arguments, refused.error, m_folder);
  }
}

// A device or a FIFO takes the bytes as they come, and the size that is printed is the count of them.
TEST_F(PartialBitstream, WritesStraightThroughToADeviceOrAFifo) {
  const std::string fifo = m_folder.path("stream.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const ARGUMENTS& options :
       {ARGUMENTS{}, ARGUMENTS{"--format", "dat"}, ARGUMENTS{"--region", pmsf_of("blink")}}) {
    ARGUMENTS arguments{sof_of("blink"), "-o", m_output};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const PROGRAM_RESULT to_file = run_host("corvane_convert", arguments);
    ASSERT_EQ(to_file.status, 0) << to_file.err;
    const std::string expected = read_file(m_output);
    const auto printed = [](const std::string& path, const std::string& bytes) {
      return path + ": " + std::to_string(bytes.size()) + " bytes";
    };
    ASSERT_THAT(lines_of(to_file.out), ::testing::Contains(printed(m_output, expected)));

    arguments[2] = "/dev/null";
    const PROGRAM_RESULT to_null = run_host("corvane_convert", arguments);
    EXPECT_EQ(to_null.status, 0) << to_null.err;
    EXPECT_THAT(lines_of(to_null.out), ::testing::Contains(printed("/dev/null", expected)));

    arguments[2] = fifo;
    std::string received;
    std::thread reader([&] { received = read_file(fifo); });
    const PROGRAM_RESULT to_fifo = run_host("corvane_convert", arguments);
    reader.join();
    EXPECT_EQ(to_fifo.status, 0) << to_fifo.err;
    EXPECT_THAT(lines_of(to_fifo.out), ::testing::Contains(printed(fifo, expected)));
    EXPECT_TRUE(received == expected) << ::testing::PrintToString(options);
  }
}

// As `<(zcat top.sof.gz)` gives them: the SOF and the PMSF through FIFOs, each written by another thread.
TEST_F(PartialBitstream, ReadsTheSofAndTheMaskFileFromFifos) {
  const ARGUMENTS arguments{"--region", pmsf_of("blink"), "-o", m_output};
  ARGUMENTS from_files{sof_of("blink")};
  from_files.insert(from_files.end(), arguments.begin(), arguments.end());
  ASSERT_EQ(run_host("corvane_convert", from_files).status, 0);
  const std::string expected = read_file(m_output);

  std::vector<std::thread> writers;
  ARGUMENTS from_fifos{m_folder.path("sof.fifo"), "--region", m_folder.path("pmsf.fifo"), "-o", m_output};
  for (const auto& [fifo, file] : {std::pair{from_fifos[0], sof_of("blink")}, {from_fifos[2], pmsf_of("blink")}}) {
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    writers.emplace_back([fifo = fifo, file = file] { std::ofstream(fifo, std::ios::binary) << read_file(file); });
  }
  const PROGRAM_RESULT result = run_host("corvane_convert", from_fifos);
  for (std::thread& writer : writers) {
    writer.join();
  }
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(read_file(m_output) == expected);
}

// The name is read from the mask file, which the terminal must not take for a command.
TEST_F(PartialBitstream, ShowsTheRegionsNameWithWhatCannotBePrintedEscaped) {
  std::string design = read_file(source_path("examples/pr/base.design"));
  const std::string blinky = "name: \"blinky\"";
  design.replace(design.find(blinky), blinky.size(), "name: \"bl\\2332Jinky\"");
  const std::string sof = m_folder.path("top.sof");
  ASSERT_EQ(run_host("corvane_asm", {m_folder.write("top.design", design), "-o", sof}).status, 0);

  // The mask file is named for the region, so its path shows the same byte escaped.
  const std::string pmsf = m_folder.path("bl\2332Jinky.pmsf");
  const PROGRAM_RESULT result = convert(sof, {"--region", pmsf});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(lines_of(result.out).at(0),
            m_folder.path("bl\\x9b2Jinky.pmsf") + ": region bl\\x9b2Jinky, 4 frames of CRAM and ERAM in 1 sector");
}

TEST_F(CorvaneConvert, RefusesABadCommandLineInItsOwnWordsBeforeAnyWork) {
  const std::string sof = example_sof();
  const HOST_USAGE_CASE cases[]{
      {{}, "SOF is required"},
      {{sof}, "--output is required"},
      {{sof, "-o", m_output, "--format", "hex"}, "--format: \"hex\" is not one of dat, rbf"},
      {{sof, "-o", m_output, "--prediction", "some"}, "--prediction: \"some\" is not one of off, rows, targeted"},
      {{sof, "-o", m_output, "--digest", "md5"}, "--digest: \"md5\" is not one of sha256, sha384"},
      {{sof, "-o", m_output, "--digest=2"}, "--digest: \"2\" is not one of sha256, sha384"},
      {{sof, "-o", m_output, "--ouptut", "y"}, "corvane_convert has no option --ouptut, the nearest are --output, "},
      {{sof, "-o", m_output, "--no-codebok"},
       "corvane_convert has no option --no-codebok, the nearest are --no-codebook, "},
      {{sof, sof, "-o", m_output}, "corvane_convert was given more arguments than it takes: " + sof},
      {{sof, "-o"}, "--output needs a value: OUT"},
      {{sof, "-o", m_output, "--format"}, "--format needs a value: rbf|dat"},
      {{sof, "-o", m_output, "--region"}, "--region needs a value: PMSF"},
      {{sof, "-o", m_output, "--set", "fbgen_ov_dvm_multicast=on"},
       "--set: fbgen_ov_dvm_multicast is no setting of corvane_convert, the nearest are fbgen_ov_dvmm_multicast, "},
      // A setting of the assembler, which this host does not run.
      {{sof, "-o", m_output, "--set", "asm_max_threads=1"}, "--set: asm_max_threads is no setting of corvane_convert"},
      // A value that the setting's reader cannot take is a bad command line; a wait is read into a 32-bit word, and the
      // firmware's load wait shares its word with the count of buses from bit 28.
      {{sof, "-o", m_output, "--set", "fbgen_ov_bbus_iph_dly=-1"},
       "--set: The setting fbgen_ov_bbus_iph_dly must be a number from 0 to 4294967295, not \"-1\""},
      {{sof, "-o", m_output, "--set", "fbgen_ov_fw_load_dly=0x10000000"},
       "--set: The setting fbgen_ov_fw_load_dly must be a number from 0 to 268435455, not \"0x10000000\""},
      {{sof, "-o", m_output, "--set", "fbgen_ov_dvmm_multicast=maybe"},
       "--set: The setting fbgen_ov_dvmm_multicast must be on or off, not \"maybe\""},
      {{sof, "-o", m_output, "--no-codebook=maybe"},
       "--no-codebook takes no value, or one of true, false, on, off, yes, no, 1 and 0; not \"maybe\""},
      {{sof, "-o", ""}, "--output: the path of the bitstream is empty"},
      {{sof, "-o", m_output, "--devices", ""}, "--devices: the path of a devices folder is empty"},
      {{sof, "-o", m_output, "--ini", ""}, "--ini: the path of a settings file is empty"},
      {{"", "-o", m_output}, "SOF: the path of a SOF is empty"},
      {{"--", sof, "-o", m_output},
       "corvane_convert was given more arguments than it takes: -o " + m_output +
           "; after --, every word is an argument, so give the options before it"},
      {{sof, "\u2014output", m_output},
       "\u2014output looks like an option written with another dash than \"-\"; type it as --output"},
      {{sof, "-o", m_output, "\u2013\u2013format", "dat"},
       "\u2013\u2013format looks like an option written with another dash than \"-\"; type it as --format"},
      {{sof, "-o", m_output, "--debug", "-1"}, "--debug: the level is a number from 0 to 4, not \"-1\""},
      // A value that begins with "-" is an option that the value is missing before.
      {{sof, "-o", "--no-codebook"},
       "--output needs a value: OUT; --no-codebook is an option (a path that begins with \"-\" is given as "
       "./--no-codebook)"},
      {{sof, "-o", m_output, "--region", "--digest", "sha256"}, "--region needs a value: PMSF; --digest is an option"},
      {{sof, "-o", m_output, "--digest", "-x"}, "--digest needs a value: sha256|sha384; -x is an option"},
      {{sof, "-o", m_output, "-o", m_output}, "--output was given 2 times; give it once: --output OUT"},
      {{sof, "-o", m_output, "--debug", "abc"}, "--debug: the level is a number from 0 to 4, not \"abc\""},
  };
  // A value taken for a path would be written here, in the folder that must stay empty.
  const SCOPED_WORKING_DIRECTORY inside(m_folder.path());
  expect_refused_before_any_work("corvane_convert", cases, m_folder, "example.rbf", {},
                                 "--prediction off|rows|targeted");
}

// A shell runs the host, so that its standard output can be a pipe, a full device or closed.
PROGRAM_RESULT run_in_shell(const std::string& host, const ARGUMENTS& arguments, const std::string& redirection) {
  ARGUMENTS words{"/bin/sh", "-c", "\"$0\" \"$@\" " + redirection, build_path("bin/" + host)};
  words.insert(words.end(), arguments.begin(), arguments.end());
  return run_program(words);
}

TEST_F(CorvaneConvert, AStandardOutputHoldsTheBitstreamAloneAndALostReportFailsTheRun) {
  ASSERT_EQ(convert(example_sof()).status, 0);
  const std::string bitstream = read_file(m_output);
  // "-" is standard output too, and no file of that name, which is given as "./-".
  const SCOPED_WORKING_DIRECTORY inside(m_folder.path());
  for (const char* output : {"/dev/stdout", "-"}) {
    const PROGRAM_RESULT piped = run_in_shell("corvane_convert", {example_sof(), "-o", output}, "| cat");
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_TRUE(piped.out == bitstream) << output;
    EXPECT_THAT(lines_of(piped.err), ElementsAre(StartsWith(example_sof() + ": "), "/dev/stdout: 155648 bytes",
                                                 StartsWith("root digest: ")));
  }
  EXPECT_FALSE(std::filesystem::exists(m_folder.path("-")));
  const PROGRAM_RESULT named = run_host("corvane_convert", {example_sof(), "-o", "./-"});
  EXPECT_EQ(named.status, 0) << named.err;
  EXPECT_TRUE(read_file(m_folder.path("-")) == bitstream);
  // The file of the shell's "> out" is replaced whole, and the size is that of the new file.
  const std::string redirected = m_folder.path("out.rbf");
  const PROGRAM_RESULT into_file =
      run_in_shell("corvane_convert", {example_sof(), "-o", "/dev/stdout"}, "> " + redirected);
  EXPECT_EQ(into_file.status, 0) << into_file.err;
  EXPECT_TRUE(read_file(redirected) == bitstream);
  EXPECT_THAT(lines_of(into_file.err), ::testing::Contains("/dev/stdout: 155648 bytes"));

  const std::pair<const char*, const char*> lost[]{{">/dev/full", "No space left on device"},
                                                   {">&-", "standard output is closed"}};
  for (const auto& [redirection, reason] : lost) {
    const std::string output = m_folder.path("lost.rbf");
    const PROGRAM_RESULT result = run_in_shell("corvane_convert", {example_sof(), "-o", output}, redirection);
    EXPECT_EQ(result.status, 1) << redirection;
    EXPECT_THAT(lines_of(result.err), ElementsAre(std::string("Error: The report cannot be written to standard "
                                                              "output: ") +
                                                  reason + "; so " + output + " was not written"));
    // A run that failed writes no file: the report holds its root digest.
    EXPECT_FALSE(std::filesystem::exists(output)) << redirection;
  }
}

TEST_F(CorvaneConvert, WarnsOnceOfAnIniFilesNameThatIsNoSetting) {
  ASSERT_EQ(convert(example_sof()).status, 0);
  const std::string plain = read_file(m_output);
  const std::string ini = m_folder.write("shared.ini", "nosuch = 1\nnosuch = 2\nfbgen_ov_dvmm_multicast = off\n");
  const PROGRAM_RESULT result = convert(example_sof(), {"--ini", ini});
  EXPECT_EQ(result.status, 0);
  EXPECT_THAT(lines_of(result.err),
              ElementsAre(StartsWith("Warning: " + ini +
                                     ": nosuch is no setting of corvane_convert, which leaves it to other tools, ")));
  EXPECT_TRUE(read_file(m_output) == plain);
}

// In an ini file, a value that the setting's reader cannot take is an input error, and the file sets nothing.
TEST_F(CorvaneConvert, RefusesASettingValueThatItsReaderCannotTake) {
  const std::string sof = m_folder.write("w.sof", read_file(example_sof()));
  const std::string ini = m_folder.write("range.ini", "fbgen_ov_dvmm_multicast = on\nfbgen_uibmmr_dly = 0x1FFFFFFFF\n");
  const std::string firmware = m_folder.write("firmware.ini", "fbgen_ov_fw_load_dly = 268435456\n");
  const std::string with_nul =
      m_folder.write("nul.ini", std::string("fbgen_ov_dvmm_multicast = on\n") + '\0' + "fbgen_uibmmr_dly = -1\n");
  const std::pair<ARGUMENTS, std::string> cases[]{
      {{"--ini", ini}, ini + ": The setting fbgen_uibmmr_dly must be a number from 0 to 4294967295"},
      {{"--ini", firmware}, firmware + ": The setting fbgen_ov_fw_load_dly must be a number from 0 to 268435455"},
      {{"--ini", with_nul}, with_nul + ":2: a NUL byte; a settings file is text"},
      {{"--ini", "/dev/zero"}, "/dev/zero gives more than the 1048576 bytes that a settings file can be"},
      // A wait that every OV7A1 bitstream writes, one cycle past what the 14 bits of its header's length take.
      {{"--set", "fbgen_ov_bbus_iph_dly=16384"},
       "A wait of 16384 cycles does not fit in a header of the stream, which holds at most 16383"},
  };
  for (const auto& [options, error] : cases) {
    ARGUMENTS arguments{sof, "-o", m_folder.path("w.rbf")};
    arguments.insert(arguments.end(), options.begin(), options.end());
    expect_host_refuses("corvane_convert", arguments, error, m_folder);
  }
}

}  // namespace

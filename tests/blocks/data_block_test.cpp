// Frames, data blocks and their configuration, sector arrays and the block factory.

#include <cstdint>
#include <fstream>
#include <memory>
#include <vector>

#include "blocks/fbgen_dblock.h"
#include "blocks/fbgen_eblock.h"
#include "blocks/fbgen_frame.h"
#include "test_generator.h"

namespace {

using BYTES = std::vector<std::uint8_t>;

FBGEN_FRAME_SEGMENT segment(FBGEN_FRAME_SEGMENT_TYPE type, BYTES bytes) { return {type, std::move(bytes)}; }

BYTES image_of(const FBGEN_FRAME& frame) {
  BYTES bytes(frame.get_frame_size());
  EXPECT_EQ(frame.get_frame_data(bytes.data(), static_cast<std::uint32_t>(bytes.size())), bytes.size());
  return bytes;
}

// A frame with a header of 2 bytes and a core of 4, whose bytes count up from `first`.
FBGEN_FRAME small_frame(std::uint8_t first) {
  FBGEN_FRAME frame;
  frame.add_frame_segment(segment(FBGEN_FRAME_SEGMENT_HEADER, {first, static_cast<std::uint8_t>(first + 1)}));
  frame.add_frame_segment(
      segment(FBGEN_FRAME_SEGMENT_CORE, {static_cast<std::uint8_t>(first + 2), static_cast<std::uint8_t>(first + 3),
                                         static_cast<std::uint8_t>(first + 4), static_cast<std::uint8_t>(first + 5)}));
  return frame;
}

TEST(Frame, IsItsPreInstructionsSegmentsAndPostInstructions) {
  FBGEN_FRAME empty;
  EXPECT_EQ(empty.get_frame_size(), 0);
  EXPECT_EQ(empty.get_frame_data_ptr(), nullptr);
  EXPECT_EQ(empty.get_frame_data(nullptr, 0), 0);

  FBGEN_FRAME nested;
  nested.add_frame_segment(segment(FBGEN_FRAME_SEGMENT_CORE, {7, 8}));
  FBGEN_FRAME inner;
  inner.add_frame_segment(segment(FBGEN_FRAME_SEGMENT_HEADER, {6}));
  nested.add_instruction(std::move(inner), true);

  FBGEN_FRAME frame;
  frame.add_instruction(std::move(nested), true);
  frame.add_frame_segment(segment(FBGEN_FRAME_SEGMENT_HEADER, {1, 2}));
  frame.add_frame_segment(segment(FBGEN_FRAME_SEGMENT_CORE, {3, 4, 5}));
  frame.add_frame_segment(segment(FBGEN_FRAME_SEGMENT_CORE, {0xEE}));
  FBGEN_FRAME post;
  post.add_frame_segment(segment(FBGEN_FRAME_SEGMENT_PAD, {9}));
  frame.add_instruction(std::move(post), false);

  EXPECT_EQ(frame.get_frame_size(), 10);
  EXPECT_EQ(frame.get_total_instr_size(), 4);
  EXPECT_EQ(image_of(frame), (BYTES{6, 7, 8, 1, 2, 3, 4, 5, 0xEE, 9}));
  BYTES small(9);
  EXPECT_EQ(frame.get_frame_data(small.data(), 9), 0);
  EXPECT_EQ(small, BYTES(9));
  EXPECT_EQ(*frame.get_frame_data_ptr(), 1);

  // The first segment of a type; stores stop at its end.
  EXPECT_EQ(frame.get_segment_size(FBGEN_FRAME_SEGMENT_CORE), 3);
  EXPECT_EQ(frame.get_segment_size(FBGEN_FRAME_SEGMENT_TRAILER), 0);
  EXPECT_EQ(frame.write_dword_to_segment(FBGEN_FRAME_SEGMENT_CORE, 0x11223344, 1), 2);
  EXPECT_EQ(frame.write_word_to_segment(FBGEN_FRAME_SEGMENT_HEADER, 0xAABB, 2), 0);
  EXPECT_EQ(frame.write_word_to_segment(FBGEN_FRAME_SEGMENT_TRAILER, 0xAABB, 0), 0);
  BYTES core(5, 0);
  EXPECT_EQ(frame.get_segment_data(FBGEN_FRAME_SEGMENT_CORE, core.data(), 5, 0), 3);
  EXPECT_EQ(core, (BYTES{3, 0x44, 0x33, 0, 0}));
  EXPECT_EQ(frame.get_segment_data(FBGEN_FRAME_SEGMENT_CORE, core.data(), 5, 3), 0);

  const FBGEN_FRAME_SEGMENT ones(FBGEN_FRAME_SEGMENT_PAD, 3, false);
  EXPECT_EQ(ones.m_data, (BYTES{0xFF, 0xFF, 0xFF}));
}

std::string dumped(const FBGEN_IBLOCK& block, FBGEN_OUTPUT_FORMAT format) {
  const TEMP_FOLDER folder;
  {
    std::ofstream out(folder.path("dump"));
    block.dump(out, format);
  }
  return read_file(folder.path("dump"));
}

// A generator without blocks, to own the blocks that a test makes.
struct EMPTY_GENERATOR : TEST_GENERATOR {
  EMPTY_GENERATOR() : TEST_GENERATOR(SAMPLE_PCF_SET(NPCF_FAMILY_ORVIK, NPCF_DEVICE_OV7)) {}
};

TEST(DataBlock, AddressesSingleBytesInTheCoreOfEachFrame) {
  const EMPTY_GENERATOR gen;
  FBGEN_DBLOCK block(NPCF_BLOCK_CRAM, gen.get());
  EXPECT_TRUE(block.insert_frame_at_end(small_frame(10)));
  EXPECT_TRUE(block.insert_frame_at_end(small_frame(30)));
  EXPECT_TRUE(block.insert_frame_at_end(small_frame(20), 1));
  FBGEN_FRAME spare = small_frame(40);
  EXPECT_FALSE(block.insert_frame_at_end(std::move(spare), 4));
  EXPECT_EQ(spare.get_frame_size(), 6);  // NOLINT(bugprone-use-after-move): a refused frame stays with its caller
  EXPECT_TRUE(block.insert_frame_at_end(small_frame(0), 3));
  ASSERT_EQ(block.get_number_of_frames(), 4);
  EXPECT_EQ(block.get_block_size(), 24);

  BYTES all(24);
  block.read_block_data(all.data());
  EXPECT_EQ(BYTES(all.begin() + 6, all.begin() + 12), (BYTES{10, 11, 12, 13, 14, 15}));
  EXPECT_EQ(BYTES(all.begin() + 12, all.begin() + 18), (BYTES{20, 21, 22, 23, 24, 25}));
  BYTES one(6);
  EXPECT_EQ(block.get_frame_data(3, one.data()), 6);
  EXPECT_EQ(one[0], 30);
  EXPECT_EQ(block.get_frame_data(4, one.data()), 0);
  EXPECT_EQ(*block.get_frame_data_ptr(2), 20);
  EXPECT_EQ(block.get_frame_data_ptr(4), nullptr);

  std::uint8_t value = 0;
  EXPECT_TRUE(block.get_frame_single_byte(2, 0, value));
  EXPECT_EQ(value, 22);
  EXPECT_FALSE(block.get_frame_single_byte(2, 4, value));
  EXPECT_FALSE(block.get_frame_single_byte(4, 0, value));
  EXPECT_TRUE(block.update_frame_data(2, 3, 0x99));
  EXPECT_FALSE(block.update_frame_data(2, 4, 0x99));

  // Byte 8 counts as byte 2 of the second frame, all frames being as long as the first.
  int header_bytes = -1;
  EXPECT_TRUE(block.invert_byte_data(8, header_bytes));
  EXPECT_TRUE(block.get_frame_single_byte(1, 2, value));
  EXPECT_EQ(value, static_cast<std::uint8_t>(~14));
  EXPECT_EQ(header_bytes, 0);
  EXPECT_FALSE(block.invert_byte_data(5, header_bytes));
  EXPECT_EQ(msg_last_error(), "get_frame_single_byte(frame_index, offset_in_frame, value)");

  EXPECT_EQ(block.get_frame_2d_segments(0, one.data()), 0);
  EXPECT_THAT(
      dumped(block, FBGEN_OUTPUT_DAT),
      testing::StartsWith("0100\t// CRAM - Index 0 - 6 Bytes\n0302\n0504\n0B0A\t// CRAM - Index 1 - 6 Bytes\n"));
  block.clear_frames();
  EXPECT_EQ(block.get_number_of_frames(), 0);
  EXPECT_FALSE(block.invert_byte_data(0, header_bytes));
  EXPECT_EQ(msg_last_error(), "frame_size > 0");
}

TEST(DataBlock, KeepsUserDataOfTheKindsItKnows) {
  const EMPTY_GENERATOR gen;
  FBGEN_DBLOCK block(NPCF_BLOCK_CRAM, gen.get());
  const BYTES data(4);
  const BYTES aux(2);
  EXPECT_EQ(block.set_data(FBGEN_BLOCK_DATA_IOAHB, data.data(), 30, aux.data()), 30);
  EXPECT_EQ(block.user_data(FBGEN_BLOCK_DATA_IOAHB).data, data.data());
  EXPECT_EQ(block.user_data(FBGEN_BLOCK_DATA_IOAHB).aux, aux.data());
  EXPECT_EQ(block.user_data(FBGEN_BLOCK_DATA_IOAHB).bits, 30);
  EXPECT_EQ(block.set_data(FBGEN_BLOCK_DATA_MAX, data.data(), 30, nullptr), 0);
  EXPECT_EQ(msg_last_error(), "Block CRAM has no user data of kind 14");

  const std::vector<std::uint32_t> sizes{5, 6};
  block.set_custom_frame_sizes(sizes.data(), 2);
  EXPECT_EQ(block.custom_frame_sizes(), sizes);
  block.set_custom_frame_sizes(nullptr, 5);
  EXPECT_TRUE(block.custom_frame_sizes().empty());

  const NPCF_INSTRUCTION instruction{.type = NPCF_INSTRUCTION_CLEAR_AR};
  block.set_instruction(NPCF_INSTRUCTION_CLEAR_AR, &instruction);
  EXPECT_EQ(block.get_instruction(NPCF_INSTRUCTION_CLEAR_AR), &instruction);
  EXPECT_EQ(block.get_instruction(NPCF_INSTRUCTION_SKIP_DOWN), nullptr);
  EXPECT_INTERNAL_ERROR(block.set_instruction(NPCF_INSTRUCTION_CLEAR_AR, &instruction), "m_instructions[");
  EXPECT_INTERNAL_ERROR(block.get_instruction(NPCF_INSTRUCTION_MAX), "type < NPCF_INSTRUCTION_MAX");
}

TEST(DataBlock, WithoutAFrameFormatHasNoManager) {
  const EMPTY_GENERATOR gen;
  const std::unique_ptr<FBGEN_IBLOCK> block(fbgen_get_block_factory()->create_block(NPCF_BLOCK_CRAM, gen.get()));
  EXPECT_EQ(block->frame_type(), NPCF_FRAME_MAX);
  EXPECT_EQ(block->block_type(), NPCF_BLOCK_CRAM);
  EXPECT_EQ(dynamic_cast<FBGEN_DBLOCK&>(*block).frame_info().header_words, 0);
  EXPECT_FALSE(block->process(false));
  EXPECT_EQ(msg_last_error(), "Unsupported Dynamic Block");
  EXPECT_FALSE(block->set_random_filler(1));
  EXPECT_EQ(block->get_number_of_potential_frames(), 0);
  EXPECT_EQ(block->get_user_data_lfsr(0, 1, 2, 3), 0);

  FBGEN_DBLOCK no_manager(NPCF_BLOCK_CRAM, gen.get());
  no_manager.set_frame_info({.frame_type = NPCF_FRAME_DUMMY1});
  EXPECT_INTERNAL_ERROR(no_manager.init_frame_mgr(), "Unsupported Dynamic Block");
}

TEST(DataBlock, MakesItsFramesOnceWhenTheEngineIsListedLater) {
  SAMPLE_PCF_SET pcfs(NPCF_FAMILY_ORVIK, NPCF_DEVICE_OV7);
  pcfs.family().data_block(NPCF_BLOCK_BBUS, {NPCF_FRAME_BK_ESRAM_BBUS});
  const TEST_GENERATOR gen(pcfs);
  FBGEN_IBLOCK& block = *gen->get_block("BBUS", false);
  EXPECT_TRUE(block.process(true));
  EXPECT_TRUE(block.process(true));
  block.register_2d_engine();
  block.reset_process();
  EXPECT_TRUE(block.process(false));
  EXPECT_EQ(block.get_number_of_frames(), 0);
  EXPECT_EQ(block.frame_type(), NPCF_FRAME_BK_ESRAM_BBUS);
}

TEST(BlockFactory, IsOneUntilTheHostDeletesIt) {
  FBGEN_IBLOCK_FACTORY* factory = fbgen_get_block_factory();
  EXPECT_EQ(fbgen_get_block_factory(), factory);
  delete factory;
  const std::unique_ptr<FBGEN_IBLOCK> block(fbgen_get_block_factory()->create_block(NPCF_BLOCK_SYNC1, true, 2, true));
  EXPECT_EQ(block->get_block_size(), 12);
  EXPECT_EQ(block->block_type(), NPCF_BLOCK_SYNC1);
  EXPECT_EQ(block->frame_type(), NPCF_FRAME_MAX);
  EXPECT_INTERNAL_ERROR(fbgen_get_block_factory()->create_block(NPCF_BLOCK_CRAM, nullptr), "parent != nullptr");
}

// A device whose data block and sector array have a parameter and an argument each.
SAMPLE_PCF_SET configured_device() {
  SAMPLE_PCF_SET pcfs(NPCF_FAMILY_ORVIK, NPCF_DEVICE_OV7);
  pcfs.family().data_block(NPCF_BLOCK_BBUS, {NPCF_FRAME_BK_ESRAM_BBUS});
  pcfs.add_array(2, 1);
  pcfs.device()
      .named_parameter(NPCF_BLOCK_BBUS, NPCF_PARAMETER_LSM_DELAY_WRITE, {{"A", 5}, {"B", 6}})
      .argument(NPCF_BLOCK_BBUS, NPCF_ARGUMENT_IP_SIZES, 3, {1, 2, 3, 4, 5, 6});
  return pcfs;
}

TEST(Configuration, IsReadByNameAndRefusesTheHostsMistakes) {
  const TEST_GENERATOR gen(configured_device());
  const FBGEN_IBLOCK& block = *gen->get_block("BBUS", false);
  EXPECT_EQ(block.get_param_size("LSM_DELAY_WRITE"), 2);
  EXPECT_EQ(block.get_param_value("LSM_DELAY_WRITE", 1), 6);
  EXPECT_EQ(block.get_param_value("LSM_DELAY_WRITE", std::string("A")), 5);
  EXPECT_EQ(block.get_param_value("LSM_DELAY_WRITE", std::string("a")), 0);
  EXPECT_EQ(block.get_param_size("DRAS"), 0);
  EXPECT_EQ(block.get_arg_value("IP_SIZES", 1, 2), 6);
  EXPECT_EQ(block.get_arg_size("IP_SIZES"), 6);
  EXPECT_EQ(block.get_arg_width("IP_SIZES"), 3);
  EXPECT_EQ(block.get_arg_width("IP_INFO"), 0);

  const struct {
    std::function<std::uint32_t()> call;
    std::string text;
  } refused[] = {
      {[&] { return block.get_param_value("LSM_DELAY_WRITE", 2); },
       "Parameter LSM_DELAY_WRITE (81) index (2) out of range (2)"},
      {[&] { return block.get_param_value("DRAS", std::string()); },
       "Paramter DRAS size is 0 but user expected non-empty return value with name ()"},
      {[&] { return block.get_param_value("LSM_DELAY_WRITE", std::string()); }, "!name.empty()"},
      {[&] { return block.get_param_value("DRAS", std::string("A")); }, "p != nullptr"},
      {[&] { return block.get_param_value("NO_SUCH", 0); }, "Unrecognized parameter name"},
      {[&] { return block.get_arg_size("NO_SUCH"); }, "Unrecognized argument name"},
      {[&] { return block.get_arg_value("IP_SIZES", 2, 0); },
       "Invalid PCF argument access (IP_SIZES): Index 2 (max size 2), Offset 0 (max size 3)"},
      {[&] { return gen->get_block("SECTOR_ARRAY", false)->get_arg_value("CNOC_ADDRESSES", 2, 0); },
       "index < uint_arg_list.size() && offset < arg_width"},
  };
  for (const auto& [call, text] : refused) {
    EXPECT_EQ(call(), 0) << text;
    EXPECT_EQ(msg_last_error(), text);
  }
  // Asked by the library, the device file is at fault, and is named with the block.
  const auto& dblock = dynamic_cast<const FBGEN_DBLOCK&>(block);
  EXPECT_EQ(msg_guard([&] { return dblock.get_arg_value(NPCF_ARGUMENT_IP_SIZES, 0, 3); }), 0U);
  EXPECT_THAT(msg_last_error(), testing::StartsWith("The parameter file "));
  EXPECT_THAT(msg_last_error(), testing::HasSubstr(" lacks what the block BBUS needs: Invalid PCF argument access"));
  EXPECT_INTERNAL_ERROR(dblock.config().get_param_value(NPCF_PARAMETER_DRAS, 0), "p != nullptr");
}

TEST(Configuration, ListsValuesByOffsetAndWritesTheSharedRecord) {
  NPCF_PARAMETER parameter{.type = NPCF_PARAMETER_DRAS, .count = 4, .entries = {{5, 0, ""}, {6, 1, ""}, {7, 3, ""}}};
  FBGEN_BLOCK_CONFIG config;
  config.add_param(parameter);
  EXPECT_EQ(config.get_param_values(NPCF_PARAMETER_DRAS), (std::vector<std::uint32_t>{5, 6, 0, 7}));
  config.set_param_value(NPCF_PARAMETER_DRAS, 3, 9);
  config.set_param_value(NPCF_PARAMETER_DRAS, 2, 9);
  EXPECT_EQ(parameter.entries[2].value, 9);
  EXPECT_EQ(config.get_param_values(NPCF_PARAMETER_DRAS), (std::vector<std::uint32_t>{5, 6, 0, 9}));
  parameter.count = 3;
  EXPECT_INTERNAL_ERROR(config.get_param_values(NPCF_PARAMETER_DRAS), "(*it)->get_offset() < length");
}

TEST(SectorArray, NamesTheTypesOfItsSectors) {
  FBGEN_EBLOCK::init_static_data(NPCF_FAMILY_BRISMARK);
  EXPECT_EQ(FBGEN_EBLOCK::get_npcf_mapped_name("sector_", 1), "fs");
  FBGEN_EBLOCK::init_static_data(NPCF_FAMILY_MAUDRIC);
  EXPECT_EQ(FBGEN_EBLOCK::get_npcf_mapped_name("sector_", 68), "vnxplx");
  FBGEN_EBLOCK::init_static_data(NPCF_FAMILY_ORVIK_SECTOR);
  EXPECT_EQ(FBGEN_EBLOCK::get_npcf_mapped_name("sector_", 1), "cl");
  EXPECT_EQ(FBGEN_EBLOCK::get_npcf_mapped_name("sector_", 36), "rlprime_top");
  EXPECT_EQ(FBGEN_EBLOCK::get_npcf_mapped_name("sector_", 37), "");
  EXPECT_EQ(FBGEN_EBLOCK::get_npcf_mapped_name("io_", 2), "3");
  EXPECT_EQ(FBGEN_EBLOCK::get_npcf_mapped_name("io_", 6), "");
  EXPECT_EQ(FBGEN_EBLOCK::get_npcf_mapped_name("aib_", 9), "10");
  EXPECT_EQ(FBGEN_EBLOCK::get_npcf_mapped_name("pcie_", 0), "");
}

TEST(SectorArray, HoldsItsSectorsRowByRowAndAnswersAsNoBlock) {
  const TEST_GENERATOR gen(configured_device());
  auto& array = *gen->find_block_as<FBGEN_EBLOCK>(NPCF_BLOCK_SECTOR_ARRAY);
  EXPECT_EQ(array.block_type(), 0);
  EXPECT_EQ(array.get_block_size(), 0);
  EXPECT_EQ(array.frame_type(), NPCF_FRAME_MAX);
  EXPECT_EQ(dumped(array, FBGEN_OUTPUT_DAT), "");
  // It has no bytes and no options.
  int header_bytes = 0;
  EXPECT_FALSE(array.invert_byte_data(0, header_bytes));
  const std::uint8_t mask = 0xFF;
  EXPECT_FALSE(array.set_option_shadow_mask("OPTION_BITS", &mask, 8));
  EXPECT_NE(array.get_sector(1, 0), nullptr);
  EXPECT_EQ(array.get_sector(2, 0), nullptr);
  EXPECT_EQ(array.get_sector(0, 1), nullptr);
  EXPECT_TRUE(array.arg_exists("CNOC_ADDRESSES"));
  EXPECT_FALSE(array.arg_exists("IP_SIZES"));
  std::uint32_t width = 0;
  EXPECT_EQ(array.get_arg_depth("CNOC_ADDRESSES", width), 2);
  EXPECT_EQ(width, 4);  // X, Y, bus and delay
  EXPECT_INTERNAL_ERROR(array.create_sectors(0, 1), "m_XSectorCount > 0 && m_YSectorCount > 0");
}

}  // namespace

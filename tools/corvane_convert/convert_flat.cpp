/*
 * Makes a flat bitstream by handing the SOF's sections to the generator's blocks, processing all
 * blocks, refreshing their CRCs and writing the result. A SOF of the first generation and a later
 * one take separate feeding functions, and each answers the bytes it gave for the summary. The
 * steps share the generator as their state and must run in that order, since processing reads the
 * data set before it and the writers take the blocks as the CRC pass leaves them.
 */
#include "convert_flat.h"

#include <array>
#include <set>
#include <vector>

#include "fio_output_file.h"
#include "msg_check.h"
#include "stream_require.h"

namespace {

// Which blocks take a section of the SOF's core sector, and as what. Each bead bus takes the whole bus.
struct FLAT_SECTION {
  POF_SECTION_TYPE m_section;
  const char* m_block;
  // Tells set_data how to take the bits; it matters where one block accepts several kinds, as
  // IOCSR does in the first generation's table.
  FBGEN_BLOCK_DATA_TYPE m_kind;
};
constexpr std::array FLAT_SECTIONS{
    FLAT_SECTION{POF_SECTION_TYPE::CRAM, "CRAM", FBGEN_BLOCK_DATA_CRAM},
    FLAT_SECTION{POF_SECTION_TYPE::ERAM, "ERAM", FBGEN_BLOCK_DATA_ERAM},
    FLAT_SECTION{POF_SECTION_TYPE::BEADBUS, "PERIPHERY_BBUS", FBGEN_BLOCK_DATA_BBUS},
    FLAT_SECTION{POF_SECTION_TYPE::BEADBUS, "CLOCK_BBUS_P1", FBGEN_BLOCK_DATA_BBUS},
    FLAT_SECTION{POF_SECTION_TYPE::BEADBUS, "CLOCK_BBUS_P2", FBGEN_BLOCK_DATA_BBUS},
};

// Hands the sections to their blocks, which read them during processing. Answers the bytes of the sections given.
std::uint64_t set_sections(FBGEN_IGEN& gen, const CONVERT_SOF& sof) {
  // Needs m_sectors, which convert_read_sof sets only for a SOF that is not of the first
  // generation. One core sector at (0, 0) is looked up for the whole device.
  const POF_ISECTIONS* sections = sof.m_sectors->get_sector(POF_SECTOR_TYPE::CORE, 0, 0, POF_NO_FENRA_TYPE);
  msg_require(sections != nullptr && sections->is_present(), "The SOF %s has no core sector", sof.shown_path());
  std::uint64_t bytes = 0;
  std::set<POF_SECTION_TYPE> counted;  // the bead bus is one section for three blocks
  for (const FLAT_SECTION& flat : FLAT_SECTIONS) {
    const POF_ISECTION* section = sections->get_section(flat.m_section);
    FBGEN_IBLOCK* block = gen.get_block(flat.m_block, false);
    // A missing section or block is no error: parameter files without CLOCK_BBUS_P2, say, just
    // leave that row out, and a section that no block takes adds nothing to the byte count.
    if (section == nullptr || block == nullptr) {
      continue;
    }
    // set_data answers a number of bits, and anything but the full length of the section is
    // treated as refused data.
    const auto bits = static_cast<std::uint32_t>(section->get_type().get_num_bits());
    convert_require_sof_data(block->set_data(flat.m_kind, section->get_data(), bits, nullptr) == bits, sof, "set_data");
    // insert reports true only for the first row of a section, so a bead bus of 1000 bytes given
    // to three blocks adds 1000, not 3000.
    if (counted.insert(flat.m_section).second) {
      bytes += section->get_type().get_num_bytes();
    }
  }
  return bytes;
}

// A SOF of the first generation: its sections by number. The option bits go into their static block.
std::uint64_t set_first_generation_sections(FBGEN_IGEN& gen, const CONVERT_SOF& file) {
  // Valid only when m_first_generation is set, which the caller tests.
  const PGMIO_IPOF2_DATA& sof = *file.m_first_generation;
  using ID = PGMIO_IPOF2_BITSDESC::section_t;
  struct SECTION {
    ID m_id;
    const char* m_block;
    FBGEN_BLOCK_DATA_TYPE m_kind;
  };
  // CFF and MCU both go to the block IOCSR, told apart by their kind. No section appears twice, so
  // the bytes can be added without a record of those counted.
  constexpr std::array SECTIONS{
      SECTION{ID::CRAM, "CRAM", FBGEN_BLOCK_DATA_CRAM},
      SECTION{ID::ERAM, "ERAM", FBGEN_BLOCK_DATA_ERAM},
      SECTION{ID::CFF, "IOCSR", FBGEN_BLOCK_DATA_CSR},
      SECTION{ID::MCU, "IOCSR", FBGEN_BLOCK_DATA_MCU},
  };
  std::uint64_t bytes = 0;
  for (const SECTION& wanted : SECTIONS) {
    const PGMIO_IPOF2_BITSDESC* section = sof.get_section(wanted.m_id);
    FBGEN_IBLOCK* block = gen.get_block(wanted.m_block, false);
    if (section != nullptr && block != nullptr) {
      convert_require_sof_data(block->set_data(wanted.m_kind, section->get_data(), section->get_num_bits(), nullptr) ==
                                   section->get_num_bits(),
                               file, "set_data");
      bytes += section->get_num_bytes();
    }
  }
  FBGEN_IBLOCK* options = gen.get_block("OPTION_BITS", false);
  const PGMIO_IPOF2_BITSDESC* values = sof.get_section(ID::OPTION);
  // The option bits are left out when either the block or the section is absent, and the shadow
  // section is then not looked at.
  if (options != nullptr && values != nullptr) {
    convert_require_sof_data(
        options->write_dyn_value("OPTION_BITS", values->get_data(), 0, values->get_num_bits(), nullptr) != 0, file,
        "write_dyn_value");
    // Without the mask, processing restores the defaults.
    if (const PGMIO_IPOF2_BITSDESC* shadow = sof.get_section(ID::SHADOW_OPTION)) {
      convert_require_sof_data(
          options->set_option_shadow_mask("OPTION_BITS", shadow->get_data(), shadow->get_num_bits()), file,
          "set_option_shadow_mask");
    }
    // Only the option values count; the shadow mask adds no bytes.
    bytes += values->get_num_bytes();
  }
  return bytes;
}

// Joins the blocks in index order with nothing between them: blocks of 100 and 40 bytes give a
// file of 140, the second starting at offset 100.
void write_blocks(FBGEN_IGEN& gen, const std::string& output_path) {
  FIO_OUTPUT_FILE file(output_path);
  std::vector<std::uint8_t> bytes;
  for (std::uint32_t index = 0; index < gen.max_block_index(); ++index) {
    const FBGEN_IBLOCK* block = gen.get_block_by_index(index);
    // read_block_data gets a bare pointer and no length, so the buffer must have the block's size
    // before the call.
    bytes.resize(block->get_block_size());
    block->read_block_data(bytes.data());
    file.stream().write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  file.finish_or_fail("Cannot write the bitstream to " + output_path);
}

}  // namespace

CONVERT_SUMMARY convert_flat_bitstream(FBGEN_IGEN& gen, const CONVERT_SOF& sof, const CONVERT_SETTINGS& settings,
                                       const std::string& output_path) {
  // Filling the summary also feeds the generator, so this must stay ahead of do_all_blocks. The
  // device counts as one sector, and the image bytes are those of the sections given, not the
  // length of the output file.
  CONVERT_SUMMARY summary{
      .m_sectors = 1,
      .m_image_bytes = sof.m_first_generation ? set_first_generation_sections(gen, sof) : set_sections(gen, sof)};
  convert_require_sof_data(gen.do_all_blocks(), sof, "do_all_blocks");
  // Links are written after the CRCs, so each block's CRC is brought up to date last.
  for (std::uint32_t index = 0; index < gen.max_block_index(); ++index) {
    // Runs over every block, after processing and before either way of writing, so both write the
    // refreshed CRCs.
    gen.get_block_by_index(index)->crc_update();
  }
  // Raw binary is written here from the blocks' own bytes; any other format is left to the
  // generator's writer.
  if (settings.m_format == FBGEN_OUTPUT_RBF) {
    write_blocks(gen, output_path);
  } else {
    stream_require(gen.write_to_file(output_path, settings.m_format), "write_to_file");
  }
  return summary;
}

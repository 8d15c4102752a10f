// The files that tell how a device's registers are programmed, and the firmware that it downloads.

#include <array>
#include <cstdint>
#include <set>
#include <string>

#include "cvtl_zstream.h"
#include "fio_output_file.h"
#include "msg_check.h"
#include "pb_sys.h"
#include "programming_sequence.pb.h"
#include "sample_files.h"

namespace {

struct NOC_BUS {
  SAMPLE_KIND m_kind;
  const char* m_name;
};

// This order decides the order of a block's sections, whatever the order in the type: sections
// listed as AXI4LITE, then DVMM2 come out as DVMM, then AXI4LITE.
constexpr std::array NOC_BUSES{NOC_BUS{SAMPLE_KIND::DVMM2, "DVMM"}, NOC_BUS{SAMPLE_KIND::AXI4LITE, "AXI4LITE"}};

// A device that has nothing to say in a file does not have it.
void write_encoded(const std::string& path, const std::string& content) {
  if (content.empty()) {
    return;
  }
  CVTL_ZOFSTREAM file(path);
  file << content;
  // Neither the opening nor the writing is checked above, so the result of close() must be.
  msg_require(file.close(), "Cannot write the file %s", path);
}

// Takes the half-open range [first, end) but stores it as a first word and a count. An empty range
// adds no entry.
void add_range(PB::BLOCKS_PROGRAMMING_SEQUENCE_BLOCK_SECTIONS& section, std::uint32_t first, std::uint32_t end) {
  if (first < end) {
    PB::BLOCKS_PROGRAMMING_SEQUENCE_BLOCK_OFFSET& range = *section.add_offsets();
    range.set_first(first);
    range.set_second(end - first);
  }
}

void add_block(PB::BLOCKS_PROGRAMMING_SEQUENCE& sequence, const SAMPLE_BLOCK_TYPE& type) {
  PB::BLOCKS_PROGRAMMING_SEQUENCE_BLOCK& block = *sequence.add_blocks();
  block.set_name(type.m_name);
  for (const NOC_BUS& bus : NOC_BUSES) {
    for (const SAMPLE_SECTION& footprint : type.m_sections) {
      if (footprint.m_kind == bus.m_kind) {
        PB::BLOCKS_PROGRAMMING_SEQUENCE_BLOCK_SECTIONS& section = *block.add_sections();
        section.set_type(bus.m_name);
        const std::uint32_t words = footprint.m_data_width;
        // The upper half goes before the lower one, and an odd width gives the upper half the
        // extra word: 5 words become (2, 3), then (0, 2). A single word gives just (0, 1), as its
        // lower half is empty.
        add_range(section, words / 2, words);
        add_range(section, 0, words / 2);
      }
    }
  }
}

}  // namespace

void sample_write_programming_sequence(const std::string& directory, const SAMPLE_DEVICE& device) {
  PB::BLOCKS_PROGRAMMING_SEQUENCE sequence;
  std::set<std::string> added;
  for (const SAMPLE_SECTOR& sector : device.m_sectors) {
    if (sector.m_kind != POF_SECTOR_TYPE::HNOC) {
      continue;
    }
    for (const SAMPLE_PLACEMENT& placement : device.sector_type(sector.m_sector_type).m_placements) {
      // Sectors can share a sector type and placements a block type, so the set lets each type in
      // once, where it is first met.
      if (added.insert(placement.m_block_type).second) {
        add_block(sequence, device.block_type(placement.m_block_type));
      }
    }
  }
  write_encoded(directory + "/programming_sequence.pb.enc", pb_serialize(sequence));
}

void sample_write_acr_files(const std::string& directory, const SAMPLE_DEVICE& device) {
  std::string steps;
  for (const SAMPLE_ACR_STEP& step : device.m_acr_steps) {
    steps += fmt::format("{:#x},{:#x},{},{}\n", step.m_first, step.m_last, step.m_seq_num, step.m_action);
  }
  write_encoded(directory + "/acr.progseq.csv.enc", steps);

  std::string sources;
  for (const SAMPLE_ACR_SOURCE& source : device.m_acr_sources) {
    // The size is written twice, once for each side of the copy, because asm2_decode_copy_func
    // requires both sizes to be equal.
    sources += fmt::format("{},{},{:#x},{:#x},{:#x},{:#x},asm2_decode_copy_func\n", source.m_uid, source.m_section,
                           source.m_offset, source.m_size, source.m_address, source.m_size);
  }
  write_encoded(directory + "/acr.msar.csv.enc", sources);
}

void sample_write_firmware_files(const std::string& directory, const SAMPLE_DEVICE& device) {
  // Unlike the encoded files above, a firmware file is written even when its text is empty.
  for (const SAMPLE_FIRMWARE& firmware : device.m_firmware) {
    const std::string path = directory + '/' + firmware.m_file;
    FIO_OUTPUT_FILE file(path);
    file.stream() << firmware.m_text;
    file.finish_or_fail(msg_text("Cannot write the firmware file %s", path));
  }
}

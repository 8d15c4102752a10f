/*
 * Builds a synthetic device once, then loads it into a new generator on each call of
 * make_generator(). The constructor writes the parameter files to a folder and draws the CRAM and
 * periphery images from one random sequence with a fixed seed, so the order of the draws decides
 * what each image holds. make_generator() reads those files back and gives each image to the block
 * of its sector. The images do not change after construction; the other methods only count them or
 * find their sectors.
 */
#include "bench_large_device.h"

#include <random>

#include "bench_figures.h"
#include "cvtl_bits.h"
#include "devices/sample_periphery.h"
#include "fbgen_iblock.h"
#include "fio_sys.h"
#include "msg_check.h"
#include "sample_files.h"
#include "stream_memories.h"

namespace {

// The chance that a bit is set. The gaps that fill() draws from it average (1 - 0.1) / 0.1 = 9
// clear bits.
constexpr double DENSITY = 0.1;

// The memory of each kind of sector around the core, and the kind of section that feeds it.
struct PERIPHERY_KIND {
  POF_SECTOR_TYPE m_kind;
  std::uint32_t m_block_type;
  SAMPLE_KIND m_section;
};
// A UIB sector matches two rows, so it can get two images, one from its IOCSR section and one from
// its AHB section. The constructor tries the rows in this order, so moving one changes the random
// images.
constexpr std::array PERIPHERY_KINDS{
    PERIPHERY_KIND{POF_SECTOR_TYPE::IO, NPCF_BLOCK_IO_CSR, SAMPLE_KIND::IOCSR},
    PERIPHERY_KIND{POF_SECTOR_TYPE::PIO, NPCF_BLOCK_IO_CSR, SAMPLE_KIND::IOCSR},
    PERIPHERY_KIND{POF_SECTOR_TYPE::AIB, NPCF_BLOCK_AIB_CSR, SAMPLE_KIND::IOCSR},
    PERIPHERY_KIND{POF_SECTOR_TYPE::UIB, NPCF_BLOCK_UIB_CSR, SAMPLE_KIND::IOCSR},
    PERIPHERY_KIND{POF_SECTOR_TYPE::UIB, NPCF_BLOCK_IO_AHB, SAMPLE_KIND::AHB},
    PERIPHERY_KIND{POF_SECTOR_TYPE::HSSI, NPCF_BLOCK_HIP_DVMM, SAMPLE_KIND::DVMM2},
};

// The sample's sectors around the core; of a place with variants, its first, as a part has one.
SAMPLE_DEVICE periphery() {
  SAMPLE_DEVICE device("bench", "orvik");
  sample_add_io_sectors(device);
  sample_add_transceiver_sectors(device);
  sample_add_uib_sector(device);
  return device;
}

void fill(std::vector<std::uint8_t>& image, std::mt19937& random) {
  // A draw is the number of clear bits before the next set one, so the loop turns once for each
  // set bit, not for each bit. Gaps of 3, 0 and 5 set bits 3, 4 and 10. Nothing is cleared, so the
  // image must come in zeroed.
  std::geometric_distribution<std::size_t> gap(DENSITY);
  for (std::size_t bit = gap(random); bit < 8 * image.size(); bit += 1 + gap(random)) {
    cvtl_set_bit(image.data(), bit);
  }
}

// 2 Mbit, nearly all in the narrow IP types that have libraries: those are the most work for each bit.
SAMPLE_CRAM_GEOMETRY large_cram() {
  SAMPLE_CRAM_GEOMETRY cram{.rows = 32, .frames_per_row = 32, .ip_types = {14}};
  // With the single 14 this makes 1 + 7 * 4 = 29 entries.
  for (int group = 0; group < 7; ++group) {
    cram.ip_types.insert(cram.ip_types.end(), {0, 1, 2, 3});
  }
  return cram;
}

}  // namespace

BENCH_LARGE_DEVICE::BENCH_LARGE_DEVICE(const std::string& name, NPCF_FAMILY_TYPE family, NPCF_DEVICE_TYPE device,
                                       std::uint32_t columns, std::uint32_t rows)
    : m_folder(bench_folder() + "/" + name),
      m_cram(large_cram()),
      m_columns(columns),
      m_pcfs(sample_core_pcfs(family, device, columns, rows, m_cram, {})),
      m_images(std::size_t{columns} * rows) {
  msg_require(FIO_FILE_SYSTEM::mkdir(m_folder) == 0, "Cannot make %s", m_folder);
  const SAMPLE_DEVICE around = periphery();
  // The periphery has to join the set before write(), as make_generator() loads from the files.
  sample_add_periphery_pcfs(m_pcfs, around);
  m_pcfs.write(m_folder);
  std::mt19937 random(1);
  for (std::vector<std::uint8_t>& image : m_images) {
    // resize() zeroes the new bytes, as fill() needs.
    image.resize(m_cram.image_bits() / 8);
    fill(image, random);
  }
  for (const SAMPLE_SECTOR& sector : around.m_sectors) {
    for (const PERIPHERY_KIND& kind : PERIPHERY_KINDS) {
      add_periphery_image(around, sector, kind.m_kind, kind.m_block_type, kind.m_section, random);
    }
  }
}

void BENCH_LARGE_DEVICE::add_periphery_image(const SAMPLE_DEVICE& around, const SAMPLE_SECTOR& sector,
                                             POF_SECTOR_TYPE kind, std::uint32_t block_type, SAMPLE_KIND section_kind,
                                             std::mt19937& random) {
  const auto x = static_cast<std::uint32_t>(sector.m_x0);
  const auto y = static_cast<std::uint32_t>(sector.m_x1);
  // Of several sectors at one place that feed the same memory, the first keeps it. The block type
  // is part of the test, so the two memories of a UIB sector do not shut each other out.
  const bool taken = std::ranges::any_of(m_periphery, [&](const PERIPHERY_IMAGE& image) {
    return image.m_memory->m_block_type == block_type && image.m_x == x && image.m_y == y;
  });
  const SAMPLE_SECTION* section =
      sector.m_kind == kind ? around.sector_type(sector.m_sector_type).find_section(section_kind) : nullptr;
  // Returning before any draw leaves the random sequence untouched, so a skipped pair does not
  // alter later images.
  if (section == nullptr || taken) {
    return;
  }
  PERIPHERY_IMAGE& image =
      m_periphery.emplace_back(PERIPHERY_IMAGE{&stream_memory(block_type), x, y, section->get_num_bits(), {}});
  image.m_data.resize(section->get_num_bytes());
  fill(image.m_data, random);
}

std::vector<STREAM_SECTOR> BENCH_LARGE_DEVICE::periphery_sectors(FBGEN_IGEN& gen, const STREAM_MEMORY& memory) const {
  std::vector<STREAM_SECTOR> sectors;
  for (const PERIPHERY_IMAGE& image : m_periphery) {
    // Compared by address: the caller must pass the object that stream_memory() returns, not a
    // copy.
    if (image.m_memory == &memory) {
      sectors.push_back(stream_sector(gen, std::string(memory.m_array), image.m_x, image.m_y));
    }
  }
  return sectors;
}

std::size_t BENCH_LARGE_DEVICE::bits_sent() const {
  // That is 32 * 32 = 1024 frames for each sector. The product starts from a size_t, so it is not
  // cut to 32 bits.
  return m_images.size() * m_cram.rows * m_cram.frames_per_row * m_cram.frame_bits();
}

std::size_t BENCH_LARGE_DEVICE::image_bytes() const { return m_images.size() * m_cram.image_bits() / 8; }

FBGEN_IMBLOCK* BENCH_LARGE_DEVICE::sector(FBGEN_IGEN& gen, std::uint32_t image) const {
  // With 8 columns, image 10 lies at x = 2, y = 1.
  const auto [x, y] = place(image);
  return gen.get_meta_block(std::string(STREAM_SECTOR_ARRAY), x, y);
}

std::unique_ptr<FBGEN_IGEN> BENCH_LARGE_DEVICE::make_generator(const FBGEN_MGR_PARAM& switches) const {
  std::unique_ptr<FBGEN_IGEN> gen(fbgen_get_factory()->create_generator());
  gen->set_family_pcf(m_folder + "/" + m_pcfs.family_file());
  gen->set_device_pcf(device_pcf());
  *gen->get_mgr_param() = switches;
  const bool loaded = gen->process_pcfs(false, false, false, nullptr, 0) == FBGEN_LOAD_OK;
  msg_require(loaded, "%s", msg_last_error());
  // The images follow the loading, as they go to sectors that are looked up in the loaded device.
  for (std::uint32_t i = 0; i < m_images.size(); ++i) {
    FBGEN_IGEN& sector_gen = *sector(*gen, i)->generator();
    sector_gen.get_block("CRAM", false)
        ->set_data(FBGEN_BLOCK_DATA_CRAM, m_images[i].data(), m_cram.image_bits(), nullptr);
  }
  for (const PERIPHERY_IMAGE& image : m_periphery) {
    const STREAM_MEMORY& memory = *image.m_memory;
    // Looked up in the memory's own array; sector() searches only the one that holds the CRAM.
    FBGEN_IMBLOCK* sector = gen->get_meta_block(std::string(memory.m_array), image.m_x, image.m_y);
    msg_require(sector != nullptr, "No sector of %s at %u, %u", memory.m_array, image.m_x, image.m_y);
    sector->generator()
        ->get_block(memory.m_block, false)
        ->set_data(memory.m_kind, image.m_data.data(), image.m_bits, nullptr);
  }
  return gen;
}

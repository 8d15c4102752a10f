// The sensitivity maps of ASD regions, the report of how much of the device they watch, and check points for tests.

#include <chrono>
#include <cmath>
#include <ostream>
#include <random>

#include "asm2_idevice.h"
#include "asm2_ipartitions.h"
#include "asm2_itype_device.h"
#include "asm2_iversion.h"
#include "asmm_idevice.h"
#include "cvtl_bits.h"
#include "dev_format_files.h"
#include "fio_output_file.h"
#include "fio_sys.h"
#include "gen_names.h"
#include "gen_profile.h"
#include "pgmio_pof2.h"
#include "pof_io.h"
#include "regions/asm2_asd_region.h"
#include "regions/asm2_regions_vdebug.h"
#include "support/asm2_module.h"
#include "support/asm2_msgs.h"

ASM2_MODULE("asm2_asd_regions");

namespace {

using enum IASMMDB_PARSE_SECTION_TYPE;

// The highest tag that a map of the second generation accepts. Tag 0 is the root region, so its
// images carry the tags 1 to 32.
constexpr int MAX_TAG = 32;
constexpr char COMMENT[] = "Untitled";

// The format file is device data beside the others. A family whose devices have none has no maps of the second
// generation, and is refused; a device of a family that has them may lack it, as an older device does, and writes none.
std::unique_ptr<POF_IPROTOBUF> read_smh_format(const ASM2_ITYPE_DEVICE& type_device) {
  std::unique_ptr<POF_IPROTOBUF> format =
      dev_read_optional_format_file(type_device.get_device_name(), POF_FILE_KIND::SMH);
  // A missing format is noted only in the debug stream, and both callers take the null as a reason
  // to write nothing.
  if (!format) {
    ASM2_IREGIONS_VDEBUG::get_vdebug() << "Missing SMH description file for " << type_device.get_device_name()
                                       << " Corvane device\n";
  }
  return format;
}

std::uint32_t percent(std::uint64_t count, std::uint64_t device) {
  // A device count of zero gives 0 instead of a division by zero.
  if (device == 0) {
    return 0;
  }
  // Rounds to the nearest whole percent, halves upwards: 5 of 200 bits is 2.5 and gives 3, and 999
  // of 1000 gives 100, so 100 does not mean every bit.
  const auto value =
      static_cast<std::uint32_t>(std::lround(static_cast<double>(count) * 100.0 / static_cast<double>(device)));
  // A region with any sensitive bit is never reported as 0: 1 of 1000 rounds to 0 and is raised to
  // 1.
  return value == 0 && count != 0 ? 1 : value;
}

ASMMDB_SYMBOL find_block(const ASMMDB_ISYMBOLS& symbols, ASM2_IPARTITIONS::UID uid) {
  const ASMMDB_SYMBOL symbol = symbols.find(uid.name());
  // A partition that names an unknown block stops here, so callers use the symbol without a test.
  msg_require(symbol.is_not_null(), "Not able to retrieve a valid block uid from ASMMDB_SYMBOLS using %s",
              gen_shown_name(uid.name()));
  return symbol;
}

// A placed block in which a check point may be sought.
bool has_cram(const ASMMDB_ITYPE_PBLOCKS& pblocks, int index) {
  // The order matters: a negative index stands for no block and must be ruled out before it is
  // used to get one.
  return index >= 0 && !pblocks.get(index).is_skipped() && pblocks.get(index).covers(CRAM);
}

// Whether a block of the list, in a CORE sector, has a set bit of the region in its CRAM.
bool can_give_check_point(const ASM2_ASD_REGION& region, const ASMMDB_ISYMBOLS& symbols,
                          const std::vector<ASM2_IPARTITIONS::UID>& blocks) {
  // The filters here must stay the same as those of the drawing loop in write_check_points. If
  // this answered true for a block that the loop passes over, the loop could run without end.
  const ASMMDB_ITYPE_DEVICE& device = region.get_type_device();
  for (const ASM2_IPARTITIONS::UID uid : blocks) {
    const ASMMDB_SYMBOL symbol = find_block(symbols, uid);
    const ASMMDB_TYPE_SECTOR_INSTANCE& place = device.get_sectors().get_sector_id(symbol);
    if (place.get_type() != POF_SECTOR_TYPE::CORE) {
      continue;
    }
    const ASM2_ASD_REGION_SECTOR& sector = region.get_sector(POF_SECTOR_TYPE::CORE, place.get_x0(), place.get_x1());
    const ASMMDB_ITYPE_PBLOCKS& pblocks = sector.get_type_sector()->get_pblocks();
    for (const int index : pblocks.get_indexes(symbol)) {
      if (has_cram(pblocks, index) && sector.has_set_block_bit(pblocks.get(index), CRAM)) {
        return true;
      }
    }
  }
  return false;
}

std::mt19937 clock_seeded() {
  // The low 32 bits of the clock's count are the seed, so the check points differ from run to run.
  return std::mt19937(static_cast<std::uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()));
}

}  // namespace

// The first generation

std::uint32_t ASM2_ASD_REGIONS::generate_smh(const ASM2_IDEVICE& device, const FIO_PATH& path) const {
  const GEN_PROFILE_SCOPE step("ASM2", "generate_smh");
  const std::unique_ptr<PGMIO_IPOF2_SMH_WRITER> writer(pgmio_pof2_get_factory()->create_smh_writer());
  const std::unique_ptr<PGMIO_IPOF2_METADATA> header(writer->create_header());
  const ASM2_ITYPE_DEVICE& type_device = device.get_asm2_itype_device();
  // The part name goes into the header, so it is checked before anything is filled in.
  ASM2_ASSERT(!type_device.get_part_name().empty(), "Empty Part Name, cannot generate MSF");
  header->set_creator(vantor_get_iversion()->get_creator());
  header->set_device(type_device.get_part_name());
  header->set_icd_device(type_device.get_icd_device());
  header->set_icd_version(type_device.get_icd_version());
  header->set_comment(COMMENT);

  const ASMMDB_ITYPE_SECTION& cram = type_device.get_sof_bounds().get_section(CRAM);
  std::vector<PGMIO_SMH_ENTRY> entries;
  // The root region gets an entry here too: tags 0, 1 and 2 make three entries, where the second
  // generation would make two images.
  for (const std::unique_ptr<ASM2_ASD_REGION>& region : regions()) {
    const ASMM_IMASK* mask = region->get_sector(POF_SECTOR_TYPE::CORE, 0, 0).get_mask(CRAM);
    // The entry receives the mask's data with the device's data and address widths, but no length
    // of the mask itself. This check is what ties the two together.
    ASM2_ASSERT(mask != nullptr && mask->get_width() == cram.get_width(), "The region's CRAM mask is the device's");
    entries.push_back({PGMIO_IPOF2_BITSDESC::section_t::CRAM, cram.get_data_width(), cram.get_address_width(),
                       static_cast<std::uint32_t>(region->get_tag()), mask->get_data()});
  }
  std::string failure;
  const std::uint32_t id = writer->write(path, *header, device.get_sof_data(), entries, failure);
  // The writer has its own value for failure, which is translated because callers compare only
  // with NO_SMH.
  if (id == PGMIO_IPOF2_SMH_WRITER::NO_ID) {
    asm2_post_write_failure(path.fullpath(), failure);
    return NO_SMH;
  }
  return id;
}

// The second generation

std::uint32_t ASM2_ASD_REGIONS2::generate_smh(const ASM2_IDEVICE& device, const FIO_PATH& path) const {
  const ASM2_ITYPE_DEVICE& type_device = device.get_asm2_itype_device();
  const std::unique_ptr<POF_IPROTOBUF> format = read_smh_format(type_device);
  if (!format) {
    return NO_SMH;
  }
  // All tags are checked before anything is created, so one bad tag means no map at all. Tags 0, 1
  // and 5 give two images, as the root region has none; a tag of 33 posts the error and ends the
  // method.
  int images = 0;
  for (const std::unique_ptr<ASM2_ASD_REGION>& region : regions()) {
    const int tag = region->get_tag();
    if (tag > MAX_TAG || tag < 0) {
      asm2_post(MSG_ASM2::E::ASM2_UNSUPPORTED_ASD_REGION_ID(tag, MAX_TAG));
      return NO_SMH;
    }
    images += tag != 0 ? 1 : 0;
  }
  const std::unique_ptr<POF_ISMH_SECTORS> sectors(pof_get_io_factory()->create_smh_sectors(*format, images));
  // The sectors must be filled before create_smh makes the map from them.
  set_sectors_data(*sectors);
  const std::unique_ptr<POF_ISMH> map(sectors->create_smh(type_device.get_part_name()));
  ASM2_ASSERT(map != nullptr, "smh");
  // The report is posted before the write, so the percentages appear even if the file then cannot
  // be written.
  create_sensitivity_report(*map, images);

  const std::unique_ptr<PGMIO_IPOF2_SMH_WRITER> writer(pgmio_pof2_get_factory()->create_smh_writer());
  if (const POF_RESULT written = writer->write(path, map->get_data()); !written) {
    asm2_post_write_failure(path.fullpath(), written.reason());
    return NO_SMH;
  }
  asm2_post(MSG_ASM2::I::ASM2_ASD_DATA_SIZE(static_cast<int>(map->get_data().size())));
  // The ID of a second-generation map is the device's checksum, whereas the first generation takes
  // it from the writer.
  return device.get_checksum();
}

// The map holds the regions' masks, bit for bit: image k is the k-th region that is not the root.
void ASM2_ASD_REGIONS2::set_sectors_data(POF_ISMH_SECTORS& sectors) const {
  // With nothing but a root region there are no images, and the loop below could not ask for image
  // 0.
  if (sectors.get_n_images() == 0) {
    return;
  }
  for (int index = 0; index < sectors.get_n_sectors(); ++index) {
    // Image 0 serves as the pattern: it tells which sectors are present and which sections they
    // have, and the other images are filled at the same index.
    const POF_ISECTIONS& first = sectors.get_sector(0, index);
    const POF_ITYPE_SECTOR_ID& id = first.get_type().get_id();
    if (!first.is_present() || id.get_type() != POF_SECTOR_TYPE::CORE) {
      continue;
    }
    // Counts only the regions with a tag other than 0, and starts again for each sector. With tags
    // 0, 4 and 7, tag 4 is image 0 and tag 7 is image 1. The loop that sets the tags and the
    // sensitivity report count in the same way and must stay in step.
    int image = 0;
    for (const std::unique_ptr<ASM2_ASD_REGION>& region : regions()) {
      if (region->get_tag() == 0) {
        continue;
      }
      ASM2_ASSERT(image < sectors.get_n_images(), "image < smh_sectors->get_n_images()");
      const ASM2_ASD_REGION_SECTOR& region_sector = region->get_sector(POF_SECTOR_TYPE::CORE, id.get_x0(), id.get_x1());
      POF_ISECTIONS& sector = sectors.get_sector(image, index);
      for (const POF_SECTION_TYPE type : first.get_sections()) {
        ASM2_ASSERT(type == POF_SECTION_TYPE::CRAM, "Unknown SMH section = %s", pof_section_type_name(type));
        const ASMM_IMASK* mask = region_sector.get_mask(CRAM);
        const std::span<std::uint8_t> bytes = sector.get_section(type)->bytes();
        // The copy below takes its length from the section, so a mask of another size would be
        // read past its end or copied in part.
        ASM2_ASSERT(mask != nullptr && cvtl_bytes_for_bits(mask->get_width()) == bytes.size(),
                    "The SMH section and the region's CRAM mask differ");
        std::copy_n(mask->get_data(), bytes.size(), bytes.begin());
      }
      ++image;
    }
  }
  // Tags belong to a whole image, so they are set once, after the sectors, in the same order of
  // regions.
  int image = 0;
  for (const std::unique_ptr<ASM2_ASD_REGION>& region : regions()) {
    if (region->get_tag() != 0) {
      sectors.set_tag(image++, static_cast<std::uint32_t>(region->get_tag()));
    }
  }
}

void ASM2_ASD_REGIONS2::create_sensitivity_report(const POF_ISMH& map, int images) const {
  const std::uint64_t total = map.get_num_sensitive_bits();
  const std::uint64_t device = map.get_num_cram_bits();
  std::ostream& debug = ASM2_IREGIONS_VDEBUG::get_vdebug();
  // With one image or none, the total says it all, and no list by region follows.
  if (images < 2) {
    debug << "The design has " << total << " sensitive bits out of " << device << " device CRAM bits\n";
    asm2_post(MSG_ASM2::I::ASM2_ASD_SENSITIVITY_PERCENT(static_cast<int>(percent(total, device))));
    return;
  }
  debug << "The design has " << total << " sensitive bits out of " << device
        << " device CRAM bits, with some bits shared across the " << images << " ASD regions:\n";
  // The message is held back until each region has added its line, and is posted once at the end.
  const std::unique_ptr<MSG_POST> message(
      MSG_ASM2::I::ASM2_ASD_SENSITIVITY_PERCENT_TOTAL(static_cast<int>(percent(total, device)), images));
  int image = 0;
  for (const std::unique_ptr<ASM2_ASD_REGION>& region : regions()) {
    if (region->get_tag() == 0) {
      continue;
    }
    // The image number advances only past tagged regions, which matches the order in which
    // set_sectors_data filled them. Regions may share bits, so these counts need not add up to the
    // total.
    const std::uint64_t bits = map.get_num_sensitive_bits(image++);
    debug << "   " << bits << " bits are sensitive for ASD region " << region->get_tag() << '\n';
    message->add_submessage(
        MSG_ASM2::I::ASM2_ASD_REGION_SENSITIVITY_PERCENT(static_cast<int>(percent(bits, device)), region->get_tag()));
  }
  message->post();
}

// Check points

std::uint64_t ASM2_ASD_REGION_SECTOR::find_set_block_bit(const ASMMDB_ITYPE_PBLOCK& block,
                                                         IASMMDB_PARSE_SECTION_TYPE nspace) const {
  ASM2_ASSERT(m_type_sector != nullptr, "m_type_sector");
  const ASMMDB_TYPE_AREA area = block.get_area(nspace);
  ASM2_ASSERT(area.m_size == 2, "Random bits lookup is not supported for nspace %d", static_cast<int>(nspace));
  std::mt19937 random = clock_seeded();
  // There are as many draws as the area has bits, 200 for 10 by 20, and the product is taken in 64
  // bits so that it cannot overflow. Draws may repeat, so NOT_FOUND does not prove the area empty:
  // a single set bit among 200 is missed about 37 times in 100. An empty area makes no draw and so
  // never divides by zero.
  const std::uint64_t attempts = std::uint64_t{area.m_width} * area.m_height;
  for (std::uint64_t attempt = 0; attempt < attempts; ++attempt) {
    const std::uint32_t first = random();
    const std::uint32_t second = random();
    const std::uint32_t data = area.m_x + first % area.m_width;
    const std::uint32_t address = area.m_y + second % area.m_height;
    if (get_bit(m_type_sector->get_position(nspace, data, address))) {
      // Address 3 and data 5 give 0x0000000300000005. The address is widened first, since a shift
      // by 32 is not defined on a 32-bit value.
      return std::uint64_t{address} << 32 | data;
    }
  }
  return NOT_FOUND;
}

bool ASM2_ASD_REGION_SECTOR::has_set_block_bit(const ASMMDB_ITYPE_PBLOCK& block,
                                               IASMMDB_PARSE_SECTION_TYPE nspace) const {
  ASM2_ASSERT(m_type_sector != nullptr, "m_type_sector");
  const ASMMDB_TYPE_AREA area = block.get_area(nspace);
  ASM2_ASSERT(area.m_size == 2, "Random bits lookup is not supported for nspace %d", static_cast<int>(nspace));
  // Goes through every bit of the area that find_set_block_bit draws from, so its answer is
  // certain where a random search may miss. The upper bounds are excluded: m_x of 4 and m_width of
  // 3 give 4, 5 and 6.
  for (std::uint32_t data = area.m_x; data < area.m_x + area.m_width; ++data) {
    for (std::uint32_t address = area.m_y; address < area.m_y + area.m_height; ++address) {
      if (get_bit(m_type_sector->get_position(nspace, data, address))) {
        return true;
      }
    }
  }
  return false;
}

void ASM2_ASD_REGIONS2::generate_smh_validation_data(const ASM2_ITYPE_DEVICE& type_device,
                                                     const ASM2_IASD_PARTITIONS& partitions, int count) const {
  const std::unique_ptr<POF_IPROTOBUF> format = read_smh_format(type_device);
  if (!format) {
    return;
  }
  // No images are asked for, because only the sector numbering and the swizzle of the format are
  // used here; the set bits come from the regions' own masks.
  const std::unique_ptr<POF_ISMH_SECTORS> sectors(pof_get_io_factory()->create_smh_sectors(*format, 0));
  const FIO_PATH path(ASM2_ASD_CHECK_POINTS_FILE);
  // An output of the run, which must not replace one of its inputs, such as a design of that name.
  FIO_OUTPUT_FILE file(path.fullpath());
  std::ostream& debug = ASM2_IREGIONS_VDEBUG::get_vdebug();
  // Failures of this file go to the debug stream only, and the run continues without it.
  if (!file.is_open()) {
    debug << "Cannot open file " << path.fullpath() << " for writing\n";
    return;
  }
  write_check_points(file.stream(), *sectors, partitions, count);
  // Whether the points were written is known only here, so this has to follow the last of them.
  if (!file.finish()) {
    debug << "Cannot write file " << path.fullpath() << ": " << file.failure() << '\n';
  }
}

void ASM2_ASD_REGIONS2::write_check_points(std::ostream& points, const POF_ISMH_SECTORS& sectors,
                                           const ASM2_IASD_PARTITIONS& partitions, int count) const {
  const POF_ISWIZZLE* swizzle = sectors.get_swizzle();
  std::ostream& debug = ASM2_IREGIONS_VDEBUG::get_vdebug();
  // There is a region 0, as the constructor refuses an empty set.
  const ASMMDB_ITYPE_DEVICE& device = regions().at(0)->get_type_device();
  const ASMMDB_ISYMBOLS& symbols = device.get_type_factory().get_symbols();
  std::mt19937 random = clock_seeded();

  for (int partition = 0; partition < partitions.get_npartitions(); ++partition) {
    const std::vector<ASM2_IPARTITIONS::UID>& blocks = partitions.get_blocks(partition);
    const int tag = partitions.get_tag(partition);
    const ASM2_ASD_REGION& region = *regions().at(static_cast<std::size_t>(partition));
    // Drawing ends only where some block can give a check point.
    if (count > 0 && !blocks.empty() && !can_give_check_point(region, symbols, blocks)) {
      // Only this partition goes without points, and the ones after it are still handled.
      debug << "No set CRAM bit found for the check points of ASD region " << tag << '\n';
      continue;
    }
    int found = 0;
    // There is no limit on the draws. The loop ends because the check above found a block with a
    // set bit, and each round has a chance to pick it. A count of zero or less, or an empty list
    // of blocks, skips it altogether.
    while (found < count && !blocks.empty()) {
      const ASM2_IPARTITIONS::UID uid = blocks[random() % blocks.size()];
      const ASMMDB_SYMBOL symbol = find_block(symbols, uid);
      const ASMMDB_TYPE_SECTOR_INSTANCE& place = device.get_sectors().get_sector_id(symbol);
      // A block outside the CORE sectors costs a draw but does not count, and another one is
      // drawn.
      if (place.get_type() != POF_SECTOR_TYPE::CORE) {
        continue;
      }
      const int x0 = place.get_x0();
      const int x1 = place.get_x1();
      const ASM2_ASD_REGION_SECTOR& sector = region.get_sector(POF_SECTOR_TYPE::CORE, x0, x1);
      // The number comes from the format's own list of sectors, so a point names its sector as the
      // map does.
      const int number = sectors.get_type().get_sector_index(POF_SECTOR_TYPE::CORE, x0, x1, POF_NO_FENRA_TYPE);
      const ASMMDB_ITYPE_PBLOCKS& pblocks = sector.get_type_sector()->get_pblocks();
      // Each placed part of the block may give a point, and the loop does not stop at the count.
      // With 4 of 5 points found, a block of three parts can bring the total to 7.
      for (const int index : pblocks.get_indexes(symbol)) {
        if (!has_cram(pblocks, index)) {
          continue;
        }
        const std::uint64_t bit = sector.find_set_block_bit(pblocks.get(index), CRAM);
        if (bit == ASM2_ASD_REGION_SECTOR::NOT_FOUND) {
          continue;
        }
        // The cast keeps the low half, which is the data bit, and the shift brings down the
        // address.
        auto data = static_cast<std::uint32_t>(bit);
        auto address = static_cast<std::uint32_t>(bit >> 32);
        // The position must be taken before the swizzle, as it needs the coordinates of the SOF,
        // which the debug text also shows.
        const ASMMDB_TYPE_DPOS position = sector.get_type_sector()->get_position(CRAM, data, address);
        debug << "Random set bit for ASD Region " << tag << ":\n"
              << "   SOF:  CORE(" << x0 << ", " << x1 << ") CRAM add:" << address << ", data:" << data
              << ", offset:" << position.get_offset() << '\n';
        // The swizzle changes address and data in place to the device's coordinates. Where the
        // format has none, they are written as drawn.
        if (swizzle != nullptr) {
          swizzle->to_device(x0, x1, POF_SECTION_TYPE::CRAM, address, data, POF_NO_FENRA_TYPE);
        }
        // A line such as "(3,120,45) 2" means sector 3, address 120, data bit 45, in the region
        // with tag 2.
        points << '(' << number << ',' << address << ',' << data << ") " << tag << '\n';
        debug << "   device CRAM:  (" << number << ',' << address << ',' << data << ")\n";
        ++found;
      }
    }
  }
}

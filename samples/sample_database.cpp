/*
 * Turns a device description into the assembler's database message, which is either written to a
 * file or parsed straight into a type factory. Both ways go through make_database(), so they see
 * the same content. The fill() overloads walk the description from the top down, one for each kind
 * of record, and append in the order of the description. That order matters, because bits and
 * abits are named in the description but referred to by index in the message.
 */
#include <unordered_map>

#include "device_database.pb.h"
#include "msg_check.h"
#include "pb_sys.h"
#include "sample_files.h"
#include "sample_writer.h"

namespace {

// The positions of the named things of a list.
class INDEXES {
 public:
  // The keys are views of the entries' own names, so the list must outlive this object and its
  // names must not change meanwhile.
  template <class LIST>
  explicit INDEXES(const LIST& list) {
    for (const auto& entry : list) {
      // The count advances even when a name is there already. In the list a, b, a, c the name "a"
      // stays at 0 and "c" is still 3, its true position.
      m_indexes.emplace(entry.m_name, m_count++);
    }
  }

  std::uint32_t get(const std::string& name) const {
    const auto found = m_indexes.find(name);
    msg_require(found != m_indexes.end(), "The description has no bit %s", name);
    return found->second;
  }

 private:
  std::unordered_map<std::string_view, std::uint32_t> m_indexes;
  std::uint32_t m_count = 0;
};

const char* get_name(SAMPLE_KIND kind) { return ASMMDB_TYPE_NSPACE(kind).get_name(); }

void fill(PB::ASMMDB::SECTION& record, const SAMPLE_SECTION& section) {
  record.set_kind(get_name(section.m_kind));
  record.add_widths(section.m_data_width);
  if (section.get_dimension() == 2) {
    record.add_widths(section.m_address_width);
  }
  // Scan chains and bus chains get the same bit offsets; the chains' lengths are not stored. A
  // section without chains leaves both lists empty.
  for (const SAMPLE_CHAIN& chain : section.m_chains) {
    record.add_scan_chains(chain.m_bit_offset);
    record.add_bus_chains(chain.m_bit_offset);
  }
}

void fill(PB::ASMMDB::ABIT& record, const SAMPLE_ABIT& abit) {
  record.set_name(abit.m_name);
  record.set_kind(get_name(abit.m_kind));
  record.set_a0(static_cast<std::int32_t>(abit.m_a0));
  record.set_a1(static_cast<std::int32_t>(abit.m_a1));
  record.set_inverted(abit.m_is_inverted);
  record.set_excluded(abit.m_is_excluded);
}

void fill(PB::ASMMDB::ATTRIBUTE& record, const SAMPLE_ATTRIBUTE& attribute, int position, const INDEXES& bits) {
  record.set_name(attribute.m_name);
  record.set_bcm_position(position);
  for (const std::string& bit : attribute.m_bits) {
    record.add_bits(bits.get(bit));
  }
  for (const SAMPLE_VALUE& value : attribute.m_values) {
    PB::ASMMDB::SETTING& setting = *record.add_settings();
    setting.set_name(value.m_name);
    for (const IASMMDB::BIT_VALUE bit_value : value.get_bit_values()) {
      setting.add_bit_values(static_cast<std::uint32_t>(bit_value));
    }
  }
  record.set_width(attribute.m_width);
  record.mutable_positions()->Add(attribute.m_positions.begin(), attribute.m_positions.end());
}

void fill(PB::ASMMDB::BLOCK_TYPE& record, const SAMPLE_BLOCK_TYPE& type) {
  record.set_name(type.m_name);
  for (const SAMPLE_SECTION& section : type.m_sections) {
    fill(*record.add_sections(), section);
  }
  for (const SAMPLE_ABIT& abit : type.m_abits) {
    fill(*record.add_abits(), abit);
  }
  for (const SAMPLE_BIT& bit : type.m_bits) {
    // The size is read before the bit is added, so it is the bit's own index. A bit outside the
    // image gets -1 but still uses up an index: with the middle one of three left out, the
    // positions are 0, -1 and 2.
    const int position = bit.m_is_in_image ? record.bits_size() : -1;
    PB::ASMMDB::BIT& added = *record.add_bits();
    added.set_name(bit.m_name);
    added.set_image_position(position);
  }
  const INDEXES bits(type.m_bits);
  for (const SAMPLE_ATTRIBUTE& attribute : type.m_attributes) {
    // Read in a statement of its own: as an argument next to add_attributes() it could be
    // evaluated after the addition and come out one too high.
    const int position = record.attributes_size();
    fill(*record.add_attributes(), attribute, position, bits);
  }
  // Prefixes refer to abits and not to bits, and the two lists can differ. A bit that was added
  // before any section has no abit, so a prefix that names it fails the check in get().
  const INDEXES abits(type.m_abits);
  for (const auto& [path, names] : type.m_prefixes) {
    PB::ASMMDB::PREFIX& prefix = *record.add_prefixes();
    prefix.set_name(path);
    for (const std::string& name : names) {
      prefix.add_abits(abits.get(name));
    }
  }
}

void fill(PB::ASMMDB::PLACED_BLOCK& record, const SAMPLE_PLACEMENT& placement) {
  record.set_uid(placement.m_uid);
  record.set_block_type(placement.m_block_type);
  for (const SAMPLE_ORIGIN& origin : placement.m_origins) {
    PB::ASMMDB::ORIGIN& added = *record.add_origins();
    added.set_kind(get_name(origin.m_kind));
    added.set_data(origin.m_data);
    added.set_address(origin.m_address);
  }
  record.set_skipped(placement.m_is_skipped);
  record.set_unlisted(placement.m_is_unlisted);
}

void fill(PB::ASMMDB::SECTOR_TYPE& record, const SAMPLE_SECTOR_TYPE& type) {
  record.set_name(type.m_name);
  for (const SAMPLE_SECTION& section : type.m_sections) {
    fill(*record.add_sections(), section);
  }
  for (const SAMPLE_PLACEMENT& placement : type.m_placements) {
    fill(*record.add_blocks(), placement);
  }
}

void fill(PB::ASMMDB::SECTOR& record, const SAMPLE_SECTOR& sector, const SAMPLE_SECTOR_TYPE& type) {
  record.set_instance(sector.m_instance);
  record.set_kind(pof_sector_type_name(sector.m_kind));
  record.set_x0(sector.m_x0);
  record.set_x1(sector.m_x1);
  record.set_tile(sector.m_fenra_type);
  record.set_sector_type(sector.m_sector_type);
  // The uids run parallel to the blocks of the sector type: the n-th uid belongs to the n-th
  // placement. An empty uid is therefore stored too, since leaving it out would shift those after
  // it.
  for (const SAMPLE_PLACEMENT& placement : type.m_placements) {
    record.add_instance_uids(sector.get_instance_uid(placement.m_uid));
  }
}

void fill(PB::ASMMDB::DEVICE& record, const SAMPLE_DEVICE& device) {
  record.set_name(device.m_name);
  record.set_icd_device(device.m_icd_device);
  record.set_icd_version(device.m_icd_version);
  for (const auto& [kind, size] : device.m_grids) {
    PB::ASMMDB::GRID& grid = *record.add_grids();
    grid.set_kind(pof_sector_type_name(kind));
    grid.set_num_x0(size.m_num_x0);
    grid.set_num_x1(size.m_num_x1);
  }
  for (const SAMPLE_SECTOR_TYPE& type : device.m_sector_types) {
    fill(*record.add_sector_types(), type);
  }
  for (const SAMPLE_SECTOR& sector : device.m_sectors) {
    // The sector needs its type's placements to list its uids; sector_type() throws when the
    // description lacks that type.
    fill(*record.add_sectors(), sector, device.sector_type(sector.m_sector_type));
  }
}

PB::ASMMDB::DATABASE make_database(const SAMPLE_DEVICE& device) {
  PB::ASMMDB::DATABASE record;
  record.set_family(device.m_family);
  for (const SAMPLE_BLOCK_TYPE& type : device.m_block_types) {
    fill(*record.add_block_types(), type);
  }
  fill(*record.add_devices(), device);
  return record;
}

}  // namespace

void sample_write_database(const std::string& directory, const SAMPLE_DEVICE& device) {
  pb_write_file(directory + '/' + device.m_name + "_asmm.ddb", make_database(device));
}

// Needs no file: the message is serialized and parsed in memory.
std::unique_ptr<ASMMDB_ITYPE_FACTORY> sample_create_type_factory(const SAMPLE_DEVICE& device) {
  return asmmdb_parse_type_factory(pb_serialize(make_database(device)), device.m_name);
}

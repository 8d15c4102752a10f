/*
 * Makes designs that fill a device's sectors with blocks and give each attribute of those blocks a
 * pseudo-random value. One generator with a fixed seed is passed through all the steps, so the
 * result depends on the order of the draws: an added, dropped or moved draw changes everything
 * after it.
 */
#include "sample_designs.h"

#include <random>
#include <unordered_set>

#include "design.pb.h"

namespace {

// The generator's numbers are the same everywhere, which those of the standard distributions are not.
using RANDOM = std::mt19937;

void set_attribute(PB::DESIGN::ATTRIBUTE& setting, const SAMPLE_ATTRIBUTE& attribute, RANDOM& random) {
  constexpr unsigned BITS_PER_ONE = 10;
  setting.set_name(attribute.m_name);
  if (attribute.is_enumeration()) {
    // Defaults have few ones, and half of the attributes keep theirs.
    const bool is_default = random() % 2 == 0;
    // The second draw happens only when the first one rejects the default, and it may still pick
    // the default: with two values the default comes up in 3 of 4 cases. The list of values must
    // not be empty, as its size is the divisor.
    setting.set_value(is_default ? attribute.m_default
                                 : attribute.m_values[random() % attribute.m_values.size()].m_name);
    return;
  }
  std::string bits(attribute.m_width, '0');
  for (char& bit : bits) {
    bit = random() % BITS_PER_ONE == 0 ? '1' : '0';
  }
  setting.set_bits(std::move(bits));
}

void add_sector(PB::DESIGN& design, const SAMPLE_DEVICE& device, const SAMPLE_SECTOR& sector, std::size_t max_blocks,
                RANDOM& random) {
  PB::DESIGN::SECTOR& stored = *design.add_sector();
  stored.set_name(sector.m_instance);

  std::unordered_set<std::string> uids;
  for (const SAMPLE_PLACEMENT& placement : device.sector_type(sector.m_sector_type).m_placements) {
    const SAMPLE_BLOCK_TYPE& type = device.block_type(placement.m_block_type);
    const std::string uid = sector.get_instance_uid(placement.m_uid);
    // insert() has to come last: a placement that is turned down for another reason then leaves no
    // uid behind, and the size of the set is the number of blocks stored. Of placements that share
    // a uid, only the first one that passes gives an instance.
    if (uids.size() == max_blocks || uid.empty() || !type.m_has_intent || !uids.insert(uid).second) {
      continue;
    }
    PB::DESIGN::INSTANCE& instance = *stored.add_instance();
    instance.set_uid(uid);
    instance.set_type(type.m_name);
    for (const SAMPLE_ATTRIBUTE& attribute : type.m_attributes) {
      set_attribute(*instance.add_attribute(), attribute, random);
    }
  }
}

}  // namespace

PB::DESIGN sample_random_design(const SAMPLE_DEVICE& device, std::size_t blocks_per_sector) {
  RANDOM random(1);
  PB::DESIGN design;
  design.set_part(device.m_parts.at(0).m_user_string);
  for (const SAMPLE_SECTOR& sector : device.m_sectors) {
    add_sector(design, device, sector, blocks_per_sector, random);
  }
  return design;
}

PB::DESIGN sample_large_design(const SAMPLE_DEVICE& device) {
  // Whole blocks only: with 100 bits in "fabric" this gives 10485 blocks. The type must exist and
  // have at least one bit.
  return sample_random_design(device, SAMPLE_LARGE_DESIGN_BITS_PER_SECTOR / device.block_type("fabric").m_bits.size());
}

// The partitions that the tests of the regions lay over a random design.
#pragma once

#include <string>

#include "design.pb.h"
#include "sample_designs.h"
#include "sample_devices.h"

// A random design of `device` with two partitions: the static region, which holds the first block of CORE (0, 0),
// then the region `name`, which holds its second. The caller gives them their revisions.
inline PB::DESIGN design_with_static_and(const SAMPLE_DEVICE& device, const std::string& name) {
  PB::DESIGN design = sample_random_design(device);
  const PB::DESIGN::SECTOR& core = design.sector(0);
  PB::DESIGN::PARTITION& static_region = *design.mutable_pr()->add_partition();
  static_region.set_name("static");
  static_region.add_block(core.instance(0).uid());
  PB::DESIGN::PARTITION& region = *design.mutable_pr()->add_partition();
  region.set_name(name);
  region.add_block(core.instance(1).uid());
  return design;
}

// Reads a design's regions of one kind.
#pragma once

#include <string>
#include <string_view>

#include "dbcm_design.h"
#include "dbcm_names_loading.h"
#include "design.pb.h"
#include "pb_sys.h"

// Where a design's regions are read from, and what their names are checked against.
struct DBCM_REGIONS_SOURCE {
  const DBCM_DEVICE& device;
  const DBCM_DESIGN_NAMES* names;  // null: the blocks are taken as they are
  const std::string& path;         // the design's file; relative paths start at its folder
  const PB_TEXT_PLACES& places;
};

// The regions of the design's field `field` ("pr" or "asd"). Throws MSG_USER_ERROR, with the file, the line and column
// and the partition, when a region is named twice, or names what the design, its intents or its part lack, or lists a
// block, a power tile or an initialized RAM that no region can hold.
DBCM_DESIGN_REGIONS dbcm_load_regions(const PB::DESIGN::PARTITIONS& stored, std::string_view field,
                                      const DBCM_REGIONS_SOURCE& source);

// Reads a design's regions of one kind.
#pragma once

#include <filesystem>

#include "dbcm_design.h"
#include "design.pb.h"

// Throws MSG_USER_ERROR when a region is named twice, or names what the design or its intents lack.
DBCM_DESIGN_REGIONS dbcm_load_regions(const PB::DESIGN::PARTITIONS& stored, const DBCM_DEVICE& device,
                                      const std::filesystem::path& folder);

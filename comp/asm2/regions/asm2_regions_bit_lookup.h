#pragma once

#include <memory>
#include <string>

#include "asmmdb_values.h"

class ASM2_IROUTE_INFO;
class ASMMDB_ITYPE_DEVICE;

// Tells the reader of a message where a bit comes from: the block with its attributes and their routing nodes, or on
// Velshar the routing node alone. Any position may be asked.
class ASM2_IREGIONS_BIT_LOOKUP {
 public:
  virtual ~ASM2_IREGIONS_BIT_LOOKUP() = default;

  // Empty when nothing is known of the bit.
  virtual std::string get_bit_location_string(const ASMMDB_ITYPE_SECTOR_ID& sector, ASMMDB_TYPE_DPOS position) = 0;

  // Whether the part has a bit at the position: a bit of a block, or on Velshar of a routing node. A mask that sets
  // any other is damaged. True for a sector that the device does not know, of which nothing can be said.
  virtual bool has_bit(const ASMMDB_ITYPE_SECTOR_ID& sector, ASMMDB_TYPE_DPOS position) = 0;

  // For a bit of the sector's placed block of that index.
  virtual std::string get_block_bit_location_string(const ASMMDB_ITYPE_SECTOR_ID& sector, int block_index,
                                                    ASMMDB_TYPE_DPOS position) = 0;
};

// It borrows its arguments. The route info must be loaded before the first question.
std::unique_ptr<ASM2_IREGIONS_BIT_LOOKUP> vantor_create_regions_bit_lookup(const ASMMDB_ITYPE_DEVICE& type_device,
                                                                           ASM2_IROUTE_INFO& route_info);

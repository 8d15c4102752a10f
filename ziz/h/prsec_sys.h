// The security data of a PR region: for each sector, the groups of CRAM bits (vectors) through which a persona could
// look at or disturb the logic around it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "export_sys.h"
#include "pof_sys.h"

CORVANE_PLATFORM_BEGIN

// The vectors of one sector, by size and in the order added. An entry is a CRAM bit offset, and a vector of k bits is k
// consecutive entries. Entries that were parsed can have any value.
class PRSEC_IVECTORS {
 public:
  // Parsed data may hold values that have no name here.
  enum class TYPE : std::uint32_t { PEEK };

  virtual ~PRSEC_IVECTORS() = default;

  virtual TYPE get_type() const = 0;
  // One more than the largest size, since size 0 is counted.
  virtual int get_vector_sizes() const = 0;
  // Empty for a size that has none.
  virtual std::span<const std::uint64_t> get_entries(int size) const = 0;

  virtual void add_vector(std::uint64_t bit) = 0;
  virtual void add_vector(std::uint64_t first_bit, std::uint64_t second_bit) = 0;
};

class PRSEC_ISECTOR {
 public:
  virtual ~PRSEC_ISECTOR() = default;

  // The coordinates are never negative.
  virtual const POF_ITYPE_SECTOR_ID& get_id() const = 0;
  // The sector's vector store, which the first call makes.
  virtual PRSEC_IVECTORS& get_vectors() = 0;
};

// It starts empty and knows no grid. It owns its sectors, which stay where they are until it is parsed into.
class PRSEC_ISECTORS {
 public:
  virtual ~PRSEC_ISECTORS() = default;

  // Replaces the contents. False, with nothing changed, for bytes that `serialize` cannot have made.
  [[nodiscard]] virtual bool parse(std::string_view data) = 0;
  // Keeps the hash and every sector that has a store, an empty one too.
  [[nodiscard]] virtual bool serialize(std::string& data) const = 0;

  // Binds the data to the PR bitstream that has this hash.
  virtual void bind(std::string prpof_hash) = 0;
  virtual const std::string& get_prpof_hash() const = 0;

  // In the order in which they were made. An index outside the range throws std::out_of_range.
  virtual int get_n_sectors() const = 0;
  virtual PRSEC_ISECTOR& get_sector(int index) = 0;
  // Makes the sector when it is new. Null for a place that no device can have.
  virtual PRSEC_ISECTOR* get_sector(POF_SECTOR_TYPE type, int x0, int x1) = 0;
};

bool prsec_is_available();
// Security support is there unless it is turned off here.
void prsec_set_available(bool available);

// The caller owns the result, which is null without security support.
[[nodiscard]] PRSEC_ISECTORS* prsec_create_sectors();

CORVANE_PLATFORM_END

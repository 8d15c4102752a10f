#pragma once

// From the routing prefixes that a design uses in a placed block to the positions of their bits.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "asmmdb_sector.h"
#include "export_sys.h"

CORVANE_PLATFORM_BEGIN

// A set of abits of one block type. To use it: bind, reset, add prefixes, finish, then call next() until END. It can be
// used again for the next placed block.
class ASMMDB_ITYPE_ABITS_MASK {
 public:
  static constexpr ASMMDB_TYPE_DPOS END{~std::uint64_t{0}};

  explicit ASMMDB_ITYPE_ABITS_MASK(const ASMMDB_ITYPE_BLOCK& block) : m_block(block) {}

  // The placed block must be of the mask's block type.
  void bind(const ASMMDB_ITYPE_PBLOCK& pblock);
  void reset();

  // By its position in the description's list; throws std::out_of_range for any other.
  void add_prefix(int index);
  void finish();

  // The position of each abit of the prefixes that placement would write, once, in abit order; then END.
  ASMMDB_TYPE_DPOS next();

 private:
  const ASMMDB_ITYPE_BLOCK& m_block;
  const ASMMDB_ITYPE_PBLOCK* m_pblock = nullptr;
  std::vector<unsigned> m_abit_indexes;
  std::size_t m_next = 0;
};

// The routing prefixes of a block type. Its masks may outlive it, but not the type factory.
class ASMMDB_ITYPE_ABITS_DESCRIPTION {
 public:
  explicit ASMMDB_ITYPE_ABITS_DESCRIPTION(const ASMMDB_ITYPE_BLOCK& block);

  // In ascending order.
  const std::vector<std::string>& get_prefixes() const { return m_prefixes; }

  std::unique_ptr<ASMMDB_ITYPE_ABITS_MASK> create_mask() const;

 private:
  const ASMMDB_ITYPE_BLOCK& m_block;
  std::vector<std::string> m_prefixes;
};

CORVANE_PLATFORM_END

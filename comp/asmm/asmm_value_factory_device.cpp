/*
 * Builds a device as one grid of places per sector kind, where a place maps a fenra_type to its
 * sector. Sectors start without bytes: set_data attaches the caller's buffers, and from then on a
 * position, given directly or looked up from a uid and a bit name, leads through find_block to a
 * block and a linear offset. set_bit overwrites, while set_value keeps the first value and records
 * conflicts; both also mark options in the SHADOW_OPTION section.
 */
#include "asmm_value_factory_device.h"

#include <utility>

#include "asmm_value_factory_mask.h"
#include "lumet_module.h"

LUMET_MODULE("asmm_value_factory");

namespace {

// The index of a kind that must have that dimension.
std::size_t checked_index(IASMMDB::NSPACE_TYPE nspace, int dimension) {
  const ASMMDB_TYPE_NSPACE kind(nspace);
  // 1-D and 2-D blocks sit in separate arrays, so the index of a kind of the other dimension would
  // pick an unrelated block.
  LUMET_ASSERT(kind.get_size() == dimension, "ASMMDB_TYPE_NSPACE(nspace).get_size() == %d", dimension);
  return kind.get_index();
}

// The unit is printed straight after the expected number, so a caller's unit begins with a blank,
// as in "expected 8 data_bits".
void check_width(IASMMDB::NSPACE_TYPE nspace, unsigned expected, unsigned received, const char* unit = "") {
  LUMET_ASSERT(expected == received, "Mismatch in %s dimensions, expected %d%s, received %d",
               ASMMDB_TYPE_NSPACE(nspace).str(), expected, unit, received);
}

}  // namespace

void ASMM_SECTOR::init(const ASMMDB_ITYPE_SECTOR& type, ASMMDB_SYMBOL instance) {
  m_type = &type;
  m_instance = instance;
  // A block can be attached only once, so fresh ones are put in to let the sector take buffers
  // after each init.
  m_blocks_2d.fill({});
  m_blocks_1d.fill({});
}

const ASMMDB_ITYPE_SECTOR& ASMM_SECTOR::get_type() const {
  msg_require(m_type, "sector has no type");
  return *m_type;
}

// Null for a 1-D kind. For a 2-D kind the dimensions come from the block itself, so they are both
// 0 until set_data has attached it.
ASMM_IMASK* ASMM_SECTOR::create_mask(IASMMDB::NSPACE_TYPE nspace) const {
  const ASMM_DEFINED_BITBLOCK* block = find_block(nspace);
  LUMET_ASSERT(block, "Should not reach here");
  if (ASMMDB_TYPE_NSPACE(nspace).get_size() == 1) {
    return nullptr;
  }
  return new ASMM_2DMASK(nspace, block->get_width0(), block->get_width1());
}

ASMM_IMASK* ASMM_SECTOR::create_mask(IASMMDB::NSPACE_TYPE nspace, unsigned data_width, unsigned address_count,
                                     std::uint8_t* data) const {
  const ASMM_DEFINED_BITBLOCK2D& block = m_blocks_2d[checked_index(nspace, 2)];
  // The data width comes first in this signature, but the block and the mask count addresses
  // first, so width0 is compared with address_count and width1 with data_width.
  check_width(nspace, block.get_width0(), address_count, " add_bits");
  check_width(nspace, block.get_width1(), data_width, " data_bits");
  return new ASMM_2DMASK(nspace, address_count, data_width, data);
}

ASMM_IMASK* ASMM_SECTOR::create_mask(IASMMDB::NSPACE_TYPE nspace, unsigned /*width*/, std::uint8_t* /*data*/) const {
  LUMET_FAIL("Memory type %s not supported", ASMMDB_TYPE_NSPACE(nspace).str());
}

void ASMM_SECTOR::set_data(IASMMDB::NSPACE_TYPE nspace, unsigned width, std::uint8_t* values, std::uint8_t* defined) {
  ASMM_DEFINED_BITBLOCK1D& block = m_blocks_1d[checked_index(nspace, 1)];
  // Checked before attaching, since the block takes its index limit from this width and cannot be
  // attached a second time with another one.
  check_width(nspace, get_type().get_bounds().get_section(nspace).get_width(), width);
  block.attach(width, values, defined);
}

void ASMM_SECTOR::set_data(IASMMDB::NSPACE_TYPE nspace, unsigned data_width, unsigned address_count,
                           std::uint8_t* values, std::uint8_t* defined) {
  ASMM_DEFINED_BITBLOCK2D& block = m_blocks_2d[checked_index(nspace, 2)];
  const ASMMDB_ITYPE_SECTION& section = get_type().get_bounds().get_section(nspace);
  check_width(nspace, section.get_data_width(), data_width);
  check_width(nspace, section.get_address_width(), address_count);
  // The order swaps here: 16 data bits at 1024 addresses become width0 = 1024 and width1 = 16, so
  // data bit 2 at address 5 is bit 2 * 1024 + 5 = 2053.
  block.attach(address_count, data_width, values, defined);
}

bool ASMM_SECTOR::get_bit(ASMMDB_TYPE_DPOS position, bool& value) const {
  const ASMM_DEFINED_BITBLOCK* block = find_block(position.get_kind());
  // This only rules out kinds that are neither 1-D nor 2-D. For a block without buffers, the width
  // of 0 makes the offset check fail instead.
  LUMET_ASSERT(block, "Illegal Usage");
  return block->get_by_offset(position.get_offset(), value);
}

bool ASMM_SECTOR::get_bit(ASMMDB_SYMBOL uid, ASMMDB_SYMBOL bit, bool& value) const {
  return get_bit(get_type().get_position(uid, bit), value);
}

// Replaces whatever the bit held and never records a conflict, unlike set_value.
void ASMM_SECTOR::set_bit(ASMMDB_TYPE_DPOS position, bool value) {
  ASMM_DEFINED_BITBLOCK* block = find_block(position.get_kind());
  LUMET_ASSERT(block, "Illegal Usage");
  block->overwrite(position.get_offset(), value);
  if (position.get_kind() == IASMMDB::NSPACE_TYPE::OPTION) {
    set_shadow_bit(position);
  }
}

void ASMM_SECTOR::set_bit(ASMMDB_SYMBOL uid, ASMMDB_SYMBOL bit, bool value) {
  set_bit(get_type().get_position(uid, bit), value);
}

bool ASMM_SECTOR::set_value(ASMMDB_TYPE_DPOS position, IASMMDB::BIT_VALUE value) {
  ASMM_DEFINED_BITBLOCK* block = find_block(position.get_kind());
  LUMET_ASSERT(block, "Should not reach here");
  const bool conflicted = block->set_by_offset(&m_conflicts, position.get_offset(), value);
  if (conflicted) {
    // The block has just appended its entry, so back() is this conflict. The block does not know
    // which section it is, hence kind and offset are filled in here.
    m_conflicts.back().m_nspace = static_cast<std::int32_t>(position.get_kind());
    m_conflicts.back().m_offset = static_cast<std::int32_t>(position.get_offset());
  }
  // Also for a write that was ignored or refused: the shadow says that the design named the option at all.
  if (position.get_kind() == IASMMDB::NSPACE_TYPE::OPTION && value != IASMMDB::BIT_UNSET) {
    set_shadow_bit(position);
  }
  return conflicted;
}

bool ASMM_SECTOR::set_value(ASMMDB_SYMBOL uid, ASMMDB_SYMBOL bit, IASMMDB::BIT_VALUE value) {
  return set_value(get_type().get_position(uid, bit), value);
}

void ASMM_SECTOR::set_block(int pblock_index, const ASMM_IABITS& abits) {
  const ASMMDB_ITYPE_PBLOCK& pblock = get_type().get_pblocks().get(pblock_index);
  const ASMMDB_ITYPE_ABITS& abits_type = abits.get_type();
  // Compares addresses, not contents: the abits must have been made from the very type object that
  // this placed block refers to.
  LUMET_ASSERT(&abits_type == &pblock.get_block().get_abits(), "abits_type.get_type() == pblock.get_type()");
  for (const ASMMDB_ITYPE_ABIT& abit : abits_type) {
    // Zeros are written too, so every abit of the block ends up defined, and earlier values are
    // lost without a conflict.
    set_bit(pblock.get_position(abit), abits.get_bit(abit.get_index()));
  }
}

bool ASMM_SECTOR::has_data(IASMMDB::NSPACE_TYPE nspace) const {
  const ASMM_DEFINED_BITBLOCK* block = find_block(nspace);
  return block != nullptr && block->is_attached();
}

ASMM_DEFINED_BITBLOCK* ASMM_SECTOR::find_plain_block(IASMMDB::NSPACE_TYPE nspace) {
  // OPTION is left out because a write straight into its bytes would bypass the shadow bit that
  // set_bit and set_value maintain. A section without buffers has nothing to write into.
  return has_data(nspace) && nspace != IASMMDB::NSPACE_TYPE::OPTION ? find_block(nspace) : nullptr;
}

// A block that is found may still lack buffers; has_data tells the difference.
const ASMM_DEFINED_BITBLOCK* ASMM_SECTOR::find_block(IASMMDB::NSPACE_TYPE nspace) const {
  const ASMMDB_TYPE_NSPACE kind(nspace);
  switch (kind.get_size()) {
    case 1:
      return &m_blocks_1d[kind.get_index()];
    case 2:
      return &m_blocks_2d[kind.get_index()];
    default:
      return nullptr;
  }
}

ASMM_DEFINED_BITBLOCK* ASMM_SECTOR::find_block(IASMMDB::NSPACE_TYPE nspace) {
  // Casting const away is sound because this overload runs only on a sector that is not const, and
  // the block is a member of it.
  return const_cast<ASMM_DEFINED_BITBLOCK*>(std::as_const(*this).find_block(nspace));
}

void ASMM_SECTOR::set_shadow_bit(ASMMDB_TYPE_DPOS position) {
  // The shadow uses the option's own offset, so SHADOW_OPTION must be attached and reach that far
  // before an option is written; otherwise the offset check fails.
  find_block(IASMMDB::NSPACE_TYPE::SHADOW_OPTION)->overwrite(position.get_offset(), true);
}

ASMM_DEVICE::ASMM_DEVICE(const ASMMDB_ITYPE_DEVICE& type) : m_type(type) {
  // A kind that the type does not list keeps an empty grid, so get_place throws for it.
  for (const POF_SECTOR_TYPE kind : type.get_sectors().get_kinds()) {
    fill_grid(kind);
  }
}

ASMM_ISECTOR& ASMM_DEVICE::get_sector(int x, int y, ASMMDB_SYMBOL fenra_type) {
  // Unlike the overload with a kind, this one has no shortcut for a lone sector: a null fenra_type
  // finds just a sector stored under null, or an empty place.
  return get_variant(get_place(POF_SECTOR_TYPE::CORE, x, y), fenra_type);
}

ASMM_ISECTOR& ASMM_DEVICE::get_sector(POF_SECTOR_TYPE kind, int x, int y, ASMMDB_SYMBOL fenra_type) {
  PLACE& place = get_place(kind, x, y);
  // A null fenra_type means "the one that is there". With a single sector stored under some type
  // it returns that sector; with two it falls through to an exact lookup of null.
  return place.size() == 1 && fenra_type.is_null() ? place.begin()->second : get_variant(place, fenra_type);
}

void ASMM_DEVICE::fill_grid(POF_SECTOR_TYPE kind) {
  const ASMMDB_ITYPE_SECTORS& layout = m_type.get_sectors();
  const ASMMDB_TYPE_GRID_SIZE size = layout.get_grid_size(kind);
  const std::vector<PLACE> column(static_cast<std::size_t>(size.m_num_x1));
  // The grid is indexed by x and then y, so a size of 3 by 2 gives three columns of two empty
  // places. It must have its full size before get_place is called below.
  m_grids.at(static_cast<std::size_t>(kind)).assign(static_cast<std::size_t>(size.m_num_x0), column);
  for (int x = 0; x < size.m_num_x0; ++x) {
    for (int y = 0; y < size.m_num_x1; ++y) {
      for (const ASMMDB_TYPE_SECTOR_INSTANCE* sector : layout.get_sectors_at(kind, x, y)) {
        LUMET_ASSERT(sector->get_sector_type_index() >= 0, "index cannot be negative");
        // The lookup creates the entry, and init then gives it its type. The sector keeps a
        // pointer to that type, so the device type has to outlive the device.
        get_place(kind, x, y)[sector->get_fenra_type()].init(*sector->get_sector_type(), sector->get_instance());
      }
    }
  }
}

ASMM_DEVICE::PLACE& ASMM_DEVICE::get_place(POF_SECTOR_TYPE kind, int x, int y) {
  // A negative coordinate turns into a huge index in the cast, so at() throws for it just as for
  // one past the end.
  return m_grids.at(static_cast<std::size_t>(kind)).at(static_cast<std::size_t>(x)).at(static_cast<std::size_t>(y));
}

ASMM_SECTOR& ASMM_DEVICE::get_variant(PLACE& place, ASMMDB_SYMBOL fenra_type) {
  if (place.empty()) {
    msg_require(fenra_type.is_null(), "fenra_type==ASMMDB_SYMBOL()");
    // An empty place gets a sector without a type, stored under null, so later lookups with null
    // find the same one. Its get_type fails, and so does whatever needs the type, such as
    // set_data.
    return place[fenra_type];
  }
  // A fenra_type that the place does not hold throws here rather than adding a sector.
  return place.at(fenra_type);
}

// Sectors, and the device that holds them.
#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "asmm_idevice.h"
#include "asmm_value_factory_bitblock.h"

// A placeholder until init. Its blocks are views, so a copy writes the same bytes.
class ASMM_SECTOR final : public ASMM_ISECTOR {
 public:
  // Also detaches every section.
  void init(const ASMMDB_ITYPE_SECTOR& type, ASMMDB_SYMBOL instance);

  const ASMMDB_ITYPE_SECTOR& get_type() const override;
  const ASMMDB_ITYPE_SECTOR* get_type_ptr() const override { return m_type; }
  const ASMM_CONFLICTS& get_conflicts() const override { return m_conflicts; }
  void clear_conflicts() override { m_conflicts.clear(); }

  ASMM_IMASK* create_mask(IASMMDB::NSPACE_TYPE nspace) const override;
  ASMM_IMASK* create_mask(IASMMDB::NSPACE_TYPE nspace, unsigned data_width, unsigned address_count,
                          std::uint8_t* data) const override;
  ASMM_IMASK* create_mask(IASMMDB::NSPACE_TYPE nspace, unsigned width, std::uint8_t* data) const override;

  void set_data(IASMMDB::NSPACE_TYPE nspace, unsigned width, std::uint8_t* values, std::uint8_t* defined) override;
  void set_data(IASMMDB::NSPACE_TYPE nspace, unsigned data_width, unsigned address_count, std::uint8_t* values,
                std::uint8_t* defined) override;

  bool get_bit(ASMMDB_TYPE_DPOS position, bool& value) const override;
  bool get_bit(ASMMDB_SYMBOL uid, ASMMDB_SYMBOL bit, bool& value) const override;
  void set_bit(ASMMDB_TYPE_DPOS position, bool value) override;
  void set_bit(ASMMDB_SYMBOL uid, ASMMDB_SYMBOL bit, bool value) override;
  bool set_value(ASMMDB_TYPE_DPOS position, IASMMDB::BIT_VALUE value) override;
  bool set_value(ASMMDB_SYMBOL uid, ASMMDB_SYMBOL bit, IASMMDB::BIT_VALUE value) override;
  void set_block(int pblock_index, const ASMM_IABITS& abits) override;
  ASMMDB_SYMBOL get_instance() const override { return m_instance; }
  bool has_data(IASMMDB::NSPACE_TYPE nspace) const override;

  // The block of a section to which set_value adds nothing but checks. Null for a section that is not attached, and for
  // OPTION, whose writes are shadowed. An attached section has the widths of the sector type's.
  ASMM_DEFINED_BITBLOCK* find_plain_block(IASMMDB::NSPACE_TYPE nspace);

 private:
  // The block of the kind's dimension; null for a value that is no kind.
  const ASMM_DEFINED_BITBLOCK* find_block(IASMMDB::NSPACE_TYPE nspace) const;
  ASMM_DEFINED_BITBLOCK* find_block(IASMMDB::NSPACE_TYPE nspace);

  // SHADOW_OPTION records which OPTION bits have ever been written.
  void set_shadow_bit(ASMMDB_TYPE_DPOS position);

  const ASMMDB_ITYPE_SECTOR* m_type = nullptr;
  ASMM_CONFLICTS m_conflicts;
  std::array<ASMM_DEFINED_BITBLOCK2D, ASMMDB_NUM_NSPACES> m_blocks_2d;
  std::array<ASMM_DEFINED_BITBLOCK1D, ASMMDB_NUM_NSPACES> m_blocks_1d;
  ASMMDB_SYMBOL m_instance;
};

class ASMM_DEVICE final : public ASMM_IDEVICE {
 public:
  explicit ASMM_DEVICE(const ASMMDB_ITYPE_DEVICE& type);

  const ASMMDB_ITYPE_DEVICE& get_type() const override { return m_type; }
  ASMM_ISECTOR& get_sector(int x, int y, ASMMDB_SYMBOL fenra_type) override;
  ASMM_ISECTOR& get_sector(POF_SECTOR_TYPE kind, int x, int y, ASMMDB_SYMBOL fenra_type) override;

 private:
  using PLACE = std::unordered_map<ASMMDB_SYMBOL, ASMM_SECTOR, ASMMDB_SYMBOL_HASH_FUNCTION>;  // by tile symbol
  using GRID = std::vector<std::vector<PLACE>>;                                               // by x, then y

  void fill_grid(POF_SECTOR_TYPE kind);
  PLACE& get_place(POF_SECTOR_TYPE kind, int x, int y);

  // Gives an empty place its placeholder.
  static ASMM_SECTOR& get_variant(PLACE& place, ASMMDB_SYMBOL fenra_type);

  const ASMMDB_ITYPE_DEVICE& m_type;
  std::array<GRID, POF_NUM_SECTOR_TYPES> m_grids;
};

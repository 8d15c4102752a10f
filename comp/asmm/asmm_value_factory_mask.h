#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "asmm_idevice.h"
#include "asmm_value_factory_bitblock.h"

// A mask over a 2-D section of width0 addresses and width1 data bits.
class ASMM_2DMASK final : public ASMM_IMASK {
 public:
  // A clear mask that owns its bytes.
  ASMM_2DMASK(IASMMDB::NSPACE_TYPE nspace, unsigned width0, unsigned width1);

  // A mask over the caller's bytes.
  ASMM_2DMASK(IASMMDB::NSPACE_TYPE nspace, unsigned width0, unsigned width1, std::uint8_t* data);

  IASMMDB::NSPACE_TYPE get_nspace() const override { return m_nspace; }
  void set_bit(ASMMDB_TYPE_DPOS position, bool value) override { m_bits.set(position.get_offset(), value); }
  bool get_bit(ASMMDB_TYPE_DPOS position) const override { return m_bits.get(position.get_offset()); }
  std::uint8_t* get_data() const override { return m_bits.get_data(); }
  unsigned get_width() const override { return m_bits.get_width(); }

 private:
  IASMMDB::NSPACE_TYPE m_nspace;
  ASMM_SHAPE2D m_shape;
  ASMM_BITBUFFER m_bits;
  std::unique_ptr<std::uint8_t, void (*)(void*)> m_owned_bytes{nullptr, std::free};
};

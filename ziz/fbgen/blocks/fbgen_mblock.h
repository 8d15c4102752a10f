#pragma once

#include <cstdint>
#include <memory>

#include "blocks/fbgen_gen.h"

// One sector of a sector-array block. It owns a generator, which it gets from the factory and tells whose it is.
class FBGEN_MBLOCK final : public FBGEN_IMBLOCK {
 public:
  FBGEN_MBLOCK(std::uint32_t x, std::uint32_t y, FBGEN_BLOCK* eblock);
  FBGEN_MBLOCK(const FBGEN_MBLOCK&) = delete;
  FBGEN_MBLOCK& operator=(const FBGEN_MBLOCK&) = delete;

  // Never null.
  FBGEN_GEN* generator() const override { return m_generator.get(); }
  FBGEN_BLOCK* eblock() const override { return m_eblock; }

  // The array position while the sector loads, which includes its managers' init; the CNOC address afterwards.
  std::uint32_t x() const { return m_x; }
  std::uint32_t y() const { return m_y; }
  // Whether the sector is on the second bus.
  bool cnoc_flag() const { return m_cnoc_flag; }

  void set_cnoc_address(std::uint32_t x, std::uint32_t y, bool second_bus) {
    m_x = x;
    m_y = y;
    m_cnoc_flag = second_bus;
  }

 private:
  std::unique_ptr<FBGEN_GEN> m_generator;
  FBGEN_BLOCK* m_eblock;
  std::uint32_t m_x;
  std::uint32_t m_y;
  bool m_cnoc_flag = false;
};

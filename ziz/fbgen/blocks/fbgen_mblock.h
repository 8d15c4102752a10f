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

  // The sector's position in its array.
  std::uint32_t array_x() const { return m_array_x; }
  std::uint32_t array_y() const { return m_array_y; }
  // The sector's CNOC address, which it gets once it is loaded.
  std::uint32_t cnoc_x() const { return m_cnoc_x; }
  std::uint32_t cnoc_y() const { return m_cnoc_y; }
  // Whether the sector is on the second bus.
  bool cnoc_flag() const { return m_cnoc_flag; }

  void set_cnoc_address(std::uint32_t x, std::uint32_t y, bool second_bus) {
    m_cnoc_x = x;
    m_cnoc_y = y;
    m_cnoc_flag = second_bus;
  }

 private:
  std::unique_ptr<FBGEN_GEN> m_generator;
  FBGEN_BLOCK* m_eblock;
  std::uint32_t m_array_x;
  std::uint32_t m_array_y;
  std::uint32_t m_cnoc_x = 0;
  std::uint32_t m_cnoc_y = 0;
  bool m_cnoc_flag = false;
};

#include "blocks/fbgen_mblock.h"

#include "util/fbgen_module.h"

FBGEN_MODULE("fbgen_base");

FBGEN_MBLOCK::FBGEN_MBLOCK(std::uint32_t x, std::uint32_t y, FBGEN_BLOCK* eblock)
    : m_generator(dynamic_cast<FBGEN_GEN*>(fbgen_get_factory()->create_generator())),
      m_eblock(eblock),
      m_array_x(x),
      m_array_y(y) {
  FBGEN_ASSERT(m_generator != nullptr, "m_generator != nullptr");
  m_generator->set_mblock(this);
}

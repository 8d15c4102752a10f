#include "asmm_value_factory_mask.h"

#include <new>

#include "lumet_module.h"

LUMET_MODULE("asmm_value_factory");

ASMM_2DMASK::ASMM_2DMASK(IASMMDB::NSPACE_TYPE nspace, unsigned width0, unsigned width1) : m_nspace(nspace) {
  m_shape.init(width0, width1);
  // Regions make many large masks that stay nearly empty, and calloc's untouched pages cost nothing.
  m_owned_bytes.reset(static_cast<std::uint8_t*>(std::calloc(cvtl_bytes_for_bits(m_shape.get_width()), 1)));
  if (!m_owned_bytes) {
    throw std::bad_alloc();
  }
  m_bits.attach(m_shape.get_width(), m_owned_bytes.get());
}

ASMM_2DMASK::ASMM_2DMASK(IASMMDB::NSPACE_TYPE nspace, unsigned width0, unsigned width1, std::uint8_t* data)
    : m_nspace(nspace) {
  m_shape.init(width0, width1);
  m_bits.attach(m_shape.get_width(), data);
}

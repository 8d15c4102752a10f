/*
 * Reads and writes section bits in bytes that the caller owns, with values and defined marks in
 * two parallel buffers. A block is attached first, and a 2-D block fixes its shape before that.
 * Reads consult the defined mark; writes either replace the bit outright or go through the section
 * writer, whose refusal becomes a conflict.
 */
#include "asmm_value_factory_bitblock.h"

#include "lumet_module.h"

LUMET_MODULE("asmm_value_factory");

void asmm_check_value(IASMMDB::BIT_VALUE value) {
  // The value later indexes the writer's table of five codes, so one outside this range would read
  // past it.
  LUMET_ASSERT(value >= IASMMDB::BIT_UNSET && value <= IASMMDB::BIT_STRONG_1, "Should not reach here");
}

void ASMM_BITBUFFER::attach(unsigned width, std::uint8_t* data) {
  LUMET_ASSERT(m_width == 0 && m_data == nullptr, "(m_width == 0) && (m_data == NULL)");
  LUMET_ASSERT(data != nullptr && width > 0, "(data != NULL) && (width > 0)");
  m_width = width;
  m_data = data;
}

void ASMM_BITBUFFER::fail_outside(unsigned x) const { LUMET_FAIL("x = %d < m_width = %d failed", x, m_width); }

void ASMM_SHAPE2D::init(unsigned width0, unsigned width1) {
  LUMET_ASSERT(m_width0 == 0 && m_width1 == 0, "(m_width0 == 0) && (m_width1 == 0)");
  LUMET_ASSERT(width0 != 0 && width1 != 0, "(width0 != 0) && (width1 != 0)");
  m_width0 = width0;
  m_width1 = width1;
}

unsigned ASMM_SHAPE2D::get_offset(unsigned x0, unsigned x1) const {
  LUMET_ASSERT(x0 < m_width0, "x0 = %d < m_width0 = %d failed", x0, m_width0);
  LUMET_ASSERT(x1 < m_width1, "x1 = %d < m_width1 = %d failed", x1, m_width1);
  // With width0 = 4, address 1 of data bit 2 is bit 2 * 4 + 1 = 9. Each index has its own check
  // because x0 = 5, x1 = 0 would otherwise land on the bit of x0 = 1, x1 = 1.
  return x1 * m_width0 + x0;
}

void ASMM_DEFINED_BITBLOCK::attach_buffers(unsigned width, std::uint8_t* values, std::uint8_t* defined) {
  m_values.attach(width, values);
  m_defined.attach(width, defined);
}

bool ASMM_DEFINED_BITBLOCK::get_by_offset(unsigned offset, bool& value) const {
  if (!m_defined.get(offset)) {
    return false;
  }
  value = m_values.get(offset);
  return true;
}

void ASMM_DEFINED_BITBLOCK::overwrite(unsigned offset, bool value) {
  m_values.set(offset, value);
  m_defined.set(offset, true);
}

bool ASMM_DEFINED_BITBLOCK::set_by_offset(ASMM_CONFLICTS* conflicts, unsigned offset, IASMMDB::BIT_VALUE value) {
  m_defined.check(offset);
  asmm_check_value(value);
  // On a bit defined as 1, a weak 0 is dropped without a conflict, while a strong 0 is refused and
  // reported; the bit stays 1 either way.
  if (get_writer().offer(offset, value)) {
    return false;
  }
  // A block does not remember strengths, so the bit that stays is reported as strong.
  conflicts->push_back({.m_existing_value = asmmdb_strong_value(m_values.get(offset)), .m_new_value = value});
  return true;
}

void ASMM_DEFINED_BITBLOCK2D::attach(unsigned width0, unsigned width1, std::uint8_t* values, std::uint8_t* defined) {
  m_shape.init(width0, width1);
  attach_buffers(m_shape.get_width(), values, defined);
}

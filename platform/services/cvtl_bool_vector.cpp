/*
 * Resizes a vector of bits packed into words, keeping the unused bits of the last word zero.
 */
#include "cvtl_bool_vector.h"

#include <stdexcept>

#include "cvtl_bits.h"

void CVTL_BOOL_VECTOR::resize(std::size_t size, bool value) {
  // Growth with true must also set the old last word's spare bits, which the word-wise resize
  // leaves alone; the final mask clears any beyond the new size.
  if (value && m_size % WORD_BITS != 0) {
    m_words.back() |= ~cvtl_low_mask(m_size % WORD_BITS);
  }
  m_words.resize(cvtl_ceil_div(size, WORD_BITS), value ? cvtl_low_mask(WORD_BITS) : 0);
  m_size = size;
  if (m_size % WORD_BITS != 0) {
    m_words.back() &= cvtl_low_mask(m_size % WORD_BITS);
  }
}

void CVTL_BOOL_VECTOR::throw_out_of_range() { throw std::out_of_range("Out-of-range in CVTL_BOOL_VECTOR"); }

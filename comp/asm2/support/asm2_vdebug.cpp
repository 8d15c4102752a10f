/*
 * Splits written text at line feeds and holds an unfinished line in `m_line` until later text
 * completes it.
 */
#include "support/asm2_vdebug.h"

#include "support/asm2_module.h"

ASM2_MODULE("asm2_state");

namespace IASM2 {

VDEBUG_BUF::int_type VDEBUG_BUF::overflow(int_type character) {
  // Eof brings no character to store; 0 differs from eof and so reports success.
  if (character == traits_type::eof()) {
    return 0;
  }
  const char text = traits_type::to_char_type(character);
  xsputn(&text, 1);
  return character;
}

std::streamsize VDEBUG_BUF::xsputn(const char* text, std::streamsize size) {
  const THR_SCOPED_LOCK lock(m_mutex);
  std::string_view rest(text, size);
  for (std::size_t end = rest.find('\n'); end != rest.npos; end = rest.find('\n')) {
    // With "ab" held, "c\nd" sends "abc" and leaves "d".
    m_line += rest.substr(0, end);
    msg_vdebug(m_level, "%s", m_line.c_str());
    m_line.clear();
    rest.remove_prefix(end + 1);
  }
  m_line += rest;
  return size;
}

}  // namespace IASM2

#include "routing/asm2_cvdl_names.h"

ASM2_MODULE("asm2_cvdl_translate");

std::string ASM2_CVDL::escape_name(std::string_view name) {
  std::string escaped;
  escaped.reserve(name.size());
  for (const char character : name) {
    switch (character) {
      case '[':
        escaped += "_br";
        break;
      case ']':
        escaped += "_rb";
        break;
      case '.':
        escaped += "_dot_";
        break;
      default:
        escaped += character;
    }
  }
  return escaped;
}

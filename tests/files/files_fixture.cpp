#include "files_fixture.h"

#include <zlib.h>

namespace {

std::string little_endian(std::uint64_t value, int size) {
  std::string bytes;
  for (int index = 0; index < size; ++index) {
    bytes += static_cast<char>(value >> (8 * index));
  }
  return bytes;
}

std::string sized(std::string_view bytes) { return little_endian(bytes.size(), 4) + std::string(bytes); }

}  // namespace

std::string make_container(POF_FILE_KIND kind, std::string_view part_name, std::string_view manifest,
                           std::string_view payload, std::uint16_t version) {
  const std::string header = std::string("CORVANE\0", 8) + little_endian(version, 2) +
                             little_endian(static_cast<std::uint16_t>(kind), 2) + sized(part_name);
  std::string file;
  std::string checked;
  for (const std::string& part : {header, sized(manifest), std::string(payload)}) {
    checked += part;
    file += part + little_endian(crc32_z(0, gen_as_bytes(checked).data(), checked.size()), 4);
  }
  return file;
}

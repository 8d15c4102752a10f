// plugin_host LIBRARY FAMILY_PCF DEVICE_PCF
//
// Loads ostrel as a plug-in, drives each kind of block, and prints what it gets.
#include <cstdio>
#include <memory>
#include <vector>

#include <dlfcn.h>
#include <link.h>

#include "fbgen_iblock.h"
#include "fbgen_igen.h"

namespace {

void print_bytes(const char* label, const FBGEN_IBLOCK& block) {
  std::vector<std::uint8_t> bytes(block.get_block_size());
  // The call fills the buffer through a bare pointer, so it has to have its full size by now.
  block.read_block_data(bytes.data());
  std::printf("%s ", label);
  for (const std::uint8_t byte : bytes) {
    std::printf("%02x", byte);
  }
  std::printf("\n");
}

void drive_generator(FBGEN_IGEN& gen, const char* family_pcf, const char* device_pcf) {
  // A failed load must leave the generator fit for the second try, with the real names. The
  // plug-in test compares this output word for word, so labels and order have to stay in step with
  // it.
  gen.set_family_pcf("no such family");
  std::printf("missing %u\n", gen.process_pcfs(false, false, false, nullptr, 0));
  gen.set_family_pcf(family_pcf);
  gen.set_device_pcf(device_pcf);
  std::printf("load %u\n", gen.process_pcfs(false, false, false, nullptr, 0));
  std::printf("process %d\n", gen.do_all_blocks());

  print_bytes("static", *gen.get_block("OPTION_BITS", false));
  std::printf("columns %u\n", gen.get_block("SECTOR_ARRAY", false)->get_param_value("ARRAY_COUNT", 0));
  // Asks for column 1, so the device's array needs at least two columns.
  const FBGEN_IBLOCK& data = *gen.get_meta_block("SECTOR_ARRAY", 1, 0)->generator()->get_block("BBUS", false);
  std::printf("sector bits %u\n", data.get_param_value("BBUS_BIT_COUNT", 0));
  std::printf("wrong name %u\n", data.get_param_value("NO_SUCH_PARAMETER", 0));
}

// The names go to stderr, apart from the compared output. Returning 0 lets the walk go on to the
// next library.
int print_library(dl_phdr_info* library, std::size_t, void*) {
  std::fprintf(stderr, "%s\n", library->dlpi_name);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  void* library = argc == 4 ? dlopen(argv[1], RTLD_NOW | RTLD_LOCAL) : nullptr;
  if (library == nullptr) {
    std::fprintf(stderr, "%s\n", argc == 4 ? dlerror() : "wrong arguments");
    return 1;
  }
  // decltype takes just the type from the header, so the host needs no link to the library that it
  // opens.
  const auto get_factory = reinterpret_cast<decltype(&fbgen_get_factory)>(dlsym(library, "fbgen_get_factory"));
  const auto get_block_factory =
      reinterpret_cast<decltype(&fbgen_get_block_factory)>(dlsym(library, "fbgen_get_block_factory"));

  // The library stays open to the end, as these objects still run its code when they are deleted.
  const std::unique_ptr<FBGEN_IGEN> gen(get_factory()->create_generator());
  drive_generator(*gen, argv[2], argv[3]);
  const std::unique_ptr<FBGEN_IBLOCK> ones(get_block_factory()->create_block(NPCF_BLOCK_PAD1, false, 1, true));
  print_bytes("factory", *ones);

  dl_iterate_phdr(print_library, nullptr);
  return 0;
}

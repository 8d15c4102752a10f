// Writes the sample devices into a directory. The build runs it.

#include <exception>
#include <iostream>

#include "sample_devices.h"
#include "sample_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "Usage: corvane_write_samples DIRECTORY\n";
    return 2;
  }
  try {
    sample_write_devices(argv[1], sample_devices());
  } catch (const std::exception& error) {
    std::cerr << "corvane_write_samples: " << error.what() << '\n';
    return 1;
  }
  return 0;
}

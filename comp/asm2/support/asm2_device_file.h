#pragma once

#include <string>

// The whole content of a device's ".enc" file, decoded. It is an input error if the file does not open, and also if it
// breaks off or is damaged further on.
std::string asm2_read_device_file(const std::string& path);

#pragma once

// From descriptions to files. Whatever cannot be written is an input error.

#include <memory>
#include <string>
#include <vector>

#include "asmmdb_device.h"
#include "sample_device.h"

// Writes every file of one device into its directory below the devices directory `root`.
void sample_write_device(const std::string& root, const SAMPLE_DEVICE& device);

// Writes the devices, and the part catalogue that lists just them.
void sample_write_devices(const std::string& root, const std::vector<SAMPLE_DEVICE>& devices);

// Makes `root` the devices directory of this process and registers every part of its catalogue, in place of whatever
// was registered before.
void sample_use_devices(const std::string& root);

// Both steps, for a test.
void sample_install_devices(const std::string& root, const std::vector<SAMPLE_DEVICE>& devices);

// The device's database, loaded without any file or registry.
std::unique_ptr<ASMMDB_ITYPE_FACTORY> sample_create_type_factory(const SAMPLE_DEVICE& device);

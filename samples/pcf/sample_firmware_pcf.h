// Firmware for the sample devices: a khex file of an image, and the blocks of the parameter files that download it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pcf/sample_pcf.h"
#include "sample_device.h"

// The khex text of `bytes` from `address` on: an extended linear address record where the upper half of an address
// changes, data records of at most 16 bytes that do not cross it, and the end-of-file record. Every checksum is right.
std::string sample_khex(std::uint32_t address, const std::vector<std::uint8_t>& bytes);

// Gives the sectors of the sector array a block CNT_FW that downloads a firmware file, when the device has one for it.
void sample_add_firmware_blocks(SAMPLE_PCF_SET& pcfs, const SAMPLE_DEVICE& device);

#pragma once

// The derivations: each makes some of a device's files from its description. sample_write_device() runs them all;
// `directory` is the device's own, which exists and does not end in "/".

#include <string>
#include <vector>

#include "pcf/sample_pcf.h"
#include "sample_device.h"

// "<device>_asmm.ddb".
void sample_write_database(const std::string& directory, const SAMPLE_DEVICE& device);

// "<device>_intents.pb" and "<device>_bcm2bits.pb".
void sample_write_intents(const std::string& directory, const SAMPLE_DEVICE& device);
void sample_write_bcm2bits(const std::string& directory, const SAMPLE_DEVICE& device);

// "sof_meta.pb", "msf_meta.pb", "pmsf_meta.pb" and "smh_meta.pb". The first generation needs none.
void sample_write_formats(const std::string& directory, const SAMPLE_DEVICE& device);

// "routing_graph.pb": the described nodes, and then one for each routing prefix of each block instance.
void sample_write_routing_graph(const std::string& directory, const SAMPLE_DEVICE& device);

// "programming_sequence.pb.enc", when HNOC sectors have blocks. Every word of such a block is written, in two ranges:
// first the upper half, then the lower.
void sample_write_programming_sequence(const std::string& directory, const SAMPLE_DEVICE& device);

// "acr.progseq.csv.enc" and "acr.msar.csv.enc".
void sample_write_acr_files(const std::string& directory, const SAMPLE_DEVICE& device);

// The device's firmware files, as the catalogue names them.
void sample_write_firmware_files(const std::string& directory, const SAMPLE_DEVICE& device);

// The bitstream generator's parameter files of an Orvik or Brismark device whose CORE sectors have alike CRAM frames
// of whole IPs: "<family>_family_npcf", "<device>" and those of the sectors. Every CORE sector gets CRAM and ERAM
// blocks; one that lacks a section gives its block no image. Other devices get none.
void sample_write_parameter_files(const std::string& directory, const SAMPLE_DEVICE& device);

// The arrays of the device's IO, PIO, AIB, UIB (with its AHB bus) and HSSI sectors, added to parameter files of its
// family: those whose blocks take their sections without the programming sequence. The benchmark gives its large
// devices the same.
void sample_add_periphery_pcfs(SAMPLE_PCF_SET& pcfs, const SAMPLE_DEVICE& device);

// The part catalogue of a whole devices directory.
void sample_write_catalogue(const std::string& root, const std::vector<SAMPLE_DEVICE>& devices);

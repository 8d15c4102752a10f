#include "assemble/asm2_all_assemble_vsections.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <string_view>

#include "acf_sys.h"
#include "acr/asm2_acr_assemble.h"
#include "asm2_idevice.h"
#include "asm2_iproject.h"
#include "asm2_itype_device.h"
#include "asmm_idevice.h"
#include "dbcm_instance_sys.h"
#include "dev_sys.h"
#include "fio_sys.h"
#include "gen_names.h"
#include "pb_sys.h"
#include "pof_vsections.h"
#include "programming_sequence.pb.h"
#include "support/asm2_device_file.h"
#include "support/asm2_module.h"
#include "support/asm2_msgs.h"

ASM2_MODULE("asm2_all_assemble");

namespace {

// Empty for a part that the catalogue lacks.
std::string get_device_file_path(const ASM2_IDEVICE& device, std::string_view name) {
  return DEV_PATH::get_part_file_path(device.get_asm2_itype_device().get_part_name(), name);
}

void add_vsection(const ASM2_ICHIP& chip, const std::string& name, POF_IVSECTION::TYPE type,
                  POF_IVSECTION::SUBTYPE subtype, std::string data) {
  chip.get_dbcm_chip().get_vsections()->add_vsection(name, static_cast<std::uint32_t>(type),
                                                     static_cast<std::uint32_t>(subtype), std::move(data), true);
}

// The programming sequence

using SEQUENCE_BLOCK = PB::BLOCKS_PROGRAMMING_SEQUENCE_BLOCK;

constexpr auto HNOC_BLOCK_TYPES = std::to_array<std::string_view>(
    {"noctw8_hps_fn", "noctw8_io96b0_pln", "noctw8_io96b1_fn", "noctw8_io96b2_fn", "noctw8_io96b3_fn",
     "noctw8_io96b4_pln", "noctw8_sdm_pln", "noctw8_uib0_fn", "noctw8_uib1_fn", "noctw8_uib2_fn", "nocssmpll"});

// The x0 of the two HNOC sectors.
enum class HNOC_EDGE { BOTTOM, TOP };

std::string get_programming_sequence_file_path(const ASM2_IDEVICE& device) {
  std::string path = get_device_file_path(device, "programming_sequence.pb.enc");
  msg_vdebug(MSG_D_MED, "Programming File Sequence Path : '%s' ", path.c_str());
  return path;
}

std::string decode_build_file_into_string(const std::string& path) {
  return FIO_FILE_SYSTEM::exists(path) ? asm2_read_device_file(path) : std::string();
}

// In words, of the first block of that type that has data of the section's kind at that edge.
std::optional<std::uint32_t> get_hnoc_block_offset(const ASMMDB_ITYPE_DEVICE& type, HNOC_EDGE edge,
                                                   const std::string& block_name, const std::string& section_name) {
  // The sequence calls the bus "DVMM", but a hard NoC's data for it lies in the DVMM2 section.
  const auto kind = ASMMDB_TYPE_NSPACE::find(section_name == "DVMM" ? "DVMM2" : section_name);
  const ASMMDB_ITYPE_SECTOR* sector =
      type.get_sectors().get_sector_type(POF_SECTOR_TYPE::HNOC, static_cast<int>(edge), 0);
  if (!kind || sector == nullptr) {
    return std::nullopt;
  }
  const ASMMDB_ITYPE_PBLOCKS& pblocks = sector->get_pblocks();
  for (const int index : pblocks.get_indexes_of_type(type.get_type_factory().get_symbols().find(block_name))) {
    if (pblocks.get(index).covers(*kind)) {
      return pblocks.get(index).get_word_offset(*kind);
    }
  }
  return std::nullopt;
}

void add_hnoc_offsets(const ASMMDB_ITYPE_DEVICE& type, SEQUENCE_BLOCK& block) {
  for (PB::BLOCKS_PROGRAMMING_SEQUENCE_BLOCK_SECTIONS& section : *block.mutable_sections()) {
    if (const auto top = get_hnoc_block_offset(type, HNOC_EDGE::TOP, block.name(), section.type())) {
      section.mutable_base()->set_first(*top);
    }
    if (const auto bottom = get_hnoc_block_offset(type, HNOC_EDGE::BOTTOM, block.name(), section.type())) {
      section.mutable_base()->set_second(*bottom);
    }
  }
}

// Of two blocks with one name, the later is kept.
std::map<std::string, SEQUENCE_BLOCK> read_programming_sequence_file(const ASMMDB_ITYPE_DEVICE& type,
                                                                     const std::string& path) {
  const std::string content = decode_build_file_into_string(path);
  PB::BLOCKS_PROGRAMMING_SEQUENCE sequence;
  if (!msg_guard_at_any_depth([&] { pb_parse(content, path, sequence); })) {
    msg_vdebug(MSG_D_MIN, "%s", msg_last_error().c_str());
    msg_fail("Error in parsing pb file");
  }

  std::map<std::string, SEQUENCE_BLOCK> blocks;
  for (SEQUENCE_BLOCK& block : *sequence.mutable_blocks()) {
    if (std::ranges::find(HNOC_BLOCK_TYPES, block.name()) != HNOC_BLOCK_TYPES.end()) {
      add_hnoc_offsets(type, block);
    }
    blocks[block.name()].Swap(&block);
  }
  return blocks;
}

// The ACR configuration

std::string build_acr_file_path(const ASM2_IDEVICE& device, std::string_view name) {
  std::string path = get_device_file_path(device, name);
  msg_vdebug(MSG_D_MED, "ACR File: %s", path.c_str());
  return path;
}

std::string get_acr_xml_path() {
  ACF_MANAGER* manager = ACF_MANAGER::get_acf_manager();
  ASM2_ASSERT(manager != nullptr, "acf_mgr != NULL");
  const ACF_SCOPED_READ_LOCK lock(manager);
  return acf_get_value(ACF_ACR_CONFIGURATION_FILE, manager, "");
}

std::vector<ASM2_ACR_REGISTER> read_project_registers() {
  const std::string path = get_acr_xml_path();
  msg_vdebug(MSG_D_MED, "ACR XML file %s", path.c_str());
  std::vector<ASM2_ACR_REGISTER> registers;
  if (FIO_FILE_SYSTEM::exists(path)) {
    asm2_create_register_setting_list_from_xml(path, registers);
  } else if (!path.empty()) {
    // A relative path in a design starts at the design's folder, which may not be the one the user thinks of.
    std::error_code error;
    const std::string folder = std::filesystem::absolute(path, error).parent_path().string();
    MSG_POST* message = MSG_ASM2::E::ASM2_MISSING_ACR_XML_FILE(path);
    message->add_submessage(new MSG_REASON("It was looked for in the folder " + gen_shown_text(folder)));
    asm2_post(message);
  }
  return registers;
}

std::string serialize_acr(const PB::ACR_CONFIGURATION& configuration) {
  int blocks = 0;
  for (const PB::ACR_CONFIGURATION_ACR_SECTION& section : configuration.sections()) {
    blocks += section.blocks_size();
  }
  msg_vdebug(MSG_D_MED, "ACR Configuration Protobuf size = %zu bytes", configuration.ByteSizeLong());
  msg_vdebug(MSG_D_MED, "ACR Configuration Protobuf: number of section=%d, number of register=%d",
             configuration.sections_size(), blocks);

  std::string data;
  ASM2_ASSERT(configuration.SerializeToString(&data), "acr_configuration_pb.SerializeToString(&acr_configuration)");
  return data;
}

}  // namespace

void assemble_programming_sequence(ASMM_IINSTANCE& instance, ASM2_ICHIP& chip, ASM2_IDEVICE& device) {
  const std::string path = get_programming_sequence_file_path(device);
  PB::BLOCKS_PROGRAMMING_SEQUENCE sequence;
  for (auto& [name, block] : read_programming_sequence_file(device.get_asmm_idevice(instance).get_type(), path)) {
    msg_vdebug(MSG_D_MED, "Copying Programming Sequence for Block : %s", name.c_str());
    *sequence.add_blocks() = std::move(block);
  }
  if (sequence.blocks().empty()) {
    return;
  }

  std::string data;
  ASM2_ASSERT(sequence.SerializeToString(&data), "block_obj.SerializeToString(&prg_seq)");
  add_vsection(chip, "PROGRAMMING_SEQUENCE", POF_IVSECTION::TYPE::T_PROGRAMMING_SEQUENCE,
               POF_IVSECTION::SUBTYPE::PROGRAMMING_SEQUENCE, std::move(data));
}

void assemble_acr(ASMM_IINSTANCE& instance, ASM2_ICHIP& chip, ASM2_IDEVICE& device) {
  const std::vector<ASM2_ACR_REGISTER> registers = read_project_registers();
  const ASM2_ACR_PROG_SEQ_PARSER sequence(build_acr_file_path(device, "acr.progseq.csv.enc"));
  const ASM2_ACR_DBCM_DECODE_CONFIGURATION_PARSER rows(build_acr_file_path(device, "acr.msar.csv.enc"));
  if (!registers.empty()) {
    if (sequence.size() == 0 && rows.size() == 0) {
      asm2_post(MSG_ASM2::E::ASM2_MISSING_MSAR_PROGSEQ_FILE());
      return;
    }
    msg_require(sequence.size() > 0 && rows.size() > 0, "ACR XML file exist but progseq_size = %zu; msar_size = %zu",
                sequence.size(), rows.size());
  }

  ASM2_ACR_STEPS steps;
  asm2_populate_acr_pb_from_maindie(device.get_asmm_idevice(instance), device.get_sectors(),
                                    rows.get_decode_configuration_list(), sequence, steps);
  asm2_populate_acr_pb_from_list(registers, sequence, steps);
  if (steps.empty()) {
    return;
  }

  PB::ACR_CONFIGURATION configuration;
  asm2_build_configuration_pb_from_map(steps, configuration);
  asm2_merge_acr_pb(configuration);
  std::string data = serialize_acr(configuration);
  msg_vdebug(MSG_D_MED, "Add ACR vsection");
  add_vsection(chip, "ACR_CONFIGURATION", POF_IVSECTION::TYPE::T_ACR, POF_IVSECTION::SUBTYPE::ACR_CONFIGURATION,
               std::move(data));
}

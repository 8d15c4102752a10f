// The one list of the Tcl commands, in the order of their indexes. The command table, the definitions, the argument
// translators and the command functions are all made from it.
//
// CALL(name, argument, signature) is a command that calls the scripting operation of its name. The signature gives the
// form of its result (void drops it) and of the values that it reads: NAME is a name of the device database, which
// the word keeps once it has been found, and HANDLE the handle of an image.
// OWN(name, argument) is a command with a body of its own.
//
// `argument` names what the parser is told: STR_LIST takes any number of values, NO_ARGUMENT none, and the others one.
#pragma once

// clang-format off
#define ASM2_TCL_COMMANDS(CALL, OWN)                                                       \
  CALL(load_devices,                    STR_LIST,      void())                             \
  CALL(get_devices,                     NAME,          LIST())                             \
  CALL(get_parts,                       STR_ITEM,      LIST(TEXT))                         \
  CALL(get_block_types,                 STR_ITEM,      LIST(TEXT))                         \
  CALL(get_uids,                        STR_LIST,      LIST(TEXT, TEXT))                   \
  CALL(get_bit_names,                   STR_LIST,      LIST(TEXT, TEXT))                   \
  CALL(get_attribute_names,             STR_LIST,      LIST(TEXT, TEXT))                   \
  CALL(open_part,                       NAME,          int(TEXT))                          \
  CALL(open_sof,                        NAME,          int(TEXT))                          \
  CALL(write_sof,                       STR_LIST,      void(HANDLE, TEXT))                 \
  CALL(get_pofid,                       NAME,          int(TEXT))                          \
  CALL(close_handle,                    NAME,          void(HANDLE))                       \
  CALL(get_device_name,                 NAME,          TEXT(HANDLE))                       \
  CALL(get_part_name,                   NAME,          TEXT(HANDLE))                       \
  CALL(get_attribute,                   STR_LIST,      TEXT(HANDLE, TEXT, TEXT))           \
  CALL(get_attribute_in_binary,         STR_LIST,      TEXT(HANDLE, TEXT, TEXT))           \
  CALL(set_attribute,                   STR_LIST,      bool(HANDLE, TEXT, TEXT, TEXT))     \
  CALL(get_bit_names_for_attribute,     STR_LIST,      LIST(TEXT, TEXT, TEXT))             \
  CALL(get_attribute_values,            STR_LIST,      LIST(TEXT, TEXT, TEXT))             \
  CALL(get_annotated_attribute_values,  STR_LIST,      LIST(TEXT, TEXT, TEXT))             \
  CALL(get_attribute_has_dont_care,     STR_LIST,      bool(TEXT, TEXT, TEXT))             \
  CALL(is_bit_defined,                  STR_LIST,      bool(HANDLE, NAME, NAME))           \
  CALL(get_bit,                         STR_LIST,      bool(HANDLE, NAME, NAME))           \
  CALL(set_bit,                         STR_LIST,      bool(HANDLE, NAME, NAME, bool))     \
  CALL(get_max_cram_bdata,              DEVICE_HANDLE, int(HANDLE))                        \
  CALL(get_max_cram_badd,               DEVICE_HANDLE, int(HANDLE))                        \
  CALL(get_max_eram_badd,               DEVICE_HANDLE, int(HANDLE))                        \
  CALL(get_max_eram_bdata,              DEVICE_HANDLE, int(HANDLE))                        \
  CALL(get_max_cff_offset,              DEVICE_HANDLE, int(HANDLE))                        \
  CALL(get_max_mcu_offset,              DEVICE_HANDLE, int(HANDLE))                        \
  CALL(print,                           NAME,          void(TEXT))                         \
  CALL(is_bit_defined_at_address_cram,  STR_LIST,      bool(HANDLE, int, int))             \
  CALL(is_bit_defined_at_address_eram,  STR_LIST,      bool(HANDLE, int, int))             \
  CALL(is_bit_defined_at_address_cff,   STR_LIST,      bool(HANDLE, int))                  \
  CALL(is_bit_defined_at_address_mcu,   STR_LIST,      bool(HANDLE, int))                  \
  CALL(is_bit_defined_routing,          STR_LIST,      bool(HANDLE, unsigned))             \
  CALL(get_bit_at_address_cram,         STR_LIST,      bool(HANDLE, int, int))             \
  CALL(get_bit_at_address_eram,         STR_LIST,      bool(HANDLE, int, int))             \
  CALL(get_bit_at_address_cff,          STR_LIST,      bool(HANDLE, int))                  \
  CALL(get_bit_at_address_mcu,          STR_LIST,      bool(HANDLE, int))                  \
  CALL(get_bit_routing,                 STR_LIST,      bool(HANDLE, unsigned))             \
  CALL(set_bit_at_address_cram,         STR_LIST,      bool(HANDLE, int, int, bool))       \
  CALL(set_bit_at_address_eram,         STR_LIST,      bool(HANDLE, int, int, bool))       \
  CALL(set_bit_at_address_cff,          STR_LIST,      bool(HANDLE, int, bool))            \
  CALL(set_bit_at_address_mcu,          STR_LIST,      bool(HANDLE, int, bool))            \
  CALL(set_bit_routing,                 STR_LIST,      bool(HANDLE, unsigned, bool))       \
  CALL(set_firmware_data,               STR_LIST,      bool(HANDLE, TEXT, TEXT))           \
  CALL(get_firmware_data,               STR_LIST,      TEXT(HANDLE, TEXT))                 \
  CALL(list_firmware_settings,          NAME,          LIST(HANDLE))                       \
  CALL(get_metadata_names,              NAME,          LIST(HANDLE))                       \
  CALL(get_metadata_value,              STR_LIST,      TEXT(HANDLE, TEXT))                 \
  OWN(open_project_data,                NO_ARGUMENT)                                       \
  CALL(assemble_project,                NO_ARGUMENT,   int())                              \
  OWN(dump_re_network,                  STR_LIST)                                          \
  OWN(get_schematic_path,               NAME)                                              \
  CALL(get_acr_register_value,          STR_LIST,      TEXT(HANDLE, TEXT, int))            \
  CALL(set_acr_register_value,          STR_LIST,      bool(HANDLE, TEXT, int, int))       \
  CALL(list_acr_sections,               NAME,          LIST(HANDLE))                       \
  CALL(get_cram_bitname_by_address,     STR_LIST,      TEXT(TEXT, int, int, int, int))     \
  CALL(get_bit_at_address_dvmm,         STR_LIST,      bool(HANDLE, int, int, TEXT))       \
  CALL(set_bit_at_address_dvmm,         STR_LIST,      bool(HANDLE, int, int, TEXT, bool)) \
  CALL(get_bit_at_address_axi4lite,     STR_LIST,      bool(HANDLE, int, int, TEXT))       \
  CALL(set_bit_at_address_axi4lite,     STR_LIST,      bool(HANDLE, int, int, TEXT, bool)) \
  CALL(get_bit_at_address_ahb,          STR_LIST,      bool(HANDLE, int, int, TEXT))       \
  CALL(set_bit_at_address_ahb,          STR_LIST,      bool(HANDLE, int, int, TEXT, bool)) \
  CALL(get_bit_at_address_vdmm0,        STR_LIST,      bool(HANDLE, int, int, TEXT))       \
  CALL(set_bit_at_address_vdmm0,        STR_LIST,      bool(HANDLE, int, int, TEXT, bool)) \
  CALL(get_bit_at_address_beadbus,      STR_LIST,      bool(HANDLE, int, TEXT))            \
  CALL(set_bit_at_address_beadbus,      STR_LIST,      bool(HANDLE, int, TEXT, bool))
// clang-format on

# Every command reaches its operation, with its values in order. The device is in program/write_tcl_devices.cpp.
source [file join [file dirname [info script]] common.tcl]

gives {llength [info commands ::corvane::asm2::*]} 69

gives {load_devices; lsort [get_devices ignored]} {tiny vs4}
gives {get_parts tiny} {tiny_a tiny_b}
gives {get_parts nothing} {}
gives {get_block_types tiny} {lut pad}
gives {get_uids tiny lut} {lut0 lut1 core_1_1_lut0 core_1_1_lut1}
gives {get_uids tiny mask} {}
gives {get_bit_names tiny pad} {drive_0 drive_1}
gives {get_attribute_names tiny lut} {mask mode force hidden note flag}
gives {get_bit_names_for_attribute tiny lut mode} {mode_0 mode_1}
gives {get_attribute_values tiny lut mode} {OFF ON}
gives {get_annotated_attribute_values tiny lut mode} {{OFF : 00} {ON : 11}}
gives {list [get_attribute_has_dont_care tiny lut mode] [get_attribute_has_dont_care tiny lut mask]} {1 0}
gives {get_cram_bitname_by_address tiny 1 1 3 5} mode_1
gives {get_cram_bitname_by_address tiny 0 1 3 5} undefined
gives {get_schematic_path anything} {}

# An assembled image.
gives {open_project_data; assemble_project} 0
gives {list [get_part_name 0] [get_device_name 0]} {tiny_a tiny}
gives {list [get_attribute 0 lut0 mask] [get_attribute 0 lut0 mode] [get_attribute_in_binary 0 lut0 mode]} {1101 ON 11}
gives {list [get_bit 0 lut0 mask_1] [get_bit 0 lut0 mask_2] [is_bit_defined 0 lut0 mask_2]} {1 0 1}
gives {is_bit_defined 0 lut1 mask_2} 0
gives {list [set_attribute 0 lut0 mode OFF] [get_attribute_in_binary 0 lut0 mode]} {1 00}
gives {list [set_bit 0 lut0 mask_2 2] [set_bit 0 lut0 mask_0 true] [get_attribute 0 lut0 mask]} {1 1 0111}
gives {list [set_bit 0 lut1 flag_0 1] [set_attribute 0 lut1 flag 1]} {0 0}
gives {list [get_attribute 0 lut0 note] [get_attribute_in_binary 0 lut0 note]} {{<VIRTUAL: DO NOT USE FOR DEBUG>} <UNDEFINED>}
gives {set_bit 0 lut0 mode_1 1; get_attribute 0 lut0 mode} {<DO NOT USE>:01}
gives {set_bit 0 lut0 mode_0 1; set_attribute 0 lut0 force NO; get_bit 0 lut0 mode_0} 0
gives {lmap size {cram_bdata cram_badd eram_bdata eram_badd cff_offset mcu_offset} {get_max_$size 0}} {6 8 3 5 7 9}
gives {list [get_bit_at_address_cram 0 2 7] [get_bit_routing 0 23] [get_bit_at_address_cff 0 3]} {1 1 1}

set description "boot : T_FIRMWARE : FIRMWARE_DATA\n"
gives {get_firmware_data 0 boot} ${description}0AFF
gives {list [set_firmware_data 0 boot AB] [lindex [list_firmware_settings 0] 0]} [list 1 ${description}4142]
gives {get_metadata_names 0} {bootloader comment creator device icd_device icd_version pofid project_hash}
gives {list [get_acr_register_value 0 sec1 4] [set_acr_register_value 0 sec1 4 5] [list_acr_sections 0]} {77 1 sec1}

# Through a file, beside a second reading of the design.
set sof [file join [temporaryDirectory] tiny.sof]
gives {open_project_data; write_sof 0 $sof} {}
gives {get_pofid $sof} 999
gives {open_sof $sof} 1
gives {close_handle 0; list [get_attribute 1 lut0 mask] [get_firmware_data 1 boot]} [list 0111 ${description}4142]

# Each address lies inside its section only while its coordinates are in order.
gives {open_part tiny_a} 2
foreach {memory address} {at_address_cram {1 7} at_address_eram {2 4} at_address_cff 6 at_address_mcu 8 routing 47} {
  gives "list \[is_bit_defined_$memory 2 $address] \[set_bit_$memory 2 $address 1] \[get_bit_$memory 2 $address] \
              \[set_bit_$memory 2 $address 0] \[get_bit_$memory 2 $address] \[is_bit_defined_$memory 2 $address]" \
      {0 1 1 1 0 1}
}
foreach {bus address} {dvmm {2 31} axi4lite {1 31} ahb {2 7} vdmm0 {3 5} beadbus 10} {
  gives "list \[set_bit_at_address_$bus 2 $address core_1_1_lut0 1] \[get_bit_at_address_$bus 2 $address core_1_1_lut0] \
              \[get_bit_at_address_$bus 2 $address lut0]" {1 1 0}
}

# A number is read as far as its decimal digits go, and cut to 32 bits.
set_bit_at_address_mcu 2 0 1
foreach {offset is_defined} {8abc 1 { +8} 1 4294967304 1 abc 1 0x7 1 7 0 -1 0} {
  gives [list is_bit_defined_at_address_mcu 2 $offset] $is_defined
}

# A word keeps the symbol that it was found as: the same words again, and in another image.
set uid lut0
set bit mask_3
gives {list [set_bit 2 $uid $bit 1] [get_bit 2 $uid $bit] [set_bit 2 $uid $bit 0] [get_bit 2 $uid $bit]} {1 1 1 0}
gives {list [set_bit 1 $uid $bit 1] [get_bit 1 $uid $bit] [get_bit 2 $uid $bit]} {1 1 0}

gives {corvane_asm $design -o $sof; get_metadata_value [open_sof $sof] project_hash} 0x01ab

gives {output_of {puts first; open_project_data; dump_re_network ignored; puts last}} \
    "first\nnode 0: element 12\nnode 1: element 7, driven by node 0\nlast\n"

finish

# A FIFO gives its bytes once, as `<(cat tiny.sof)` does, and is read as the file is.
set fifo [file join [temporaryDirectory] tiny.fifo]
file delete $fifo
exec mkfifo $fifo
exec sh -c {cat "$0" > "$1"} $sof $fifo >/dev/null 2>/dev/null &
set piped [open_sof $fifo]
gives {list [get_attribute $piped lut0 mask] [get_firmware_data $piped boot]} [list 0111 ${description}4142]
gives {close_handle $piped; file delete $fifo} {}

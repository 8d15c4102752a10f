# The package in a tclsh that knows nothing of us but the library directory.
source [file join [file dirname [info script]] common.tcl]
lappend auto_path [lindex $arguments 0]

gives {package require ::corvane::asm2} 1.0
# The namespace holds the commands, all exported, and nothing else.
gives {list [llength [info commands ::corvane::asm2::*]] [llength [namespace eval ::corvane::asm2 namespace export]] \
            [info vars ::corvane::asm2::*] [namespace children ::corvane::asm2]} {69 69 {} {}}
namespace import ::corvane::asm2::*
fails {open_project_data} {ERROR: You must open a project before you can use this command. * --project DESIGN.}

# The samples are registered. This one is of the first generation.
set sof [file join [temporaryDirectory] velshar.sof]
gives {open_part VS4A1} 0
gives {set_bit_at_address_cff 0 1 1; write_sof 0 $sof; open_sof $sof} 1
gives {list [get_bit_at_address_cff 1 0] [get_bit_at_address_cff 1 1]} {0 1}
gives {list [list_firmware_settings 1] [get_metadata_value 1 bootloader] [list_acr_sections 1]} {{} {} {}}

finish

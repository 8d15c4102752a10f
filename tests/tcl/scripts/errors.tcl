# No argument brings the shell down, and the images stay as they were.
source [file join [file dirname [info script]] common.tcl]

fails {assemble_project} {No design has been read*}
fails {dump_re_network} {No design has been read*}
fails {open_part nothing} *nothing*
open_project_data
assemble_project

foreach option {-h -he -hel -help -l -long -long_ -long_help} {
  gives [list close_handle 0 $option] {Usage: asm2::close_handle [-h | -help] [-long_help] <Name>}
}
fails {get_bit 0 lut0 -Name} {Unknown bit name = -Name}
fails {close_handle 0 0} {Too many values*}
fails {assemble_project now} {Too many values*}
fails {close_handle} {Value 1 is missing*}
fails {set_bit 0 lut0 mask_2} {Value 4 is missing*}
gives {get_bit 0 lut0 mask_2 surplus} 0

fails {open_part tiny_b} *tiny_b*
fails {get_uids nothing lut} {Unknown device name: nothing}
fails {get_attribute 0 lut mask} {Unknown uid = lut}
fails {set_attribute 0 lut0 mode YES} {Unknown attribute value = YES}
fails {set_attribute 0 lut0 mask 001} {set_attribute: mask has 3 bit values, expected 4}
fails {get_attribute 0 lut1 mask} {The bit lut1.mask_0 is not defined}
fails {get_bit_at_address_cram 0 6 0} {*get_bit*}
fails {open_sof [makeFile garbage bad.sof]} {Failed to open input file*bad.sof*}
# A pipe, a device or a folder: the SOF is read twice.
fails {open_sof [file dirname [makeFile garbage bad.sof]]} {Failed to open input file * It must be a regular file, *}
fails {write_sof 0 /no/such/folder/out.sof} {Failed to write in file*}
gives {close_handle [open_part tiny_a]; catch {get_part_name 1} error; set error} {device != NULL}
fails {get_part_name 9} {There is no handle 9; open handles: 0}
fails {close_handle -1} {There is no handle -1; open handles: 0}

# Every command, with up to five values, each of one kind or after a good handle. Those that would end the image, change
# it or write a file have their cases above.
foreach command [info commands ::corvane::asm2::*] {
  if {[regexp {::(close_handle|write_sof|print|dump_re_network)$} $command]} {
    continue
  }
  foreach first [list 1 -1 99999 tiny {} [expr {[string match *::set_* $command] ? 2 : 0}]] {
    foreach word {{} -1 2147483647 lut lut0 CORE_0_0 mask} {
      for {set count 0} {$count < 5} {incr count} {
        catch {$command $first {*}[lrepeat $count $word]}
      }
    }
  }
}
gives {list [get_attribute 0 lut0 mask] [get_attribute 0 lut0 mode]} {1101 ON}

finish

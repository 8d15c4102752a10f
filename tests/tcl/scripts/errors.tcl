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
fails {get_bit 0 lut0 -Name} {Unknown bit name = -Name, the nearest are *}
fails {close_handle 0 0} {Too many values*}
fails {assemble_project now} {Too many values*}
fails {close_handle} {Value 1 is missing*}
fails {set_bit 0 lut0 mask_2} {Value 4 is missing*}
gives {get_bit 0 lut0 mask_2 surplus} 0

fails {open_part tiny_b} {Incompatible parts tiny_a and tiny_b, only tiny_a}
fails {get_uids nothing lut} {Unknown device name: nothing, only tiny, vs4}
fails {get_attribute 0 lut mask} {Unknown uid = lut, the nearest are lut0, lut1, *}
fails {set_attribute 0 lut0 mode YES} {Unknown attribute value = YES, only OFF, ON}
fails {set_attribute 0 lut0 mask 001} {set_attribute: mask has 3 bit values, expected 4}
fails {set_attribute 0 lut0 mask 10110} {set_attribute: mask has 5 bit values, expected 4}
fails {get_attribute 0 lut1 mask} {The bit lut1.mask_0 is not defined}
fails {get_bit_at_address_cram 0 6 0} {*get_bit*}
fails {open_sof [makeFile garbage bad.sof]} {Error (23732): Failed to open input file*bad.sof*}
# A folder is told in the words of the hosts.
fails {open_sof [file dirname [makeFile garbage bad.sof]]} {Error (23732): Failed to open input file * is a folder, not a SOF}
# What can be told before the write is told first, in the words of the hosts.
fails {write_sof 0 /no/such/folder/out.sof} {The folder /no/such/folder of the output /no/such/folder/out.sof does not exist; create it first}
fails {write_sof 0 {}} {The path of the output is empty}
fails {write_sof 0 [file dirname [makeFile garbage bad.sof]]} {The output * is a folder}
# What only the write finds is the message with its number, which a script that catches it has whole.
fails {write_sof 0 /dev/full} {Error (23734): Failed to write in file "/dev/full"*No space left on device}
gives {catch {write_sof 0 /dev/full}; set ::errorCode} {CORVANE MESSAGE 23734}
gives {close_handle [open_part tiny_a]; catch {get_part_name 1} error; set error} \
    {device != NULL: handle 1 is closed; open handles: 0}
gives {close_handle 1} {}
fails {get_part_name 9} {There is no handle 9; open handles: 0}
fails {close_handle -1} {There is no handle -1; open handles: 0}
# A word without a number is no handle, though 0 is open.
fails {get_part_name abc} {There is no handle abc; open handles: 0}

# A word that names nothing is shown escaped, so that it can neither forge a line nor reach the terminal, and then the
# names nearest to it.
foreach {script pattern} {
  {get_attribute 0 lut9 mask}                       {Unknown uid = lut9, the nearest are lut0, lut1, *}
  {get_attribute 0 "lut\nError: forged line" mask}  {Unknown uid = lut\\x0aError: forged line, the nearest are *}
  {get_attribute 0 lut0 mdoe}                       {Unknown attribute = mdoe, the nearest are mode, *}
  {get_attribute_values tiny lut mdoe}              {Unknown attribute = mdoe, the nearest are mode, *}
  {set_attribute 0 lut0 mode NORMLA}                {Unknown attribute value = NORMLA, only OFF, ON}
  {get_bit 0 lut0 mask_9}                   {Unknown bit name = mask_9, the nearest are mask_0, mask_1, mask_2, mask_3, *}
  {get_bit 0 lut0 "\x1b\[31mred"}                   {Unknown bit name = \\x1b\[31mred, the nearest are *}
  {get_uids tiny lutt}                              {Unknown block type = lutt, only lut, pad}
  {get_bit_names tiny lutt}                         {Unknown block type lutt, only lut, pad}
  {open_part "tiny_a\n"}                            {Incompatible parts tiny_a and tiny_a\\x0a, only tiny_a}
} {
  fails $script $pattern
}

# A missing SOF is told as the message is printed, and as the hosts tell a missing file.
set missing [file join [temporaryDirectory] "no\nsuch.sof"]
foreach command {open_sof get_pofid} {
  fails [list $command $missing] "Error (23732): Failed to open input file \"*/no\\\\x0asuch.sof\" for reading.\
    */no\\\\x0asuch.sof: cannot open the file: No such file or directory"
}
# Its number is the error's code too, so that a script need not read it from the text; other errors keep Tcl's NONE.
gives {catch {open_sof $missing}; set ::errorCode} {CORVANE MESSAGE 23732}
gives {catch {get_part_name abc}; set ::errorCode} NONE

# Parts are taken in any case, as designs give them.
gives {get_uids TINY lut} {lut0 lut1 core_1_1_lut0 core_1_1_lut1}
gives {close_handle [open_part TINY_A]} {}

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

# Changes one attribute of a SOF that was assembled from orvik.design, without assembling again.
#
#   corvane_asm --script examples/change_attribute.tcl IN.sof OUT.sof
#
# docs/tcl.md lists the commands.

package require ::corvane::asm2
namespace import -force ::corvane::asm2::*

if {$argc != 2} {
  puts stderr "usage: corvane_asm --script $argv0 IN.sof OUT.sof"
  exit 2
}
lassign $argv input output
set uid x0y0_lab0

proc show {title image} {
  puts "$title: mode of $::uid is [get_attribute $image $::uid mode] ([get_attribute_in_binary $image $::uid mode])"
}

set image [open_sof $input]
show Before $image
set_attribute $image $uid mode ARITHMETIC
write_sof $image $output
close_handle $image

show After [open_sof $output]

# DURL, on the device of program/write_tcl_devices.cpp.
source [file join [file dirname [info script]] common.tcl]

# prints QUERY LINE...: the whole answer, with the design assembled as handle 0.
proc prints {query args} {
  set script "open_project_data; assemble_project; set_bit 0 fast_pad drive_1 1; print $query"
  test $query {} -body [list output_of $script] -result [join [lmap line $args {string cat $line \n}] {}]
}

proc statistics {attributes enumerations vectors width} {
  list "Number of Attributes      = $attributes" "Number of Enum Attributes = $enumerations" \
       "Number of Bits Attributes = $vectors" "Width  of Bits Attributes = $width"
}

set info {{Name = tiny} {Family = orvik} {ICD Device = tiny_die} {ICD Version = 1.0}}
set dimensions {
  {CRAM : data_width = 6 add_width = 8} {CFF : width = 7} {ERAM : data_width = 3 add_width = 5} {MCU : width = 9}
  {BEADBUS : width = 11} {DVMM2 : data_width = 3 add_width = 32} {AXI4LITE : data_width = 2 add_width = 32}
  {AHB : data_width = 3 add_width = 8} {VDMM0 : data_width = 4 add_width = 6}
}
set blocks [list {# block(num_uids, num_attributes, num_bcm_bits, num_frba_bits)} lut(4,6,8,8) pad(2,1,2,2) \
                 {*}[statistics 26 12 14 28]]
set parts {{tiny_a (FINAL)} {tiny_b (PRELIMINARY)}}

prints /devices tiny vs4
prints /parts {PART (DEVICE, POF_STATUS)} ------------- {tiny_a (tiny,FINAL)} {tiny_b (tiny,PRELIMINARY)} \
    {vs4a1 (vs4,FINAL)}
prints /devices/tiny "Info = \{" {*}$info \} "Dimensions = \{" {*}$dimensions \} "Blocks = \{" {*}$blocks \} \
    "JSON = \{" {Not defined} \} "Parts = \{" {*}$parts \}
foreach name {info dimensions blocks parts} {
  prints /devices/tiny/$name {*}[set $name]
}
prints /devices/tiny/json {Not defined}

prints /devices/tiny/lut {*}[statistics 6 3 3 6] {Number of Bits = 8}
prints /devices/tiny/lut/attributes mask mode force hidden note flag
prints /devices/tiny/pad/bits drive_0 drive_1
prints /devices/tiny/pad/abits {block_type = pad} {} {} {drive_0 = abit(chain=0 index=0)} {drive_1 = abit(chain=0 index=1)}
prints /devices/tiny/lut/uids {Instances available at: CORE(0,0)} lut0 lut1 \
    {Instances available at: CORE(1,1)} core_1_1_lut0 core_1_1_lut1 \
    {Instances available at: HSSI(0,0,slow)} {Instances available at: HSSI(0,0,fast)}
prints /devices/vs4/clock_tap/uids tap0 tap1
prints /devices/tiny/pad/aliases {} {Bit aliases are of the form} {} {   <bitname>:} {      <attribute1>} \
    {      <attribute2>} {      ...} {} {Address aliases are of the form} {} {   <address>:} {      <bitname1>} \
    {      <bitname2>} {      ...} {} \{ "   bit_aliases = \{" {   drive_0(0):} {      drive[0](0)} {   drive_1(1):} \
    {      drive[1](0)} "   \}" "   address_aliases = \{" {   (0,0):} {      drive_0(0)} {   (0,1):} {      drive_1(1)} \
    "   \}" \}
gives {regexp {mode_0\(4\):\n +mode\[-1\]\(1\)\n +force\[-1\]\(2\)\n} [output_of {print /devices/tiny/lut/aliases}]} 1

prints /devices/tiny/fast_pad/addrs {block_type = pad} \
    {/devices/tiny/HSSI_0_0/fast_pad/addr/drive_0 = tiny/HSSI/0/0/iocsr/4 abit(chain=0 index=0)} {} \
    {/devices/tiny/HSSI_0_0/fast_pad/addr/drive_1 = tiny/HSSI/0/0/iocsr/5 abit(chain=0 index=1)} {}
prints /devices/tiny/core_1_1_lut0/addrs/mode_1 \
    {/devices/tiny/CORE_1_1/lut0/addr/mode_1 = tiny/CORE/1/1/cram/3/5 (cram@29) abit(data=1 add=1)} {}
prints /devices/tiny/lut1/addrs/flag_0
prints /devices/tiny/cram/3/5 {tiny/CORE/0/0/cram/3/5 (cram@29) = (lut) tiny/lut0/addr/mode_1}
prints /devices/tiny/cram/31 {tiny/CORE/0/0/cram/3/7 (cram@31) = (lut) tiny/lut0/addr/<UNDEFINED>}
prints /devices/tiny/Core/1/1/cram/0/2 {tiny/CORE/1/1/cram/0/2 (cram@2) = (lut) tiny/lut1/addr/mask_2}
prints /devices/tiny/core/1/1/cff/3 {tiny/CORE/1/1/cff/3 = (lut) tiny/lut0/addr/flag_0}
prints /devices/tiny/cram/0/8 {Unknown address}

prints /sof/0 "Device Info = \{" {*}$info \} "Device Dimensions = \{" {*}$dimensions \}
foreach query {/sof/0/lut0 /sof/0/lut0/bits} {
  prints $query {block_type = lut} {*}[lmap bit {mask_0 mask_1 mask_2 mask_3 mode_0 mode_1} value {1 1 0 1 1 1} {
    string cat "/sof/0/lut0/bit/$bit = $value"
  }] {} {/sof/0/lut0/bit/flag_0 = 1}
}
prints /sof/0/fast_pad/bits/drive_1 {/sof/0/fast_pad/bit/drive_1 = 1}
prints /sof/0/slow_pad/bits/drive_1 {/sof/0/slow_pad/bit/drive_1 = X}
prints /sof/0/lut0/attributes/mode {/sof/0/lut0/attribute/mode = ON}
gives {output_of {open_part tiny_a; set_attribute 0 fast_pad drive 01; print /sof/0/fast_pad/attributes}} \
    "block_type = pad\n/sof/0/fast_pad/attribute/drive = 01\n"
prints /sof/0/cram/2/6 {tiny/CORE/0/0/cram/2/6 (cram@22) = 0}
prints /sof/0/cff/3 {tiny/CORE/0/0/cff/3 = 1}
prints /sof/0/core/1/1/cram/2/6 {tiny/CORE/1/1/cram/2/6 (cram@22) = X}
prints /sof/0/core/1/1/cff/3 {tiny/CORE/1/1/cff/3 = X}
prints /metadata/0/icd_device tiny_die
gives {regexp {^bootloader = .*\npofid = 0x0\nproject_hash = 0x\n$} \
           [output_of {open_project_data; assemble_project; print /metadata/0}]} 1

foreach query {/devices/ /sof/x /devices/tiny/cram/-1} {
  gives "lrange \[split \[output_of {print $query}] \\n] 0 1" \
      [list "print($query) failed to find a matching pattern" {Available Patterns:}]
}

fails {print /sof/0} {asm2 instance not available}
close_handle [open_part tiny_a]
open_part tiny_a
foreach {query error} {
  /devices//blocks {Unknown device name: }
  /devices/nothing/parts {Unknown device name: nothing}
  /devices/tiny/lut0 {Unknown block type lut0}
  /devices/tiny/nothing/uids {Unknown block type = nothing}
  /devices/tiny/nothing/abits {type nothing is unknown}
  /devices/tiny/nothing/addrs {uid nothing is unknown}
  /devices/tiny/lut/addrs {uid lut is unknown}
  /devices/tiny/CORE_0_0/addrs {uid CORE_0_0 is unknown}
  /devices/tiny/lut0/addrs/a/b {name a/b is unknown}
  /devices/tiny/lut0/addrs/mask {bit mask is unknown}
  /devices/tiny/hbm/0/0/cram/0 {type hbm is unknown}
  /devices/tiny/CRAM/0 {section CRAM is unknown}
  /devices/tiny/core/0/1/cram/0 {sector CORE/0/1 is unknown}
  /sof/1/lut0/attributes/mask_0 {attribute mask_0 is unknown}
  /sof/1/lut0/attributes/mask {The bit lut0.mask_0 is not defined}
  /sof/0 {device 0 not opened}
  /metadata/0 {device != NULL: handle 0 is closed; open handles: 1}
  /sof/4294967295/lut0 *
} {
  fails [list print $query] $error
}

finish

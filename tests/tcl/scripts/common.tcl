# What the test scripts share.
set arguments $argv
set argv {}
package require tcltest
namespace import tcltest::*
configure -tmpdir [file join [pwd] tcltest-[pid]]

# gives SCRIPT RESULT: a test of one line.
proc gives {script result} {
  uplevel #0 [list test [list $script] {} -body $script -result $result]
}

# fails SCRIPT PATTERN: the same for an error.
proc fails {script pattern} {
  uplevel #0 [list test [list $script] {} -body $script -returnCodes error -match glob -result $pattern]
}

set design [file join [file dirname [info script]] tiny.design]

# Runs another one, with the same devices, and gives its output.
proc corvane_asm {args} {
  lassign $::arguments program devices
  exec -keepnewline $program --devices $devices {*}$args
}

proc output_of {script} {
  corvane_asm --project $::design --run eval $script\nlist
}

# tcltest leaves the exit status alone.
proc finish {} {
  set failed $::tcltest::numTests(Failed)
  file delete -force [temporaryDirectory]
  cleanupTests
  exit [expr {$failed > 0}]
}

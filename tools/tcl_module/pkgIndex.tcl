package ifneeded ::corvane::asm2 1.0 [list load [file join $dir libcorvane_module.so] Corvane]

// A device that is small enough to work out every bit by hand, and short forms for writing designs.
#pragma once

#include <string>
#include <vector>

#include "sample_device.h"

// The part is "<name>_part". Every CORE sector has a CRAM of 8 rows of 8 bits, and each block takes one row:
//
//   row 0     lut0, and "overlay" on top of it        row 4  pin0, whose type has no intent
//   row 1     lut1                                    row 5  css0, of the type cs_css
//   row 2, 3  twin, one uid that is placed twice      row 6  blank0, whose type has no attributes
//
// Outside CORE (0, 0) the uids begin with the sector's name: "core_0_1_lut0". The bits of a "lut" are:
//
//   0 to 3  mask        a vector
//   4, 5    mux/select  OFF 00, LEFT 10, RIGHT 01
//   6       keep        LOW or HIGH, both weak; "pull" (NONE, ZERO) and "force" (NONE, ONE) drive it too, strongly
//   7       loan/mode   a lent attribute: PLAIN 0, A__B 1
//
// The first value of each is its default.
SAMPLE_DEVICE tiny_device(const std::string& name = "tiny", const std::string& family = "orvik", int sectors = 2);

// Each setting is "name=VALUE", or "name=0110" for a vector.
std::string instance_text(const std::string& uid, const std::string& type,
                          const std::vector<std::string>& settings = {});
std::string sector_text(const std::string& name, const std::string& instances);
std::string design_text(const std::string& body, const std::string& device = "tiny");

// A design for "tiny" whose instances all lie in CORE (0, 0).
std::string core_design_text(const std::string& instances);

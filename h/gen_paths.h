// Where the suite's files lie. No path ends in "/".
#pragma once

#include <string>
#include <string_view>

#include "export_sys.h"

CORVANE_PLATFORM_BEGIN

// The root of the installed or built tree: the directory above the one that holds the services library.
std::string gen_get_corvane_path();

// The devices directory. Until a host sets one, it is that of the sample devices below the root.
std::string gen_get_device_db_fullpath();
// The empty text goes back to the sample devices.
void gen_set_device_db_fullpath(std::string_view directory);

// Whether a graphical front end runs. We have none.
bool gen_get_is_qt();

CORVANE_PLATFORM_END

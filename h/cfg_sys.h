// The settings store. Names are compared exactly, and an empty value means unset. It may be read from any thread.
//
// A switch is on/off, true/false, yes/no or 1/0, in any case. An integer is decimal or "0x" hexadecimal and may be
// negative. Reading a value of another form throws MSG_USER_ERROR, with the name in the text.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "export_sys.h"

CORVANE_PLATFORM_BEGIN

bool cfg_is_on(std::string_view name, bool default_value = false);

// A value from 2^31 to 2^32 - 1 gives the int with the same bits.
int cfg_get_int_value(std::string_view name, int default_value);

std::string cfg_get_value(std::string_view name);

// Why a setting cannot take a value, in a sentence that names it; empty when it can, when the value is empty, and for a
// name that is no setting of ours. Each known setting has a form: a switch, a text, or a number from 0 to the most
// that the code that reads it takes.
std::string cfg_check_value(std::string_view name, std::string_view value);

// Replaces the earlier value, whatever it is: what a user gives is checked first, by cfg_check_value, and a reader
// refuses a value of the wrong form all the same.
void cfg_set_value(std::string_view name, std::string_view value);

// A settings file holds a few lines; one larger than this is no settings file.
inline constexpr std::size_t CFG_MAX_INI_FILE_BYTES = std::size_t{1} << 20;

// Sets every value of an ini file; section names are ignored. A file that is missing, larger than
// CFG_MAX_INI_FILE_BYTES or does not parse, or a value that cfg_check_value refuses, sets nothing and throws
// MSG_USER_ERROR. Other tools may share the file, so a name that is no setting of ours is no error: it is not set, and
// given back, once each, in the order of the file.
[[nodiscard]] std::vector<std::string> cfg_read_ini_file(const std::string& path);

// Every setting that some part of the system reads, in byte order: the one list, which docs/settings.md explains.
std::span<const std::string_view> cfg_get_known_names();

bool cfg_is_known(std::string_view name);

CORVANE_PLATFORM_END

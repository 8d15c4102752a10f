// The settings store. Names are compared exactly, and an empty value means unset. It may be read from any thread.
//
// Each setting is declared once, beside its reader, by a CFG_SETTING (cfg_setting.h), which also reads it. The store
// holds the values by name, and checks each against the declaration of its name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "cfg_setting.h"
#include "export_sys.h"

CORVANE_PLATFORM_BEGIN

// The value as it was set, unchecked; empty when unset.
std::string cfg_get_value(std::string_view name);

// Why a setting cannot take a value, in a sentence that names it; empty when it can, when the value is empty, and for a
// name that no loaded library declares.
std::string cfg_check_value(std::string_view name, std::string_view value);

// Replaces the earlier value: the last one set wins. A value that cfg_check_value refuses throws MSG_USER_ERROR and
// leaves the earlier one. A name that no loaded library declares is kept as it is, and checked when it is read.
void cfg_set_value(std::string_view name, std::string_view value);

// A settings file holds a few lines; one larger than this is no settings file.
inline constexpr std::size_t CFG_MAX_INI_FILE_BYTES = std::size_t{1} << 20;

// Sets every value of an ini file; section names are ignored, and of a name given twice the last value wins. A file
// that is missing, larger than CFG_MAX_INI_FILE_BYTES, holds a NUL byte or does not parse, or a value that
// cfg_check_value refuses, sets nothing and throws MSG_USER_ERROR. Other tools may share the file, so a name that is no
// setting of ours is no error: it is not set, and given back, once each, in the order of the file.
[[nodiscard]] std::vector<std::string> cfg_read_ini_file(const std::string& path);

// The declarations of the libraries that are loaded, in byte order of their names: those that docs/settings.md
// explains.
std::vector<const CFG_SETTING*> cfg_get_settings();

// Their names, in the same order.
std::vector<std::string> cfg_get_known_names();

bool cfg_is_known(std::string_view name);

CORVANE_PLATFORM_END

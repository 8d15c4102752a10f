// The suite's version. These texts go into every SOF, so they hold no date, machine name or commit.
#pragma once

#include <string>
#include <vector>

#include "export_sys.h"

CORVANE_PLATFORM_BEGIN

// "Version 1.0.0", and with `with_edition` the edition's name after it.
std::string ver_get_full_version(bool with_edition);

std::string ver_get_morvik_product_name();

// Empty unless a host sets it.
std::vector<std::string> ver_get_hlx_patches_list();
void ver_set_hlx_patches_list(std::vector<std::string> patches);

CORVANE_PLATFORM_END

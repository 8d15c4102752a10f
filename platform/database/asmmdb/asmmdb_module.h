#pragma once

#include "msg_check.h"

// What the database's internal errors carry.
inline constexpr MSG_MODULE ASMMDB_MODULE{"ASMMDB", "h/asmmdb_sys"};

#include "proj_sys.h"

PROJ_PROJECT* PROJ_PROJECT::m_current = nullptr;

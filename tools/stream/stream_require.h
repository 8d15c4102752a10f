// How the road takes ostrel's failures.
#pragma once

// ostrel answers a failure with false or 0 and leaves its reason behind: this throws it as an input error, or names the
// call where ostrel left no reason.
void stream_require(bool success, const char* call);

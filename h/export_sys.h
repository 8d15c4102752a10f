#pragma once

// Marks what a library lets others see. The three libraries hide everything else.
#define CORVANE_EXPORT __attribute__((visibility("default")))

// Open and close the declarations of a header of h/ or ziz/h. The platform's libraries are compiled hidden, so that
// their helpers stay inside; what these headers declare is their interface, and is shown. Anyone else compiles the
// headers as they stand.
#ifdef CORVANE_BUILDING_PLATFORM
#define CORVANE_PLATFORM_BEGIN _Pragma("GCC visibility push(default)")
#define CORVANE_PLATFORM_END _Pragma("GCC visibility pop")
#else
#define CORVANE_PLATFORM_BEGIN
#define CORVANE_PLATFORM_END
#endif

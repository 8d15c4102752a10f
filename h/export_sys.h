#pragma once

// Marks what a library lets others see. The three libraries hide everything else.
#define CORVANE_EXPORT __attribute__((visibility("default")))

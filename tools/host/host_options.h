// The command line of a host.
#pragma once

#include <functional>

#include <CLI/App.hpp>

// Adds the options that all hosts have (--devices, --ini, --set, --debug, --version) to the host's own, reads the
// command line, applies those options and runs `work`, printing its messages and any error that it throws.
//
// The result is the exit status: 2 for bad usage, 1 for an error that was thrown or posted, and else 0.
int host_main(CLI::App& app, int argc, const char* const* argv, const std::function<void()>& work);

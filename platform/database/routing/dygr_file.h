// The routing file, which the graph, the emulator and the native translator each read for themselves.
#pragma once

#include <memory>
#include <string>

#include "dygr_route_info_sys.h"
#include "msg_check.h"
#include "routing_graph.pb.h"

// Every index in the result is in range, and no name or key repeats. A file that is missing, damaged or inconsistent is
// an input error that names it.
PB::ROUTING::GRAPH dygr_read_file(const std::string& path);

// One of the file's views, made from a device's file. Null without a device or a usable file.
template <class VIEW>
std::shared_ptr<VIEW> dygr_obtain(const DEV_DEVICE* device) {
  if (device == nullptr) {
    return nullptr;
  }
  return msg_guard_at_any_depth([device] { return std::make_shared<VIEW>(dygr_get_file_path(*device)); });
}

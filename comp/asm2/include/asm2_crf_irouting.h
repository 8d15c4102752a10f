// Sets the CRF bits of single routing connections, for hosts that route a Velshar design themselves.
#pragma once

#include <cstdint>

#include "export_sys.h"

class ASM2_CRF_IROUTING_LISTENER;
class ASM2_IROUTE_INFO;

class ASM2_CRF_IROUTING {
 public:
  virtual ~ASM2_CRF_IROUTING() = default;

  // The listener receives the bits. It is borrowed, and must be set before the first connection.
  virtual void set_routing_bit_listener(ASM2_CRF_IROUTING_LISTENER& listener) = 0;
  // Sets the bits that make one node drive another. A connection that needs no bits sets nothing.
  virtual void add_routing_element(std::uint32_t src_gid, std::uint32_t dest_gid) = 0;
};

// The caller owns the result, which borrows the route info.
CORVANE_EXPORT ASM2_CRF_IROUTING* vantor_create_crf_irouting(ASM2_IROUTE_INFO& route_info);

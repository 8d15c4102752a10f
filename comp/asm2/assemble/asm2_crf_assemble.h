// The step of a Velshar assembly that turns the routed design into CRF bits.
#pragma once

#include <memory>

#include "cvgl_forest.h"

class ASM2_IDEVICE;
class ASM2_IROUTE_INFO;

class ASM2_ICRF_ASSEMBLE {
 public:
  virtual ~ASM2_ICRF_ASSEMBLE() = default;

  // Connects every node of the forest to its parent, and then fills in the default settings of the whole graph. The
  // route info must be loaded. An element that the graph lacks is an input error, and so is a connection that leaves a
  // default bit of its destination open.
  virtual void assemble(const CVGL::FOREST<int, int>* forest, ASM2_IROUTE_INFO& route_info, ASM2_IDEVICE& device) = 0;
};

// The result borrows the route info.
std::unique_ptr<ASM2_ICRF_ASSEMBLE> vantor_create_icrf_assemble(ASM2_IROUTE_INFO& route_info);

// An assembly whose BCM bits a listener of the test's own hears, so that its masks outlive the assembly.
#pragma once

#include <memory>
#include <string_view>

#include "asm2_ipartitions.h"
#include "assembly_fixture.h"
#include "regions/asm2_bit_listener.h"

struct LISTENED_ASSEMBLY {
  explicit LISTENED_ASSEMBLY(std::string_view design);

  const ASM2_IPR_PARTITIONS& pr_partitions();
  const ASM2_IASD_PARTITIONS& asd_partitions();

  TEST_ASSEMBLY assembly;
  std::unique_ptr<ASM2_IBIT_LISTENER> listener;
};

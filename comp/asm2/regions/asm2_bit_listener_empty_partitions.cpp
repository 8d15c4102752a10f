/*
 * Supplies one shared partition list without partitions, for callers that need a list where a
 * design has none. Its count is 0, and that is all a caller may ask.
 */
#include "asm2_ipartitions.h"
#include "support/asm2_module.h"

ASM2_MODULE("asm2_bit_listener");

namespace {

class EMPTY final : public ASM2_IPARTITIONS {
 public:
  int get_npartitions() const override { return 0; }

  int get_partition(UID /*uid*/) const override { refuse(); }
  const std::vector<int>& get_partitions(UID /*uid*/) const override { refuse(); }
  const std::string& get_name(int /*partition*/) const override { refuse(); }
  const std::vector<UID>& get_blocks(int /*partition*/) const override { refuse(); }
  const std::vector<std::uint32_t>& get_routing(int /*partition*/) const override { refuse(); }
  const ROUTING_BLOCKS& get_routing_blocks(int /*partition*/) const override { refuse(); }
  const std::vector<UID>& get_power_tiles_blocks(int /*partition*/) const override { refuse(); }
  const ASM2_IPROJECT_REVISION_INFO& get_project_revision_info() const override { refuse(); }

 private:
  // Being noreturn, it lets the overrides that return references end without a return statement.
  [[noreturn]] static void refuse() { ASM2_FAIL("Should not reach here"); }
};

}  // namespace

const ASM2_IPARTITIONS* vantor_get_empty_partitions() {
  // Built on the first call and shared by later ones; callers must not delete it.
  static const EMPTY s_empty;
  return &s_empty;
}

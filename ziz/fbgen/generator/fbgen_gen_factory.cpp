#include <memory>

#include "generator/fbgen_base.h"
#include "util/fbgen_host_singleton.h"
#include "util/fbgen_module.h"

FBGEN_MODULE("fbgen_base");

namespace {

class FBGEN_GEN_FACTORY final : public FBGEN_IGEN_FACTORY, public FBGEN_HOST_SINGLETON<FBGEN_GEN_FACTORY> {
 public:
  FBGEN_IGEN* create_generator() override { return std::make_unique<FBGEN_GENERATOR>().release(); }
};

}  // namespace

FBGEN_IGEN_FACTORY* fbgen_get_factory() { return FBGEN_GEN_FACTORY::get_instance(); }

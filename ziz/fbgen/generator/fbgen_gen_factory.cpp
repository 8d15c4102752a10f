#include <memory>

#include "generator/fbgen_base.h"
#include "util/fbgen_module.h"

FBGEN_MODULE("fbgen_base");

namespace {

// The one instance lives until the host deletes it, if it ever does.
class FBGEN_GEN_FACTORY final : public FBGEN_IGEN_FACTORY {
 public:
  ~FBGEN_GEN_FACTORY() override { m_instance = nullptr; }

  static FBGEN_GEN_FACTORY* get_instance() {
    if (m_instance == nullptr) {
      m_instance = std::make_unique<FBGEN_GEN_FACTORY>().release();
    }
    return m_instance;
  }

  FBGEN_IGEN* create_generator() override { return std::make_unique<FBGEN_GENERATOR>().release(); }

 private:
  static inline FBGEN_GEN_FACTORY* m_instance = nullptr;
};

}  // namespace

FBGEN_IGEN_FACTORY* fbgen_get_factory() { return FBGEN_GEN_FACTORY::get_instance(); }

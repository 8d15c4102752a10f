// The block factory, with which a host makes single blocks without loading a family.
#include "blocks/fbgen_dblock.h"
#include "blocks/fbgen_gen.h"
#include "blocks/fbgen_sblock.h"
#include "util/fbgen_host_singleton.h"
#include "util/fbgen_module.h"

FBGEN_MODULE("fbgen_export_test");

namespace {

class FBGEN_BLOCK_FACTORY final : public FBGEN_IBLOCK_FACTORY, public FBGEN_HOST_SINGLETON<FBGEN_BLOCK_FACTORY> {
 public:
  FBGEN_IBLOCK* create_block(std::uint32_t type, FBGEN_IGEN* gen) override {
    return new FBGEN_DBLOCK(type, dynamic_cast<FBGEN_GEN*>(gen));
  }

  FBGEN_IBLOCK* create_block(std::uint32_t type, bool has_crc, std::uint32_t config_words, bool fill_ones) override {
    return msg_guard([&] { return new FBGEN_SBLOCK(type, has_crc, config_words, fill_ones, nullptr); });
  }
};

}  // namespace

FBGEN_IBLOCK_FACTORY* fbgen_get_block_factory() { return FBGEN_BLOCK_FACTORY::get_instance(); }

/*
 * Checks which block types an ASM2_ASSEMBLE_CONTROL lets through for a device. Each case builds a
 * control from a table, applies the forced types, and compares the answers for lut and pin as well
 * as the printed form.
 */
#include <sstream>

#include "asmm_iinstance.h"
#include "assemble/asm2_assemble_control.h"
#include "sample_writer.h"
#include "test_support.h"
#include "tiny_device.h"

namespace {

using enum ASM2_ASSEMBLE_CONTROL::MODE;

TEST(AssembleControl, FollowsTheDevicesEntriesAndTheForcedTypes) {
  const auto factory = sample_create_type_factory(tiny_device());
  const std::unique_ptr<ASMM_IINSTANCE> instance(lumet_create_iinstance(*factory));

  struct CASE {
    std::vector<ASM2_ASSEMBLE_CONTROL::ENTRY> table;
    std::vector<std::string> forced;
    const char* assembled;
    const char* printed;
  };
  // An entry whose device name differs just in case does not apply, and unknown types drop out.
  // Forcing pin over DISABLE_ALL gives ENABLE_SOME {pin}. In the last case the later entry's mode
  // governs the names of both, lut and pin, and forcing pin leaves lut disabled.
  const CASE cases[]{
      {{}, {"lut", "nonesuch"}, "lut pin ", "{ENABLE_ALL}"},
      {{{"TINY", {}, DISABLE_ALL}}, {}, "lut pin ", "{ENABLE_ALL}"},
      {{{"tiny", {}, DISABLE_ALL}}, {}, "", "{DISABLE_ALL}"},
      {{{"tiny", {}, DISABLE_ALL}}, {"pin"}, "pin ", "{ENABLE_SOME {pin }}"},
      {{{"tiny", {"lut", "nonesuch"}, ENABLE_SOME}}, {}, "lut ", "{ENABLE_SOME {lut }}"},
      {{{"tiny", {"lut"}, DISABLE_SOME}}, {"pin"}, "pin ", "{DISABLE_SOME {lut }}"},
      {{{"tiny", {"lut"}, DISABLE_SOME}}, {"lut"}, "lut pin ", "{DISABLE_SOME {}}"},
      {{{"tiny", {"lut"}, ENABLE_SOME}, {"tiny", {"pin"}, DISABLE_SOME}}, {"pin"}, "pin ", "{DISABLE_SOME {lut }}"},
  };
  for (const CASE& expected : cases) {
    ASM2_ASSEMBLE_CONTROL control(*instance, "tiny", expected.table);
    control.force_assemble(expected.forced);

    std::string assembled;
    for (const std::string type : {"lut", "pin"}) {
      assembled += control.is_assemble(factory->get_symbols().find(type)) ? type + ' ' : "";
    }
    std::ostringstream printed;
    printed << control;
    EXPECT_EQ(printed.str(), expected.printed);
    EXPECT_EQ(assembled, expected.assembled) << expected.printed;
  }
}

}  // namespace

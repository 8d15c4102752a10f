/*
 * Tests the conversion of a block instance's attribute values into the bit levels of its image,
 * and the errors for values, names and tables that do not fit. The fixture registers the tiny
 * device, whose lut block type has an image of 8 bits; a test sets attributes by index, converts,
 * and reads the image as text.
 */
#include "bcm2bits_sys.h"
#include "scoped_devices.h"
#include "tiny_device.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The values are attribute indexes passed to the instance's setters, so their order must match
// that of the attributes in the lut table.
enum POSITION { MASK, SELECT, KEEP, PULL, FORCE };

class Bcm2Bits : public ::testing::Test {
 protected:
  BCM2BITS_INSTANCE lut() { return m_manager.create_bcm_instance("ignore", "lut", "Orvik", "TINY"); }

  // In the notation of the samples' patterns.
  std::string convert(const BCM2BITS_INSTANCE& instance) const {
    BCM2BITS_BIT_IMAGE image = m_manager.create_bit_image();
    m_manager.create_converter().convert(instance, image);
    std::string text;
    for (const BCM2BITS_BIT_TYPE level : image) {
      // The level indexes the string, so 0 and 1 are strong, 2 drives nothing, and 3 and 4 are the
      // weak low and high.
      text += "01-lh"[level];
    }
    return text;
  }

  // Declared before the manager, so that the devices are in place when it is built and are removed
  // after it.
  SCOPED_DEVICES m_devices{{tiny_device()}};
  BCM2BITS_FACTORY_MANAGER m_manager;
};

TEST_F(Bcm2Bits, StrongBeatsWeakAndWhatIsUnsetDrivesNothing) {
  BCM2BITS_INSTANCE instance = lut();
  instance.set_symbol_value(KEEP, "HIGH");
  instance.set_symbol_value(PULL, "NONE");
  EXPECT_EQ(convert(instance), "------h-");

  CVTL_BOOL_VECTOR mask(4);
  mask.set(1);
  instance.set_bitvec_value(MASK, mask);
  instance.set_symbol_value(SELECT, "MUX__LEFT");
  instance.set_symbol_value(PULL, "ZERO");
  // Bits 0 to 3 are the mask with bit 1 set, bits 4 and 5 are the pattern 10 of MUX__LEFT, and bit
  // 6 is the strong 0 of PULL, which beats the weak 1 of KEEP. Nothing drives bit 7.
  EXPECT_EQ(convert(instance), "0100100-");

  // FORCE now drives bit 6 to a strong 1 against the strong 0 of PULL, and neither can win.
  instance.set_symbol_value(FORCE, "ONE");
  EXPECT_INPUT_ERROR(convert(instance), "block type lut drive its bit keep_0 to 0 and to 1");
}

TEST_F(Bcm2Bits, RefusesValuesThatAnAttributeCannotTake) {
  BCM2BITS_INSTANCE instance = lut();
  instance.set_symbol_value(SELECT, "LEFT");
  EXPECT_INPUT_ERROR(convert(instance), "mux__select of block type lut has no value LEFT");
  // The wrong select value is still set, but the mask is reported because its attribute comes
  // first.
  instance.set_bitvec_value(MASK, CVTL_BOOL_VECTOR(3));
  EXPECT_INPUT_ERROR(convert(instance), "mask of block type lut needs more than 3 bits");
}

TEST_F(Bcm2Bits, FindsTheValuesOfAPattern) {
  const BCM2BITS_BLOCK_TYPE& type = lut().get_type();
  EXPECT_THAT(type.get_matching_values("mux__select", {0, 1}), ElementsAre("MUX__RIGHT"));
  EXPECT_THAT(type.get_matching_values("mux__select", {0, 0}), ElementsAre("OFF"));
  // NONE drives nothing and so agrees with whatever pattern is asked for. A pattern of the wrong
  // length matches no value.
  EXPECT_THAT(type.get_matching_values("force", {1}), ElementsAre("NONE", "ONE"));
  EXPECT_THAT(type.get_matching_values("mux__select", {0}), IsEmpty());
  EXPECT_THAT(type.get_bit_names("hue"), IsEmpty());
}

TEST_F(Bcm2Bits, RefusesUnknownNamesAndBrokenTables) {
  EXPECT_INPUT_ERROR(m_manager.create_bcm_instance("", "lut", "brismark", "tiny"), "brismark has no device tiny");
  EXPECT_INPUT_ERROR(m_manager.create_bcm_instance("", "lut", "", "huge"), "has no device huge");
  EXPECT_INPUT_ERROR(m_manager.create_bcm_instance("", "dsp", "orvik", "tiny"), "no BCM-to-bits table for the block");

  const std::pair<std::string, const char*> attributes[]{
      {"bit: 1 source: 0", "drives a bit outside the image"},
      {"bit: 0", "needs either settings or one source for each bit"},
      {"bit: 0 setting { name: 'V' }", "value V of attribute a needs 1 levels"},
  };
  // Each round replaces the table file, and the next lut() must take up the new text. The table
  // names a single bit, so bit 1 is outside its image.
  for (const auto& broken : attributes) {
    m_devices.folder().write("14nm/tiny/tiny_bcm2bits.pb",
                             "block_type { name: 'lut' bit_name: 'b' attribute { name: 'a' " + broken.first + " } }");
    EXPECT_INPUT_ERROR(lut(), broken.second);
  }
}

}  // namespace

// The report of conflicts.

#include <stdexcept>

#include "model.h"

namespace {

// "mode" and "word" share the bit a. The bits b and c share a position, with each other and with the bare abit "spare".
SAMPLE_DEVICE alias_device() {
  SAMPLE_DEVICE device = empty_device();
  SAMPLE_BLOCK_TYPE& cell = device.add_block_type("cell").in_section(CRAM, 2);
  cell.add_enumeration("mode", {{"OFF", "0"}, {"ON", "1"}}, {"a"})
      .add_vector("word", 2, {"b", "a"})
      .add_enumeration("lone", {{"LOW", "0"}, {"HIGH", "1"}}, {"c"});
  cell.abit("c") = {"c", CRAM, 0, 1};
  cell.m_abits.push_back({"spare", CRAM, 0, 1});
  device.sector_type("default").add_section(CRAM, 2, 4).place("cell0", "cell", {{CRAM, 0, 2}});
  return device;
}

class Explanation : public testing::Test {
 protected:
  std::string explain(const ASMM_IATTRIBUTES& attributes, const ASMM_CONFLICTS& conflicts) {
    return m_model.assembler().explain_conflict(attributes, *m_bits, conflicts, nullptr);
  }

  MODEL m_model{alias_device()};
  std::unique_ptr<ASMM_IBITS> m_bits = m_model.bits("cell");
};

TEST_F(Explanation, ListsTheAttributesThatShareANamedBit) {
  const auto attributes = m_model.attributes("cell", {"OFF", "01", "HIGH"});
  m_bits->set_bit(2, false);
  EXPECT_EQ(explain(*attributes, m_model.convert(*attributes, *m_bits)),
            "Bit Conflict:\n"
            "   Sector UID = <DO NOT USE>\n"
            "   Block UID = <DO NOT USE>\n"
            "   Block Type = cell\n"
            "   Attribute Name = word\n"
            "      Attribute Index = [1]\n"
            "   Bit a(0)  { 3 --> 4 }\n"
            "   Searching for attribute aliases of a:\n"
            "      1) Attribute mode = OFF\n"
            "      2) Attribute word[1] = 1\n"
            "   Sector UID = <DO NOT USE>\n"
            "   Block UID = <DO NOT USE>\n"
            "   Block Type = cell\n"
            "   Attribute Name = lone\n"
            "      Attribute Value = HIGH\n"
            "   Bit c(2)  { 3 --> 4 }\n"
            "   Searching for attribute aliases of c:\n"
            "      1) Attribute lone = HIGH\n"
            "      No Bit Name aliases Found\n");
}

TEST_F(Explanation, ListsTheBitsThatShareAPosition) {
  const auto attributes = m_model.attributes("cell", {"OFF", "10", "LOW"});
  m_model.convert(*attributes, *m_bits);
  EXPECT_EQ(explain(*attributes, m_model.place("cell0", *m_bits, m_model.attach())),
            "Bit Conflict:\n"
            "   Sector UID = CORE_0_0\n"
            "   Block UID = cell0\n"
            "   Block Type = cell\n"
            "   ABit c(2)    [m_nspace=2, m_a0=0, m_a1=1] { 4 --> 3 }\n"
            "   Searching for Address aliases of [m_nspace=2, m_a0=0, m_a1=1] :\n"
            "      1) Bit b(1) = 4\n"
            "            Controlled by Attributes: \n"
            "               Attribute word[0] = 1\n"
            "      2) Bit c(2) = 3\n"
            "            Controlled by Attributes: \n"
            "               Attribute lone = LOW\n"
            "      3) Bit spare(-1)\n"
            "            Controlled by Attributes: \n");
}

TEST_F(Explanation, ShowsAnUnsetVectorAndRefusesAShortOne) {
  DESIGN_ATTRIBUTES attributes(m_model, "cell");
  const ASMM_CONFLICTS conflicts{{.m_block_index = 0,
                                  .m_bit_index = 0,
                                  .m_abit_index = 0,
                                  .m_nspace = 2,
                                  .m_a0 = 0,
                                  .m_a1 = 0,
                                  .m_existing_value = BIT_WEAK_0,
                                  .m_new_value = BIT_WEAK_1}};
  const std::string text = explain(attributes, conflicts);
  EXPECT_THAT(text, testing::HasSubstr("      2) Attribute word[ Unset Attribute ]\n   Searching"));
  EXPECT_THAT(text, testing::EndsWith("Attribute word[ Unset Attribute ] \n\n      No Bit Address aliases Found\n"));
  attributes[1].m_bits = vector_of("1");
  EXPECT_THROW(explain(attributes, conflicts), std::out_of_range);
}

TEST_F(Explanation, SaysLittleOfAConflictThatOnlyASectorSaw) {
  const auto attributes = m_model.attributes("cell");
  EXPECT_EQ(explain(*attributes, {}), "No Conflict");
  EXPECT_EQ(explain(*attributes, {{.m_nspace = 2, .m_existing_value = BIT_STRONG_1, .m_new_value = BIT_STRONG_0}}),
            "Bit Conflict:\n { 4 --> 3 }\n   No aliases found - Must be ERROR in Configuration or Software\n");
  EXPECT_INTERNAL_ERROR(explain(*attributes, ASMM_CONFLICTS(1)), "(conflict.m_existing_value != -1)");
}

}  // namespace

// From attributes to named bits.

#include <array>
#include <stdexcept>

#include "asmm_a2bs.h"
#include "model.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// In a "mux", two enumerations and a vector all drive the bits a, b and c; the vector in reverse.
SAMPLE_DEVICE mux_device() {
  SAMPLE_DEVICE device = empty_device();
  device.add_block_type("one").add_enumeration("offer",
                                               {{"V0", "-"}, {"V1", "l"}, {"V2", "h"}, {"V3", "0"}, {"V4", "1"}});
  SAMPLE_BLOCK_TYPE& mux = device.add_block_type("mux");
  mux.add_enumeration("first", {{"NONE", "---"}, {"WEAK", "ll-"}, {"STRONG", "-0-"}}, {"a", "b", "c"})
      .add_enumeration("second", {{"NONE", "---"}, {"HIGH", "hhh"}}, {"a", "b", "c"})
      .add_vector("word", 3, {"a", "b", "c"});
  mux.attribute("word").m_positions = {2, 1, 0};
  device.sector_type("default").add_section(CRAM, 1, 8);
  return device;
}

class Conversion : public testing::Test {
 protected:
  MODEL m_model{mux_device()};
  DESIGN_ATTRIBUTES m_attributes{m_model, "mux"};
  std::unique_ptr<ASMM_IBITS> m_bits = m_model.bits("mux");
};

TEST_F(Conversion, FollowsTheTransitionTable) {
  // A row for each value that the bit has and a column for each that is offered: write, ignore or conflict.
  const std::array<std::string, 5> actions{"wwwww", "iwcww", "iciww", "iiiic", "iiici"};
  for (const bool is_foreign : {false, true}) {
    for (int cell = 0; cell < 25; ++cell) {
      const auto existing = static_cast<IASMMDB::BIT_VALUE>(cell / 5);
      const auto offered = static_cast<IASMMDB::BIT_VALUE>(cell % 5);
      SCOPED_TRACE(printed(offered) + " on " + printed(existing));
      const auto own = m_model.bits("one");
      FORWARDED_BITS foreign(*own);
      ASMM_IBITS& bits = is_foreign ? foreign : *own;
      bits.set_value(0, existing, false);
      const ASMM_CONFLICTS conflicts = m_model.convert(*m_model.attributes("one", {"V" + printed(offered)}), bits);

      const char action = actions[existing][offered];
      EXPECT_EQ(bits.get_value(0), action == 'w' ? offered : existing);
      EXPECT_EQ(bits.is_used(0), action == 'w');
      EXPECT_EQ(conflicts.size(), action == 'c' ? 1 : 0);
    }
  }
}

TEST_F(Conversion, AVectorWritesStrongValuesFromItsPositions) {
  EXPECT_THAT(m_model.convert(*m_model.attributes("mux", {"WEAK", "NONE", "011"}), *m_bits), IsEmpty());
  EXPECT_EQ(values_of(*m_bits), "110");
}

TEST_F(Conversion, AnEnumerationGoesOnAfterAConflict) {
  m_attributes[0].m_enum = m_model.symbol("WEAK");
  m_attributes[1].m_enum = m_model.symbol("HIGH");
  const auto conflict_at = [](int bit) {
    return ASMM_CONFLICT{.m_block_index = 1,
                         .m_attribute_index = 1,
                         .m_value_index = 1,
                         .m_bit_index = bit,
                         .m_existing_value = BIT_WEAK_0,
                         .m_new_value = BIT_WEAK_1};
  };
  EXPECT_THAT(m_model.convert(m_attributes, *m_bits), ElementsAre(conflict_at(0), conflict_at(1)));
  EXPECT_EQ(values_of(*m_bits), "llh");
}

TEST_F(Conversion, AVectorStopsAtItsFirstConflict) {
  m_bits->set_bit(0, false);
  const ASMM_CONFLICT expected{.m_block_index = 1,
                               .m_attribute_index = 2,
                               .m_attribute_bit = 2,
                               .m_bit_index = 0,
                               .m_existing_value = BIT_STRONG_0,
                               .m_new_value = BIT_STRONG_1};
  EXPECT_THAT(m_model.convert(*m_model.attributes("mux", {"STRONG", "NONE", "111"}), *m_bits), ElementsAre(expected));
  EXPECT_EQ(values_of(*m_bits), "00-");
}

TEST_F(Conversion, SkipsUnsetAndUndefinedAttributesWithAWarning) {
  m_attributes[1] = {.m_enum = m_model.symbol("HIGH"), .m_is_defined = false};
  m_model.convert(m_attributes, *m_bits);
  EXPECT_EQ(values_of(*m_bits), "---");
  EXPECT_EQ(m_model.warnings(),
            "Warning: Skipping Unset attribute mux:first\n"
            "WARNING: mux:second attribute is not defined\n"
            "Warning: Skipping Unset attribute mux:word\n");
  m_model.convert(m_attributes, *m_bits, false);
  EXPECT_EQ(values_of(*m_bits), "hhh");
}

TEST_F(Conversion, UsedFlagsCountOnlyWhileAListenerIsSet) {
  const auto used_flags = [&] {
    m_bits->init(BIT_UNSET);
    m_model.convert(m_attributes, *m_bits);
    return std::array{m_bits->is_used(0), m_bits->is_used(1), m_bits->is_used(2)};
  };
  RECORDING_LISTENER listener;
  m_attributes[0] = {.m_enum = m_model.symbol("WEAK"), .m_is_used = false};
  EXPECT_THAT(used_flags(), ElementsAre(true, true, true));
  m_model.assembler().set_listener(&listener);
  EXPECT_THAT(used_flags(), ElementsAre(false, false, false));

  m_attributes[2].m_bits = vector_of("000");
  EXPECT_THAT(used_flags(), ElementsAre(true, true, true));
  m_attributes[2].m_used_mask = vector_of("100");
  EXPECT_THAT(used_flags(), ElementsAre(false, false, true));
  m_attributes[2].m_used_mask = vector_of("10");
  EXPECT_THROW(used_flags(), std::out_of_range);
  m_model.assembler().set_listener(nullptr);
  EXPECT_THAT(used_flags(), ElementsAre(true, true, true));
}

TEST_F(Conversion, RefusesWhatTheAttributeCannotHold) {
  m_attributes[2].m_bits = vector_of("11");
  EXPECT_THROW(m_model.convert(m_attributes, *m_bits), std::out_of_range);
  m_attributes[0].m_enum = m_model.symbol("HIGH");
  EXPECT_INPUT_ERROR(m_model.convert(m_attributes, *m_bits), "value_index cannot be negative");
  EXPECT_INTERNAL_ERROR(m_model.convert(m_attributes, *m_model.bits("one")), "type == type_bits.get_type()");
}

TEST_F(Conversion, TheBuiltInConverterAnswersQuestionsAboutAnAttribute) {
  const std::unique_ptr<ASMM_IA2BS> converter = lumet_create_a2bs();
  converter->set_instance(m_model.instance());
  const ASMMDB_SYMBOL mux = m_model.symbol("mux");
  const ASMMDB_SYMBOL second = m_model.symbol("second");
  EXPECT_THAT(converter->get_bit_names_from_attribute_name(mux, second),
              ElementsAre(m_model.symbol("a"), m_model.symbol("b"), m_model.symbol("c")));
  EXPECT_EQ(converter->get_custom_attribute_value(mux, second, {true, true, true}), m_model.symbol("HIGH"));
  EXPECT_INTERNAL_ERROR(converter->get_bit_names_from_attribute_name(second, second), "block_index != -1");
  EXPECT_INTERNAL_ERROR(converter->get_bit_names_from_attribute_name(mux, mux), "attribute_index != -1");
}

class MOCK_CONVERTER final : public ASMM_IEXTERNALS::IATTRIBUTES_TO_BITS {
 public:
  using SYMBOLS = std::vector<ASMMDB_SYMBOL>;

  MOCK_METHOD(void, set_instance, (ASMM_IINSTANCE&), (override));
  MOCK_METHOD(void, attributes_to_bits, (const ASMM_IATTRIBUTES&, ASMM_IBITS&), (override));
  SYMBOLS get_bit_names_from_attribute_name(ASMMDB_SYMBOL, ASMMDB_SYMBOL) override { return {}; }
  SYMBOLS get_custom_attribute_values(ASMMDB_SYMBOL, ASMMDB_SYMBOL, const std::vector<bool>&) override { return {}; }
};

TEST_F(Conversion, OnlyADeprecatedInstanceHasAnExternalConverter) {
  EXPECT_INPUT_ERROR(m_model.assembler().attributes_to_bits_deprecated(m_attributes, *m_bits),
                     "m_attributes_to_bits != NULL");

  MOCK_CONVERTER converter;
  const ASMMDB_ITYPE_FACTORY* seen = nullptr;
  EXPECT_CALL(converter, set_instance).WillOnce([&](ASMM_IINSTANCE& made) { seen = &made.get_type_factory(); });
  EXPECT_CALL(converter, attributes_to_bits(testing::Ref(m_attributes), testing::Ref(*m_bits)));
  const std::unique_ptr<ASMM_IINSTANCE> instance(lumet_create_iinstance_deprecated(m_model.factory(), converter));
  EXPECT_EQ(seen, &m_model.factory());
  instance->get_assembler().attributes_to_bits_deprecated(m_attributes, *m_bits);
}

}  // namespace

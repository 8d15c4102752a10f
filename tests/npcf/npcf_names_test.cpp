/*
 * Checks the enum name tables against the numbers that go with them. The MD5 of all tables,
 * written out as text, shows a name that was renamed, moved or dropped. Literal numbers pin some
 * enumerators, and a round trip through NPCF_MANAGER turns each value into its name and back.
 */
#include <array>

#include <openssl/evp.h>

#include "gen_string.h"
#include "npcf_manager.h"
#include "test_support.h"
#include "ziz_enums.h"

namespace {

using NAMES = std::span<const std::string_view>;

// In the order of NPCF_ENUM_TYPE.
const std::vector<NAMES> NPCF_TABLES{
    NPCF_FAMILY_TYPE_NAMES,   NPCF_DEVICE_TYPE_NAMES,   NPCF_BLOCK_TYPE_NAMES,     NPCF_DYN_DATA_TYPE_NAMES,
    NPCF_OB_DATA_TYPE_NAMES,  NPCF_FRAME_TYPE_NAMES,    NPCF_PARAMETER_TYPE_NAMES, NPCF_INSTRUCTION_TYPE_NAMES,
    NPCF_ARGUMENT_TYPE_NAMES, NPCF_RBA_CRAM_TYPE_NAMES, NPCF_RBA_CFF_TYPE_NAMES,
};

std::string fingerprint(const std::vector<NAMES>& tables) {
  std::string csv;
  for (const NAMES& names : tables) {
    for (const std::string_view name : names) {
      csv.append(name).push_back(',');
    }
    // Turns the last comma of a table into its line end, so the names A and B give "A,B" and a
    // newline. A table must have at least one name, or this would overwrite the end of the row
    // before it.
    csv.back() = '\n';
  }
  std::array<std::uint8_t, 16> digest{};
  EVP_Digest(csv.data(), csv.size(), digest.data(), nullptr, EVP_md5(), nullptr);
  return gen_to_hex(digest);
}

// Hosts and bitstreams carry the values. If this fails after an enumerator was added at the end, renew the fingerprint.
TEST(NameTables, MatchTheirFingerprints) {
  EXPECT_EQ(fingerprint(NPCF_TABLES), NPCF_CONST_ENUM_CSV_MD5);
  EXPECT_EQ(fingerprint({ZIZ_RBA_TYPE_NAMES, ZIZ_FLASH_BLOCK_TYPE_NAMES, ZIZ_ICB_TYPE_NAMES,
                         ZIZ_BITASM_GENERIC_ENUM_TYPE_NAMES}),
            ZIZ_CONST_ENUM_CSV_MD5);
}

TEST(NameTables, EnumeratorsIndexTheirNames) {
  EXPECT_EQ(NPCF_BLOCK_CRAM, 37U);
  EXPECT_EQ(NPCF_BLOCK_TYPE_NAMES[NPCF_BLOCK_CRAM], "CRAM");
  EXPECT_EQ(NPCF_OB_DATA_OWNERSHIP_TRANSFER, 577U);
  EXPECT_EQ(NPCF_OB_DATA_TYPE_NAMES.back(), "OWNERSHIP_TRANSFER");
  EXPECT_THAT((std::vector{NPCF_DEVICE_OV_FAKE, NPCF_DEVICE_OV_MINICHIP, NPCF_DEVICE_OV_MINIMINICHIP, NPCF_DEVICE_OV7,
                           NPCF_DEVICE_OV5, NPCF_DEVICE_BK6, NPCF_DEVICE_UNKNOWN}),
              testing::ElementsAre(38, 41, 53, 62, 63, 64, 83));
}

TEST(NameChecks, GoBothWaysForEveryRowAndNoFurther) {
  // Row counts in the order of NPCF_ENUM_TYPE, so a new name needs a new count here.
  // OWNERSHIP_TRANSFER is value 577 in a table of 578 rows.
  const std::vector<std::uint32_t> sizes{29, 83, 114, 40, 578, 35, 100, 17, 58, 19, 9};
  for (std::uint32_t number = 0; number < sizes.size(); ++number) {
    const auto kind = static_cast<NPCF_ENUM_TYPE>(number);
    for (std::uint32_t value = 0; value < sizes[kind]; ++value) {
      std::string name;
      ASSERT_TRUE(NPCF_MANAGER::check_type_enum_supported(kind, value, &name));
      EXPECT_EQ(name, NPCF_TABLES[kind][value]);
      EXPECT_EQ(NPCF_MANAGER::find<std::uint32_t>(kind, name), value) << name;
    }
    // The count itself is the first value past the table.
    EXPECT_FALSE(NPCF_MANAGER::check_type_enum_supported(kind, sizes[kind], nullptr));
  }
  // Row 37 is "CRAM", so this shows that case matters.
  EXPECT_FALSE(NPCF_MANAGER::check_type_name_supported(NPCF_ENUM_TYPE_BLOCK, "cram", nullptr));
  EXPECT_FALSE(NPCF_MANAGER::check_type_name_supported(NPCF_ENUM_TYPE_BLOCK, "MAX", nullptr));
  EXPECT_FALSE(NPCF_MANAGER::check_type_name_supported(NPCF_ENUM_TYPE_MAX, "", nullptr));
  EXPECT_FALSE(NPCF_MANAGER::check_type_enum_supported(NPCF_ENUM_TYPE_MAX, 0, nullptr));
}

}  // namespace

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include <openssl/evp.h>
#include <openssl/sha.h>

#include "assemble/asm2_all_assemble_hashes.h"
#include "assembly_fixture.h"
#include "fio_sys.h"
#include "gen_string.h"
#include "options.pb.h"
#include "pof_sys.h"
#include "sample_devices.h"
#include "sample_files.h"

namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;
using KIND = POF_SECTOR_TYPE;
using SECTION = POF_SECTION_TYPE;
using DIGESTS = std::vector<HOST_PROJECT::DIGEST>;

const std::string PATTERN_A = "0000111122223333444455556666777788889999AAAABBBBCCCCDDDDEEEEFFFF";
const std::string PATTERN_B = "0123456789ABCDEF001122334455667788889999AAAABBBBCCCCDDDDEEEEFFFF";

std::string lower_sha(const std::string& bytes) {
  std::array<std::uint8_t, SHA256_DIGEST_LENGTH> digest{};
  SHA256(gen_as_bytes(bytes).data(), bytes.size(), digest.data());
  return gen_to_hex(digest);
}

std::string upper_sha(const std::string& bytes) { return stl_toupper(lower_sha(bytes)); }

// The bytes that hold the bits from `first` up to `end`, with every other bit cleared.
std::string keep_bits(std::string bytes, std::size_t first, std::size_t end) {
  for (std::size_t bit = 0; bit < 8 * bytes.size(); ++bit) {
    if (bit < first || bit >= end) {
      bytes[bit / 8] = static_cast<char>(bytes[bit / 8] & ~(1 << bit % 8));
    }
  }
  return bytes.substr(first / 8, (end + 7) / 8 - first / 8);
}

std::string listed(int x0, int x1, std::optional<std::uint32_t> tiles = std::nullopt) {
  return MORVIK::fmt_sprintf("hpio_sector { x0: %d x1: %d tiles: %u } ", x0, x1, tiles.value_or(0xFFFFFFFF));
}

SAMPLE_DEVICE without(SAMPLE_DEVICE device, KIND kind) {
  std::erase_if(device.m_sectors, [kind](const SAMPLE_SECTOR& sector) { return sector.m_kind == kind; });
  return device;
}

// The top NoC sector and the UIB sector, both at (1, 0), come before the IO sectors.
SAMPLE_DEVICE orvik_with_noc_first() {
  SAMPLE_DEVICE device = sample_orvik();
  for (const KIND kind : {KIND::UIB, KIND::HNOC}) {
    std::stable_partition(device.m_sectors.begin(), device.m_sectors.end(),
                          [kind](const SAMPLE_SECTOR& sector) { return sector.m_kind == kind && sector.m_x0 == 1; });
  }
  return device;
}

// An image whose every byte is random.
class Hashes : public ::testing::Test {
 protected:
  void install(const SAMPLE_DEVICE& device) {
    m_assembly.reset();
    m_devices.emplace(std::vector{device});
    m_part = device.m_parts.front().m_user_string;
  }

  // The names are taken as given: the loader refuses an HPIO place that the part lacks, and the hash's own answer to
  // one is tested here.
  void open(const std::string& project, const std::string& more = "") {
    m_assembly.emplace("part: '" + m_part + "' project { " + project + " } " + more, DBCM_DESIGN::NAMES::AS_GIVEN);
    for (int index = 0; index < sectors().get_n_sectors(); ++index) {
      POF_ISECTIONS& sector = sectors().get_sector(index);
      for (const SECTION type : sector.get_sections()) {
        const std::span<std::uint8_t> bytes = sector.get_section(type)->bytes();
        std::ranges::copy(random_bytes(bytes.size(), 100 * index + static_cast<unsigned>(type)), bytes.begin());
      }
    }
  }

  POF_ISECTORS& sectors() { return *m_assembly->image().get_sectors(); }

  std::string bytes(KIND kind, int x0, int x1, std::initializer_list<SECTION> types, const char* fenra = "N/A") {
    std::string all;
    for (const SECTION type : types) {
      all += gen_as_text(sectors().get_sector(kind, x0, x1, fenra)->get_section(type)->bytes());
    }
    return all;
  }

  std::string io() { return bytes(KIND::IO, 0, 0, {SECTION::CFF}); }
  std::string pio() { return bytes(KIND::PIO, 0, 1, {SECTION::CFF}); }
  std::string uib() { return bytes(KIND::UIB, 1, 0, {SECTION::CFF, SECTION::AHB}); }

  std::string cram() {
    return bytes(KIND::CORE, 0, 0, {SECTION::CRAM}) + bytes(KIND::CORE, 0, 1, {SECTION::CRAM}) +
           bytes(KIND::CORE, 1, 0, {SECTION::CRAM});
  }
  std::string link(const char* variant) {
    return bytes(KIND::HSSI, 0, 0, {SECTION::DVMM2}, variant) + bytes(KIND::AIB, 0, 0, {SECTION::CFF, SECTION::VDMM0});
  }

  // Of the top edge, where each block has two words.
  std::string noc(std::initializer_list<std::size_t> words, const char* fenra = "N/A") {
    std::string all;
    for (const std::size_t word : words) {
      all += bytes(KIND::HNOC, 1, 0, {SECTION::DVMM2}, fenra).substr(4 * word, 8);
    }
    return all;
  }
  static constexpr std::size_t PLL = 1;
  static constexpr std::size_t IO96B3 = 13;
  static constexpr std::size_t HPS = 15;

  struct SIDES {
    std::string io;
    std::string hpio;
  };

  // A section of five chains of `tiles` tiles and a sixth chain, of which the IO hash takes `io_tiles`.
  static SIDES split(std::string section, std::size_t tiles, std::size_t io_tiles) {
    SIDES sides;
    for (const std::size_t tile_bits : {3363, 3363, 2559, 3363, 3363}) {
      const std::string chain = section.substr(0, (tiles * tile_bits + 7) / 8);
      sides.io += keep_bits(chain, 0, io_tiles * tile_bits);
      sides.hpio += keep_bits(chain, io_tiles * tile_bits, 8 * chain.size());
      section.erase(0, chain.size());
    }
    sides.io += section;
    return sides;
  }

  // The text that `hash` hands over; empty when it hands nothing.
  template <class HASH>
  std::string handed(HASH hash) {
    const std::size_t before = m_assembly->project().get_digests().size();
    hash(m_assembly->image());
    const DIGESTS& digests = m_assembly->project().get_digests();
    return digests.size() == before ? "" : digests.back().text;
  }

  std::string cvp_hash() {
    return handed([this](ASM2_IDEVICE& image) { do_cvp_hash(image, m_assembly->project()); });
  }
  std::string io_hash() { return handed(do_io_hash); }
  std::string hpio_hash() {
    return handed([this](ASM2_IDEVICE& image) { do_hpio_hash(image, *m_assembly->instance().get_asmm_iinstance()); });
  }
  std::string cram_hash() { return handed(do_cram_hash); }

  std::optional<SCOPED_DEVICES> m_devices;
  std::string m_part;
  std::optional<TEST_ASSEMBLY> m_assembly;
};

std::string options(std::initializer_list<std::tuple<PB::OPTIONS_SECTOR_TYPE, int, bool, const char*>> records,
                    const std::string& damage = "") {
  PB::OPTIONS message;
  for (const auto& [type, x1, cvp_enable, fenra_type] : records) {
    PB::OPTIONS_SECTOR& record = *message.add_sectors();
    record.set_sector_type(type);
    record.set_x1(x1);
    record.set_cvp_enable(cvp_enable);
    record.set_fenra_type(fenra_type);
  }
  std::string escaped;
  for (const unsigned char byte : message.SerializeAsString() + damage) {
    escaped += MORVIK::fmt_sprintf("\\%03o", byte);
  }
  return "vsection { name: 'OPTIONS' data: '" + escaped + "' } ";
}

TEST_F(Hashes, CvpCoversTheLastEnabledTileAndItsBridge) {
  constexpr auto HSSI = PB::OPTIONS::HSSI;
  install(sample_orvik());
  open("", options({{HSSI, 0, true, "serdes_a"},
                    {HSSI, 0, true, "serdes_b"},
                    {HSSI, 1, false, "serdes_a"},
                    {PB::OPTIONS::OTHER, 1, true, "serdes_a"}}));
  EXPECT_EQ(cvp_hash(), lower_sha(link("serdes_b")));

  // A variant that the place lacks gives way to the part's own.
  open("", options({{HSSI, 0, true, "unknown"}}));
  EXPECT_EQ(cvp_hash(), lower_sha(link("serdes_a")));

  // Without options, and for a tile without a bridge, there is no AIB sector to hash.
  for (const std::string& design : {std::string(), options({{HSSI, 1, true, "serdes_a"}})}) {
    open("", design);
    EXPECT_EQ(cvp_hash(), PATTERN_B) << design;
  }
  // Damaged ones would give that hash too, in silence.
  open("", options({{HSSI, 0, true, "serdes_a"}}, "\xff"));
  EXPECT_INPUT_ERROR(cvp_hash(), "vsection OPTIONS: its data is no options record");
}

TEST_F(Hashes, CvpPrefersTheBusesOfTheFirstLinkController) {
  const std::string enabled = options({{PB::OPTIONS::HSSI, 0, true, "serdes_a"}});
  SAMPLE_DEVICE device = sample_brismark();
  install(device);
  open("", enabled);
  EXPECT_EQ(cvp_hash(), lower_sha(bytes(KIND::PCTRL, 0, 0, {SECTION::BEADBUS, SECTION::DVMM2})));

  for (const int x0 : {0, 1}) {
    device = without(device, KIND::PCTRL);
    device.add_sector(KIND::PCTRL, x0, 1, "pctrl");
    install(device);
    open("", enabled);
    EXPECT_EQ(cvp_hash(), PATTERN_B);
  }
}

TEST_F(Hashes, IoAndHpioShareEachChainOfAListedSector) {
  install(sample_orvik());
  for (const std::uint32_t hpio_tiles : {0U, 1U, 2U, 3U, 4U, 0xFFFFFFFEU}) {
    open(listed(0, 0, hpio_tiles));
    const SIDES sides = split(io(), 3, 3 - std::min(hpio_tiles, 3U));
    EXPECT_EQ(io_hash(), upper_sha(sides.io + pio())) << hpio_tiles;
    EXPECT_EQ(hpio_hash(), upper_sha(sides.hpio)) << hpio_tiles;
  }
}

TEST_F(Hashes, SectorIsWhollyInOneHashOrTheOther) {
  install(sample_orvik());
  open("");
  EXPECT_EQ(io_hash(), upper_sha(io() + pio()));
  EXPECT_EQ(hpio_hash(), "");

  open(listed(0, 1));
  EXPECT_EQ(io_hash(), upper_sha(io()));
  const DEBUG_CAPTURE debug;
  EXPECT_EQ(hpio_hash(), upper_sha(pio()));
  EXPECT_THAT(debug.lines(), Contains("HPIO hashing at x1y0 at section #0"));

  open(listed(0, 1) + listed(0, 0));
  EXPECT_EQ(io_hash(), PATTERN_B);
  EXPECT_EQ(hpio_hash(), upper_sha(io() + pio()));
}

TEST_F(Hashes, HpioHashesTheNocAndTheUibAgainInEveryPass) {
  install(orvik_with_noc_first());
  open(listed(0, 1));
  EXPECT_EQ(hpio_hash(), upper_sha(noc({PLL, HPS}) + pio()));
  open(listed(0, 1) + listed(0, 0));
  EXPECT_EQ(hpio_hash(), upper_sha(noc({PLL, IO96B3, HPS}) + io() + noc({PLL, IO96B3, HPS}) + pio()));

  open("hbm: true");
  const std::string pass = noc({IO96B3, HPS}) + uib();
  EXPECT_EQ(hpio_hash(), upper_sha(pass));
  open("hbm: true " + listed(0, 0) + listed(0, 1));
  EXPECT_EQ(hpio_hash(), upper_sha(pass + io() + pass + pio()));
  // Meeting the UIB sector completes the hash, even though a listed sector is never found.
  open("hbm: true " + listed(7, 7));
  EXPECT_EQ(hpio_hash(), upper_sha(pass));
}

TEST_F(Hashes, HpioHashesTheNocBlocksOfEachVariantOfTheTopNocPlace) {
  SAMPLE_DEVICE device = orvik_with_noc_first();
  const auto top = std::ranges::find_if(device.m_sectors, [](const SAMPLE_SECTOR& sector) {
    return sector.m_kind == KIND::HNOC && sector.m_x0 == 1 && sector.m_x1 == 0;
  });
  ASSERT_NE(top, device.m_sectors.end());
  const std::string sector_type = top->m_sector_type;
  device.add_sector(KIND::HNOC, 1, 0, sector_type, "alt");
  std::stable_partition(device.m_sectors.begin(), device.m_sectors.end(),
                        [](const SAMPLE_SECTOR& sector) { return sector.m_kind == KIND::HNOC && sector.m_x0 == 1; });
  install(device);
  open(listed(0, 1));
  ASSERT_NE(noc({PLL, HPS}), noc({PLL, HPS}, "alt"));
  EXPECT_EQ(hpio_hash(), upper_sha(noc({PLL, HPS}) + noc({PLL, HPS}, "alt") + pio()));
}

TEST_F(Hashes, HpioListNamesPlacesOfAnyKind) {
  install(sample_orvik());
  open("hbm: true " + listed(0, 0));
  EXPECT_EQ(hpio_hash(), upper_sha(io())) << "it ends before the UIB sector";

  // The sections of the NoC have no chains, and the UIB sector has four short ones.
  open(listed(1, 0, 1));
  EXPECT_EQ(hpio_hash(), upper_sha(noc({PLL, HPS})));
  open("hbm: true " + listed(1, 0, 1));
  EXPECT_EQ(hpio_hash(), upper_sha(uib() + bytes(KIND::UIB, 1, 0, {SECTION::CFF})));
}

TEST_F(Hashes, HpioGivesUpOnSectorsThatTheDeviceLacks) {
  install(sample_brismark());
  for (const std::string& project : {listed(0, 0) + listed(7, 7), std::string("hbm: true")}) {
    open(project);
    const DEBUG_CAPTURE debug(MSG_D_MIN);
    EXPECT_EQ(hpio_hash(), "");
    EXPECT_THAT(debug.lines(), ElementsAre(HasSubstr("No HPIO hash")));
  }
}

TEST_F(Hashes, HpioTakesANocBlockFromTheBusThatItHas) {
  SAMPLE_DEVICE device = sample_orvik();
  const auto install_with_hps_at = [&](std::vector<SAMPLE_ORIGIN> origins) {
    device.sector_type("top").m_placements.back().m_origins = std::move(origins);
    install(device);
    open("hbm: true");
  };
  install_with_hps_at({{SAMPLE_KIND::AXI4LITE, 3}});
  EXPECT_EQ(hpio_hash(), upper_sha(uib() + noc({IO96B3}) + bytes(KIND::HNOC, 1, 0, {SECTION::AXI4LITE}).substr(12, 4)));

  SAMPLE_DEVICE narrower = device;
  narrower.sector_type("top").m_sections.pop_back();
  sample_write_formats(m_devices->folder().path(device.get_directory()), narrower);
  open("hbm: true");
  EXPECT_INTERNAL_ERROR(hpio_hash(), "section != NULL");

  install_with_hps_at({});
  EXPECT_INTERNAL_ERROR(hpio_hash(), "false");
}

TEST_F(Hashes, CramCoversTheCoreWhenTheProjectAsks) {
  install(sample_orvik());
  open("");
  EXPECT_EQ(cram_hash(), "");
  open("cram_hash: true");
  EXPECT_EQ(cram_hash(), lower_sha(cram()));
}

TEST_F(Hashes, SettingsForcePatternsOrTurnHashesOff) {
  install(sample_brismark());
  open("cram_hash: true " + listed(0, 1));
  using TEXTS = std::array<std::string, 4>;
  const auto all = [this] { return TEXTS{cvp_hash(), io_hash(), hpio_hash(), cram_hash()}; };
  const TEXTS real = all();
  const struct {
    const char *name, *value;
    TEXTS texts;
  } cases[] = {
      {"asm_constant_cvp_hash", "on", {PATTERN_B, real[1], real[2], real[3]}},
      {"asm_constant_hpsio_hash", "on", {real[0], PATTERN_B, PATTERN_A, real[3]}},
      {"asm_constant_cram_hash", "on", {real[0], real[1], real[2], PATTERN_A}},
      {"ASM2_ENABLE_HPIO_HASH", "off", {real[0], real[1], "", real[3]}},
      {"ASM2_ENABLE_CRAM_HASH", "off", {real[0], real[1], real[2], ""}},
  };
  for (const auto& [name, value, texts] : cases) {
    const SCOPED_SETTING setting(name, value);
    EXPECT_EQ(all(), texts) << name;
    EXPECT_NE(texts, real) << name;
  }

  // A digest that the library cannot provide is no error.
  const DEBUG_CAPTURE debug;
  ASSERT_EQ(EVP_set_default_properties(nullptr, "provider=absent"), 1);
  EXPECT_THAT(all(), ElementsAre(PATTERN_B, PATTERN_B, "", PATTERN_A));
  EVP_set_default_properties(nullptr, "");
  EXPECT_THAT(debug.lines(), Contains(StartsWith("  Error: IO_HASH: EVP_DigestInit_ex failed")));
  EXPECT_THAT(debug.lines(), Contains("CRAM Hash Calculation Failed"));
}

TEST_F(Hashes, OnlyHashedFamiliesWithAProjectGetAny) {
  for (const SAMPLE_DEVICE& device : {sample_maudric(), sample_velshar()}) {
    install(device);
    m_assembly.emplace("part: '" + m_part + "' project { cram_hash: true }");
    m_assembly->assemble();
    EXPECT_THAT(m_assembly->project().get_digests(), IsEmpty());
  }

  install(sample_brismark());
  open("cram_hash: true");
  const std::unique_ptr<ASM2_IDEVICE> image(m_assembly->image().get_asm2_itype_device().create_idevice());
  ASSERT_TRUE(m_assembly->instance().assemble_to_bits(m_assembly->project(), *image));
  EXPECT_THAT(m_assembly->project().get_digests(), IsEmpty());
}

TEST_F(Hashes, ProgramPrintsThoseOfTheSofThatItWrites) {
  install(sample_orvik());
  open("");
  const std::string sof = m_assembly->folder().path("example.sof");
  const PROGRAM_RESULT result = run_host("corvane_asm", {source_path("examples/orvik.design"), "-o", sof});
  ASSERT_TRUE(m_assembly->image().read_sof(FIO_PATH(sof))) << result.err;

  const SIDES sides = split(io(), 3, 2);
  EXPECT_EQ(result.out, "CVP hash: " + lower_sha(link("serdes_a")) + "\nIO hash: " + upper_sha(sides.io + pio()) +
                            "\nHPIO hash: " + upper_sha(sides.hpio) + "\nCRAM hash: " + lower_sha(cram()) + '\n');
}

}  // namespace

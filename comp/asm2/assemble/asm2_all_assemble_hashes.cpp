#include "assemble/asm2_all_assemble_hashes.h"

#include <algorithm>
#include <array>
#include <deque>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "acf_sys.h"
#include "asm2_idevice.h"
#include "asm2_iproject.h"
#include "asm2_itype_device.h"
#include "asmm_idevice.h"
#include "assemble/asm2_sha256.h"
#include "cfg_sys.h"
#include "cvtl_bits.h"
#include "dbcm_instance_sys.h"
#include "dev_sys.h"
#include "gen_names.h"
#include "gen_string.h"
#include "options.pb.h"
#include "pof_sys.h"
#include "support/asm2_module.h"
#include "support/asm2_msgs.h"

ASM2_MODULE("asm2_all_assemble");

namespace {

// The test patterns of the hashes.
constexpr std::string_view CONSTANT_HASH =
    "A fixed pattern in place of the CVP hash, of the IO and HPIO hashes, of the CRAM hash "
    "([hashes](hashes_acr_routing.md)).";
const CFG_SWITCH CONSTANT_CVP_HASH{"asm_constant_cvp_hash", false, CONSTANT_HASH};
const CFG_SWITCH CONSTANT_HPSIO_HASH{"asm_constant_hpsio_hash", false, CONSTANT_HASH};
const CFG_SWITCH CONSTANT_CRAM_HASH{"asm_constant_cram_hash", false, CONSTANT_HASH};
constexpr std::string_view ENABLE_HASH = "Off: that hash is not made.";
const CFG_SWITCH ENABLE_HPIO_HASH{"ASM2_ENABLE_HPIO_HASH", true, ENABLE_HASH};
const CFG_SWITCH ENABLE_CRAM_HASH{"ASM2_ENABLE_CRAM_HASH", true, ENABLE_HASH};

using BYTES = ASM2_SHA256::BYTES;
using CHUNKS = std::vector<BYTES>;

const POF_ISECTORS& get_sectors(ASM2_IDEVICE& device) {
  const POF_ISECTORS* sectors = device.get_sectors();
  ASM2_ASSERT(sectors != nullptr, "sectors != NULL");
  return *sectors;
}

const POF_ITYPE_SECTOR_ID& id_of(const POF_ISECTIONS& sector) { return sector.get_type().get_id(); }

// The sectors of these kinds that have sections, in the image's order.
std::vector<const POF_ISECTIONS*> select_sectors(const POF_ISECTORS& sectors,
                                                 std::initializer_list<POF_SECTOR_TYPE> kinds) {
  std::vector<const POF_ISECTIONS*> selected;
  for (int index = 0; index < sectors.get_n_sectors(); ++index) {
    const POF_ISECTIONS& sector = sectors.get_sector(index);
    if (!sector.get_sections().empty() && std::ranges::count(kinds, id_of(sector).get_type()) > 0) {
      selected.push_back(&sector);
    }
  }
  return selected;
}

BYTES slice(BYTES bytes, std::uint64_t offset, std::uint64_t size) {
  ASM2_ASSERT(offset + size <= bytes.size(), "offset + size <= num_bytes");
  return bytes.subspan(offset, size);
}

// The CVP hash

bool is_cvp_hash_constant() { return CONSTANT_CVP_HASH.is_on(); }

// `place` is for the debug line. Without `names`, every section is taken.
void add_cvp_sections(const POF_ISECTIONS& sector, const POF_ITYPE_SECTOR_ID& place, CHUNKS& chunks,
                      std::initializer_list<std::string_view> names = {}) {
  msg_vdebug(MSG_D_MED, "  CVP_HASH: %s_%d_%d has %d section", id_of(sector).get_sector_type_name(), place.get_x0(),
             place.get_x1(), sector.get_n_sections());
  for (int index = 0; index < sector.get_n_sections(); ++index) {
    const POF_ISECTION& section = sector.get_section_by_index(index);
    const std::string name = section.get_type().get_section_name();
    if (names.size() == 0 || std::ranges::count(names, name) > 0) {
      msg_vdebug(MSG_D_MED, "    CVP_HASH:section %d of type %s has %d bytes data", index, name.c_str(),
                 section.get_type().get_num_bytes());
      chunks.push_back(section.bytes());
    }
  }
}

struct CVP_TILE {
  int m_x0 = -1;
  int m_x1 = -1;
  std::string m_fenra_type;
  // "file:line:column: vsection OPTIONS: its record 2", for a warning; empty when no record names a tile.
  std::string m_record;
  // Whether the record lies in another OPTIONS vsection than the first, and where that first one is.
  bool m_is_in_later_options = false;
  std::string m_first_options;
};

constexpr char OPTIONS_VSECTION[] = "OPTIONS";

// "file:line:column: " of a section that the design gave.
std::string place_of(const DBCM_VSECTIONS::SECTION& section) {
  return section.place.empty() ? std::string() : section.place + ": ";
}

// A vsection may bear any name, so one that is a slip for OPTIONS is taken as any other; but then the design has no
// options, and its CVP hash is the fallback pattern.
void warn_of_misspelt_options(const DBCM_VSECTIONS& vsections) {
  const std::deque<DBCM_VSECTIONS::SECTION>& sections = vsections.get_sections();
  if (std::ranges::any_of(sections, [](const auto& section) { return section.name == OPTIONS_VSECTION; })) {
    return;
  }
  const auto slip = std::ranges::find_if(
      sections, [](const auto& section) { return gen_is_near_name(section.name, OPTIONS_VSECTION); });
  if (slip != sections.end()) {
    asm2_post(MSG_ASM2::W::WITHOUT_ID(
        msg_text("%svsection %s is taken as it is, but the assembler reads the design's options from the vsection %s",
                 place_of(*slip), gen_shown_name(slip->name), OPTIONS_VSECTION)));
  }
}

// " on line 7" of a place "file:7:3"; nothing for a design in binary form, which has no lines.
std::string line_of(const std::string& place) {
  const std::size_t column = place.rfind(':');
  const std::size_t line =
      column == std::string::npos || column == 0 ? std::string::npos : place.rfind(':', column - 1);
  return line == std::string::npos ? "" : " on line " + place.substr(line + 1, column - line - 1);
}

// The last HSSI tile that the design's options enable for CVP, over all OPTIONS vsections in order.
CVP_TILE find_cvp_tile(const DBCM_CHIP& chip) {
  warn_of_misspelt_options(*chip.get_vsections());
  CVP_TILE tile;
  int num_options = 0;
  std::string first_options;
  chip.get_vsections()->for_each_section([&](const DBCM_VSECTIONS::SECTION& section) {
    if (section.name != OPTIONS_VSECTION) {
      return;
    }
    if (++num_options == 1) {
      first_options = "the first" + line_of(section.place);
    }
    // Taking data of another kind for no options would give the fallback hash in silence.
    PB::OPTIONS options;
    msg_require(options.ParseFromString(section.data), "%svsection OPTIONS: its data is no options record",
                place_of(section));
    for (int index = 0; index < options.sectors_size(); ++index) {
      const PB::OPTIONS_SECTOR& option = options.sectors(index);
      if (option.sector_type() == PB::OPTIONS::HSSI && option.cvp_enable()) {
        tile = {option.x0(),         option.x1(),
                option.fenra_type(), msg_text("%svsection OPTIONS: its record %d", place_of(section), index + 1),
                num_options > 1,     first_options};
        msg_vdebug(MSG_D_MED,
                   "ASM2 ZIZ OPTION DATA : sector_type - HSSI , x0 - %d , x1 - %d , cvp_enable - 1 , fenra_type - %s ",
                   tile.m_x0, tile.m_x1, tile.m_fenra_type.c_str());
      }
    }
  });
  return tile;
}

std::string hssi_name(int x0, int x1, const std::string& fenra_type) {
  return msg_text("HSSI sector (%d, %d) %s", x0, x1, gen_shown_name(fenra_type));
}

// A tile that the options name and the hash does not take as named is said, once for each reason: the records of a
// later OPTIONS vsection win over those of the first (which Tcl's get_firmware_data gives), and a tile that the part
// lacks falls back to the part's own HSSI sector, while the AIB sector stays the one at the named place.
void warn_of_cvp_fallback(const CVP_TILE& tile, const POF_ISECTIONS* hssi, const std::string& hssi_fenra_type,
                          bool is_named_tile, const POF_ISECTIONS* aib) {
  if (tile.m_record.empty() || is_cvp_hash_constant()) {
    return;
  }
  const DEV_PART_ENUM part = DMGR_UTILITY::get_current_device()->get_basic_info().get_part_enum();
  // What the hash covers, and `instead` when that is not what the record names.
  const auto covered = [&](const char* instead) {
    if (hssi == nullptr || aib == nullptr) {
      return msg_text("the CVP hash is the fixed pattern, as part %s has no %s sector at (%d, %d)%s",
                      dstr_get_user_string(part), aib == nullptr ? "AIB" : "HSSI", aib == nullptr ? tile.m_x0 : 0,
                      aib == nullptr ? tile.m_x1 : 0, *instead == '\0' ? "" : " either");
    }
    return msg_text("the CVP hash covers %s and the AIB sector (%d, %d)%s",
                    hssi_name(id_of(*hssi).get_x0(), id_of(*hssi).get_x1(), hssi_fenra_type), tile.m_x0, tile.m_x1,
                    instead);
  };
  const std::string named = hssi_name(tile.m_x0, tile.m_x1, tile.m_fenra_type);
  if (tile.m_is_in_later_options) {
    asm2_post(MSG_ASM2::W::WITHOUT_ID(msg_text(
        "%s, the %s, decides the CVP hash, as a later vsection OPTIONS wins over %s, which Tcl's get_firmware_data "
        "gives; %s",
        tile.m_record, named, tile.m_first_options, covered(""))));
  }
  if (!is_named_tile) {
    asm2_post(MSG_ASM2::W::WITHOUT_ID(msg_text("%s names the %s, which part %s lacks: %s", tile.m_record, named,
                                               dstr_get_user_string(part), covered(" instead"))));
  } else if (aib == nullptr) {
    asm2_post(MSG_ASM2::W::WITHOUT_ID(msg_text("%s names the %s: %s", tile.m_record, named, covered(""))));
  }
}

std::optional<CHUNKS> get_hssi_chunks(const POF_ISECTORS& sectors, const DBCM_CHIP& chip) {
  const CVP_TILE tile = find_cvp_tile(chip);
  const POF_ISECTIONS* hssi = sectors.get_sector(POF_SECTOR_TYPE::HSSI, tile.m_x0, tile.m_x1, tile.m_fenra_type);
  const POF_ISECTIONS* aib = sectors.get_sector(POF_SECTOR_TYPE::AIB, tile.m_x0, tile.m_x1, POF_NO_FENRA_TYPE);
  const bool is_named_tile = hssi != nullptr;
  std::string hssi_fenra_type = tile.m_fenra_type;
  if (hssi == nullptr) {
    // The AIB sector stays the one that the options name, so a design without options has no CVP hash.
    const DEV_PART_ENUM part = DMGR_UTILITY::get_current_device()->get_basic_info().get_part_enum();
    hssi_fenra_type = DEV_PART_MANAGER().get_fenra_type(part, "HSSI_0_0");
    hssi = sectors.get_sector(POF_SECTOR_TYPE::HSSI, 0, 0, hssi_fenra_type);
  }
  warn_of_cvp_fallback(tile, hssi, hssi_fenra_type, is_named_tile, aib);
  if (is_cvp_hash_constant() || hssi == nullptr || aib == nullptr) {
    return std::nullopt;
  }

  msg_vdebug(MSG_D_MED, "CVP_HASH: found HSSI and AIB instances at %d,%d", id_of(*hssi).get_x0(),
             id_of(*hssi).get_x1());
  CHUNKS chunks;
  add_cvp_sections(*hssi, id_of(*hssi), chunks);
  add_cvp_sections(*aib, id_of(*hssi), chunks);
  return chunks;
}

// None when the pattern is to be handed.
std::optional<CHUNKS> get_cvp_chunks(const POF_ISECTORS& sectors, const DBCM_CHIP& chip) {
  const auto pctrl_at = [&sectors](int x0, int x1) {
    return sectors.get_sector(POF_SECTOR_TYPE::PCTRL, x0, x1, POF_NO_FENRA_TYPE);
  };
  if (const POF_ISECTIONS* pctrl = pctrl_at(0, 0)) {
    if (is_cvp_hash_constant()) {
      return std::nullopt;
    }
    msg_vdebug(MSG_D_MED, "CVP_HASH: found PCTRL instances at 0,0");
    CHUNKS chunks;
    add_cvp_sections(*pctrl, id_of(*pctrl), chunks, {"beadbus", "dvmm2"});
    return chunks;
  }
  if (pctrl_at(0, 1) != nullptr || pctrl_at(1, 1) != nullptr) {
    msg_vdebug(MSG_D_MED, "      CVP is not supported ");
    return std::nullopt;
  }
  return get_hssi_chunks(sectors, chip);
}

// What the IO and the HPIO hash share

using HPIO_SECTORS = ASM2_IPROJECT::HPIO_SECTORS;

// The first subsections of an IO or PIO section are chains that pass through every tile, with so many bits in each.
constexpr std::array<std::uint32_t, 5> io48tiles_chain_length{3363, 3363, 2559, 3363, 3363};
constexpr int NUM_TILE_CHAINS = io48tiles_chain_length.size();

// The tile count of a sector that is HPIO throughout.
constexpr std::uint32_t WHOLE_SECTOR = 0xFFFFFFFF;

bool is_io_hash_constant() { return CONSTANT_HPSIO_HASH.is_on(); }

// The key holds the place alone, whatever the sector's kind.
HPIO_SECTORS::const_iterator find_listed(const HPIO_SECTORS& list, const POF_ISECTIONS& sector) {
  const POF_ITYPE_SECTOR_ID& id = id_of(sector);
  const std::uint32_t key = static_cast<std::uint32_t>(id.get_x0()) << 16 | static_cast<std::uint32_t>(id.get_x1());
  return std::ranges::find(list, key, &HPIO_SECTORS::value_type::first);
}

BYTES get_subsection(const POF_ISECTION& section, int index) {
  const POF_SUBSECTION& subsection = *section.get_type().get_subsection(index);
  return slice(section.bytes(), static_cast<std::uint32_t>(subsection.offset),
               static_cast<std::uint32_t>(subsection.num_bytes));
}

// A tile chain, cut where its HPIO tiles begin. Where that is within a byte, each side hashes the byte with the other's
// bits cleared.
class SPLIT_CHAIN {
 public:
  SPLIT_CHAIN(const POF_ISECTION& section, int chain, std::uint32_t hpio_tiles)
      : m_bytes(get_subsection(section, chain)) {
    const std::uint32_t length = io48tiles_chain_length[static_cast<std::size_t>(chain)];
    const std::uint32_t tiles = static_cast<std::uint32_t>(section.get_type().get_subsection(chain)->num_bits) / length;
    const std::uint32_t io_bits = (tiles - std::min(hpio_tiles, tiles)) * length;
    m_io_bytes = slice(m_bytes, 0, cvtl_bytes_for_bits(io_bits)).size();
    m_io_mask = static_cast<std::uint8_t>(cvtl_low_mask(io_bits % 8));
  }

  void hash_io_side(ASM2_SHA256& hash) const {
    if (m_io_mask == 0) {
      hash.update(m_bytes.first(m_io_bytes));
      return;
    }
    hash.update(m_bytes.first(m_io_bytes - 1));
    hash.update(static_cast<std::uint8_t>(m_bytes[m_io_bytes - 1] & m_io_mask));
  }

  void hash_hpio_side(ASM2_SHA256& hash) const {
    if (m_io_mask != 0) {
      hash.update(static_cast<std::uint8_t>(m_bytes[m_io_bytes - 1] & ~m_io_mask));
    }
    hash.update(m_bytes.subspan(m_io_bytes));
  }

 private:
  BYTES m_bytes;
  std::size_t m_io_bytes;  // with the shared one
  std::uint8_t m_io_mask;  // of the shared byte; 0 when there is none
};

// The IO hash

constexpr ASM2_SHA256::FAILURE_LINES IO_FAILURE_LINES{"  Error: IO_HASH: EVP_DigestInit_ex failed - return_val:%d",
                                                      "    Error: IO_HASH: EVP_DigestUpdate failed - return_val:%d",
                                                      "  Error: IO_HASH: EVP_DigestFinal_ex failed - return_val:%d"};

void hash_io_section(const POF_ISECTION& section, std::optional<std::uint32_t> hpio_tiles, ASM2_SHA256& hash) {
  const POF_ITYPE_SECTION& type = section.get_type();
  msg_vdebug(MSG_D_MED, "    IO_HASH: process section %s with n_byte=%d", type.get_section_name().c_str(),
             type.get_num_bytes());
  if (!hpio_tiles) {
    hash.update(section.bytes());
    return;
  }
  for (int index = 0; index < type.get_num_subsections(); ++index) {
    if (index < NUM_TILE_CHAINS) {
      SPLIT_CHAIN(section, index, *hpio_tiles).hash_io_side(hash);
    } else {
      hash.update(get_subsection(section, index));
    }
  }
}

// False when the sector is left out.
bool hash_io_sector(const POF_ISECTIONS& sector, const HPIO_SECTORS& list, ASM2_SHA256& hash) {
  const POF_ITYPE_SECTOR_ID& id = id_of(sector);
  msg_vdebug(MSG_D_MED, "  IO_HASH: process sector %s x0=%d,x1=%d, n_sections=%d", id.get_sector_type_name(),
             id.get_x0(), id.get_x1(), sector.get_n_sections());
  const auto listed = find_listed(list, sector);
  const auto hpio_tiles = listed == list.end() ? std::nullopt : std::optional(listed->second);
  if (hpio_tiles == WHOLE_SECTOR) {
    return false;
  }
  for (int index = 0; index < sector.get_n_sections() && !hash.has_failed(); ++index) {
    hash_io_section(sector.get_section_by_index(index), hpio_tiles, hash);
  }
  return true;
}

void trace_io_digest(const ASM2_SHA256::DIGEST& digest) {
  constexpr std::size_t BYTES_PER_LINE = 8;
  msg_vdebug(MSG_D_MED, "  IO_HASH value: io_hash in bytes io_hash[0] ... io_hash[31]");
  for (std::size_t offset = 0; offset < digest.size(); offset += BYTES_PER_LINE) {
    const std::uint8_t* line = &digest[offset];
    msg_vdebug(MSG_D_MED, "    IO_HASH value: %02X %02X %02X %02X %02X %02X %02X %02X", line[0], line[1], line[2],
               line[3], line[4], line[5], line[6], line[7]);
  }
}

// The HPIO hash

// Walks the sectors from the first, again and again, and takes one sector off the project's list in each pass. The NoC
// and UIB bytes go into the digest every time that a pass meets them: stored hashes depend on that.
class HPIO_WALK {
 public:
  HPIO_WALK(ASM2_IDEVICE& device, ASMM_IINSTANCE& instance, HPIO_SECTORS list, bool hbm, ASM2_SHA256& hash)
      : m_type(device.get_asmm_idevice(instance).get_type()),
        m_hash(hash),
        m_list(std::move(list)),
        m_hbm(hbm),
        m_has_io96b3(hbm || m_list.size() == 2),
        m_awaited(hbm ? 1 : m_list.size()) {
    using enum POF_SECTOR_TYPE;
    const POF_ISECTORS& sectors = get_sectors(device);
    m_sectors = hbm ? select_sectors(sectors, {IO, PIO, HNOC, UIB}) : select_sectors(sectors, {IO, PIO, HNOC});
  }

  // False when the project lists what the device does not have.
  bool run() {
    while (take_next_listed()) {
      if (m_awaited == 0) {
        return true;
      }
    }
    return m_awaited == 0;
  }

 private:
  static bool lies_at_1_0(const POF_ISECTIONS& sector, POF_SECTOR_TYPE kind) {
    const POF_ITYPE_SECTOR_ID& id = id_of(sector);
    return id.get_type() == kind && id.get_x0() == 1 && id.get_x1() == 0;
  }

  // One pass: walks from the first sector to the first that is still listed, hashing what it meets on the way, and
  // hashes that one's tiles and takes it off the list. False when it meets none: the list is empty, or names only what
  // the device does not have.
  bool take_next_listed() {
    for (const POF_ISECTIONS* sector : m_sectors) {
      if (lies_at_1_0(*sector, POF_SECTOR_TYPE::HNOC)) {
        hash_noc_blocks(*sector);
      } else if (lies_at_1_0(*sector, POF_SECTOR_TYPE::UIB)) {
        hash_tiles(*sector, WHOLE_SECTOR, "HPIO HBM");
        m_awaited = 0;
      }
      if (const auto listed = find_listed(m_list, *sector); listed != m_list.end()) {
        hash_tiles(*sector, listed->second, "HPIO");
        m_list.erase(listed);
        m_awaited = m_list.size();
        return true;
      }
    }
    return false;
  }

  void hash_tiles(const POF_ISECTIONS& sector, std::uint32_t tiles, const char* title) {
    for (int index = 0; index < sector.get_n_sections(); ++index) {
      msg_vdebug(MSG_D_MED, "%s hashing at x%dy%d at section #%d", title, id_of(sector).get_x1(),
                 id_of(sector).get_x0(), index);
      const POF_ISECTION& section = sector.get_section_by_index(index);
      if (tiles == WHOLE_SECTOR) {
        m_hash.update(section.bytes());
        continue;
      }
      for (int chain = 0; chain < std::min(NUM_TILE_CHAINS, section.get_type().get_num_subsections()); ++chain) {
        SPLIT_CHAIN(section, chain, tiles).hash_hpio_side(m_hash);
      }
    }
  }

  // Each variant of the place hashes its own bytes.
  void hash_noc_blocks(const POF_ISECTIONS& sector) {
    const auto [found, is_new] = m_noc_chunks.try_emplace(&sector);
    if (is_new) {
      found->second = get_noc_chunks(sector);
    }
    for (const BYTES chunk : found->second) {
      m_hash.update(chunk);
    }
  }

  CHUNKS get_noc_chunks(const POF_ISECTIONS& sector) const {
    const ASMMDB_ITYPE_SECTOR* sector_type = m_type.get_sectors().get_sector_type(POF_SECTOR_TYPE::HNOC, 1, 0);
    ASM2_ASSERT(sector_type != nullptr, "sector_type != NULL");
    CHUNKS chunks;
    for (const ASMMDB_ITYPE_PBLOCK& pblock : sector_type->get_pblocks()) {
      const std::string& name = pblock.get_type().str();
      if (name == "noctw8_hps_fn" || (name == "noctw8_io96b3_fn" && m_has_io96b3) || (name == "nocssmpll" && !m_hbm)) {
        chunks.push_back(get_block_bytes(sector, pblock));
      }
    }
    return chunks;
  }

  static BYTES get_block_bytes(const POF_ISECTIONS& sector, const ASMMDB_ITYPE_PBLOCK& pblock) {
    using KIND = IASMMDB_PARSE_SECTION_TYPE;
    constexpr std::uint64_t BYTES_PER_WORD = 4;
    const bool is_dvmm2 = pblock.covers(KIND::DVMM2);
    ASM2_ASSERT(is_dvmm2 || pblock.covers(KIND::AXI4LITE), "false");
    const KIND kind = is_dvmm2 ? KIND::DVMM2 : KIND::AXI4LITE;
    const POF_ISECTION* section = sector.get_section(is_dvmm2 ? POF_SECTION_TYPE::DVMM2 : POF_SECTION_TYPE::AXI4LITE);
    ASM2_ASSERT(section != nullptr, "section != NULL");
    return slice(section->bytes(), pblock.get_word_offset(kind) * BYTES_PER_WORD,
                 pblock.get_word_count(kind) * BYTES_PER_WORD);
  }

  const ASMMDB_ITYPE_DEVICE& m_type;
  ASM2_SHA256& m_hash;
  HPIO_SECTORS m_list;
  bool m_hbm;
  bool m_has_io96b3;
  // The hash is complete when a pass ends with this at 0.
  std::size_t m_awaited;
  std::vector<const POF_ISECTIONS*> m_sectors;
  std::map<const POF_ISECTIONS*, CHUNKS> m_noc_chunks;  // by HNOC sector at (1, 0)
};

// The CRAM hash

bool project_asks_for_cram_hash() {
  ACF_MANAGER* manager = ACF_MANAGER::get_acf_manager();
  ASM2_ASSERT(manager != nullptr, "Unable to get acf manager handle.");
  const ACF_SCOPED_READ_LOCK lock(manager);
  return acf_get_value(ACF_ENABLE_CRAM_HASH, manager, false);
}

CHUNKS get_cram_chunks(const POF_ISECTORS& sectors) {
  CHUNKS chunks;
  for (const POF_ISECTIONS* sector : select_sectors(sectors, {POF_SECTOR_TYPE::CORE})) {
    for (int index = 0; index < sector->get_n_sections(); ++index) {
      const POF_ISECTION& section = sector->get_section_by_index(index);
      if (section.get_type().get_section_name() == "cram") {
        chunks.push_back(section.bytes());
      }
    }
  }
  return chunks;
}

}  // namespace

void do_cvp_hash(ASM2_IDEVICE& device, const ASM2_ICHIP& chip) {
  msg_vdebug(MSG_D_MED, "CVP_HASH:assemble_sof_bits: compute hash begin ....");
  std::string text = ASM2_HASH_PATTERN_B;
  if (const std::optional<CHUNKS> chunks = get_cvp_chunks(get_sectors(device), chip.get_dbcm_chip())) {
    if (calculate_sha256_incremental_hash(*chunks, text)) {
      msg_vdebug(MSG_D_MED, "      CVP_HASH: cvp_hash_str: %s", text.c_str());
    } else {
      msg_vdebug(MSG_D_MED, "    Error: CVP_HASH: CALCULATE_SHA256_INCREMENTAL_HASH failed - return_val:0");
    }
  }
  msg_vdebug(MSG_D_MED, "CVP_HASH: writes to options cvp_hash_str %s", text.c_str());
  device.get_project()->set_cvp_hash(text.c_str());
  msg_vdebug(MSG_D_MED, "CVP_HASH:call device.get_project.set_cvp_hash_begin end ....");
}

void do_io_hash(ASM2_IDEVICE& device) {
  msg_vdebug(MSG_D_MED, "IO_HASH:assemble_sof_bits: compute hash begin ....");
  const POF_ISECTORS& sectors = get_sectors(device);
  ASM2_SHA256 hash(IO_FAILURE_LINES);
  bool hbm = false;
  const HPIO_SECTORS list = device.get_project()->get_hpio_sectors(hbm);

  bool has_content = false;
  for (const POF_ISECTIONS* sector : select_sectors(sectors, {POF_SECTOR_TYPE::IO, POF_SECTOR_TYPE::PIO})) {
    if (!hash.has_failed() && hash_io_sector(*sector, list, hash)) {
      has_content = true;
    }
  }

  std::string text = ASM2_HASH_PATTERN_B;
  if (const auto digest = !is_io_hash_constant() && has_content ? hash.finish() : std::nullopt) {
    trace_io_digest(*digest);
    text = gen_to_hex(*digest, GEN_LETTER_CASE::UPPER);
    msg_vdebug(MSG_D_MED, "  IO_HASH: io_hash_str: %s", text.c_str());
  }
  msg_vdebug(MSG_D_MED, "  IO_HASH: writes to options io_hash_str %s", text.c_str());
  device.get_project()->set_io_hash(text.c_str());
  msg_vdebug(MSG_D_MED, "IO_HASH:call device.get_project.set_io_hash_begin end ....");
}

void do_hpio_hash(ASM2_IDEVICE& device, ASMM_IINSTANCE& instance) {
  const std::string& family = device.get_asm2_itype_device().get_family_name();
  if ((family != "brismark" && family != "orvik") || !ENABLE_HPIO_HASH.is_on()) {
    return;
  }
  bool hbm = false;
  HPIO_SECTORS list = device.get_project()->get_hpio_sectors(hbm);
  if (!hbm && list.empty()) {
    return;
  }

  ASM2_SHA256 hash;
  if (hash.has_failed()) {
    return;
  }
  if (!HPIO_WALK(device, instance, std::move(list), hbm, hash).run()) {
    msg_vdebug(MSG_D_MIN, "WARNING: No HPIO hash: the project names a sector that the device does not have");
    return;
  }
  std::string text = ASM2_HASH_PATTERN_A;
  if (const auto digest = is_io_hash_constant() ? std::nullopt : hash.finish()) {
    text = gen_to_hex(*digest, GEN_LETTER_CASE::UPPER);
  }
  if (hash.has_failed()) {
    return;
  }
  msg_vdebug(MSG_D_MED, "  HPIO_HASH: writes to options hash_str %s", text.c_str());
  device.get_project()->set_hpio_hash(text.c_str());
  msg_vdebug(MSG_D_MED, "HPIO_HASH:call device.get_project.set_hpio_hash_begin end ....");
}

std::string do_cram_hash(ASM2_IDEVICE& device) {
  std::string text = ASM2_HASH_PATTERN_A;
  if (!project_asks_for_cram_hash() || !ENABLE_CRAM_HASH.is_on()) {
    return text;
  }
  const POF_ISECTORS& sectors = get_sectors(device);
  if (!CONSTANT_CRAM_HASH.is_on()) {
    if (calculate_sha256_incremental_hash(get_cram_chunks(sectors), text)) {
      msg_vdebug(MSG_D_MED, "Calculated CRAM Hash: %s", text.c_str());
    } else {
      msg_vdebug(MSG_D_MED, "CRAM Hash Calculation Failed");
    }
  }
  msg_vdebug(MSG_D_MED, "CRAM_HASH: writes to options cram_hash_str %s", text.c_str());
  device.get_project()->set_cram_hash(text.c_str());
  msg_vdebug(MSG_D_MED, "CRAM_HASH:call device.get_project.set_cram_hash_begin end ....");
  return text;
}

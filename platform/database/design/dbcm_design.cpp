/*
 * Builds a design in memory from its stored form, checking it against the part catalogue, the
 * device's assembler data and, if asked, the names that the part has. The constructor first
 * resolves the part, since the die's name leads to the other files. POPULATION then turns sectors
 * and instances into a tree, a sector list and a settings list, which are moved into the device
 * and the chip. Options, routing forest, HPIO sectors and regions follow. Errors are thrown with
 * their place in front, so each step adds only the context that the steps inside it lack.
 */
#include "dbcm_design.h"

#include <algorithm>
#include <filesystem>

#include "asmmdb_sys.h"
#include "dbcm_loading.h"
#include "dbcm_names_loading.h"
#include "dbcm_regions_loading.h"
#include "design.pb.h"
#include "dev_sys.h"
#include "fio_sys.h"
#include "gen_names.h"
#include "gen_string.h"
#include "pb_sys.h"

namespace {

// The character at position p sets bit p, so the text starts with bit 0: "100" sets bit 0 and
// leaves bits 1 and 2 clear. The length is checked first because the loop indexes the text up to
// `width`.
CVTL_BOOL_VECTOR parse_bits(const std::string& text, std::uint32_t width, const char* field) {
  msg_require(text.size() == width, "it is %u bits wide, but its %s has %u", width, field, text.size());
  CVTL_BOOL_VECTOR bits(width);
  for (std::size_t position = 0; position < width; ++position) {
    const char digit = text[position];
    msg_require(digit == '0' || digit == '1', "its %s may hold only 0 and 1", field);
    bits.set(position, digit == '1');
  }
  return bits;
}

// The value must be one that the attribute lists, and the symbol kept is the listed one. Such a
// value is used or unused as a whole, hence no mask.
DBCM_VALUE load_custom_value(const PB::DESIGN::ATTRIBUTE& stored, const DBCM_ATTRIBUTE& attribute) {
  msg_require(!stored.has_used_mask(), "it is no bit vector, and takes no used mask");
  if (!stored.has_value()) {
    // No name was given to be near: a few values are listed, many are not.
    dbcm_fail_unknown("", dbcm_value_names(attribute), "it is no bit vector, and needs a value");
  }
  const DBCM_ATTRIBUTE::VALUE* known = attribute.find_value(stored.value());
  if (known == nullptr) {
    dbcm_fail_unknown(stored.value(), dbcm_value_names(attribute), "it has no value \"%s\"", DBCM_NAME);
  }
  DBCM_VALUE value;
  value.symbol = known->name;
  value.is_used = stored.used();
  return value;
}

DBCM_VALUE load_direct_value(const PB::DESIGN::ATTRIBUTE& stored, std::uint32_t width) {
  msg_require(stored.has_bits(), "it is a bit vector, and needs %u bits", width);
  DBCM_VALUE value;
  value.bits = parse_bits(stored.bits(), width, "setting");
  // There are three outcomes. For a width of 4, the mask "1010" marks bits 0 and 2 as used; an
  // unused setting without a mask gets a mask of 4 bits in which none is set here; a used one
  // leaves the mask empty. So an empty mask must not be read as "nothing used".
  if (stored.has_used_mask()) {
    msg_require(!stored.has_used(), "it has both a used flag and a used mask");
    value.used_mask = parse_bits(stored.used_mask(), width, "used mask");
  } else if (!stored.used()) {
    value.used_mask.resize(width);
  }
  return value;
}

// `attribute` follows the setting being read, so that an error can be placed at its line.
std::vector<DBCM_VALUE> load_values(const PB::DESIGN::INSTANCE& stored, const DBCM_FLAT_INTENT& intent,
                                    int& attribute) {
  // One slot for each attribute of the block type, at the index the intent gives it. Attributes
  // that the design does not mention keep a default value.
  std::vector<DBCM_VALUE> values(static_cast<std::size_t>(intent.get_nattributes()));
  for (attribute = 0; attribute < stored.attribute_size(); ++attribute) {
    const PB::DESIGN::ATTRIBUTE& setting = stored.attribute(attribute);
    // Different spellings may lead to the same flat name, so the test for a second setting below
    // looks at the slot and not at the name.
    const int index = intent.get_attribute_index(asmmdb_get_name_convert().to_flat_name(setting.name()));
    if (index < 0) {
      // The candidates are passed on as a range built from these strings, so they are held in a
      // local that lives through the call.
      const std::vector<std::string> names = dbcm_attribute_names(intent, stored.type());
      dbcm_fail_unknown(setting.name(), {names.begin(), names.end()}, "block type %s has no attribute \"%s\"",
                        gen_shown_name(stored.type()), DBCM_NAME);
    }
    // From here on errors name the attribute. Inside the lambda `attribute` is the intent's
    // description and hides the counter of the same name.
    dbcm_within("attribute " + gen_shown_name(setting.name()), [&] {
      const DBCM_ATTRIBUTE& attribute = intent.get_attribute(index);
      DBCM_VALUE& value = values[static_cast<std::size_t>(index)];
      msg_require(!value.is_defined(), "it is set twice");
      value = attribute.is_custom() ? load_custom_value(setting, attribute)
                                    : load_direct_value(setting, attribute.get_width());
    });
  }
  return values;
}

DBCM_RPI load_rpi(const PB::DESIGN::INSTANCE& stored, const DBCM_DEVICE_ASM_DATA& asm_data) {
  DBCM_RPI rpi;
  for (const PB::DESIGN::RPI_SETTING& setting : stored.rpi()) {
    const auto key = asm_data.get_rpi_table().find(setting.key());
    // A key must be in the device's table and belong to this very instance, so that one instance
    // cannot set the RPI of another.
    msg_require(key != asm_data.get_rpi_table().end() && key->second.owner.name() == stored.uid(),
                "the RPI key %d is not one of its own", setting.key());
    msg_require(rpi.add_rpi_setting(setting.key(), setting.value()), "the RPI key %d is set twice", setting.key());
  }
  return rpi;
}

// The instances of a design, as the device and the chip take them. An error names the file, the sector and the
// instance, with the line and column of the text form.
class POPULATION {
 public:
  POPULATION(const PB::DESIGN& stored, const DBCM_DEVICE_ASM_DATA& asm_data, const DBCM_DESIGN_NAMES* names,
             const std::string& path, const PB_TEXT_PLACES& places)
      : m_asm_data(asm_data), m_names(names), m_path(path), m_places(places) {
    for (int index = 0; index < stored.sector_size(); ++index) {
      add_sector(stored.sector(index), index);
    }
  }

  // Results, filled by the constructor and moved out by DBCM_DESIGN. m_settings has one entry for
  // each instance, in the order in which the instances enter the tree and across sector borders:
  // with two instances in the first sector and one in the second, the latter has entry 2.
  DBCM_TREE m_tree;
  std::vector<DBCM_SECTOR> m_sectors;
  std::vector<DBCM_SETTINGS> m_settings;

 private:
  // Runs `body`. An input error that it throws gets the place that the steps lead to and the sector's name in front;
  // the place is looked up only then.
  template <typename BODY>
  auto within(const PB::DESIGN::SECTOR& stored, std::initializer_list<PB_TEXT_PLACES::STEP> steps, BODY&& body) const {
    return msg_with_context_from(
        body, [&] { return m_places.locate(m_path, steps) + ": sector " + gen_shown_name(stored.name()) + ": "; });
  }

  void add_sector(const PB::DESIGN::SECTOR& stored, int index) {
    // This error gets only the place, as `within` would add the sector's name, which is missing
    // here.
    if (stored.name().empty()) {
      msg_fail("%s: a sector has no name", m_places.locate(m_path, {{"sector", index}}));
    }
    const ASMMDB_TYPE_SECTOR_INSTANCE* known =
        m_names == nullptr ? nullptr
                           : within(stored, {{"sector", index}}, [&] { return &m_names->check_sector(stored.name()); });
    // The sector goes in before its instances, because add_instance appends each uid to the last
    // sector.
    m_sectors.push_back({DBCM_SYMBOL(stored.name()), DBCM_SYMBOL(stored.second_name()), {}});
    for (int position = 0; position < stored.instance_size(); ++position) {
      const PB::DESIGN::INSTANCE& instance = stored.instance(position);
      // Shared with load_values by reference. When a setting fails, the variable still holds that
      // setting's position, and the second lambda below reads it to choose the place.
      int attribute = NO_ATTRIBUTE;
      msg_with_context_from(
          [&] {
            // Checked outside the inner context, which would put the empty uid into the message.
            msg_require(!instance.uid().empty(), "an instance has no uid");
            msg_with_context([&] { add_instance(instance, known, attribute); },
                             "instance %s: ", gen_shown_name(instance.uid()));
          },
          [&] {
            const std::string place =
                attribute == NO_ATTRIBUTE
                    ? m_places.locate(m_path, {{"sector", index}, {"instance", position}})
                    : m_places.locate(m_path, {{"sector", index}, {"instance", position}, {"attribute", attribute}});
            return place + ": sector " + gen_shown_name(stored.name()) + ": ";
          });
    }
  }

  // An error of an instance's settings is placed at the setting, any other at the instance.
  static constexpr int NO_ATTRIBUTE = -1;

  void add_instance(const PB::DESIGN::INSTANCE& stored, const ASMMDB_TYPE_SECTOR_INSTANCE* sector, int& attribute) {
    msg_require(!stored.type().empty(), "it has no type");
    if (sector != nullptr) {
      m_names->check_instance(*sector, stored.uid(), stored.type());
    }
    const DBCM_SYMBOL uid(stored.uid());
    const DBCM_SYMBOL type(stored.type());
    // The tree spans the whole design, so a uid must be unique across sectors and not only within
    // its own.
    msg_require(m_tree.add_child(uid, type) != DBCM_TREE::INVALID, "its uid is used twice");
    m_sectors.back().uids.push_back(uid);

    DBCM_SETTINGS& settings = m_settings.emplace_back();
    if (const DBCM_FLAT_INTENT* intent = m_asm_data.get_flat_intent(type)) {
      settings.values = load_values(stored, *intent, attribute);
      // load_values leaves the counter at the number of settings, which is no valid position.
      // Without this reset an error in the RPI settings would be placed at an attribute.
      attribute = NO_ATTRIBUTE;
    } else {
      // The assembly leaves such a block out, so its settings would be lost without a word.
      msg_require(stored.attribute().empty(), "its type %s has no attributes that a design can set",
                  gen_shown_name(stored.type()));
    }
    settings.rpi = load_rpi(stored, m_asm_data);
  }

  const DBCM_DEVICE_ASM_DATA& m_asm_data;
  const DBCM_DESIGN_NAMES* m_names;  // null: the names are taken as they are
  const std::string& m_path;
  const PB_TEXT_PLACES& m_places;
};

// The assembler reads some sections by name, so each keeps its place for what it finds there.
DBCM_VSECTIONS load_vsections(const PB::DESIGN& stored, const std::string& path, const PB_TEXT_PLACES& places) {
  std::deque<DBCM_VSECTIONS::SECTION> sections;
  for (int index = 0; index < stored.vsection_size(); ++index) {
    const PB::DESIGN::VSECTION& section = stored.vsection(index);
    // The place is looked up now and stored as text, so it can still be reported when `places` is
    // gone.
    sections.push_back({section.name(), section.type(), section.subtype(), section.data(), section.in_sof(),
                        places.locate(path, {{"vsection", index}})});
  }
  return DBCM_VSECTIONS(std::move(sections));
}

CVGL::FOREST<int, int> load_routing_forest(const PB::DESIGN& stored) {
  CVGL::FOREST<int, int> forest;
  for (const PB::DESIGN::ROUTING_NODE& node : stored.routing_node()) {
    msg_require(node.has_element(), "routing node %u has no element", forest.size());
    // A node's number is its position in the list, and forest.size() is the number of the node
    // being read. Node 2 may name parent 0 or 1 but not 2 or 3, which also rules out cycles.
    msg_require(!node.has_parent() || node.parent() < forest.size(),
                "the parent %u of routing node %u does not come before it", node.parent(), forest.size());
    forest.add_node(node.element(), node.has_parent() ? static_cast<int>(node.parent()) : forest.NONE);
  }
  return forest;
}

std::uint32_t hpio_key(const PB::DESIGN::HPIO_SECTOR& sector) {
  constexpr std::uint32_t COORDINATE_BITS = 16;
  // The OR has a bit above the low 16 if either coordinate has one, so a single test covers both
  // and the halves of the key cannot overlap.
  msg_require((sector.x0() | sector.x1()) >> COORDINATE_BITS == 0, "there is no HPIO sector (%u, %u)", sector.x0(),
              sector.x1());
  // The sector (3, 5) gives 3 * 65536 + 5 = 196613.
  return sector.x0() << COORDINATE_BITS | sector.x1();
}

// ", first on line 7" of a place "path:7:3"; nothing for a binary design, which has no lines.
std::string first_line(const std::string& place, const std::string& path) {
  if (place.size() <= path.size()) {
    return "";
  }
  // The search for the colon starts after the path, so colons in the path itself do no harm: "7:3"
  // is left, and "7" is taken.
  const std::string line_and_column = place.substr(path.size() + 1);
  return ", first on line " + line_and_column.substr(0, line_and_column.find(':'));
}

// The HPIO list, each place checked against the part, when its names are: the hash takes the first entry of a place
// and would meet a second one never, so a place given twice is refused too. An error is placed at its entry.
std::vector<std::pair<std::uint32_t, std::uint32_t>> load_hpio_sectors(const PB::DESIGN::PROJECT& stored,
                                                                       const DBCM_DESIGN_NAMES* names,
                                                                       const std::string& path,
                                                                       const PB_TEXT_PLACES& places) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> sectors;
  for (int index = 0; index < stored.hpio_sector_size(); ++index) {
    const PB::DESIGN::HPIO_SECTOR& sector = stored.hpio_sector(index);
    const auto place = [&](int at) { return places.locate(path, {{"project", 0}, {"hpio_sector", at}}); };
    msg_with_context_from(
        [&] {
          const std::uint32_t key = hpio_key(sector);
          if (names != nullptr) {
            names->check_hpio_sector(sector.x0(), sector.x1(), stored.hbm());
          }
          // An entry is either added or throws, so the index in `sectors` equals the index in the
          // stored list. The message below relies on that to find the line of the first one.
          const auto first = std::ranges::find(sectors, key, &std::pair<std::uint32_t, std::uint32_t>::first);
          if (first != sectors.end()) {
            msg_fail("it is given twice%s", first_line(place(static_cast<int>(first - sectors.begin())), path));
          }
          sectors.emplace_back(key, sector.tiles());
        },
        [&] { return msg_text("%s: hpio_sector (%u, %u): ", place(index), sector.x0(), sector.x1()); });
  }
  return sectors;
}

DBCM_PROJECT_OPTIONS load_options(const PB::DESIGN::PROJECT& stored, const std::filesystem::path& folder) {
  DBCM_PROJECT_OPTIONS options;
  options.user_code = stored.user_code();
  options.use_checksum_as_user_code = stored.use_checksum_as_user_code();
  options.pof_id = stored.pof_id();
  options.pr_pof_id = stored.pr_pof_id();
  options.configuration_scheme = stored.configuration_scheme();
  options.design_hash = stored.design_hash();
  options.use_sof1_header = stored.use_sof1_header();
  options.compress_output_files = stored.compress_output_files();
  options.hbm = stored.hbm();
  // Copied only when the design gives it, so that the default in DBCM_PROJECT_OPTIONS stays
  // otherwise. The debug files option below works the same way.
  if (stored.has_tracelet_crc()) {
    options.tracelet_crc = stored.tracelet_crc();
  }
  if (stored.has_tracelet_debug_files()) {
    options.tracelet_debug_files = stored.tracelet_debug_files();
  }
  options.has_encrypted_ip = stored.has_encrypted_ip();
  options.encrypted_ip_code = stored.encrypted_ip().code();
  options.encrypted_ip_core_strings = stored.encrypted_ip().core_strings();
  if (!stored.acr_configuration_file().empty()) {
    // A relative name is taken from the folder of the design, not from the working directory; an
    // absolute one replaces the folder.
    options.acr_configuration_file = folder / stored.acr_configuration_file();
  }
  options.cram_hash = stored.cram_hash();
  return options;
}

DEV_PART_ENUM find_part(const PB::DESIGN& stored, const std::string& path) {
  msg_require(!stored.part().empty(), "%s: the design names no part", path);
  const DEV_PART_ENUM part = dstr_get_dev_part_enum_by_string(stored.part());
  if (part == DEV_PART_GENERIC) {
    std::vector<std::string_view> parts;
    for (const DEV_PART_ENUM known : DEV_PART_MANAGER().get_part_list()) {
      // The views point at texts of the catalogue, which stay in memory, so they may outlive this
      // loop.
      parts.emplace_back(dstr_get_user_string(known));
    }
    dbcm_fail_unknown(stored.part(), parts, "%s: unknown part \"%s\"", path, DBCM_NAME);
  }
  msg_require(DEV_PART_MANAGER().test_part_trait_of(part, DEV_PART_TRAIT_POF_SUPPORTED),
              "%s: part %s is not supported: the catalogue lists it, but nothing can be assembled for it", path,
              dstr_get_user_string(part));
  return part;
}

std::shared_ptr<const DBCM_DEVICE_ASM_DATA> load_asm_data(const PB::DESIGN& stored, const std::string& die) {
  // The directory comes from the part and the file name from the die, so parts of a derived device
  // use the data of its base device.
  const std::string path = DEV_PATH::get_part_file_path(stored.part(), die + DBCM_INTENTS_FILE_SUFFIX);

  // An empty SOF can be written for a device that has no assembler data, so a design without instances needs none.
  const bool has_instances =
      std::ranges::any_of(stored.sector(), [](const PB::DESIGN::SECTOR& sector) { return sector.instance_size() > 0; });
  // The file is skipped only if both conditions hold. A design with instances goes on to load it
  // even when it does not exist, instead of quietly getting empty data.
  if (!has_instances && !FIO_FILE_SYSTEM::exists(path)) {
    return std::make_shared<const DBCM_DEVICE_ASM_DATA>();
  }
  return std::make_shared<const DBCM_DEVICE_ASM_DATA>(path);
}

// Null when there is nothing to check, as in a design without sectors or HPIO sectors, which needs no database either.
std::unique_ptr<const DBCM_DESIGN_NAMES> find_names(const PB::DESIGN& stored, const std::string& path,
                                                    const std::string& die, DEV_DEVICE_ENUM device,
                                                    DBCM_DESIGN::NAMES names) {
  // A null result makes POPULATION and load_hpio_sectors leave out their checks of names. HPIO
  // sectors alone are enough to need the database.
  if (names == DBCM_DESIGN::NAMES::AS_GIVEN || (stored.sector().empty() && stored.project().hpio_sector().empty())) {
    return nullptr;
  }
  return dbcm_within(path, [&] {
    return std::make_unique<const DBCM_DESIGN_NAMES>(stored.part(), die, DEV_PART_MANAGER().get_family_of(device));
  });
}

}  // namespace

std::vector<std::string_view> dbcm_value_names(const DBCM_ATTRIBUTE& attribute) {
  std::vector<std::string_view> names;
  for (const DBCM_ATTRIBUTE::VALUE& value : attribute.get_values()) {
    names.push_back(value.name.name());
  }
  return names;
}

// The names are converted from the intent's flat form to the assembler's, the reverse of what
// load_values does with a setting's name, so that a message can offer names a design may use.
std::vector<std::string> dbcm_attribute_names(const DBCM_FLAT_INTENT& intent, std::string_view block_type) {
  std::vector<std::string> names;
  for (int index = 0; index < intent.get_nattributes(); ++index) {
    names.push_back(asmmdb_get_name_convert().to_asm_name(block_type, intent.get_attribute_name(index)));
  }
  return names;
}

DBCM_DESIGN::DBCM_DESIGN(const std::string& path, NAMES names) {
  PB::DESIGN stored;
  PB_TEXT_PLACES places;
  pb_read_file(path, stored, places);
  // This comes first because an unknown or unsupported part should be reported before files are
  // looked for under its name.
  const DEV_DEVICE_ENUM device = DEV_PART_MANAGER().get_device_of(find_part(stored, path));
  const std::string die = stl_tolower(dstr_get_debug_string(DEV_PART_MANAGER().get_die_of(device)));
  const std::shared_ptr<const DBCM_DEVICE_ASM_DATA> asm_data = load_asm_data(stored, die);
  const std::unique_ptr<const DBCM_DESIGN_NAMES> checked_names = find_names(stored, path, die, device, names);
  // POPULATION keeps references to the assembler data, the names, the path and the places, so
  // these locals must outlive it.
  POPULATION population(stored, *asm_data, checked_names.get(), path, places);

  m_part_name = stored.part();
  m_bundle = std::make_unique<DBCM_BUNDLE>(asm_data);
  dbcm_within(path, [&] {
    // The device must exist before the chip, which is built on *m_device. The tree and the sectors
    // are moved out here and the settings just below, so `population` has nothing left to give
    // afterwards.
    m_device = std::make_unique<DBCM_DEVICE>(DBCM_SYMBOL(dstr_get_debug_string(device)), asm_data,
                                             std::move(population.m_tree), std::move(population.m_sectors));
    m_chip =
        std::make_unique<DBCM_CHIP>(*m_device, std::move(population.m_settings), load_vsections(stored, path, places));
    m_options = load_options(stored.project(), std::filesystem::path(path).parent_path());
    m_routing_forest = load_routing_forest(stored);
  });
  // This must follow load_options, whose result replaces m_options as a whole. It stands outside
  // the context above because its errors already begin with the path, as part of the place.
  m_options.hpio_sectors = load_hpio_sectors(stored.project(), checked_names.get(), path, places);
  // The regions are loaded last because they are resolved against the finished device. The source
  // holds the path and the places for their errors.
  const DBCM_REGIONS_SOURCE regions{*m_device, checked_names.get(), path, places};
  m_pr_regions = dbcm_load_regions(stored.pr(), "pr", regions);
  m_asd_regions = dbcm_load_regions(stored.asd(), "asd", regions);
}

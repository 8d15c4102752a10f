/*
 * Turns the stored partitions of a design, of its PR field or another, into the regions of a
 * DBCM_DESIGN_REGIONS. dbcm_load_regions takes the revision name and the initialized RAM first and
 * then each partition, whose name is checked before its contents since later messages quote it.
 * Helpers replace RTL paths and attribute names by their positions in sorted lists taken from the
 * device's flat intents. An input error passes through `within`, or is given its place directly,
 * so that the user sees where in the source it arose. Checks against the part's database run only
 * if the source brings `names`; the others do not depend on it.
 */
#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "asmmdb_sys.h"
#include "dbcm_design.h"
#include "dbcm_loading.h"
#include "dbcm_regions_loading.h"
#include "design.pb.h"
#include "gen_names.h"

namespace {

using UID = DBCM_REGIONS::UID;

// Keeps the stored order and any repeated uid.
std::vector<UID> load_uids(const google::protobuf::RepeatedPtrField<std::string>& stored) {
  return {stored.begin(), stored.end()};
}

std::vector<std::string_view> uids_of(const DBCM_DEVICE& device) {
  std::vector<std::string_view> uids;
  for (const DBCM_TREE::ID id : device.get_tree().get_children()) {
    uids.push_back(device.get_tree().get_uid(id).name());
  }
  return uids;
}

// The type of a design's instance, whose intent names what a region may use of it.
const DBCM_FLAT_INTENT& intent_of(const DBCM_DEVICE& device, const std::string& uid) {
  const DBCM_TREE::ID id = device.get_tree().find(DBCM_SYMBOL(uid));
  if (id == DBCM_TREE::INVALID) {
    dbcm_fail_unknown(uid, uids_of(device), "the design has no instance %s", DBCM_NAME);
  }
  // The instance leads to its type's name, and that name to the flat intent. The intent is handed
  // out by reference and not copied, so it must not be used after the device is gone.
  const DBCM_FLAT_INTENT* intent = device.get_asm_data().get_flat_intent(device.get_tree().name(id));
  msg_require(intent != nullptr, "block type %s has no intent", device.get_tree().name(id).name());
  return *intent;
}

// Paths are numbered by their place among the intent's sorted RTL prefixes.
DBCM_REGIONS::ROUTING_BLOCKS load_routing_blocks(const PB::DESIGN::PARTITION& stored, const DBCM_DEVICE& device) {
  DBCM_REGIONS::ROUTING_BLOCKS blocks;
  for (const PB::DESIGN::ROUTING_BLOCK& block : stored.routing_block()) {
    std::vector<std::string> prefixes = intent_of(device, block.uid()).get_rtl_prefixes(true);
    // The binary search below needs this order, and the resulting numbers are defined by it: with
    // prefixes c, a and b, the path "c" becomes 2.
    std::ranges::sort(prefixes);
    // The entry is made before its paths are read, so a block stored without paths still appears,
    // with an empty list.
    std::vector<std::uint16_t>& paths = blocks.emplace_back(UID(block.uid()), std::vector<std::uint16_t>()).second;
    for (const std::string& path : block.path()) {
      const auto found = std::ranges::lower_bound(prefixes, path);
      // The search gives the first prefix that is not less than the path, which may be a different
      // one or the end. The end is tested first, as it must not be dereferenced.
      if (found == prefixes.end() || *found != path) {
        dbcm_fail_unknown(path, {prefixes.begin(), prefixes.end()}, "routing block %s has no path \"%s\"", block.uid(),
                          DBCM_NAME);
      }
      paths.push_back(static_cast<std::uint16_t>(found - prefixes.begin()));
    }
  }
  return blocks;
}

std::vector<std::string> sorted_flat_names(const DBCM_FLAT_INTENT& intent) {
  std::vector<std::string> names;
  names.reserve(static_cast<std::size_t>(intent.get_nattributes()));
  for (int index = 0; index < intent.get_nattributes(); ++index) {
    names.push_back(intent.get_attribute_name(index));
  }
  std::ranges::sort(names);
  return names;
}

// Attributes are numbered by their place among the intent's sorted flat names, and each set of values is ordered by
// its text, so that two runs list them alike.
DBCM_REGIONS::RESTRICTED_BLOCKS load_restricted_blocks(const PB::DESIGN::PARTITION& stored, const DBCM_DEVICE& device) {
  DBCM_REGIONS::RESTRICTED_BLOCKS blocks;
  for (const PB::DESIGN::RESTRICTED_BLOCK& block : stored.restricted_block()) {
    const DBCM_FLAT_INTENT& intent = intent_of(device, block.uid());
    // The intent's own order of attributes may differ from the sorted one, so two numbers are in
    // use below: `index` to ask the intent, and `sorted_index` for the result.
    const std::vector<std::string> flat_names = sorted_flat_names(intent);
    auto& attributes = blocks.emplace_back(UID(block.uid()), std::vector<DBCM_REGIONS::RESTRICTED_ATTRIBUTE>()).second;
    for (const PB::DESIGN::RESTRICTED_ATTRIBUTE& attribute : block.attribute()) {
      // Messages keep the name as stored, while look-ups use the flat form.
      const std::string flat_name = asmmdb_get_name_convert().to_flat_name(attribute.name());
      const int index = intent.get_attribute_index(flat_name);
      if (index < 0) {
        // The instance is sure to be found here, because intent_of has already refused a uid that
        // the tree lacks.
        const DBCM_SYMBOL type = device.get_tree().name(device.get_tree().find(DBCM_SYMBOL(block.uid())));
        const std::vector<std::string> names = dbcm_attribute_names(intent, type.name());
        dbcm_fail_unknown(attribute.name(), {names.begin(), names.end()}, "restricted block %s has no attribute \"%s\"",
                          block.uid(), DBCM_NAME);
      }
      // The set also drops repeats: ON, OFF, ON becomes OFF, ON.
      const std::set<std::string> names(attribute.value().begin(), attribute.value().end());
      std::vector<DBCM_SYMBOL> values;
      for (const std::string& name : names) {
        if (intent.get_attribute(index).find_value(name) == nullptr) {
          dbcm_fail_unknown(name, dbcm_value_names(intent.get_attribute(index)),
                            "attribute \"%s\" of restricted block %s has no value \"%s\"", attribute.name(),
                            block.uid(), DBCM_NAME);
        }
        values.emplace_back(name);
      }
      // The position is certain to be that of the attribute itself, as the intent has just
      // confirmed the name. With the intent's attributes in the order z, a, the attribute z has
      // index 0 but gets the number 1.
      const auto sorted_index = std::ranges::lower_bound(flat_names, flat_name) - flat_names.begin();
      attributes.emplace_back(static_cast<std::uint16_t>(sorted_index), std::move(values));
    }
  }
  return blocks;
}

// An empty path stays empty, since joining it would give the folder and look like a path that was
// set. A relative path is taken from the folder, so "base.sof" in "/d" becomes "/d/base.sof",
// while an absolute path replaces the folder.
std::string usable_path(const std::string& path, const std::filesystem::path& folder) {
  return path.empty() ? path : (folder / path).string();
}

DBCM_REGION_REVISION load_revision(const PB::DESIGN::REVISION& stored, const std::filesystem::path& folder) {
  DBCM_REGION_REVISION revision;
  revision.tracelet_debug_files = stored.tracelet_debug_files();
  revision.base_msf_path = usable_path(stored.base_msf_path(), folder);
  revision.base_sof_path = usable_path(stored.base_sof_path(), folder);
  revision.pr_bitstream_ids.assign(stored.pr_bitstream_id().begin(), stored.pr_bitstream_id().end());
  revision.pr_options = stored.pr_options();
  // The text field fills pr_bitstream_id, while the repeated field of nearly the same name filled
  // pr_bitstream_ids above.
  revision.pr_bitstream_id = stored.pr_bitstream_id_text();
  revision.design_hash = stored.design_hash();
  revision.prpof_hash = stored.prpof_hash();
  revision.hpr_marker = stored.hpr_marker();
  revision.skip_file_generation = stored.skip_file_generation();
  revision.use_cmsf = stored.use_cmsf();
  return revision;
}

// A region's name, and a revision's, name files beside the SOF: each must be one plain file name of that folder. Empty
// if it is; else why it is not.
std::string file_name_fault(std::string_view name) {
  constexpr std::size_t LONGEST_FILE_NAME = 255;
  constexpr unsigned char FIRST_PRINTABLE = 0x20;
  constexpr unsigned char DELETE = 0x7f;
  // Only these two exact names are refused; a name that merely starts with dots goes on to the
  // other tests. An empty name passes them all, so callers deal with it themselves.
  if (name == "." || name == "..") {
    return "it names a folder";
  }
  if (name.find('/') != std::string_view::npos) {
    return "it holds a /";
  }
  // The bytes are taken as unsigned. As signed chars, those from 0x80 up would be negative and
  // count as control bytes, which would refuse names with UTF-8 letters.
  if (std::ranges::any_of(name, [](unsigned char byte) { return byte < FIRST_PRINTABLE || byte == DELETE; })) {
    return "it holds a control byte";
  }
  // Counts bytes, not letters: 255 pass and 256 do not.
  if (name.size() > LONGEST_FILE_NAME) {
    return "it is longer than a file name may be, " + std::to_string(LONGEST_FILE_NAME) + " bytes";
  }
  return "";
}

// A block lies in at most one PR region, since the region that it lies in is the one whose persona sets its bits.
void require_one_pr_region(std::map<std::string_view, std::string_view>& partition_of_block, std::string_view uid,
                           std::string_view partition) {
  // emplace leaves a known entry as it is, so `known` still gives the partition that listed the
  // block first. The map holds views, so the stored message must outlive it.
  const auto [known, is_new] = partition_of_block.emplace(uid, partition);
  if (!is_new) {
    // Partition names are unique by the time this runs, so an equal name means that the same
    // partition lists the block again. Otherwise the next statement names the other partition.
    msg_require(known->second != partition, "block %s is listed twice", gen_shown_name(uid));
    msg_fail("block %s lies in partition %s already, and a block lies in at most one PR region", gen_shown_name(uid),
             gen_shown_name(known->second));
  }
}

// Runs `body`. An input error that it throws gets the place that the steps lead to, and `context`, in front.
template <class BODY>
void within(const DBCM_REGIONS_SOURCE& source, std::initializer_list<PB_TEXT_PLACES::STEP> steps,
            const std::string& context, BODY&& body) {
  msg_with_context_from(body, [&] { return source.places.locate(source.path, steps) + ": " + context; });
}

}  // namespace

DBCM_DESIGN_REGIONS dbcm_load_regions(const PB::DESIGN::PARTITIONS& stored, std::string_view field,
                                      const DBCM_REGIONS_SOURCE& source) {
  // Base file paths are stored relative to the folder of the design's source, not to the working
  // folder.
  const std::filesystem::path folder = std::filesystem::path(source.path).parent_path();
  DBCM_DESIGN_REGIONS result;
  // The revision's files go beside the SOF, so their name is a plain file name too.
  if (!stored.revision_name().empty()) {
    within(source, {{field}, {"revision_name"}}, "", [&] {
      const std::string fault = file_name_fault(stored.revision_name());
      msg_require(fault.empty(), "revision name %s is no plain file name: %s", gen_shown_name(stored.revision_name()),
                  fault);
    });
  }
  result.revision_name = stored.revision_name();
  // Any field other than "pr" is handled as an ASD one.
  const bool is_pr = field == "pr";
  // What only partial reconfiguration reads would be lost in an ASD region without a word.
  if (!is_pr && stored.initialized_ram_size() > 0) {
    msg_fail("%s: initialized RAM belongs to the PR regions, and an ASD region takes none",
             source.places.locate(source.path, {{field}, {"initialized_ram", 0}}));
  }
  // Without `names` the loop does not run, and the uids are loaded unchecked below.
  for (int ram = 0; ram < stored.initialized_ram_size() && source.names != nullptr; ++ram) {
    within(source, {{field}, {"initialized_ram", ram}}, "initialized RAM: ", [&] {
      source.names->check_initialized_ram(stored.initialized_ram(ram), source.device);
    });
  }
  result.initialized_ram = load_uids(stored.initialized_ram());
  std::set<std::string> names;
  std::map<std::string_view, std::string_view> pr_partition_of_block;
  for (int index = 0; index < stored.partition_size(); ++index) {
    const PB::DESIGN::PARTITION& partition = stored.partition(index);
    // The context is empty here because it would quote the name that is still being checked; the
    // messages name the partition themselves.
    within(source, {{field}, {"partition", index}}, "", [&] {
      msg_require(!partition.name().empty(), "partition %u has no name", index);
      const std::string fault = file_name_fault(partition.name());
      msg_require(fault.empty(), "partition %s: its name is no plain file name: %s", gen_shown_name(partition.name()),
                  fault);
      // Two regions of one name would write their files over each other.
      msg_require(names.insert(partition.name()).second, "partition %s is named twice",
                  gen_shown_name(partition.name()));
    });
    const std::string context = "partition " + gen_shown_name(partition.name()) + ": ";
    if (!is_pr && partition.restricted_block_size() > 0) {
      within(source, {{field}, {"partition", index}, {"restricted_block", 0}}, context,
             [] { msg_fail("restricted blocks belong to PR regions, and an ASD region takes none"); });
    }
    if (!is_pr && partition.has_revision()) {
      within(source, {{field}, {"partition", index}, {"revision"}}, context,
             [] { msg_fail("a revision belongs to a PR region, and an ASD region takes none"); });
    }
    for (int block = 0; block < partition.block_size(); ++block) {
      within(source, {{field}, {"partition", index}, {"block", block}}, context, [&] {
        if (source.names != nullptr) {
          source.names->check_region_block(partition.block(block), source.device);
        }
        // The map is filled for PR regions only, so an ASD block may appear in more than one
        // partition.
        if (is_pr) {
          require_one_pr_region(pr_partition_of_block, partition.block(block), partition.name());
        }
      });
    }
    for (int tile = 0; tile < partition.power_tile_size() && source.names != nullptr; ++tile) {
      within(source, {{field}, {"partition", index}, {"power_tile", tile}}, context,
             [&] { source.names->check_power_tile(partition.power_tile(tile), source.device); });
    }
    // Runs with or without `names`, so unknown instances, paths, attributes and values of routing
    // and restricted blocks are refused in either case. The place given is the partition's, and
    // the messages name the block.
    within(source, {{field}, {"partition", index}}, context, [&] {
      // The values follow the order of the region's members and are worked out from left to right.
      // A partition without a revision yields the default message, so its revision gets default
      // values and empty paths.
      result.regions.push_back({partition.name(),
                                load_uids(partition.block()),
                                load_routing_blocks(partition, source.device),
                                load_restricted_blocks(partition, source.device),
                                {partition.routing().begin(), partition.routing().end()},
                                load_uids(partition.power_tile()),
                                load_revision(partition.revision(), folder)});
    });
  }
  return result;
}

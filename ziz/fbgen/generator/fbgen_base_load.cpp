// From parameter files to blocks, sectors and frame managers.
#include <algorithm>
#include <array>
#include <string_view>

#include "blocks/fbgen_dblock.h"
#include "blocks/fbgen_eblock.h"
#include "blocks/fbgen_sblock.h"
#include "fio_sys.h"
#include "gen_string.h"
#include "generator/fbgen_base.h"
#include "util/fbgen_module.h"

FBGEN_MODULE("fbgen_base");

namespace {

constexpr std::uint32_t VELSHAR5_PAD5_WORDS = 31;

// The columns of CNOC_ADDRESSES.
enum CNOC_COLUMN : std::uint32_t { CNOC_X, CNOC_Y, CNOC_BUS };

// The one failure of a load that has a result of its own.
class MISSING_FAMILY_FILE : public MSG_USER_ERROR_KIND<MISSING_FAMILY_FILE> {
 public:
  using MSG_USER_ERROR_KIND::MSG_USER_ERROR_KIND;
};

struct FAMILY_PREFIXES {
  NPCF_FAMILY_TYPE family;
  const char* family_file;
  const char* device_file;
};

constexpr std::array SECTOR_FILE_PREFIXES{
    FAMILY_PREFIXES{NPCF_FAMILY_ORVIK, "orvik_", "ov_"},
    FAMILY_PREFIXES{NPCF_FAMILY_BRISMARK, "brismark_", "bk_"},
    FAMILY_PREFIXES{NPCF_FAMILY_SELVANE, "selvane_", "se_"},
};

FAMILY_PREFIXES prefixes_of(NPCF_FAMILY_TYPE family) {
  const auto found = std::ranges::find(SECTOR_FILE_PREFIXES, family, &FAMILY_PREFIXES::family);
  return found != SECTOR_FILE_PREFIXES.end() ? *found : FAMILY_PREFIXES{family, "", ""};
}

// "sector_" for SECTOR_ARRAY.
std::string array_prefix(const FBGEN_EBLOCK& array) {
  const std::string_view name = array.type_name();
  const std::size_t i = name.find('_');
  FBGEN_ASSERT(i != std::string_view::npos, "i != STL_STRING::npos");
  return stl_tolower(name.substr(0, i + 1));
}

std::string sector_family_file(NPCF_FAMILY_TYPE family, const std::string& array_prefix) {
  return prefixes_of(family).family_file + array_prefix + "family_npcf";
}

// The name of the sector's type is still to be appended. AIB sectors are the same in every family.
std::string sector_device_file(NPCF_FAMILY_TYPE family, NPCF_DEVICE_TYPE device, const std::string& array_prefix) {
  if (array_prefix == "aib_") {
    return array_prefix;
  }
  const bool revision_a = family == NPCF_FAMILY_BRISMARK && device == NPCF_DEVICE_BK6;
  return (revision_a ? "bk_reva_" : prefixes_of(family).device_file) + array_prefix;
}

void create_sectors(FBGEN_EBLOCK& array) {
  const std::uint32_t columns = array.config().get_param_value(NPCF_PARAMETER_ARRAY_COUNT, 0);
  const std::uint32_t rows = array.config().get_param_value(NPCF_PARAMETER_ARRAY_COUNT, 1);
  // Every sector needs an address. Asking now keeps a wild count from filling the memory with generators.
  FBGEN_ASSERT(std::uint64_t{columns} * rows <= array.config().get_rows(NPCF_ARGUMENT_CNOC_ADDRESSES).size(),
               "index < uint_arg_list.size() && offset < arg_width");
  array.create_sectors(columns, rows);
}

bool is_same_option(const NPCF_OB_DATA& a, const NPCF_OB_DATA& b) {
  return a.type == b.type && a.bit_index == b.bit_index && a.second_position == b.second_position &&
         a.bit_size == b.bit_size;
}

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The frame types whose managers cut their data into frames of the frame description's length in words. (IOCSR
// frames without a length of their own are as long as a CRAM frame; the register-scan manager refuses its own.)
constexpr std::array FRAME_TYPES_OF_A_LENGTH{
    NPCF_FRAME_OV_CSR,       NPCF_FRAME_OV_HVIO_BBUS,     NPCF_FRAME_OV_UIB_MMR,
    NPCF_FRAME_OV_IO_VDMM,   NPCF_FRAME_OV_IO_AHB,        NPCF_FRAME_OV_HIP_DVMM,
    NPCF_FRAME_OV_HNOC_DVMM, NPCF_FRAME_OV_HNOC_AXI4LITE, NPCF_FRAME_OV_XCVR_DVMM,
};

}  // namespace

void FBGEN_GENERATOR::overwrite_block_param_type(const std::string& name, std::uint32_t x, std::uint32_t y,
                                                 std::uint32_t type) {
  m_overwrite_block_types.try_emplace({name, x, y}, type);
}

std::uint32_t FBGEN_GENERATOR::process_pcfs(bool use_data_server, bool without_s4_list, bool server_option,
                                            void* s4_source, std::uint32_t top_device_type) {
  FBGEN_LOAD_RESULT result = FBGEN_LOAD_UNUSABLE_FILE;
  msg_guard([&] {
    try {
      NPCF_DATA_SERVER server;
      const bool managers_work =
          load({server, use_data_server, without_s4_list, server_option,
                static_cast<const NPCF_DEVICE_INFO*>(s4_source), static_cast<NPCF_DEVICE_TYPE>(top_device_type)});
      result = managers_work ? FBGEN_LOAD_OK : FBGEN_LOAD_FRAME_MGR_FAILED;
    } catch (const std::exception& error) {
      if (dynamic_cast<const MISSING_FAMILY_FILE*>(&error) != nullptr) {
        result = FBGEN_LOAD_NO_FAMILY_FILE;
      }
      unload();
      throw;
    }
    msg_require(result == FBGEN_LOAD_OK, "A frame manager cannot work with the data of %s", m_device_pcf);
  });
  return result;
}

bool FBGEN_GENERATOR::load(const LOAD& how) {
  FBGEN_ASSERT(!m_family_info, "m_family_pcf_info == nullptr");
  read_family_pcf(how);
  FBGEN_EBLOCK::init_static_data(m_family_info->family_type);
  for (NPCF_BLOCK_DESCRIPTOR& descriptor : m_family_info->blocks) {
    if (m_mgr_param.block_skip_flags[descriptor.type] != 0) {
      continue;
    }
    m_Blocks.push_back(make_block(descriptor));
    if (m_TypeToBlockMap[descriptor.type] == nullptr) {
      m_TypeToBlockMap[descriptor.type] = m_Blocks.back().get();
    }
  }
  process_device_parameters(how);
  post_process();
  const bool sectors_work = init_sectors(how);
  // A manager refuses a block of the family file that it cannot work with: the file is named.
  return msg_with_context([&] { return init_frame_mgrs(); }, "%s: ", m_family_pcf) && sectors_work;
}

void FBGEN_GENERATOR::unload() {
  m_TypeToBlockMap = {};
  m_Blocks.clear();
  m_device_info.reset();
  m_family_info.reset();
}

// The family file

void FBGEN_GENERATOR::read_family_pcf(const LOAD& how) {
  const std::string path = how.use_data_server ? NPCF_DATA_SERVER::database_path(m_family_pcf) : m_family_pcf;
  if (NPCF_DATA_SERVER::find_file(path).empty()) {
    throw MISSING_FAMILY_FILE(msg_text("Invalid family pcf file: %s: no such file", path));
  }
  const std::unique_ptr<NPCF_INFO> info = msg_with_context(
      [&] {
        return how.use_data_server ? how.server.corvane_get_npcf_info(m_family_pcf, false, true, how.server_option)
                                   : how.server.get_npcf_info(m_family_pcf, false);
      },
      "Invalid family pcf file: ");
  m_family_info = std::move(info->family_info);
  msg_require(m_family_info, "Invalid family info section: %s describes no family", path);
  FBGEN_ASSERT(m_family_info->config_data_width != 0, "Invalid configuration data width");
  FBGEN_ASSERT(m_family_info->family_type != NPCF_FAMILY_UNKNOWN, "f_type != NPCF_FAMILY_UNKNOWN");
}

std::unique_ptr<FBGEN_BLOCK> FBGEN_GENERATOR::make_block(NPCF_BLOCK_DESCRIPTOR& descriptor) {
  if (descriptor.is_static) {
    // Velshar 5 needs another padding than its family file gives. It is known by its paths alone.
    const bool velshar5_pad =
        descriptor.type == NPCF_BLOCK_PAD5 && contains(m_family_pcf, "velshar") && contains(m_device_pcf, "velshar5");
    const std::uint32_t words = velshar5_pad ? VELSHAR5_PAD5_WORDS : descriptor.config_words;
    auto block = std::make_unique<FBGEN_SBLOCK>(descriptor.type, descriptor.has_crc, words, descriptor.fill_ones, this);
    block->set_records(descriptor.const_data, descriptor.dyn_data);
    return block;
  }
  if (!descriptor.frame) {
    return std::make_unique<FBGEN_EBLOCK>(descriptor.type, this);
  }
  const NPCF_FRAME_DESCRIPTION& frame = *descriptor.frame;
  // A family file is a user's input: a length that its manager would divide by is refused here, with the file.
  msg_require(frame.frame_words > 0 ||
                  std::ranges::find(FRAME_TYPES_OF_A_LENGTH, frame.frame_type) == FRAME_TYPES_OF_A_LENGTH.end(),
              "The parameter file %s gives the data block %s of frame type %s frames of 0 words", m_family_pcf,
              NPCF_BLOCK_TYPE_NAMES[descriptor.type], NPCF_FRAME_TYPE_NAMES[frame.frame_type]);
  auto block = std::make_unique<FBGEN_DBLOCK>(descriptor.type, this);
  block->set_frame_info(frame);
  for (const NPCF_INSTRUCTION& instruction : descriptor.instructions) {
    block->set_instruction(instruction.type, &instruction);
  }
  return block;
}

// The device file

void FBGEN_GENERATOR::process_device_parameters(const LOAD& how) {
  const std::unique_ptr<NPCF_INFO> info = msg_with_context(
      [&] {
        return how.use_data_server
                   ? how.server.corvane_get_npcf_info(m_device_pcf, false, how.without_s4_list, how.server_option)
                   : how.server.get_npcf_info(m_device_pcf, how.without_s4_list);
      },
      "Invalid device pcf file: ");
  m_device_info = std::move(info->device_info);
  msg_require(m_device_info, "Invalid device info section: %s describes no device", m_device_pcf);
  m_device_info->top_device_type = how.top_device_type;
  if (how.s4_source != nullptr && how.without_s4_list) {
    m_device_info->borrow_s4_list(*how.s4_source);
  }

  FBGEN_ASSERT(!m_device_info->parameters.empty(), "parameter_list != nullptr && parameter_list->size() > 0");
  for (NPCF_PARAMETER& parameter : m_device_info->parameters) {
    if (auto* block = find_block_as<FBGEN_CONFIGURED_BLOCK>(parameter.block_type)) {
      block->config().add_param(parameter);
    }
  }
  for (const NPCF_ARG& argument : m_device_info->arguments) {
    if (auto* block = find_block_as<FBGEN_CONFIGURED_BLOCK>(argument.block_type)) {
      block->config().add_arg(argument);
    }
  }
}

// Makes the device's option values the defaults of the family's options.
void FBGEN_GENERATOR::post_process() {
  const auto* block = find_block_as<FBGEN_SBLOCK>(NPCF_BLOCK_OPTION_BITS);
  NPCF_DYN_DATA* option_bits = block != nullptr ? block->get_dyn_data(NPCF_DYN_DATA_OPTION_BITS) : nullptr;
  if (option_bits == nullptr || option_bits->options.empty()) {
    return;
  }
  for (const NPCF_OB_DATA& device : m_device_info->option_overrides) {
    const auto family = std::ranges::find_if(
        option_bits->options, [&](const NPCF_OB_DATA& option) { return is_same_option(option, device); });
    FBGEN_ASSERT(family != option_bits->options.end(), "Cannot match device option bits with family option bits");
    FBGEN_ASSERT(device.data_bits == family->data_bits, "dev_length == family_length");
    family->data = device.data;
  }
}

bool FBGEN_GENERATOR::init_frame_mgrs() {
  return std::ranges::all_of(m_Blocks, [](const auto& block) {
    auto* dblock = dynamic_cast<FBGEN_DBLOCK*>(block.get());
    return dblock == nullptr || dblock->init_frame_mgr();
  });
}

// Sectors

bool FBGEN_GENERATOR::init_sectors(const LOAD& how) {
  S4_OWNERS s4_owners;
  bool sectors_work = true;
  for (const auto& block : m_Blocks) {
    auto* array = dynamic_cast<FBGEN_EBLOCK*>(block.get());
    if (array != nullptr && array->config().get_param(NPCF_PARAMETER_ARRAY_COUNT) != nullptr) {
      create_sectors(*array);
      sectors_work = sectors_work && load_sectors(*array, how, s4_owners);
    }
  }
  return sectors_work;
}

bool FBGEN_GENERATOR::load_sectors(FBGEN_EBLOCK& array, const LOAD& how, S4_OWNERS& s4_owners) {
  const NPCF_FAMILY_TYPE family = known_family();
  const std::string directory = FIO_PATH(m_family_pcf).full_directory();
  const std::string prefix = array_prefix(array);
  const std::string family_pcf = directory + sector_family_file(family, prefix);
  const std::string device_pcf = directory + sector_device_file(family, m_device_info->device_type, prefix);

  for (std::uint32_t x = 0; x < array.x_sector_count(); ++x) {
    for (std::uint32_t y = 0; y < array.y_sector_count(); ++y) {
      const std::uint32_t index = y * array.x_sector_count() + x;
      const std::uint32_t cnoc_x = array.get_arg_value(NPCF_ARGUMENT_CNOC_ADDRESSES, index, CNOC_X);
      const std::uint32_t cnoc_y = array.get_arg_value(NPCF_ARGUMENT_CNOC_ADDRESSES, index, CNOC_Y);
      const std::uint32_t bus = array.get_arg_value(NPCF_ARGUMENT_CNOC_ADDRESSES, index, CNOC_BUS);

      FBGEN_MBLOCK& sector = *array.get_sector(x, y);
      auto& generator = static_cast<FBGEN_GENERATOR&>(*sector.generator());
      generator.set_family_pcf(family_pcf);
      generator.set_device_pcf(device_pcf + sector_type_name(array, x, y));
      generator.m_mgr_param = m_mgr_param;
      const bool sector_works = load_sector(generator, how, s4_owners);
      sector.set_cnoc_address(cnoc_x, cnoc_y, bus == 1);
      if (!sector_works) {
        return false;
      }
    }
  }
  return true;
}

// An override is written back, so that whoever reads ARRAY_TYPE sees the type that was loaded.
std::string FBGEN_GENERATOR::sector_type_name(FBGEN_EBLOCK& array, std::uint32_t x, std::uint32_t y) const {
  const std::uint32_t index = y * array.x_sector_count() + x;
  const std::uint32_t own_type = array.config().get_param_value(NPCF_PARAMETER_ARRAY_TYPE, index);
  const auto entry = m_overwrite_block_types.find({std::string(array.type_name()), x, y});
  const bool overridden = entry != m_overwrite_block_types.end();
  const std::uint32_t type = overridden ? entry->second : own_type;
  array.config().set_param_value(NPCF_PARAMETER_ARRAY_TYPE, index, type);

  const std::string_view dev_type = FBGEN_EBLOCK::get_npcf_mapped_name(array_prefix(array), type);
  msg_require(!overridden || !dev_type.empty(), "dev_type.size() > 0");
  FBGEN_ASSERT(!dev_type.empty(), "dev_type.size() > 0");
  return std::string(dev_type);
}

bool FBGEN_GENERATOR::load_sector(FBGEN_GENERATOR& sector, const LOAD& how, S4_OWNERS& s4_owners) const {
  for (const FBGEN_GENERATOR* above = this; above != nullptr; above = above->generator_above()) {
    FBGEN_ASSERT(above->m_family_pcf != sector.m_family_pcf || above->m_device_pcf != sector.m_device_pcf,
                 "A sector of %s and %s lies within itself", sector.m_family_pcf, sector.m_device_pcf);
  }
  const auto owner = s4_owners.find(sector.m_device_pcf);
  const NPCF_DEVICE_INFO* s4_source = owner != s4_owners.end() ? owner->second : nullptr;
  const bool works = sector.load({
      .server = how.server,
      .use_data_server = how.use_data_server,
      .without_s4_list = how.without_s4_list || s4_source != nullptr,
      .server_option = false,
      .s4_source = s4_source,
      .top_device_type = m_device_info->device_type,
  });
  if (sector.m_device_info->m_s4_s2_list != nullptr) {
    s4_owners.emplace(sector.m_device_pcf, &*sector.m_device_info);
  }
  return works;
}

const FBGEN_GENERATOR* FBGEN_GENERATOR::generator_above() const {
  return m_mblock != nullptr ? static_cast<const FBGEN_GENERATOR*>(m_mblock->eblock()->get_parent()) : nullptr;
}

#include <memory>
#include <utility>

#include "asm2_iroute_info.h"
#include "cfg_sys.h"
#include "dev_sys.h"
#include "routing/asm2_cvdl_translate.h"
#include "support/asm2_module.h"

ASM2_MODULE("asm2_type_device");

namespace {

const CFG_SWITCH USE_NATIVE_CVDL{"msf_use_native_cvdl", false,
                                 "Translates routing names for Brismark through the native translator in place of the "
                                 "emulator ([routing](hashes_acr_routing.md))."};

// The one family whose routing description has a native translator.
constexpr DEV_FAMILY_ENUM NATIVE_CVDL_FAMILY{52};

[[noreturn]] void unsupported(int line = __builtin_LINE()) {
  MSG_INTERNAL_ERROR::report("Should not reach here", s_module.component, s_module.path, line);
}

// Puts the native translator behind the emulator's interface, of which it answers only the whole question.
class ASM2_CVDL_TRANSLATOR_NATIVE final : public ASM2_ICVDL_TRANSLATOR {
 public:
  explicit ASM2_CVDL_TRANSLATOR_NATIVE(std::shared_ptr<DYGR_CVDL_TRANSLATOR> translator)
      : m_translator(std::move(translator)),
        m_names(vantor_create_cvdl_native_translator(m_translator->get_translate())) {}

  std::vector<std::uint32_t> find_dygr_gids(const std::string& uid, const std::string& /*module*/,
                                            const std::string& attribute) override {
    const UTIL::GID64 gid = m_names->find_cvdl_gid(uid, attribute);
    if (gid == UTIL::GID64_NONE) {
      return {};
    }
    return {m_translator->convert_cvdl_gid_to_dev_global_id(gid)};
  }

  std::uint32_t get_dygr_gid(DYGR_CVDL::EM_GID) const override { unsupported(); }

  std::vector<DYGR_CVDL::EM_GID> find_cvdl_nodes(const std::string&, const std::string&, const std::string&) override {
    unsupported();
  }

 private:
  std::shared_ptr<DYGR_CVDL_TRANSLATOR> m_translator;
  std::unique_ptr<ASM2_ICVDL_NATIVE_TRANSLATOR> m_names;
};

// Null when the chosen one cannot be had: neither stands in for the other.
std::unique_ptr<ASM2_ICVDL_TRANSLATOR> create_translator(const DEV_DEVICE& device) {
  if (USE_NATIVE_CVDL.is_on() && device.get_basic_info().get_family_enum() == NATIVE_CVDL_FAMILY) {
    auto translator = DYGR_CVDL_TRANSLATOR::obtain_translator(&device);
    return translator ? std::make_unique<ASM2_CVDL_TRANSLATOR_NATIVE>(std::move(translator)) : nullptr;
  }
  auto emulator = DYGR_CVDL::EMULATOR::obtain(&device);
  return std::unique_ptr<ASM2_ICVDL_TRANSLATOR>(emulator ? vantor_create_cvdl_translator(std::move(emulator))
                                                         : nullptr);
}

// What both generations answer from the graph alone.
class ASM2_ROUTE_INFO_BASE : public ASM2_IROUTE_INFO {
 public:
  explicit ASM2_ROUTE_INFO_BASE(DYGR_ROUTE_INFO& graph) : m_graph(graph) {}

  int get_num_nodes(DYGR_GRAPH_TYPE graph_type) const final {
    check_full_graph(graph_type);
    return m_graph.get_num_nodes();
  }

  std::uint32_t get_node_global_id(DYGR_GRAPH_TYPE graph_type, int node) const final {
    check_full_graph(graph_type);
    return dygr_get_global_id(static_cast<std::uint32_t>(node));
  }

  std::string get_string_representation(std::uint32_t gid) const final { return m_graph.get_name(gid); }

 protected:
  DYGR_ROUTE_INFO& m_graph;

 private:
  static void check_full_graph(DYGR_GRAPH_TYPE graph_type) {
    ASM2_ASSERT(graph_type == DYGR_FULL_GRAPH, "API only available for full graph for now");
  }
};

// Velshar, whose routing is programmed through the bit groups of the graph.
class ASM2_ROUTE_INFO final : public ASM2_ROUTE_INFO_BASE {
 public:
  explicit ASM2_ROUTE_INFO(DYGR_DIE_INFO& die)
      : ASM2_ROUTE_INFO_BASE(*die.get_route_info()), m_asm_info(*die.get_route_asm_info()) {}

  std::uint32_t get_global_id(DYGR_GRAPH_TYPE graph_type, std::uint32_t index) override {
    constexpr MSG_MODULE GRAPH_MODULE{s_module.component, "h/dygr_route_info_sys"};
    MSG_ASSERT(GRAPH_MODULE, graph_type == DYGR_FULL_GRAPH, "graph_type == DYGR_FULL_GRAPH");
    return dygr_get_global_id(index);
  }

  int get_destination_bit_group(std::uint32_t gid, std::uint32_t destination_gid) override {
    return m_asm_info.get_destination_bit_group(gid, destination_gid);
  }

  int get_num_exclusion_groups(std::uint32_t gid) override { return m_asm_info.get_num_exclusion_groups(gid); }

  int get_exclusion_bit_group(std::uint32_t gid, int index) override {
    return m_asm_info.get_exclusion_bit_group(gid, index);
  }

  int get_num_bits_in_group(std::uint32_t gid, int group) override {
    return m_asm_info.get_asm_node(gid).get_num_bits_in_group(group);
  }

  std::uint32_t get_single_bit_flat_address(std::uint32_t gid, int group, int bit) override {
    return get_bit(gid, group, bit).get_flat_address();
  }

  bool is_encoded_bit_high(std::uint32_t gid, int group, int bit) override {
    return get_bit(gid, group, bit).is_encoded_bit_high();
  }

  bool use_encoded_setting(std::uint32_t gid, int group, int bit) override {
    return get_bit(gid, group, bit).use_encoded_setting();
  }

  bool is_data_loaded() override { return m_graph.is_data_loaded() && m_asm_info.is_data_loaded(); }
  bool load_data() override { return m_graph.load_data() && m_asm_info.load_data(); }

  DYGR_GID_RANGE get_gid_range_for_nodes_with_defaults() const override {
    return m_graph.gids(DEV_ELEMENT_WITH_DEFAULTS);
  }

  bool has_default_settings(std::uint32_t gid) const override {
    return m_graph.get_element_enum(gid) == DEV_ELEMENT_WITH_DEFAULTS;
  }

  ASM2_ICVDL_TRANSLATOR* get_cvdl_translator() override { return nullptr; }

 private:
  const DYGR_ROUTE_ASM_BIT& get_bit(std::uint32_t gid, int group, int bit) const {
    return m_asm_info.get_asm_node(gid).get_single_bit(group, bit);
  }

  DYGR_ROUTE_ASM_INFO& m_asm_info;
};

// The other families, whose routing is programmed through the attributes of blocks.
class ASM2_ROUTE_INFO2 final : public ASM2_ROUTE_INFO_BASE {
 public:
  ASM2_ROUTE_INFO2(DYGR_DIE_INFO& die, const DEV_DEVICE* device)
      : ASM2_ROUTE_INFO_BASE(*die.get_route_info()), m_device(device) {}

  std::uint32_t get_global_id(DYGR_GRAPH_TYPE, std::uint32_t) override { unsupported(); }
  int get_destination_bit_group(std::uint32_t, std::uint32_t) override { unsupported(); }
  int get_num_exclusion_groups(std::uint32_t) override { unsupported(); }
  int get_exclusion_bit_group(std::uint32_t, int) override { unsupported(); }
  int get_num_bits_in_group(std::uint32_t, int) override { unsupported(); }
  std::uint32_t get_single_bit_flat_address(std::uint32_t, int, int) override { unsupported(); }
  bool is_encoded_bit_high(std::uint32_t, int, int) override { unsupported(); }
  bool use_encoded_setting(std::uint32_t, int, int) override { unsupported(); }
  DYGR_GID_RANGE get_gid_range_for_nodes_with_defaults() const override { unsupported(); }
  bool has_default_settings(std::uint32_t) const override { unsupported(); }

  bool is_data_loaded() override { return m_graph.is_data_loaded(); }
  bool load_data() override { return m_graph.load_data(); }

  ASM2_ICVDL_TRANSLATOR* get_cvdl_translator() override {
    if (m_device != nullptr) {
      m_translator = create_translator(*m_device);
      m_device = nullptr;
    }
    return m_translator.get();
  }

 private:
  // Null once the translator has been asked for, so that a failure is not tried again.
  const DEV_DEVICE* m_device;
  std::unique_ptr<ASM2_ICVDL_TRANSLATOR> m_translator;
};

}  // namespace

ASM2_IROUTE_INFO* vantor_create_iroute_info(DYGR_DIE_INFO& die, const std::string& family_name,
                                            const DEV_DEVICE* device) {
  if (family_name == "velshar") {
    return new ASM2_ROUTE_INFO(die);
  }
  return new ASM2_ROUTE_INFO2(die, device);
}

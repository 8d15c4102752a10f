/*
 * Connects the Tcl package to design projects: an accessor makes a HOST_PROJECT for each project
 * name and hands the newest one to assembly and to the network dump. Providing the package
 * registers the parts first, then installs the accessor if there is none, and initialises the
 * package last.
 */
#include "host_package.h"

#include <deque>
#include <iostream>

#include "asm2_iscripting0.h"
#include "asm2_tcl_package.h"
#include "atcl_sys.h"
#include "host_parts.h"
#include "host_project.h"
#include "msg_check.h"

namespace {

class HOST_ACCESSOR final : public CVASM_ACCESSOR_PROXY {
 public:
  bool initiate_project(const char* name) override {
    // Growing a deque at its end leaves the earlier projects where they are, which a type that can
    // be neither copied nor moved needs.
    m_projects.emplace_back(name);
    return true;
  }

  int assemble_project() override { return asm2_get_iscripting0()->open_project(project()); }

  void dump_re_network(const std::vector<std::string>& /*values*/) override {
    const CVGL::FOREST<int, int>& forest = *project().get_routing_forest();
    for (int node = 0; node < std::ssize(forest); ++node) {
      std::cout << "node " << node << ": element " << forest.get_value(node);
      if (const int parent = forest.get_parent(node); parent != CVGL::FOREST<int, int>::NONE) {
        std::cout << ", driven by node " << parent;
      }
      std::cout << '\n';
    }
  }

  bool load_devices() override {
    host_register_parts();
    return true;
  }

 private:
  HOST_PROJECT& project() {
    msg_require(!m_projects.empty(),
                "No design has been read. Run open_project_data first, with a design given by "
                "corvane_asm --project.");
    return m_projects.back();
  }

  // The earlier ones stay, since their images may still be open.
  std::deque<HOST_PROJECT> m_projects;
};

}  // namespace

void host_provide_package(Tcl_Interp* interpreter) {
  host_register_parts();
  // A later call finds the accessor in place and keeps it, along with its projects.
  if (set_and_get_asm2_cvasm_accessor(nullptr, false) == nullptr) {
    set_and_get_asm2_cvasm_accessor(std::make_unique<HOST_ACCESSOR>().release(), true);
  }
  atcl_set_interpreter(interpreter);
  Asm2_Init(interpreter);
}

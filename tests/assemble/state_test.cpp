// The scripting state's road from a project to a SOF, and what its failures leave behind.

#include "asm2_cvasm_accessor.h"
#include "asm2_iscripting0.h"
#include "assembly_fixture.h"
#include "fio_sys.h"
#include "tiny_device.h"

namespace {

std::string read_text(const std::string& path) { return "Failed to open input file \"" + path + "\" for reading."; }

std::string write_text(const std::string& path) {
  return "Failed to write in file \"" + path + "\" check for required permissions and enough working space.";
}

class State : public ::testing::Test {
 protected:
  ~State() override { m_state.cleanup(); }

  // The handle that the next image gets, which tells how many the state holds.
  int next_handle() {
    const int handle = m_state.open_part("tiny_part");
    m_state.close_handle(handle);
    return handle;
  }

  SCOPED_DEVICES m_devices{{tiny_device()}};
  TEMP_FOLDER m_folder;
  ASM2_ISCRIPTING0& m_state = *asm2_get_iscripting0();
};

TEST_F(State, AFailedAssemblyWritesNoSofAndLeavesNoHandle) {
  // "pull" and "force" drive the bit of "keep" strongly to opposite values.
  const std::string design = core_design_text(instance_text("lut0", "lut", {"pull=ZERO", "force=ONE"}));
  const std::string sof = m_folder.path("out.sof");
  HOST_PROJECT project(m_folder.write("top.design", design), sof);

  EXPECT_INPUT_ERROR(m_state.open_project(project), "Bit keep_0(6)");
  EXPECT_FALSE(FIO_FILE_SYSTEM::exists(FIO_PATH(sof)));
  EXPECT_EQ(next_handle(), 0);
}

TEST_F(State, ASofWhosePartCannotBeReadOpensNothing) {
  EXPECT_EQ(next_handle(), 0);
  for (const std::string& content : {std::string(), std::string("garbage")}) {
    const std::string path = m_folder.write("bad.sof", content);
    EXPECT_INPUT_ERROR(m_state.open_sof(path.c_str()), read_text(path));
    EXPECT_INPUT_ERROR(m_state.get_pofid(path.c_str()), read_text(path));
  }
  const std::string missing = m_folder.path("missing.sof");
  EXPECT_INPUT_ERROR(m_state.open_sof(missing.c_str()), read_text(missing));
  EXPECT_EQ(next_handle(), 1);
}

TEST_F(State, AFailedWriteThrowsAndTheImageStaysOpen) {
  const int handle = m_state.open_part("tiny_part");
  const std::string path = m_folder.path("no/such/folder/out.sof");
  EXPECT_INPUT_ERROR(m_state.write_sof(handle, path.c_str()), write_text(path));
  EXPECT_EQ(m_state.get_part_name(handle), "tiny_part");

  const std::string good = m_folder.path("out.sof");
  m_state.write_sof(handle, good.c_str());
  EXPECT_EQ(m_state.get_part_name(m_state.open_sof(good.c_str())), "tiny_part");
}

TEST_F(State, OnlyAnImageOfAProjectCanBeAssembled) {
  const int handle = m_state.open_part("tiny_part");
  EXPECT_INPUT_ERROR(m_state.device_assemble(handle), "project != NULL");
  m_state.close_handle(handle);
  EXPECT_INPUT_ERROR(m_state.device_assemble(handle), "device != NULL");
  EXPECT_THROW(m_state.device_assemble(handle + 1), std::out_of_range);
}

class COUNTED_ACCESSOR final : public CVASM_ACCESSOR_PROXY {
 public:
  explicit COUNTED_ACCESSOR(int& deleted) : m_deleted(deleted) {}
  ~COUNTED_ACCESSOR() override { ++m_deleted; }

  bool initiate_project(const char* /*name*/) override { return true; }
  int assemble_project() override { return 0; }
  void dump_re_network(const std::vector<std::string>& /*values*/) override {}
  bool load_devices() override { return true; }

 private:
  int& m_deleted;
};

TEST(Accessor, InstallingTheInstalledOneChangesNothing) {
  int deleted = 0;
  auto* first = new COUNTED_ACCESSOR(deleted);
  EXPECT_EQ(set_and_get_asm2_cvasm_accessor(first, true), first);
  EXPECT_EQ(set_and_get_asm2_cvasm_accessor(first, true), first);
  EXPECT_EQ(deleted, 0);
  EXPECT_TRUE(asm2_get_iscripting0()->load_devices());

  auto* second = new COUNTED_ACCESSOR(deleted);
  EXPECT_EQ(set_and_get_asm2_cvasm_accessor(second, true), second);
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(set_and_get_asm2_cvasm_accessor(first, false), second);
  EXPECT_EQ(set_and_get_asm2_cvasm_accessor(nullptr, true), nullptr);
  EXPECT_EQ(deleted, 2);
}

}  // namespace

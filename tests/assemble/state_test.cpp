// The scripting state's road from a project to a SOF, and what its failures leave behind.

#include <sstream>

#include "asm2_cvasm_accessor.h"
#include "asm2_idevice.h"
#include "asm2_iscripting0.h"
#include "assembly_fixture.h"
#include "fio_sys.h"
#include "pof_sys.h"
#include "scripting/asm2_istate.h"
#include "test_crc.h"
#include "tiny_device.h"

namespace {

std::string read_text(const std::string& path) { return "Failed to open input file \"" + path + "\" for reading."; }

std::string write_text(const std::string& path) {
  return "Failed to write in file \"" + path + "\" check for required permissions and enough working space.";
}

constexpr const char* STREAM = "<stream>";

// Takes so many bytes, and then fails as a full disk does.
class FULL_BUFFER final : public std::streambuf {
 public:
  explicit FULL_BUFFER(int room) : m_room(room) {}

 private:
  int_type overflow(int_type character) override { return m_room-- > 0 ? character : traits_type::eof(); }

  int m_room;
};

class State : public ::testing::Test {
 protected:
  ~State() override { m_state.cleanup(); }

  // The handle that the next image gets, which tells how many the state holds.
  int next_handle() {
    const int handle = m_state.open_part("tiny_part");
    m_state.close_handle(handle);
    return handle;
  }

  // What the image's checksum must be: the CRC-32 of all its section bytes, in order, as they are now.
  std::uint32_t checksum_by_rule(int handle) {
    const POF_ISECTORS& sectors = *static_cast<ASM2_ISTATE&>(m_state).get_device(handle)->get_sectors();
    std::vector<std::uint8_t> bytes;
    for (int sector = 0; sector < sectors.get_n_sectors(); ++sector) {
      for (int section = 0; section < sectors.get_sector(sector).get_n_sections(); ++section) {
        const std::span<const std::uint8_t> data = sectors.get_sector(sector).get_section_by_index(section).bytes();
        bytes.insert(bytes.end(), data.begin(), data.end());
      }
    }
    return test_crc32_of(bytes);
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
  // What can be told before the write is said first, in the hosts' words.
  EXPECT_INPUT_ERROR(
      m_state.write_sof(handle, path.c_str()),
      "The folder " + m_folder.path("no/such/folder") + " of the output " + path + " does not exist; create it first");
  EXPECT_INPUT_ERROR(m_state.write_sof(handle, ""), "The path of the output is empty");
  EXPECT_INPUT_ERROR(m_state.write_sof(handle, m_folder.path().c_str()),
                     "The output " + m_folder.path() + " is a folder");
  EXPECT_EQ(m_state.get_part_name(handle), "tiny_part");

  const std::string good = m_folder.path("out.sof");
  m_state.write_sof(handle, good.c_str());
  EXPECT_EQ(m_state.get_part_name(m_state.open_sof(good.c_str())), "tiny_part");
}

TEST_F(State, AStreamCarriesAnImageWithItsChecksum) {
  ASSERT_EQ(test_crc32_of({'1', '2', '3', '4', '5', '6', '7', '8', '9'}), 0xCBF43926);
  const int handle = m_state.open_part("tiny_part");
  ASSERT_TRUE(m_state.set_attribute(handle, "lut0", "mask", "1011"));
  ASSERT_TRUE(m_state.set_attribute(handle, "core_0_1_lut1", "mux/select", "LEFT"));
  const std::uint32_t checksum = m_state.get_checksum(handle);
  EXPECT_EQ(checksum, checksum_by_rule(handle));
  std::stringstream sof;
  EXPECT_TRUE(m_state.write_sof(handle, sof));

  const SCOPED_SETTING legacy("asm2_pof", "on");
  const int copy = m_state.open_sof(sof);
  EXPECT_EQ(copy, handle + 1);
  EXPECT_EQ(m_state.get_part_name(copy), "tiny_part");
  EXPECT_EQ(m_state.get_attribute(copy, "lut0", "mask"), "1011");
  EXPECT_EQ(m_state.get_attribute(copy, "core_0_1_lut1", "mux/select"), "LEFT");
  EXPECT_EQ(m_state.get_attribute(copy, "lut1", "mux/select"), "OFF");
  EXPECT_EQ(m_state.get_checksum(copy), checksum);

  // The checksum is of the bytes as they are when it is asked.
  ASSERT_TRUE(m_state.set_attribute(copy, "lut0", "mask", "1111"));
  EXPECT_EQ(m_state.get_checksum(copy), checksum_by_rule(copy));
  EXPECT_NE(m_state.get_checksum(copy), checksum);
  EXPECT_EQ(m_state.get_checksum(handle), checksum);
}

TEST_F(State, AStreamIsReadOnlyByTheLegacyReaderAndOnlyWhenWhole) {
  std::stringstream sof;
  ASSERT_TRUE(m_state.write_sof(m_state.open_part("tiny_part"), sof));
  const std::string whole = sof.str();

  // Without that reader the stream has no part name, which no part has.
  std::istringstream plain(whole);
  EXPECT_INPUT_ERROR(m_state.open_sof(plain), "Incompatible parts tiny_part and ");
  m_state.cleanup();
  plain.seekg(0);
  EXPECT_INPUT_ERROR(m_state.open_sof(plain), "Unknown part_name: \n");

  const SCOPED_SETTING legacy("asm2_pof", "on");
  std::string altered = whole;
  altered[altered.size() / 2] ^= 0x10;
  for (const std::string& content : {whole.substr(0, whole.size() / 2), altered, std::string("garbage")}) {
    std::istringstream in(content);
    EXPECT_INPUT_ERROR(m_state.open_sof(in), read_text(STREAM));
  }
  EXPECT_EQ(next_handle(), 0);
}

TEST_F(State, AFailedWriteToAStreamThrowsAndTheImageStaysOpen) {
  const int handle = m_state.open_part("tiny_part");
  ASSERT_TRUE(m_state.set_attribute(handle, "lut0", "mask", "1011"));
  std::ostringstream sof;
  ASSERT_TRUE(m_state.write_sof(handle, sof));
  const int size = static_cast<int>(sof.str().size());
  for (const int room : {0, size / 2, size - 1}) {
    FULL_BUFFER full(room);
    std::ostream out(&full);
    EXPECT_INPUT_ERROR(m_state.write_sof(handle, out), write_text(STREAM)) << room;
  }
  FULL_BUFFER enough(size);
  std::ostream out(&enough);
  EXPECT_TRUE(m_state.write_sof(handle, out));
  EXPECT_EQ(m_state.get_attribute(handle, "lut0", "mask"), "1011");

  m_state.close_handle(handle);
  EXPECT_INPUT_ERROR(m_state.write_sof(handle, sof), "device != NULL");
  EXPECT_INPUT_ERROR(m_state.get_checksum(handle), "device != NULL");
  EXPECT_INPUT_ERROR(m_state.get_checksum(handle + 1), "There is no handle 1; none is open");
}

TEST_F(State, OnlyAnImageOfAProjectCanBeAssembled) {
  const int handle = m_state.open_part("tiny_part");
  EXPECT_INPUT_ERROR(m_state.device_assemble(handle), "project != NULL");
  m_state.close_handle(handle);
  EXPECT_INPUT_ERROR(m_state.device_assemble(handle), "device != NULL");
  EXPECT_INPUT_ERROR(m_state.device_assemble(handle + 1), "There is no handle 1; none is open");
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

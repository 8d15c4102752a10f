// Assembles a design that a test gives as text:
//
//   SCOPED_DEVICES devices({sample_orvik()});
//   TEST_ASSEMBLY assembly(R"(part: "..." sector { name: "CORE_0_0" instance { ... } })");
//   assembly.assemble();
//   EXPECT_EQ(assembly.bits(SAMPLE_KIND::CRAM, 0, 4), "01x1");
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "asm2_idevice.h"
#include "asm2_iinstance.h"
#include "asm2_itype_device.h"
#include "host_project.h"
#include "put_sys.h"
#include "scoped_devices.h"

// Has the BCM step run on that many threads.
class SCOPED_THREADS : NOT_COPYABLE {
 public:
  explicit SCOPED_THREADS(int count) { PUT_PROCESSOR_MANAGER::set_max_threads(count); }
  ~SCOPED_THREADS() { PUT_PROCESSOR_MANAGER::set_max_threads(0); }
};

// A project with an instance and an image of its own, apart from the scripting state.
class TEST_ASSEMBLY {
 public:
  // Throws what loading the design or making its image throws. The project names the SOF "out.sof" in the folder.
  // With the names as given, the design may name what the device lacks, as a fitter's host could hand it over.
  explicit TEST_ASSEMBLY(std::string_view design, DBCM_DESIGN::NAMES names = DBCM_DESIGN::NAMES::CHECKED);

  // Assembles into the image, and throws the input error that a step ends in. It writes no SOF.
  void assemble();

  // Replaces the image by an empty one.
  void start_new_image();

  // That of the design file, where the files that it names belong.
  const TEMP_FOLDER& folder() const { return m_folder; }

  HOST_PROJECT& project() { return m_project; }
  ASM2_IINSTANCE& instance() { return *m_instance; }
  ASM2_IDEVICE& image() { return *m_image; }
  ASMM_IDEVICE& device() { return m_image->get_asmm_idevice(*m_instance->get_asmm_iinstance()); }

  // The symbol of a name that the device's database has, or 0.
  ASMMDB_SYMBOL symbol(std::string_view name);

  // `count` bits of a section from a linear offset on: "0", "1", or "x" where nothing was written.
  std::string bits(SAMPLE_KIND kind, std::uint32_t first, std::uint32_t count, std::string_view sector = "CORE_0_0");

 private:
  TEMP_FOLDER m_folder;
  HOST_PROJECT m_project;
  std::unique_ptr<ASM2_ITYPE_DEVICE> m_type;
  std::unique_ptr<ASMM_IEXTERNALS::IATTRIBUTES_TO_BITS> m_converter;
  std::unique_ptr<ASM2_IINSTANCE> m_instance;
  std::unique_ptr<ASM2_IDEVICE> m_image;
};

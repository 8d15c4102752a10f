#include "scripting/asm2_state.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include <unistd.h>

#include "asm2_iproject.h"
#include "dev_sys.h"
#include "device/asm2_format_files.h"
#include "device/asm2_type_device_settings.h"
#include "fio_sys.h"
#include "gen_names.h"
#include "pof_io.h"
#include "support/asm2_module.h"
#include "support/asm2_msgs.h"

ASM2_MODULE("asm2_state");

namespace {

constexpr const char* STREAM_NAME = "<stream>";

bool writes_empty_sof() { return ASM2_WRITE_EMPTY_SOF.is_on(); }

bool uses_legacy_reader() { return writes_empty_sof() || ASM2_POF.is_on(); }

// What ends a message about a handle: "; open handles: 0, 2", or "; none is open".
std::string open_handles(const std::vector<std::unique_ptr<ASM2_IDEVICE>>& devices) {
  std::string list;
  for (std::size_t handle = 0; handle < devices.size(); ++handle) {
    if (devices[handle] != nullptr) {
      list += (list.empty() ? "" : ", ") + std::to_string(handle);
    }
  }
  return list.empty() ? "; none is open" : "; open handles: " + list;
}

// Turns the failure value of a guarded call back into its error.
// A SOF that cannot be read is told as the message is printed when it is posted: with its number, and the path shown
// whole with its control bytes escaped.
std::string checked_part_name(const POF_RESULT& result, const std::string& part, const std::string& file) {
  if (!result || part.empty()) {
    throw asm2_read_failure(file, result.reason());
  }
  return part;
}

// A file that cannot be opened is told in the words of the hosts. It is asked without opening it, as a FIFO whose
// reader opens and closes it would lose its writer.
void require_readable(const std::string& path) {
  if (access(path.c_str(), R_OK) != 0) {
    const int reason = errno;
    throw asm2_read_failure(path, fio_cannot_open(path, reason));
  }
}

bool is_regular_file(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::is_regular_file(path, ignored);
}

// The whole SOF, read once, so that a pipe (as `<(zcat top.sof.gz)` gives) reads as well as a file.
POF_CONTAINER_INPUT read_whole(const std::string& path) {
  require_readable(path);
  return asm2_read_container(path, POF_FILE_KIND::SOF);
}

// What follows the fixed text for a part whose device has no database: the catalogue may list a part that nothing is
// assembled for, as the design loader says too.
std::string why_no_database(const std::string& part, const char* device) {
  const DEV_PART_ENUM known = dstr_get_dev_part_enum_by_string(part);
  if (known != DEV_PART_GENERIC && !DEV_PART_MANAGER().test_part_trait_of(known, DEV_PART_TRAIT_POF_SUPPORTED)) {
    return msg_text(": part %s is not supported: the catalogue lists it, but nothing can be assembled for it",
                    dstr_get_user_string(known));
  }
  return msg_text(": the devices folder has no database of device %s, which part %s is of", device,
                  gen_shown_name(part));
}

// The catalogue takes a part in any case, as a design names it.
bool is_same_part(const std::string& open_part, const std::string& part) {
  if (part == open_part) {
    return true;
  }
  const DEV_PART_ENUM known = dstr_get_dev_part_enum_by_string(part);
  return known != DEV_PART_GENERIC && known == dstr_get_dev_part_enum_by_string(open_part);
}

// Leaves the stream at its start.
std::string read_legacy_part_name(std::istream& in, const std::string& file) {
  POF_PROGRAMMING_OBJECT object;
  const std::unique_ptr<POF_IINPUT_TRANSPORT> transport(pof_get_transport_factory()->create_input_transport(in));
  const POF_RESULT result = pof_get_io_factory()->read(*transport, object);
  in.clear();
  in.seekg(0);
  return checked_part_name(result, object.part_name, file);
}

// Either generation's header, which names the part.
POF_PROGRAMMING_OBJECT read_header(const POF_CONTAINER_INPUT& file, const std::string& path) {
  POF_PROGRAMMING_OBJECT header;
  const POF_RESULT result = file.read_header(header);
  checked_part_name(result, header.part_name, path);
  return header;
}

// The first generation's reader takes only paths, and opens the file again: a pipe's bytes would be gone, and a FIFO
// would wait for a writer that does not come.
void require_readable_again(POF_FILE_KIND kind, const std::string& path) {
  if (kind >= POF_FILE_KIND::POF2_SOF && !is_regular_file(path)) {
    throw asm2_read_failure(path,
                            "It is a SOF of the first generation, which must be a regular file: copy what a "
                            "pipe gives to a file first.");
  }
}

// The bytes that `file` has taken go to the device, which reads them from memory if it can.
bool read_body(ASM2_IDEVICE& device, const POF_CONTAINER_INPUT& file, POF_FILE_KIND kind, const std::string& path) {
  require_readable_again(kind, path);
  return device.read_sof(file, path);
}

// Only the legacy reader takes streams. Without it the name is empty, which is no part's.
std::string read_part_name(std::istream& in) {
  return uses_legacy_reader() ? read_legacy_part_name(in, STREAM_NAME) : std::string();
}

}  // namespace

void asm2_fail_unknown(const char* text, std::string_view word, const std::vector<std::string>& names) {
  msg_fail("%s%s", msg_text(text, gen_shown_name(word)), gen_nearest_names(word, {names.begin(), names.end()}));
}

ASM2_STATE ASM2_STATE::s_instance;

ASM2_ISCRIPTING0* asm2_get_iscripting0() { return &ASM2_STATE::s_instance; }

CVASM_ACCESSOR_PROXY* set_and_get_asm2_cvasm_accessor(CVASM_ACCESSOR_PROXY* accessor, bool set) {
  static std::unique_ptr<CVASM_ACCESSOR_PROXY> s_instance;
  if (set && accessor != s_instance.get()) {
    s_instance.reset(accessor);
  }
  return s_instance.get();
}

CVASM_ACCESSOR_PROXY& asm2_get_accessor() {
  CVASM_ACCESSOR_PROXY* accessor = set_and_get_asm2_cvasm_accessor(nullptr, false);
  ASM2_ASSERT(accessor, "asm2_accessor != NULL");
  return *accessor;
}

ASM2_STATE::ASM2_STATE()
    : m_registry(asmmdb_get_type_factory_registry()), m_url_printer(vantor_create_iurl_printer(*this)) {}

ASM2_STATE::~ASM2_STATE() {
  m_url_printer.reset();
  cleanup();
}

bool ASM2_STATE::load_devices() { return asm2_get_accessor().load_devices(); }

int ASM2_STATE::assemble_project() { return asm2_get_accessor().assemble_project(); }

bool ASM2_STATE::initiate_project(const char* name) { return asm2_get_accessor().initiate_project(name); }

template <class BODY>
auto ASM2_STATE::all_or_nothing(BODY body) {
  const std::size_t num_parts = m_parts.size();
  const std::size_t num_handles = m_devices.size();
  try {
    return body();
  } catch (...) {
    m_devices.resize(num_handles);
    m_parts.resize(num_parts);
    throw;
  }
}

int ASM2_STATE::open_part(const char* part) {
  return all_or_nothing([&] { return create_device(part); });
}

int ASM2_STATE::open_sof(const char* path) {
  return all_or_nothing([&] {
    const POF_CONTAINER_INPUT file = read_whole(path);
    const POF_PROGRAMMING_OBJECT header = read_header(file, path);
    const int handle = create_device(header.part_name);
    msg_require_success(read_body(get_open_device(handle), file, header.kind, path));
    return handle;
  });
}

int ASM2_STATE::open_sof(std::istream& in) {
  return all_or_nothing([&] {
    const int handle = create_device(read_part_name(in));
    msg_require_success(get_open_device(handle).read_sof(in, STREAM_NAME));
    return handle;
  });
}

int ASM2_STATE::create_device(ASM2_IPROJECT& project) {
  return all_or_nothing([&] {
    const int handle = create_device(project.get_part_name());
    get_open_device(handle).set_project(project);
    return handle;
  });
}

bool ASM2_STATE::device_assemble(int handle) {
  ASM2_IDEVICE& device = get_open_device(handle);
  ASM2_IINSTANCE& instance = get_instance_of(device);
  ASM2_IPROJECT* project = device.get_project();
  msg_require(project, "project != NULL");
  device.mark_hssi_sectors();
  return instance.assemble_to_bits(*project, device);
}

void ASM2_STATE::write_sof(int handle, const char* path) {
  ASM2_IDEVICE& device = get_open_device(handle);
  // The write is the script's, and so is its failure: it goes back whole, numbered as the host prints it, and is
  // posted by nobody, so that a script that catches it goes on as if nothing had been printed.
  MSG_POST_HOLD hold;
  if (!device.write_sof(FIO_PATH(path))) {
    const std::string text = msg_last_error();
    if (const std::optional<MSG_RECORD> posted = hold.take_error(); posted && text.starts_with(posted->text)) {
      throw MSG_MESSAGE_ERROR({posted->type, posted->id, posted->option, 0, text});
    }
    throw MSG_USER_ERROR(text);
  }
}

void ASM2_STATE::write_image(int handle, const char* path) {
  msg_require_success(get_open_device(handle).write_sof(FIO_PATH(path)));
}

bool ASM2_STATE::write_sof(int handle, std::ostream& out) {
  msg_require_success(get_open_device(handle).write_sof(out));
  return true;
}

std::uint32_t ASM2_STATE::get_pofid(const char* path) {
  return all_or_nothing([&] {
    const POF_PROGRAMMING_OBJECT header = read_header(read_whole(path), path);
    require_readable_again(header.kind, path);
    create_compatible_instance_from_part(header.part_name);
    const std::unique_ptr<ASM2_IDEVICE> device(get_type_device()->create_idevice());
    return device->get_pofid(FIO_PATH(path));
  });
}

std::string ASM2_STATE::get_part_name(int handle) {
  return get_open_device(handle).get_asm2_itype_device().get_part_name();
}

std::string ASM2_STATE::get_device_name(int handle) {
  return get_open_device(handle).get_asm2_itype_device().get_device_name();
}

std::uint32_t ASM2_STATE::get_checksum(int handle) { return get_open_device(handle).get_checksum(); }

void ASM2_STATE::close_handle(int handle) {
  get_device(handle);
  m_devices[static_cast<std::size_t>(handle)].reset();
}

int ASM2_STATE::open_project(ASM2_IPROJECT& project) {
  return all_or_nothing([&] {
    const int handle = create_device(project);
    if (get_instance() != nullptr) {
      msg_require_success(device_assemble(handle));
    }
    if (const char* path = project.get_sof_file_path()) {
      write_image(handle, path);
    }
    return handle;
  });
}

bool ASM2_STATE::fprint(std::ostream& out, const char* path) { return m_url_printer->fprint(&out, path); }

void ASM2_STATE::cleanup() {
  m_devices.clear();  // first, as the images refer to their device types
  m_parts.clear();
  m_registry.cleanup();
}

ASM2_IINSTANCE* ASM2_STATE::get_instance() { return m_parts.empty() ? nullptr : m_parts.back().m_instance.get(); }

ASM2_ITYPE_DEVICE* ASM2_STATE::get_type_device() {
  return m_parts.empty() ? nullptr : m_parts.back().m_type_device.get();
}

void ASM2_STATE::fail_on_handle(std::string_view word) const {
  msg_fail("There is no handle %s%s", gen_shown_name(word), open_handles(m_devices));
}

ASM2_IDEVICE* ASM2_STATE::get_device(int handle) {
  if (handle < 0 || static_cast<std::size_t>(handle) >= m_devices.size()) {
    fail_on_handle(std::to_string(handle));
  }
  return m_devices[static_cast<std::size_t>(handle)].get();
}

void ASM2_STATE::create_compatible_instance_from_part(const std::string& part) {
  if (get_instance() != nullptr) {
    const std::string& open_part = get_type_device()->get_part_name();
    if (!is_same_part(open_part, part)) {
      msg_fail("Incompatible parts %s and %s%s", gen_shown_name(open_part), gen_shown_name(part),
               gen_nearest_names(part, {open_part}));
    }
    return;
  }
  const char* device = m_registry.get_device_name(part);
  msg_require(device,
              "Unknown part_name: %s\nUse:\n   corvane_asm --run print /parts\nto print known devices and part names\n",
              gen_shown_name(part));

  const MSG_CALL_SCOPE scope;  // the factories throw their errors instead of answering null
  PART opened;
  if (writes_empty_sof()) {
    std::cout << "WARNING: part " << part << " is not built in assembler database, empty device is created\n";
  } else {
    const ASMMDB_ITYPE_FACTORY* factory = m_registry.get_type_factory(device);
    msg_require(factory, "Unknown device_name = %s%s", device, why_no_database(part, device));
    opened.m_bcm2bits = create_bcm2bits(*factory, device);
    opened.m_instance.reset(vantor_create_iinstance_deprecated(*factory, *opened.m_bcm2bits));
  }
  opened.m_type_device.reset(vantor_create_itype_device(true, part.c_str()));
  ASM2_ASSERT(opened.m_type_device, "m_type_device != NULL");
  m_parts.push_back(std::move(opened));
}

std::unique_ptr<ASMM_IEXTERNALS::IATTRIBUTES_TO_BITS> ASM2_STATE::create_bcm2bits(const ASMMDB_ITYPE_FACTORY& factory,
                                                                                  const std::string& device) const {
  const ASMMDB_SYMBOL family = factory.get_family(device);
  ASM2_ASSERT(family.is_not_null(), "Unknown family");
  return std::unique_ptr<ASMM_IEXTERNALS::IATTRIBUTES_TO_BITS>(
      m_registry.has_builtin_converter() ? vantor_create_bcm2bits() : vantor_create_bcm2bits(family.str(), device));
}

int ASM2_STATE::create_device(const std::string& part) {
  create_compatible_instance_from_part(part);
  m_devices.push_back(std::unique_ptr<ASM2_IDEVICE>(get_type_device()->create_idevice()));
  return static_cast<int>(m_devices.size()) - 1;
}

ASM2_IDEVICE& ASM2_STATE::get_open_device(int handle) {
  ASM2_IDEVICE* device = get_device(handle);
  // The fixed text comes first; what follows says what a script's author needs to know.
  msg_require(device, "device != NULL: handle %d is closed%s", handle, open_handles(m_devices));
  return *device;
}

ASM2_IINSTANCE& ASM2_STATE::get_instance_of(const ASM2_IDEVICE& device) {
  // An image that was made without an instance may be of another part than the one that is open now.
  ASM2_IINSTANCE* instance = get_instance();
  msg_require(instance != nullptr && &device.get_asm2_itype_device() == get_type_device(),
              "asm2 instance not available");
  return *instance;
}

#include "acr/asm2_acr_xml_parser.h"

#include <algorithm>
#include <array>
#include <climits>
#include <memory>
#include <string_view>

#include "fio_sys.h"
#include "gen_string.h"
#include "support/asm2_module.h"
#include "xml_sys.h"

ASM2_MODULE("asm2_acr_xml_parser");

namespace {

constexpr char FILE_FORMAT_ERROR[] = "File format error: %s -- Error Count: %d";

constexpr std::uint32_t BITS_PER_DIGIT = 4;
constexpr std::uint32_t BITS_PER_WORD = 32;
constexpr std::uint32_t MAX_REGISTER_BITS = 1U << 20;

// The little-endian bytes of a hexadecimal number, as many as `bits` take.
std::string register_bytes(std::string_view digits, std::uint32_t bits) {
  msg_require(bits / BITS_PER_DIGIT >= digits.size(),
              "ASM2_ACR_XML_CONTENT_HANDLER::s_register_size / 4 >= "
              "ASM2_ACR_XML_CONTENT_HANDLER::s_register_value.size()");
  msg_require(bits % BITS_PER_WORD == 0, "ASM2_ACR_XML_CONTENT_HANDLER::s_register_size % 32 == 0");

  std::string bytes;
  while (!digits.empty()) {
    const std::size_t count = std::min<std::size_t>(digits.size(), 2);
    const std::uint32_t byte = gen_local_strtouint(std::string(digits.substr(digits.size() - count)).c_str(), 16);
    msg_require(byte <= UCHAR_MAX, "byte <= UCHAR_MAX");
    bytes.push_back(static_cast<char>(byte));
    digits.remove_suffix(count);
  }
  bytes.resize(bits / CHAR_BIT);
  return bytes;
}

// Holds what the handlers have learnt about the register at hand.
class ASM2_ACR_XML_CONTENT_HANDLER : public XML_CONTENT_HANDLER {
 public:
  // While one lives, the handlers fill a list from a file. They start afresh, whatever the last file left behind.
  class FILE_SCOPE {
   public:
    FILE_SCOPE(const std::string& path, std::vector<ASM2_ACR_REGISTER>& registers) {
      s_path = &path;
      s_register_list = &registers;
      reset_register();
    }
    ~FILE_SCOPE() {
      s_path = nullptr;
      s_register_list = nullptr;
    }
    FILE_SCOPE(const FILE_SCOPE&) = delete;
    FILE_SCOPE& operator=(const FILE_SCOPE&) = delete;
  };

  using XML_CONTENT_HANDLER::XML_CONTENT_HANDLER;

 protected:
  static void finish_register() {
    if (s_is_register_configurable) {
      msg_require(s_register_size <= MAX_REGISTER_BITS, FILE_FORMAT_ERROR, *s_path, 1);
      s_current_register.m_value = register_bytes(s_register_value, s_register_size);
      s_register_list->push_back(std::move(s_current_register));
    }
    reset_register();
  }

  static inline ASM2_ACR_REGISTER s_current_register;
  static inline std::string s_register_value;
  static inline std::uint32_t s_register_size = 0;
  static inline bool s_is_register = false;
  static inline bool s_is_register_configurable = false;

 private:
  static void reset_register() {
    s_current_register = {};
    s_register_value.clear();
    s_register_size = 0;
    s_is_register = false;
    s_is_register_configurable = false;
  }

  static inline const std::string* s_path = nullptr;
  static inline std::vector<ASM2_ACR_REGISTER>* s_register_list = nullptr;
};

// The handler of the element HANDLER::NAME, at whose end it calls `HANDLER::finish` and steps back. The end of any
// other element means nothing to it.
template <class HANDLER>
class ELEMENT_HANDLER : public ASM2_ACR_XML_CONTENT_HANDLER {
 public:
  using ASM2_ACR_XML_CONTENT_HANDLER::ASM2_ACR_XML_CONTENT_HANDLER;

  static std::unique_ptr<XML_CONTENT_HANDLER> create(XML_CONTENT_HANDLER* parent) {
    return std::make_unique<HANDLER>(parent);
  }

  void end_element(const XMLCh* name) final {
    if (xml_is_named(name, HANDLER::NAME)) {
      static_cast<HANDLER*>(this)->finish();
      pop();
    }
  }
};

template <class... HANDLERS>
constexpr std::array ELEMENTS{XML_CONTENT_HANDLER::ELEMENT{HANDLERS::NAME, &HANDLERS::create}...};

// Collects all text of a register's setting, that of nested elements too, and hands it to `HANDLER::store` untrimmed.
template <class HANDLER>
class SETTING_HANDLER : public ELEMENT_HANDLER<HANDLER> {
 public:
  using ELEMENT_HANDLER<HANDLER>::ELEMENT_HANDLER;

  void add_text(std::string_view text) final { m_text += text; }

  void finish() {
    if (this->s_is_register) {
      HANDLER::store(m_text);
    }
  }

 private:
  std::string m_text;
};

class ASM2_ACR_XML_ABSOLUTE_ADDRESS_HANDLER final : public SETTING_HANDLER<ASM2_ACR_XML_ABSOLUTE_ADDRESS_HANDLER> {
 public:
  static constexpr XMLCh NAME[] = u"absolute_address";
  using SETTING_HANDLER::SETTING_HANDLER;

  static void store(const std::string& text) { s_current_register.m_address = gen_local_strtoQWORD(text.c_str(), 16); }
};

class ASM2_ACR_XML_VALUE_HANDLER final : public SETTING_HANDLER<ASM2_ACR_XML_VALUE_HANDLER> {
 public:
  static constexpr XMLCh NAME[] = u"value";
  using SETTING_HANDLER::SETTING_HANDLER;

  static void store(const std::string& text) {
    constexpr std::string_view PREFIX = "0x";
    s_register_value = stl_tolower(text);
    if (s_register_value.starts_with(PREFIX)) {
      s_register_value.erase(0, PREFIX.size());
    }
  }
};

class ASM2_ACR_XML_SIZE_HANDLER final : public SETTING_HANDLER<ASM2_ACR_XML_SIZE_HANDLER> {
 public:
  static constexpr XMLCh NAME[] = u"size";
  using SETTING_HANDLER::SETTING_HANDLER;

  static void store(const std::string& text) { s_register_size = gen_local_strtouint(text.c_str(), 10); }
};

class ASM2_ACR_XML_CONFIGURABLE_HANDLER final : public ELEMENT_HANDLER<ASM2_ACR_XML_CONFIGURABLE_HANDLER> {
 public:
  static constexpr XMLCh NAME[] = u"configurable";
  using ELEMENT_HANDLER::ELEMENT_HANDLER;

  // Outside a register, this marks the file's next one.
  void finish() { s_is_register_configurable = true; }
};

class ASM2_ACR_XML_TAGS_HANDLER final : public ELEMENT_HANDLER<ASM2_ACR_XML_TAGS_HANDLER> {
 public:
  static constexpr XMLCh NAME[] = u"tags";
  using ELEMENT_HANDLER::ELEMENT_HANDLER;

  void start_element(const XMLCh* name, const xercesc::Attributes& attributes) override {
    push(ELEMENTS<ASM2_ACR_XML_CONFIGURABLE_HANDLER>, name, attributes);
  }

  void finish() {}
};

class ASM2_ACR_XML_REGISTER_HANDLER final : public ELEMENT_HANDLER<ASM2_ACR_XML_REGISTER_HANDLER> {
 public:
  static constexpr XMLCh NAME[] = u"register";
  using ELEMENT_HANDLER::ELEMENT_HANDLER;

  void start_element(const XMLCh* name, const xercesc::Attributes& attributes) override {
    if (xml_is_named(name, NAME)) {
      s_is_register = true;
      return;
    }
    push(ELEMENTS<ASM2_ACR_XML_ABSOLUTE_ADDRESS_HANDLER, ASM2_ACR_XML_VALUE_HANDLER, ASM2_ACR_XML_TAGS_HANDLER,
                  ASM2_ACR_XML_SIZE_HANDLER>,
         name, attributes);
  }

  void finish() { finish_register(); }
};

constexpr std::array ROOT_ELEMENTS =
    ELEMENTS<ASM2_ACR_XML_REGISTER_HANDLER, ASM2_ACR_XML_ABSOLUTE_ADDRESS_HANDLER, ASM2_ACR_XML_VALUE_HANDLER,
             ASM2_ACR_XML_TAGS_HANDLER, ASM2_ACR_XML_CONFIGURABLE_HANDLER, ASM2_ACR_XML_SIZE_HANDLER>;

}  // namespace

void asm2_create_register_setting_list_from_xml(const std::string& path, std::vector<ASM2_ACR_REGISTER>& registers) {
  if (!FIO_FILE_SYSTEM::exists(path)) {
    msg_vdebug(MSG_D_MED, "Skip ACR XML parse. File not found: %s", path.c_str());
    return;
  }
  const ASM2_ACR_XML_CONTENT_HANDLER::FILE_SCOPE scope(path, registers);
  XML_DEFAULT_ROOT_HANDLER root(ROOT_ELEMENTS);
  const int errors = xml_parse(root, path);
  msg_require(errors == 0, FILE_FORMAT_ERROR, path, errors);
}

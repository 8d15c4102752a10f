#include "acr/asm2_acr_xml_parser.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <climits>
#include <memory>
#include <set>
#include <span>
#include <string_view>

#include "fio_sys.h"
#include "gen_names.h"
#include "gen_string.h"
#include "support/asm2_module.h"
#include "support/asm2_msgs.h"
#include "xml_sys.h"

ASM2_MODULE("asm2_acr_xml_parser");

namespace {

constexpr char FILE_FORMAT_ERROR[] = "File format error: %s -- Error Count: %d";

constexpr std::uint32_t BITS_PER_DIGIT = 4;
constexpr std::uint32_t BITS_PER_WORD = 32;
constexpr std::uint32_t MAX_REGISTER_BITS = 1U << 20;
constexpr int HEXADECIMAL = 16;
constexpr int DECIMAL = 10;

// The little-endian bytes of a hexadecimal number, as many as `bits` take.
std::string register_bytes(std::string_view digits, std::uint32_t bits) {
  // Each check says in words what is wrong, and then gives its fixed text.
  if (bits / BITS_PER_DIGIT < digits.size()) {
    msg_fail(
        "%s: ASM2_ACR_XML_CONTENT_HANDLER::s_register_size / 4 >= "
        "ASM2_ACR_XML_CONTENT_HANDLER::s_register_value.size()",
        bits == 0 ? msg_text("its size is 0 bits, which holds no value")
                  : msg_text("its value has %u hexadecimal digits, more than the %u that its %u bits hold",
                             digits.size(), bits / BITS_PER_DIGIT, bits));
  }
  msg_require(bits % BITS_PER_WORD == 0,
              "its size of %u bits is no whole number of 32-bit words: "
              "ASM2_ACR_XML_CONTENT_HANDLER::s_register_size %% 32 == 0",
              bits);

  std::string bytes;
  while (!digits.empty()) {
    const std::size_t count = std::min<std::size_t>(digits.size(), 2);
    const std::uint32_t byte =
        gen_local_strtouint(std::string(digits.substr(digits.size() - count)).c_str(), HEXADECIMAL);
    msg_require(byte <= UCHAR_MAX, "byte <= UCHAR_MAX");
    bytes.push_back(static_cast<char>(byte));
    digits.remove_suffix(count);
  }
  bytes.resize(bits / CHAR_BIT);
  return bytes;
}

// A register's setting as the file gave it: its text, untrimmed, and where its element began.
struct ASM2_ACR_SETTING {
  const char* m_name;
  std::string m_text;
  std::string m_place;
  bool m_is_given = false;

  // The text without the blanks that a file may set around it, and without a leading "0x" in any case where `prefix`.
  std::string_view digits(bool prefix) const {
    constexpr std::string_view BLANKS = " \t\r\n";
    std::string_view text = m_text;
    text.remove_prefix(std::min(text.size(), text.find_first_not_of(BLANKS)));
    text.remove_suffix(text.size() - std::min(text.size(), text.find_last_not_of(BLANKS) + 1));
    if (prefix && text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
      text.remove_prefix(2);
    }
    return text;
  }

  // The whole text read in `base`. An input error when it is no number of that base, or does not fit.
  template <class NUMBER>
  NUMBER number(int base) const {
    const std::string_view text = digits(base == HEXADECIMAL);
    NUMBER number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number, base);
    msg_require(!text.empty() && error == std::errc() && end == text.data() + text.size(),
                "%s: %s \"%s\" is no %s number of %u bits", m_place, m_name, gen_shown_name(m_text),
                base == HEXADECIMAL ? "hexadecimal" : "decimal", sizeof(NUMBER) * CHAR_BIT);
    return number;
  }
};

// Holds what the handlers have learnt about the register at hand.
class ASM2_ACR_XML_CONTENT_HANDLER : public XML_CONTENT_HANDLER {
 public:
  // While one lives, the handlers fill a list from a file. They start afresh, whatever the last file left behind.
  class FILE_SCOPE {
   public:
    FILE_SCOPE(const std::string& path, std::vector<ASM2_ACR_REGISTER>& registers) {
      s_path = &path;
      s_register_list = &registers;
      s_warned_names.clear();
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
  // "file:line:column" of the parser.
  std::string here() const { return locate(*s_path); }

  // Other tools' files may hold elements of their own, so an unknown element is taken in silence, unless its name is a
  // likely slip for one of `known`: that gets one warning in a file.
  void warn_if_slip(const XMLCh* name, std::span<const ELEMENT> known, const char* holder) const {
    const std::string text = xml_to_utf8(name);
    for (const ELEMENT& element : known) {
      const std::string known_name = xml_to_utf8(element.m_name);
      if (gen_is_near_name(text, known_name) && s_warned_names.insert(stl_tolower(text)).second) {
        asm2_post(MSG_ASM2::W::WITHOUT_ID(msg_text("%s: %s is no element of %s and is ignored; near it is %s", here(),
                                                   gen_shown_name(text), holder, known_name)));
        return;
      }
    }
  }

  static void finish_register() {
    if (s_is_register_configurable) {
      s_register_list->push_back(configured_register());
    }
    reset_register();
  }

  static inline ASM2_ACR_SETTING s_register_address{"absolute_address"};
  static inline ASM2_ACR_SETTING s_register_value{"value"};
  static inline ASM2_ACR_SETTING s_register_size{"size"};
  static inline std::string s_register_place;
  static inline bool s_is_register = false;
  static inline bool s_is_register_configurable = false;

 private:
  // A missing setting or one that is no number would write the register elsewhere or with other bits, so each is
  // refused.
  static ASM2_ACR_REGISTER configured_register() {
    for (const ASM2_ACR_SETTING* setting : {&s_register_address, &s_register_size, &s_register_value}) {
      msg_require(setting->m_is_given, "%s: a configurable register has no %s", s_register_place, setting->m_name);
    }
    const auto address = s_register_address.number<std::uint64_t>(HEXADECIMAL);
    const auto size = s_register_size.number<std::uint32_t>(DECIMAL);
    const std::string digits = stl_tolower(s_register_value.digits(true));
    // An empty value, given but without digits, fills the register with zeros; only one that is left out is refused.
    msg_require(std::ranges::all_of(digits, [](char digit) { return std::isxdigit(digit) != 0; }),
                "%s: value \"%s\" is no hexadecimal number", s_register_value.m_place,
                gen_shown_name(s_register_value.m_text));
    return msg_with_context(
        [&]() -> ASM2_ACR_REGISTER {
          msg_require(size <= MAX_REGISTER_BITS, "a register of %u bits is wider than the %u bits that one may have",
                      size, MAX_REGISTER_BITS);
          return {address, register_bytes(digits, size)};
        },
        "%s: ", s_register_place);
  }

  static void reset_register() {
    for (ASM2_ACR_SETTING* setting : {&s_register_address, &s_register_value, &s_register_size}) {
      *setting = {setting->m_name};
    }
    s_register_place.clear();
    s_is_register = false;
    s_is_register_configurable = false;
  }

  static inline const std::string* s_path = nullptr;
  static inline std::vector<ASM2_ACR_REGISTER>* s_register_list = nullptr;
  // Those given a warning in this file, in lower case.
  static inline std::set<std::string> s_warned_names;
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

// Collects all text of a register's setting, that of nested elements too, and hands it to the register untrimmed,
// with the place where the element began.
template <class HANDLER>
class SETTING_HANDLER : public ELEMENT_HANDLER<HANDLER> {
 public:
  using ELEMENT_HANDLER<HANDLER>::ELEMENT_HANDLER;

  // Nested elements start here too, but the first start is the setting's own.
  void start_element(const XMLCh* /*name*/, const xercesc::Attributes& /*attributes*/) final {
    if (m_place.empty()) {
      m_place = this->here();
    }
  }

  void add_text(std::string_view text) final { m_text += text; }

  void finish() {
    if (this->s_is_register) {
      ASM2_ACR_SETTING& setting = HANDLER::setting();
      setting.m_text = std::move(m_text);
      setting.m_place = std::move(m_place);
      setting.m_is_given = true;
    }
  }

 private:
  std::string m_text;
  std::string m_place;
};

class ASM2_ACR_XML_ABSOLUTE_ADDRESS_HANDLER final : public SETTING_HANDLER<ASM2_ACR_XML_ABSOLUTE_ADDRESS_HANDLER> {
 public:
  static constexpr XMLCh NAME[] = u"absolute_address";
  using SETTING_HANDLER::SETTING_HANDLER;

  static ASM2_ACR_SETTING& setting() { return s_register_address; }
};

class ASM2_ACR_XML_VALUE_HANDLER final : public SETTING_HANDLER<ASM2_ACR_XML_VALUE_HANDLER> {
 public:
  static constexpr XMLCh NAME[] = u"value";
  using SETTING_HANDLER::SETTING_HANDLER;

  static ASM2_ACR_SETTING& setting() { return s_register_value; }
};

class ASM2_ACR_XML_SIZE_HANDLER final : public SETTING_HANDLER<ASM2_ACR_XML_SIZE_HANDLER> {
 public:
  static constexpr XMLCh NAME[] = u"size";
  using SETTING_HANDLER::SETTING_HANDLER;

  static ASM2_ACR_SETTING& setting() { return s_register_size; }
};

class ASM2_ACR_XML_CONFIGURABLE_HANDLER final : public ELEMENT_HANDLER<ASM2_ACR_XML_CONFIGURABLE_HANDLER> {
 public:
  static constexpr XMLCh NAME[] = u"configurable";
  using ELEMENT_HANDLER::ELEMENT_HANDLER;

  // Outside a register, this marks the file's next one.
  void finish() { s_is_register_configurable = true; }
};

class ASM2_ACR_XML_TAGS_HANDLER final : public ELEMENT_HANDLER<ASM2_ACR_XML_TAGS_HANDLER> {
  static constexpr auto TAGS = ELEMENTS<ASM2_ACR_XML_CONFIGURABLE_HANDLER>;

 public:
  static constexpr XMLCh NAME[] = u"tags";
  using ELEMENT_HANDLER::ELEMENT_HANDLER;

  void start_element(const XMLCh* name, const xercesc::Attributes& attributes) override {
    if (!push(TAGS, name, attributes) && !xml_is_named(name, NAME)) {
      warn_if_slip(name, TAGS, "a register's tags");
    }
  }

  void finish() {}
};

class ASM2_ACR_XML_REGISTER_HANDLER final : public ELEMENT_HANDLER<ASM2_ACR_XML_REGISTER_HANDLER> {
  static constexpr auto SETTINGS = ELEMENTS<ASM2_ACR_XML_ABSOLUTE_ADDRESS_HANDLER, ASM2_ACR_XML_VALUE_HANDLER,
                                            ASM2_ACR_XML_TAGS_HANDLER, ASM2_ACR_XML_SIZE_HANDLER>;

 public:
  static constexpr XMLCh NAME[] = u"register";
  using ELEMENT_HANDLER::ELEMENT_HANDLER;

  void start_element(const XMLCh* name, const xercesc::Attributes& attributes) override {
    if (xml_is_named(name, NAME)) {
      s_is_register = true;
      s_register_place = here();
    } else if (!push(SETTINGS, name, attributes)) {
      warn_if_slip(name, SETTINGS, "a register");
    }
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
  const XML_PARSE_ERRORS errors = xml_parse(root, path);
  if (errors.count != 0) {
    msg_fail("%s -- %s", msg_text(FILE_FORMAT_ERROR, path, errors.count), errors.first);
  }
}

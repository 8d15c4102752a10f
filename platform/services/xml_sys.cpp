#include "xml_sys.h"

#include <algorithm>
#include <cstdint>

#include <fmt/format.h>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/sax/SAXException.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "fio_sys.h"
#include "gen_names.h"
#include "gen_string.h"
#include "msg_check.h"

namespace {

using xercesc::XMLUni;

constexpr XMLSize_t MAX_ENTITY_EXPANSIONS = 1000;
// Far above any configuration that a person or a program writes, and far below what fills the memory.
constexpr std::uint64_t MAX_FILE_BYTES = std::uint64_t{256} << 20;

class XERCES_SESSION {
 public:
  XERCES_SESSION() { xercesc::XMLPlatformUtils::Initialize(); }
  ~XERCES_SESSION() { xercesc::XMLPlatformUtils::Terminate(); }
  XERCES_SESSION(const XERCES_SESSION&) = delete;
  XERCES_SESSION& operator=(const XERCES_SESSION&) = delete;
};

std::string to_utf8(const XMLCh* text, XMLSize_t length) {
  const xercesc::TranscodeToStr utf8(text, length, "UTF-8");
  return std::string(gen_as_text({utf8.str(), utf8.length()}));
}

// The parser's own words, as a message may show them.
std::string shown_message(const XMLCh* message) {
  return gen_shown_text(to_utf8(message, xercesc::XMLString::stringLen(message)));
}

// Counts the parser's errors and keeps the first, and stops the parser at what it must not be given.
class PARSE_MONITOR final : public xercesc::DefaultHandler {
 public:
  explicit PARSE_MONITOR(const std::string& path) : m_path(path) {}

  // An error that ended the parse, with no place.
  void add(std::string_view why) { add_first(m_path + ": " + std::string(why)); }
  // The same, in words that name the file.
  void add_unplaced(std::string_view error) { add_first(std::string(error)); }

  XML_PARSE_ERRORS& errors() { return m_errors; }

 private:
  void error(const xercesc::SAXParseException& error) override { add(error); }
  void fatalError(const xercesc::SAXParseException& error) override { add(error); }

  void add(const xercesc::SAXParseException& error) {
    add_first(fmt::format("{}:{}:{}: {}", m_path, error.getLineNumber(), error.getColumnNumber(),
                          shown_message(error.getMessage())));
  }

  void add_first(std::string error) {
    if (m_errors.count++ == 0) {
      m_errors.first = std::move(error);
    }
  }

  // The parser's limit on expansions does not count those of parameter entities.
  void internalEntityDecl(const XMLCh* name, const XMLCh*) override {
    if (name[0] == u'%') {
      throw xercesc::SAXException("a parameter entity, which is not taken");
    }
  }

  const std::string& m_path;
  XML_PARSE_ERRORS m_errors;
};

std::unique_ptr<xercesc::SAX2XMLReader> create_parser(xercesc::SecurityManager& limits, PARSE_MONITOR& monitor) {
  std::unique_ptr<xercesc::SAX2XMLReader> parser(xercesc::XMLReaderFactory::createXMLReader());
  parser->setFeature(XMLUni::fgSAX2CoreValidation, false);
  parser->setFeature(XMLUni::fgXercesSchema, false);
  parser->setFeature(XMLUni::fgXercesLoadSchema, false);
  parser->setFeature(XMLUni::fgXercesLoadExternalDTD, false);
  parser->setFeature(XMLUni::fgXercesDisableDefaultEntityResolution, true);
  parser->setProperty(XMLUni::fgXercesSecurityManager, &limits);
  parser->setErrorHandler(&monitor);
  parser->setDeclarationHandler(&monitor);
  return parser;
}

}  // namespace

bool xml_is_named(const XMLCh* name, const XMLCh* expected) {
  return xercesc::XMLString::compareIString(name, expected) == 0;
}

std::string xml_to_utf8(const XMLCh* text) { return to_utf8(text, xercesc::XMLString::stringLen(text)); }

XML_CONTENT_HANDLER::XML_CONTENT_HANDLER(XML_CONTENT_HANDLER* parent)
    : m_parent(parent),
      m_parser(parent != nullptr ? parent->get_parser() : nullptr),
      m_locator(parent != nullptr ? parent->m_locator : nullptr) {}

std::string XML_CONTENT_HANDLER::locate(const std::string& name) const {
  if (m_locator == nullptr) {
    return name;
  }
  return fmt::format("{}:{}:{}", name, m_locator->getLineNumber(), m_locator->getColumnNumber());
}

void XML_CONTENT_HANDLER::start_element(const XMLCh*, const xercesc::Attributes&) {}

void XML_CONTENT_HANDLER::end_element(const XMLCh*) {}

void XML_CONTENT_HANDLER::add_text(std::string_view) {}

bool XML_CONTENT_HANDLER::push(std::span<const ELEMENT> elements, const XMLCh* name,
                               const xercesc::Attributes& attributes) {
  const auto element =
      std::ranges::find_if(elements, [name](const ELEMENT& entry) { return xml_is_named(name, entry.m_name); });
  if (element == elements.end()) {
    return false;
  }
  m_child = element->m_create(this);
  m_parser->setContentHandler(m_child.get());
  m_child->start_element(name, attributes);
  return true;
}

// This handler is still running, so its parent frees it later: with the next push, or with itself.
void XML_CONTENT_HANDLER::pop() { m_parser->setContentHandler(m_parent); }

void XML_CONTENT_HANDLER::startElement(const XMLCh*, const XMLCh* name, const XMLCh*,
                                       const xercesc::Attributes& attributes) {
  start_element(name, attributes);
}

void XML_CONTENT_HANDLER::endElement(const XMLCh*, const XMLCh* name, const XMLCh*) { end_element(name); }

void XML_CONTENT_HANDLER::characters(const XMLCh* text, XMLSize_t length) { add_text(to_utf8(text, length)); }

XML_PARSE_ERRORS xml_parse(XML_CONTENT_HANDLER& root, const std::string& path) {
  PARSE_MONITOR monitor(path);
  // The parser would take a path for a URL, so it is given the bytes.
  std::string content;
  try {
    content = fio_read_file(path, {.noun = "file in XML", .max_bytes = MAX_FILE_BYTES});
  } catch (const MSG_USER_ERROR& error) {
    monitor.add_unplaced(error.what());  // names the file already
    return monitor.errors();
  }

  const XERCES_SESSION session;
  xercesc::SecurityManager limits;
  limits.setEntityExpansionLimit(MAX_ENTITY_EXPANSIONS);
  const auto parser = create_parser(limits, monitor);
  root.set_parser(parser.get());
  parser->setContentHandler(&root);

  try {
    parser->parse(xercesc::MemBufInputSource(gen_as_bytes(content).data(), content.size(), "document"));
  } catch (const xercesc::SAXException& error) {
    monitor.add(shown_message(error.getMessage()));
  } catch (const xercesc::XMLException& error) {
    monitor.add(shown_message(error.getMessage()));
  }
  return monitor.errors();
}

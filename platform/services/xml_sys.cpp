#include "xml_sys.h"

#include <algorithm>
#include <fstream>

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax/SAXException.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "cvtl_zstream.h"
#include "gen_string.h"

namespace {

using xercesc::XMLUni;

constexpr XMLSize_t MAX_ENTITY_EXPANSIONS = 1000;

class XERCES_SESSION {
 public:
  XERCES_SESSION() { xercesc::XMLPlatformUtils::Initialize(); }
  ~XERCES_SESSION() { xercesc::XMLPlatformUtils::Terminate(); }
  XERCES_SESSION(const XERCES_SESSION&) = delete;
  XERCES_SESSION& operator=(const XERCES_SESSION&) = delete;
};

// Counts the parser's errors, and stops it at what it must not be given.
class PARSE_MONITOR final : public xercesc::DefaultHandler {
 public:
  int errors() const { return m_errors; }

 private:
  void error(const xercesc::SAXParseException&) override { ++m_errors; }
  void fatalError(const xercesc::SAXParseException&) override { ++m_errors; }

  // The parser's limit on expansions does not count those of parameter entities.
  void internalEntityDecl(const XMLCh* name, const XMLCh*) override {
    if (name[0] == u'%') {
      throw xercesc::SAXException("parameter entity");
    }
  }

  int m_errors = 0;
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

XML_CONTENT_HANDLER::XML_CONTENT_HANDLER(XML_CONTENT_HANDLER* parent)
    : m_parent(parent), m_parser(parent != nullptr ? parent->get_parser() : nullptr) {}

void XML_CONTENT_HANDLER::start_element(const XMLCh*, const xercesc::Attributes&) {}

void XML_CONTENT_HANDLER::end_element(const XMLCh*) {}

void XML_CONTENT_HANDLER::add_text(std::string_view) {}

void XML_CONTENT_HANDLER::push(std::span<const ELEMENT> elements, const XMLCh* name,
                               const xercesc::Attributes& attributes) {
  const auto element =
      std::ranges::find_if(elements, [name](const ELEMENT& entry) { return xml_is_named(name, entry.m_name); });
  if (element != elements.end()) {
    m_child = element->m_create(this);
    m_parser->setContentHandler(m_child.get());
    m_child->start_element(name, attributes);
  }
}

// This handler is still running, so its parent frees it later: with the next push, or with itself.
void XML_CONTENT_HANDLER::pop() { m_parser->setContentHandler(m_parent); }

void XML_CONTENT_HANDLER::startElement(const XMLCh*, const XMLCh* name, const XMLCh*,
                                       const xercesc::Attributes& attributes) {
  start_element(name, attributes);
}

void XML_CONTENT_HANDLER::endElement(const XMLCh*, const XMLCh* name, const XMLCh*) { end_element(name); }

void XML_CONTENT_HANDLER::characters(const XMLCh* text, XMLSize_t length) {
  const xercesc::TranscodeToStr utf8(text, length, "UTF-8");
  add_text(gen_as_text({utf8.str(), utf8.length()}));
}

int xml_parse(XML_CONTENT_HANDLER& root, const std::string& path) {
  // The parser would take a path for a URL, so it is given the bytes.
  std::ifstream file(path, std::ios::binary);
  const std::string content = cvtl_read_all(file);
  if (!file.is_open() || file.bad()) {
    return 1;
  }

  const XERCES_SESSION session;
  xercesc::SecurityManager limits;
  limits.setEntityExpansionLimit(MAX_ENTITY_EXPANSIONS);
  PARSE_MONITOR monitor;
  const auto parser = create_parser(limits, monitor);
  root.set_parser(parser.get());
  parser->setContentHandler(&root);

  try {
    parser->parse(xercesc::MemBufInputSource(gen_as_bytes(content).data(), content.size(), "document"));
  } catch (const xercesc::SAXException&) {
    return monitor.errors() + 1;
  } catch (const xercesc::XMLException&) {
    return monitor.errors() + 1;
  }
  return monitor.errors();
}

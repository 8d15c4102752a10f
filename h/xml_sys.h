// A SAX front end over xerces-c, built as a stack of handlers: every element of interest gets a handler of its own,
// which receives the parser's events until it hands control back to the handler that made it.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>

#include "export_sys.h"

CORVANE_PLATFORM_BEGIN

// Compares element names without regard to case. For handlers, during a parse.
bool xml_is_named(const XMLCh* name, const XMLCh* expected);

// A name or a text of the parser's as UTF-8. For handlers, during a parse.
std::string xml_to_utf8(const XMLCh* text);

// A handler owns the one that it pushed, so the root takes all open handlers with it, however the parse ends.
class XML_CONTENT_HANDLER : public xercesc::DefaultHandler {
 public:
  using CREATE = std::unique_ptr<XML_CONTENT_HANDLER> (*)(XML_CONTENT_HANDLER* parent);

  // An element that gets a handler of its own.
  struct ELEMENT {
    const XMLCh* m_name;
    CREATE m_create;
  };

  // The parent is null for a root.
  explicit XML_CONTENT_HANDLER(XML_CONTENT_HANDLER* parent);

  xercesc::SAX2XMLReader* get_parser() const { return m_parser; }
  void set_parser(xercesc::SAX2XMLReader* parser) { m_parser = parser; }

  // "name:line:column" of where the parser is, both counted from 1: after the tag of an element that starts or ends.
  // `name` alone outside a parse.
  std::string locate(const std::string& name) const;

  // The events, which are ignored unless overridden. Names come without a namespace prefix; text comes as UTF-8, in
  // any number of pieces. An exception ends the parse and reaches the caller of `xml_parse`.
  virtual void start_element(const XMLCh* name, const xercesc::Attributes& attributes);
  virtual void end_element(const XMLCh* name);
  virtual void add_text(std::string_view text);

 protected:
  // When `elements` has the name, gives control to a new handler for it, passes it the element's start and answers
  // true.
  bool push(std::span<const ELEMENT> elements, const XMLCh* name, const xercesc::Attributes& attributes);
  // Gives control back to the parent. Not for a root.
  void pop();

 private:
  void startElement(const XMLCh* uri, const XMLCh* name, const XMLCh* qualified_name,
                    const xercesc::Attributes& attributes) final;
  void endElement(const XMLCh* uri, const XMLCh* name, const XMLCh* qualified_name) final;
  void characters(const XMLCh* text, XMLSize_t length) final;
  void setDocumentLocator(const xercesc::Locator* locator) final { m_locator = locator; }

  XML_CONTENT_HANDLER* m_parent;
  xercesc::SAX2XMLReader* m_parser;
  const xercesc::Locator* m_locator;  // the parser's, given to the root and taken from the parent
  std::unique_ptr<XML_CONTENT_HANDLER> m_child;
};

// Pushes a handler for each element of a table, at whatever depth it stands. The table is borrowed.
class XML_DEFAULT_ROOT_HANDLER final : public XML_CONTENT_HANDLER {
 public:
  explicit XML_DEFAULT_ROOT_HANDLER(std::span<const ELEMENT> elements)
      : XML_CONTENT_HANDLER(nullptr), m_elements(elements) {}

  void start_element(const XMLCh* name, const xercesc::Attributes& attributes) override {
    push(m_elements, name, attributes);
  }

 private:
  std::span<const ELEMENT> m_elements;
};

// What a parse found wrong in a file.
struct XML_PARSE_ERRORS {
  int count = 0;
  // The first of them: "path:line:column: why", or "path: why" where the parser gave no place. Empty when none.
  std::string first;
};

// Parses a local file and gives its errors; a file that cannot be read is one. The file is not trusted: nothing that it
// refers to is opened, and its entities expand only so far.
[[nodiscard]] XML_PARSE_ERRORS xml_parse(XML_CONTENT_HANDLER& root, const std::string& path);

CORVANE_PLATFORM_END

// xml_depth.cpp - finds where a script text nests elements deeper than the
// interpreter allows, walking it the way TinyXML's parser will but without
// recursion. Markup that holds no elements (text, attribute values,
// comments, CDATA, declarations, unknown tags) is measured by TinyXML's own
// node parsers, so that both agree on where every tag starts and ends.
#include "xml_depth.h"

#include <string.h>

#include <vector>

#include <tinyxml.h>

namespace {

// What a "<" starts, in the order in which TinyXML tells them apart.
enum MarkupKind { kDeclaration, kComment, kCData, kUnknown, kElement };

// The end tag an open element waits for: "</" and its name.
struct OpenElement {
  const char *name;
  size_t length;
};

// Never instantiated: derived only to reach TinyXML's lexical helpers, so
// that white space, names and markup are classed exactly as it classes them.
class DepthWalker : private TiXmlBase {
public:
  static size_t Cut(const char *text, int maxDepth);

private:
  static MarkupKind Classify(const char *p, TiXmlEncoding encoding);
  static const char *SkipMarkup(MarkupKind kind, const char *p,
                                TiXmlEncoding encoding,
                                TiXmlEncoding *docEncoding);
  static const char *ReadStartTag(const char *p, TiXmlEncoding encoding,
                                  OpenElement *open, bool *empty);
  static const char *ReadEndTag(const char *p, TiXmlEncoding encoding,
                                const OpenElement &open);
  static const char *WalkElement(const char *p, TiXmlEncoding encoding,
                                 int maxDepth, const char **cut);
};

// Nothing is wrong with the text up to here, or the parser stops here: in
// both cases no cut is needed.
const char *const kNoCut = nullptr;

MarkupKind DepthWalker::Classify(const char *p, TiXmlEncoding encoding) {
  if (StringEqual(p, "<?xml", true, encoding))
    return kDeclaration;
  if (StringEqual(p, "<!--", false, encoding))
    return kComment;
  if (StringEqual(p, "<![CDATA[", false, encoding))
    return kCData;
  if (StringEqual(p, "<!", false, encoding))
    return kUnknown;
  if (IsAlpha(static_cast<unsigned char>(p[1]), encoding) || p[1] == '_')
    return kElement;
  return kUnknown;
}

// Parses one piece of markup that holds no elements with TinyXML's own node
// class and returns where the parser goes on, or null where it stops. A
// declaration at the top level also fixes the encoding of the rest.
const char *DepthWalker::SkipMarkup(MarkupKind kind, const char *p,
                                    TiXmlEncoding encoding,
                                    TiXmlEncoding *docEncoding) {
  switch (kind) {
  case kDeclaration: {
    TiXmlDeclaration declaration;
    p = declaration.Parse(p, nullptr, encoding);
    if (docEncoding != nullptr && *docEncoding == TIXML_ENCODING_UNKNOWN) {
      const char *name = declaration.Encoding();
      bool utf8 = *name == '\0' || StringEqual(name, "UTF-8", true, encoding) ||
                  StringEqual(name, "UTF8", true, encoding);
      *docEncoding = utf8 ? TIXML_ENCODING_UTF8 : TIXML_ENCODING_LEGACY;
    }
    return p;
  }
  case kComment: {
    TiXmlComment comment;
    return comment.Parse(p, nullptr, encoding);
  }
  case kCData: {
    TiXmlText text("");
    text.SetCDATA(true);
    return text.Parse(p, nullptr, encoding);
  }
  default: {
    TiXmlUnknown unknown;
    return unknown.Parse(p, nullptr, encoding);
  }
  }
}

// Reads a start tag from its "<" through its attributes to ">" or "/>".
// Null where the parser would stop.
const char *DepthWalker::ReadStartTag(const char *p, TiXmlEncoding encoding,
                                      OpenElement *open, bool *empty) {
  p = SkipWhiteSpace(p + 1, encoding);
  const char *name = p;
  TIXML_STRING ignored;
  p = ReadName(p, &ignored, encoding);
  if (p == nullptr || *p == '\0')
    return nullptr;
  open->name = name;
  open->length = p - name;
  for (;;) {
    p = SkipWhiteSpace(p, encoding);
    if (p == nullptr || *p == '\0')
      return nullptr;
    if (*p == '/') {
      *empty = true;
      return p[1] == '>' ? p + 2 : nullptr;
    }
    if (*p == '>') {
      *empty = false;
      return p + 1;
    }
    TiXmlAttribute attribute;
    p = attribute.Parse(p, nullptr, encoding);
    if (p == nullptr || *p == '\0')
      return nullptr;
  }
}

// Reads "</name" and ">" with optional white space before the ">". Null
// where the parser would stop (another name, or no ">").
const char *DepthWalker::ReadEndTag(const char *p, TiXmlEncoding encoding,
                                    const OpenElement &open) {
  if (strncmp(p + 2, open.name, open.length) != 0)
    return nullptr;
  p = SkipWhiteSpace(p + 2 + open.length, encoding);
  return (p != nullptr && *p == '>') ? p + 1 : nullptr;
}

// Walks one top-level element from its "<" with an explicit stack of open
// elements. Returns where the parser goes on after it, or null where the
// parser stops; *cut receives the start tag that would lie too deep.
const char *DepthWalker::WalkElement(const char *p, TiXmlEncoding encoding,
                                     int maxDepth, const char **cut) {
  std::vector<OpenElement> open;
  for (;;) {
    // p is at the "<" of an element start tag.
    if (static_cast<int>(open.size()) >= maxDepth) {
      *cut = p;
      return nullptr;
    }
    OpenElement element;
    bool empty = false;
    p = ReadStartTag(p, encoding, &element, &empty);
    if (p == nullptr)
      return nullptr;
    if (!empty)
      open.push_back(element);
    // The content of the innermost open element, up to its next child
    // element; end tags close elements on the way.
    for (;;) {
      if (open.empty())
        return p;
      p = SkipWhiteSpace(p, encoding);
      if (p == nullptr || *p == '\0')
        return nullptr;
      if (*p != '<') {
        TiXmlText text("");
        p = text.Parse(p, nullptr, encoding);
      } else if (p[1] == '/') {
        p = ReadEndTag(p, encoding, open.back());
        open.pop_back();
      } else {
        MarkupKind kind = Classify(p, encoding);
        if (kind == kElement)
          break;
        p = SkipMarkup(kind, p, encoding, nullptr);
      }
      if (p == nullptr)
        return nullptr;
    }
  }
}

size_t DepthWalker::Cut(const char *text, int maxDepth) {
  size_t whole = strlen(text);
  TiXmlEncoding encoding = TIXML_ENCODING_UNKNOWN;
  if (strncmp(text, "\xEF\xBB\xBF", 3) == 0)
    encoding = TIXML_ENCODING_UTF8;
  const char *p = SkipWhiteSpace(text, encoding);
  const char *cut = kNoCut;
  while (p != nullptr && *p == '<') {
    MarkupKind kind = Classify(p, encoding);
    if (kind == kElement)
      p = WalkElement(p, encoding, maxDepth, &cut);
    else
      p = SkipMarkup(kind, p, encoding, &encoding);
    p = SkipWhiteSpace(p, encoding);
  }
  return cut != kNoCut ? static_cast<size_t>(cut - text) : whole;
}

} // namespace

size_t XmlDepthCut(const char *text, int maxDepth) {
  if (text == nullptr)
    return 0;
  return DepthWalker::Cut(text, maxDepth);
}

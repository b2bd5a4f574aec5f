// xml_depth_test.cpp - how a script text is readied for the parser: where it
// is cut so that the parser never nests deeper than the bound, and which
// text outside elements is blanked. Markup must be measured as the parser
// measures it, or nesting could hide inside it; a reference walk built on
// TinyXML's own node parsers checks the scan on many generated texts.
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "xml_depth.h"

namespace {

// The text as the scan leaves it, without its padding, and the length of
// the prefix to parse.
struct Prepared {
  std::string text;
  size_t keep;
  bool operator==(const Prepared &o) const {
    return text == o.text && keep == o.keep;
  }
};

std::string Padded(const std::string &text) {
  return text + std::string(4, '\0');
}

Prepared Prepare(const std::string &text, int maxDepth) {
  std::string padded = Padded(text);
  size_t keep = XmlPrepareScript(&padded[0], maxDepth);
  return {padded.substr(0, text.size()), keep};
}

// Where the text is cut: "whole", or the text from the cut on.
std::string CutAt(const std::string &text, int maxDepth) {
  size_t keep = Prepare(text, maxDepth).keep;
  return keep == text.size() ? "whole" : text.substr(keep);
}

// The deepest element nesting the parser builds from text.
int ParsedDepth(const TiXmlNode *node) {
  int deepest = 0;
  for (const TiXmlElement *e = node->FirstChildElement(); e != nullptr;
       e = e->NextSiblingElement())
    deepest = std::max(deepest, 1 + ParsedDepth(e));
  return deepest;
}

// Parses what the scan hands on, the way the interpreter does.
void ParsePrepared(const std::string &text, int maxDepth,
                   TiXmlDocument *document) {
  std::string padded = Padded(text);
  size_t keep = XmlPrepareScript(&padded[0], maxDepth);
  padded[keep] = '\0';
  document->Parse(padded.c_str());
}

int DepthAfterCut(const std::string &text, int maxDepth) {
  TiXmlDocument document;
  ParsePrepared(text, maxDepth, &document);
  return ParsedDepth(&document);
}

// The elements a parent holds, printed one after the other.
std::string PrintedElements(const TiXmlNode *parent) {
  std::string printed;
  for (const TiXmlElement *e = parent->FirstChildElement(); e != nullptr;
       e = e->NextSiblingElement()) {
    TiXmlPrinter printer;
    e->Accept(&printer);
    printed += printer.Str();
  }
  return printed;
}

std::string Nested(const char *tag, int depth) {
  std::string open;
  for (int i = 0; i < depth; i++)
    open += std::string("<") + tag + ">";
  return open;
}

// --- The reference: the same walk through TinyXML's node parsers ---

// What a "<" starts, in the order in which TinyXML tells them apart.
enum MarkupKind { kDeclaration, kComment, kCData, kUnknown, kElement };

struct OpenElement {
  const char *name;
  size_t length;
};

// Never instantiated: derived only to reach TinyXML's lexical helpers.
// Everything between tags is read by TinyXML's own node classes, which
// build strings: slow, but right by construction.
class ReferenceWalk : private TiXmlBase {
public:
  static size_t Prepare(char *text, int maxDepth);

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

MarkupKind ReferenceWalk::Classify(const char *p, TiXmlEncoding encoding) {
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

const char *ReferenceWalk::SkipMarkup(MarkupKind kind, const char *p,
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

const char *ReferenceWalk::ReadStartTag(const char *p, TiXmlEncoding encoding,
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

const char *ReferenceWalk::ReadEndTag(const char *p, TiXmlEncoding encoding,
                                      const OpenElement &open) {
  if (strncmp(p + 2, open.name, open.length) != 0)
    return nullptr;
  p = SkipWhiteSpace(p + 2 + open.length, encoding);
  return (p != nullptr && *p == '>') ? p + 1 : nullptr;
}

const char *ReferenceWalk::WalkElement(const char *p, TiXmlEncoding encoding,
                                       int maxDepth, const char **cut) {
  std::vector<OpenElement> open;
  for (;;) {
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

size_t ReferenceWalk::Prepare(char *text, int maxDepth) {
  size_t whole = strlen(text);
  TiXmlEncoding encoding = TIXML_ENCODING_UNKNOWN;
  if (strncmp(text, "\xEF\xBB\xBF", 3) == 0)
    encoding = TIXML_ENCODING_UTF8;
  const char *p = SkipWhiteSpace(text, encoding);
  const char *cut = nullptr;
  while (p != nullptr && *p != '\0') {
    if (*p != '<') {
      TiXmlText node("");
      const char *end = node.Parse(p, nullptr, encoding);
      if (end != nullptr)
        memset(text + (p - text), ' ', end - p);
      p = end;
    } else {
      MarkupKind kind = Classify(p, encoding);
      if (kind == kElement)
        p = WalkElement(p, encoding, maxDepth, &cut);
      else
        p = SkipMarkup(kind, p, encoding, &encoding);
    }
    p = SkipWhiteSpace(p, encoding);
  }
  return cut != nullptr ? static_cast<size_t>(cut - text) : whole;
}

Prepared PrepareByReference(const std::string &text, int maxDepth) {
  std::string padded = Padded(text);
  size_t keep = ReferenceWalk::Prepare(&padded[0], maxDepth);
  return {padded.substr(0, text.size()), keep};
}

// --- Generated texts ---

// Pieces of markup, whole and broken, that meet at random: every token
// rule has pieces that end it early, late or never.
const char *const kPieces[] = {"<a>",
                               "</a>",
                               "<b x='1'>",
                               "</b >",
                               "<c/>",
                               "<a y=\"",
                               "<b z='",
                               "\"",
                               "'",
                               ">",
                               "/>",
                               "/",
                               "<",
                               "</",
                               "< ",
                               "<1>",
                               "<_u>",
                               "</_u>",
                               "<a:b.c-d>",
                               "</a:b.c-d>",
                               "<\xC3\xA9>",
                               "</\xC3\xA9>",
                               "<a\xEF\xBB\xBF>",
                               "<\xEF\xBB\xBF_a>",
                               "<!--",
                               "-->",
                               "--",
                               "<!-- <a><b><c> -->",
                               "<![CDATA[",
                               "]]>",
                               "<![CDATA[<a><b>]]>",
                               "<?xml version='1.0'?>",
                               "<?xml encoding='latin1'?>",
                               "<?XML encoding=\"UTF-8\"?>",
                               "<?xml version=\"",
                               "<?xml ",
                               "?>",
                               "<?xml VERSION='>'?>",
                               "<?xml encoding='UTF&#45;8'?>",
                               "<!DOCTYPE a [<!ELEMENT a>]>",
                               "<!x",
                               "<a",
                               "<b",
                               " x=v'",
                               " Encoding='latin1'",
                               "&amp;",
                               "&lt;",
                               "&#65;",
                               "&#x41;",
                               "&#x;",
                               "&#",
                               "&#x",
                               "&#q;",
                               ";",
                               "&",
                               "text",
                               "x",
                               " ",
                               "\n",
                               "\t",
                               "\r\n",
                               "=",
                               " x=",
                               " y = 'v'",
                               " z=v",
                               " w=\"\xC3\"",
                               "\xC3\xA9",
                               "\xC3",
                               "\xE2\x82",
                               "\xF0",
                               "\xA0",
                               "\xEF\xBB\xBF",
                               "\xEF\xBF\xBE",
                               "<a x='1' x='2'>",
                               "<b x=1/>",
                               "</c>"};

std::string Generated(std::mt19937 &random) {
  std::string text;
  switch (random() % 4) {
  case 0:
    text = "\xEF\xBB\xBF";
    break;
  case 1:
    text = "<?xml version='1.0' encoding='ISO-8859-1'?>";
    break;
  default:
    break;
  }
  int count = 1 + random() % 40;
  for (int i = 0; i < count; i++)
    text += kPieces[random() % (sizeof kPieces / sizeof kPieces[0])];
  return text;
}

// Items that may stand at the top of a script or inside an element and
// mean the same in both places: elements whole and broken, text, and
// markup without elements. A cut-off character is followed by a space, so
// that it cannot swallow the "<" of an end tag, which outside elements
// would be markup of its own.
const char *const kItems[] = {"<a/>",
                              "<a x='1'>t</a>",
                              "<b y=\"&amp;\"><c/>z</b>",
                              "<d>\xC3\xA9</d>",
                              "<e x=v>w &lt; 3</e>",
                              "<f><!-- c --><![CDATA[<g>]]></f>",
                              "<h>&#q;</h>",
                              "<a x=>",
                              "<a><b></a>",
                              "<a",
                              "<i a='1' a='2'/>",
                              "<!-- c -->",
                              "<![CDATA[ d ]]>",
                              "<!DOCTYPE x>",
                              "< 3 >",
                              "note: ",
                              " x ",
                              "a > b",
                              "&amp;",
                              "&",
                              "&#65;",
                              "&#x41;",
                              "&#q;",
                              "caf\xC3\xA9",
                              "\xC3 ",
                              "\xE2\x82 ",
                              "\xA0",
                              "]]>",
                              "-->",
                              "=",
                              "'",
                              "\"",
                              "/>",
                              "text\n\t",
                              "\xEF\xBB\xBF"};

// Declarations say the same in both places only once the encoding is
// fixed, here by a byte order mark.
const char *const kItemsUtf8[] = {"<?xml version='1.0'?>",
                                  "<?xml encoding='latin1'?>"};

// Starts with a space, so that a byte order mark among the items never
// opens the text and changes its encoding.
std::string GeneratedItems(std::mt19937 &random, bool utf8) {
  std::string text = " ";
  int count = 1 + random() % 12;
  for (int i = 0; i < count; i++) {
    if (utf8 && random() % 10 == 0)
      text += kItemsUtf8[random() % 2];
    else
      text += kItems[random() % (sizeof kItems / sizeof kItems[0])];
  }
  return text;
}

} // namespace

TEST(XmlPrepareScript, CutsAtTheFirstTagBeyondTheBound) {
  struct Case {
    const char *what;
    std::string text;
    std::string rest; // from the cut on, or "whole"
  } cases[] = {
      {"as deep as allowed", "<a><b><c/></b></a>", "whole"},
      {"one level too deep", "<a><b><c><d/></c></b></a>", "<d/></c></b></a>"},
      {"closed elements free their level",
       "<a><b></b><b><c></c></b><b><c/></b></a>", "whole"},
      {"siblings after a deep branch", "<a><b><c/></b></a><a><b><c><d>", "<d>"},
      {"self-closing tags do not nest", "<a><b/><b/><b/><b/><b/></a>", "whole"},
      {"declaration, comment and text around",
       "<?xml version=\"1.0\"?>\n<!-- x -->\n<a>text<b>t<c>t<d>", "<d>"},
      {"tags inside a comment", "<a><!-- <b><c><d> --></a>", "whole"},
      {"tags inside CDATA", "<a><![CDATA[<b><c><d>]]></a>", "whole"},
      {"tags inside attribute values",
       "<a x='<b><c><d>' y=\"<b><c><d>\"><b/></a>", "whole"},
      {"a doctype ends at its first \">\"",
       "<!DOCTYPE <b><c><a><b><c/></b></a>", "<c/></b></a>"},
      // The declaration reads a quoted version across ">", so the comment
      // opener inside it hides nothing.
      {"quoted value of a declaration",
       "<?xml version=\"><!--\"?><a><b><c><d>--><e>", "<d>--><e>"},
      // Without an encoding the declaration makes the rest UTF-8, where a
      // lead byte swallows the bytes after it, here the closing quote.
      {"multi-byte lead byte in a value",
       "<?xml version='1.0'?><a x=\"\xF0\"><!--\"><b><c><d>-->", "<d>-->"},
      // A named encoding other than UTF-8 reads byte by byte.
      {"a legacy encoding",
       "<?xml encoding='latin1'?><a x=\"\xF0\"><!--\"><b><c><d>-->", "whole"},
      // A character reference is read up to its ";", across a tag.
      {"a character reference across a tag", "<a><b>&#x<c><d/>x1;</b></a>",
       "whole"},
      {"the parser stops at a wrong end tag", "<a></b><b><c><d>", "whole"},
      {"text before the elements", "x<a><b><c><d>", "<d>"},
      {"an empty text", "", "whole"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(c.rest, CutAt(c.text, 3)) << c.what;
    EXPECT_LE(DepthAfterCut(c.text, 3), 3) << c.what;
  }
}

TEST(XmlPrepareScript, NullGivesNothing) {
  EXPECT_EQ(0u, XmlPrepareScript(nullptr, 3));
}

// Text outside elements is read as text inside an element is read, up to
// the "<" after it, and blanked; a text that could not be read there stays.
TEST(XmlPrepareScript, BlanksTextOutsideElements) {
  struct Case {
    const char *what;
    std::string text;
    std::string ready;
  } cases[] = {
      {"a word before the first element", "note: <a/>", "      <a/>"},
      {"text between elements", "<a/> x <b>t</b>\ny\n<c/>",
       "<a/>   <b>t</b>\n  <c/>"},
      {"text inside elements stays", "<a> x <b> y </b></a> z <c/>",
       "<a> x <b> y </b></a>   <c/>"},
      // Nothing follows, so the parser may as well end there.
      {"text after the last element stays", "<a/> the end", "<a/> the end"},
      {"\">\" and entities", "a > b &amp; &lt; &#65;&#x41; & c<a/>",
       "                                <a/>"},
      {"multi-byte characters", "caf\xC3\xA9 \xE2\x82\xAC<a/>",
       "         <a/>"},
      {"after a byte order mark", "\xEF\xBB\xBFnote<a/>",
       "\xEF\xBB\xBF    <a/>"},
      {"around a declaration, a comment and CDATA",
       "t <?xml version='1.0'?> u <!-- v --> w <![CDATA[x]]> y <a/>",
       "  <?xml version='1.0'?>   <!-- v -->   <![CDATA[x]]>   <a/>"},
      // "<" before anything but a name starts markup the parser passes
      // over up to its ">", never text.
      {"\"<\" before a non-name", "x < 3 > y </a> z <a/>",
       "  < 3 >   </a>   <a/>"},
      {"a character reference up to its \";\"", "&#x<a/>x1; <b/>",
       "           <b/>"},
      // These stop the parser inside an element as well.
      {"a character reference the parser refuses", "x &#q; <a/>",
       "x &#q; <a/>"},
      {"a lead byte that takes the \"<\"", "<?xml version='1.0'?>x\xC3<a/>",
       "<?xml version='1.0'?>x\xC3<a/>"},
      {"a lone \"<\" at the end", "<a/> x <", "<a/> x <"},
      {"text after a broken element", "<a x=> y <b/>", "<a x=> y <b/>"},
      {"text beyond the cut", "<a><b><c><d/></c></b></a> x <e/>",
       "<a><b><c><d/></c></b></a> x <e/>"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.ready, Prepare(c.text, 3).text) << c.what;
}

// The cut keeps the parser's recursion bounded, and what it keeps parses
// as the elements before the cut.
TEST(XmlPrepareScript, AHundredThousandLevelsParseSafelyAfterTheCut) {
  std::string text = "<Data/> x " + Nested("a", 100000);
  TiXmlDocument document;
  ParsePrepared(text, 200, &document);
  EXPECT_EQ(strlen("<Data/> x ") + 200 * strlen("<a>"),
            Prepare(text, 200).keep);
  ASSERT_NE(nullptr, document.FirstChildElement());
  EXPECT_STREQ("Data", document.FirstChildElement()->Value());
  int depth = 0;
  for (TiXmlElement *e = document.FirstChildElement("a"); e != nullptr;
       e = e->FirstChildElement())
    depth++;
  EXPECT_EQ(200, depth);
}

// The scan blanks and cuts exactly where the reference walk does, and what
// it keeps never nests deeper than the bound.
TEST(XmlPrepareScript, AgreesWithTheParsersOwnNodeReaders) {
  std::mt19937 random(20240611);
  for (int i = 0; i < 20000; i++) {
    std::string text = Generated(random);
    for (int maxDepth : {2, 200}) {
      Prepared scan = Prepare(text, maxDepth);
      Prepared reference = PrepareByReference(text, maxDepth);
      ASSERT_EQ(reference.keep, scan.keep) << i << ": " << text;
      ASSERT_EQ(reference.text, scan.text) << i << ": " << text;
      ASSERT_LE(DepthAfterCut(text, maxDepth), maxDepth) << i << ": " << text;
    }
  }
}

// Texts whose NUL ends right before an unreadable page: no text, however it
// breaks off, makes either scan read past it.
TEST(XmlPrepareScript, NeitherScanReadsPastTheNul) {
  const size_t size = 1 << 16;
  long page = sysconf(_SC_PAGESIZE);
  char *pages =
      static_cast<char *>(mmap(nullptr, size + page, PROT_READ | PROT_WRITE,
                               MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(MAP_FAILED, pages);
  ASSERT_EQ(0, mprotect(pages + size, page, PROT_NONE));
  // Endings that break off inside a character, in text and in values.
  const char *const cutOff[] = {"\xF0",         "x\xE2\x82", "\xC3",
                                "<a x='\xF0",   "<a>\xE2",   "<a x=\"t\xC3",
                                "<a>&#x41;\xF0"};
  std::mt19937 random(99);
  for (int i = 0; i < 20000; i++) {
    std::string text =
        i % 2 == 0 ? Generated(random)
                   : "\xEF\xBB\xBF" + GeneratedItems(random, true) +
                         cutOff[random() % (sizeof cutOff / sizeof *cutOff)];
    char *copy = pages + size - text.size() - 1;
    memcpy(copy, text.c_str(), text.size() + 1);
    XmlScriptIsReady(copy, 2);
    XmlPrepareScript(copy, 2);
  }
  munmap(pages, size + page);
}

// Elements among text at the top of a script parse as the same elements
// among the same text inside an element would.
TEST(XmlPrepareScript, TopLevelItemsParseAsInsideAnElement) {
  std::mt19937 random(7);
  for (int i = 0; i < 20000; i++) {
    bool utf8 = random() % 2 == 0;
    std::string bom = utf8 ? "\xEF\xBB\xBF" : "";
    std::string items = GeneratedItems(random, utf8);
    TiXmlDocument top;
    ParsePrepared(bom + items, 200, &top);
    TiXmlDocument wrapped;
    wrapped.Parse((bom + "<r>" + items + "</r>").c_str());
    ASSERT_NE(nullptr, wrapped.FirstChildElement()) << items;
    ASSERT_EQ(PrintedElements(wrapped.FirstChildElement()),
              PrintedElements(&top))
        << i << ": " << items;
  }
}

// A text goes to the parser as it is exactly when readying it would change
// nothing in it and keep it whole; a multi-byte character among its last
// three bytes always sends it to the padded copy.
TEST(XmlScriptIsReady, WhenReadyingWouldChangeNothing) {
  struct Case {
    const char *what;
    std::string text;
    bool ready;
  } cases[] = {
      {"elements and white space", "<a/>\n  <b>t</b>\n", true},
      {"markup between elements",
       "<?xml version='1.0'?><!-- c --><a/><![CDATA[x]]><b/>", true},
      {"as deep as allowed", "<a><b><c/></b></a>", true},
      {"one level too deep", "<a><b><c><d/></c></b></a>", false},
      {"a word before the first element", "note: <a/>", false},
      {"text between elements", "<a/> x <b/>", false},
      {"text after the last element stays", "<a/> the end", true},
      {"text that stops the parser stays", "x &#q; <a/>", true},
      {"a cut-off character at the end", "<a>\xE2", false},
      {"a whole character at the end", "<a/>caf\xC3\xA9", false},
      {"a character earlier on", "<a>caf\xC3\xA9</a>", true},
      {"an empty text", "", true},
  };
  for (const Case &c : cases)
    EXPECT_EQ(c.ready, XmlScriptIsReady(c.text.c_str(), 3)) << c.what;
  EXPECT_FALSE(XmlScriptIsReady(nullptr, 3));
}

// On many generated texts the check agrees with what readying does, and a
// text found ready parses as its readied copy does.
TEST(XmlScriptIsReady, AgreesWithReadyingOnGeneratedTexts) {
  std::mt19937 random(1602);
  int ready = 0;
  for (int i = 0; i < 20000; i++) {
    std::string text =
        i % 2 == 0 ? Generated(random) : "<r/>" + GeneratedItems(random, false);
    for (int maxDepth : {2, 200}) {
      Prepared prepared = Prepare(text, maxDepth);
      bool unchanged = prepared.text == text && prepared.keep == text.size();
      bool lastBytesPlain = true;
      for (size_t k = 1; k <= 3 && k <= text.size(); k++)
        lastBytesPlain &=
            static_cast<unsigned char>(text[text.size() - k]) < 0xC0;
      bool found = XmlScriptIsReady(text.c_str(), maxDepth);
      ASSERT_EQ(unchanged && lastBytesPlain, found) << i << ": " << text;
      if (!found)
        continue;
      ready++;
      TiXmlDocument direct, copied;
      direct.Parse(text.c_str());
      ParsePrepared(text, maxDepth, &copied);
      ASSERT_EQ(PrintedElements(&copied), PrintedElements(&direct))
          << i << ": " << text;
    }
  }
  EXPECT_GT(ready, 1000) << "too few ready texts to tell anything";
}

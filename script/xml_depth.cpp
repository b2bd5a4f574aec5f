// xml_depth.cpp - one pass over a script text before TinyXML parses it: it
// finds elements nested too deep and blanks text between top-level elements.
// The pass reads every tag, value, comment and text by TinyXML's own token
// rules, only by pointer, so that both agree on where each one starts and
// ends without a string being built.
#include "xml_depth.h"

#include <locale.h>
#include <string.h>

#include <string>
#include <vector>

#include <tinyxml.h>

namespace {

// What a "<" starts, in the order in which TinyXML tells them apart.
enum MarkupKind { kDeclaration, kComment, kCData, kUnknown, kElement };

// How TinyXML classes a byte: white space, the first byte of a name, any
// later byte of a name.
enum { kSpace = 1, kNameStart = 2, kNameChar = 4 };

// The bytes at which a read of text, of a value in single quotes or of one
// in double quotes must look closer: its end, the NUL, an entity and the
// first byte of a longer character.
enum { kStopText = 1, kStopApostrophe = 2, kStopQuote = 4, kStopAll = 7 };

// The end tag an open element waits for: "</" and its name, in the text.
struct OpenElement {
  const char *name;
  size_t length;
};

// Never instantiated: derived only to reach TinyXML's lexical helpers, so
// that bytes and entities are classed exactly as the parser classes them.
class Lexer : private TiXmlBase {
public:
  using TiXmlBase::GetEntity;
  using TiXmlBase::IsAlpha;
  using TiXmlBase::IsAlphaNum;
  using TiXmlBase::IsWhiteSpace;
  using TiXmlBase::ToLower;
};

// How TinyXML reads each byte in one encoding.
struct ByteTables {
  unsigned char classes[256];
  unsigned char lower[256]; // TinyXML's ToLower of the byte
  // Bytes one character takes by its first byte in text and in attribute
  // values; 0 where the parser stops.
  unsigned char textSteps[256];
  unsigned char valueSteps[256];
  unsigned char stops[256];
};

void FillTables(TiXmlEncoding encoding, ByteTables *t) {
  for (int c = 0; c < 256; c++) {
    unsigned char byte = static_cast<unsigned char>(c);
    bool punctuation = c == '_' || c == '-' || c == '.' || c == ':';
    t->classes[c] =
        (Lexer::IsWhiteSpace(static_cast<char>(c)) ? kSpace : 0) |
        (Lexer::IsAlpha(byte, encoding) || c == '_' ? kNameStart : 0) |
        (Lexer::IsAlphaNum(byte, encoding) || punctuation ? kNameChar : 0);
    // In UTF-8 a lead byte takes its whole sequence; text reads white space
    // byte by byte before it looks at sequences.
    int step =
        encoding == TIXML_ENCODING_UTF8 ? TiXmlBase::utf8ByteTable[c] : 1;
    t->valueSteps[c] = static_cast<unsigned char>(step);
    t->textSteps[c] = (t->classes[c] & kSpace) ? 1 : t->valueSteps[c];
    t->stops[c] = (c == '\0' || c == '&' ? kStopAll : 0) |
                  (c == '<' || t->textSteps[c] != 1 ? kStopText : 0) |
                  (c == '\'' || t->valueSteps[c] != 1 ? kStopApostrophe : 0) |
                  (c == '"' || t->valueSteps[c] != 1 ? kStopQuote : 0);
    // TinyXML lowers the byte as a plain char, signed here.
    t->lower[c] = static_cast<unsigned char>(
        Lexer::ToLower(static_cast<char>(c), encoding));
  }
}

// TinyXML's helpers follow the C locale, so the tables of an encoding are
// built again when it changes; building them costs more than a short
// script's parse.
const ByteTables &TablesFor(TiXmlEncoding encoding) {
  struct Built {
    ByteTables tables;
    std::string locale;
    bool done = false;
  };
  thread_local Built built[TIXML_ENCODING_LEGACY + 1];
  Built &b = built[encoding];
  const char *locale = setlocale(LC_CTYPE, nullptr);
  if (locale == nullptr)
    locale = "";
  if (!b.done || b.locale != locale) {
    FillTables(encoding, &b.tables);
    b.locale = locale;
    b.done = true;
  }
  return b.tables;
}

class Scanner {
public:
  // Blanks in writable, when given, what it finds to blank in text (the
  // same text); without it the scan only reads.
  Scanner(const char *text, char *writable, int maxDepth);
  size_t Run();
  // Whether the scan found text to blank or a tag to cut at.
  bool FoundChanges() const { return blanks_ || cut_ != nullptr; }

private:
  void UseEncoding(TiXmlEncoding encoding);
  bool IsSpace(char c) const { return (t_->classes[Byte(c)] & kSpace) != 0; }
  static unsigned char Byte(char c) { return static_cast<unsigned char>(c); }
  bool StartsNoCase(const char *p, const char *word) const;
  MarkupKind Classify(const char *p) const;

  const char *SkipSpace(const char *p) const;
  const char *SkipName(const char *p) const;
  const char *ReadTo(const char *p, char end) const;
  static const char *SkipCharacter(const char *p, int length);
  const char *SkipText(const char *p) const;
  const char *SkipAttribute(const char *p) const;
  const char *SkipDeclaration(const char *p) const;
  const char *SkipMarkup(MarkupKind kind, const char *p) const;
  const char *SkipStartTag(const char *p, OpenElement *open, bool *empty) const;
  const char *SkipEndTag(const char *p, const OpenElement &open) const;

  const char *WalkElement(const char *p);
  const char *BlankText(const char *p);
  void ReadEncoding(const char *declaration);

  const char *text_;
  const char *end_; // the NUL of text_
  char *writable_;  // text_ itself, or null for a scan that only reads
  bool blanks_;     // text outside elements was found
  int maxDepth_;
  TiXmlEncoding encoding_;
  const char *cut_;     // the start tag too deep, or null
  const ByteTables *t_; // for encoding_
  std::vector<OpenElement> open_;
};

Scanner::Scanner(const char *text, char *writable, int maxDepth)
    : text_(text), end_(text + strlen(text)), writable_(writable),
      blanks_(false), maxDepth_(maxDepth), encoding_(TIXML_ENCODING_UNKNOWN),
      cut_(nullptr), t_(nullptr) {
  // Without a declaration only a byte order mark makes the text UTF-8.
  bool bom = strncmp(text, "\xEF\xBB\xBF", 3) == 0;
  UseEncoding(bom ? TIXML_ENCODING_UTF8 : TIXML_ENCODING_UNKNOWN);
}

void Scanner::UseEncoding(TiXmlEncoding encoding) {
  encoding_ = encoding;
  t_ = &TablesFor(encoding);
}

bool Scanner::StartsNoCase(const char *p, const char *word) const {
  for (; *word != '\0'; p++, word++)
    if (*p == '\0' || t_->lower[Byte(*p)] != t_->lower[Byte(*word)])
      return false;
  return true;
}

MarkupKind Scanner::Classify(const char *p) const {
  if (StartsNoCase(p, "<?xml"))
    return kDeclaration;
  if (p[1] == '!') {
    if (strncmp(p, "<!--", 4) == 0)
      return kComment;
    return strncmp(p, "<![CDATA[", 9) == 0 ? kCData : kUnknown;
  }
  return (t_->classes[Byte(p[1])] & kNameStart) ? kElement : kUnknown;
}

// In UTF-8 the parser also passes over byte order marks wherever it passes
// over white space.
const char *Scanner::SkipSpace(const char *p) const {
  if (encoding_ != TIXML_ENCODING_UTF8) {
    while (IsSpace(*p))
      p++;
    return p;
  }
  for (;;) {
    if (Byte(p[0]) == 0xEF &&
        ((Byte(p[1]) == 0xBB && Byte(p[2]) == 0xBF) ||
         (Byte(p[1]) == 0xBF && (Byte(p[2]) == 0xBE || Byte(p[2]) == 0xBF))))
      p += 3;
    else if (IsSpace(*p))
      p++;
    else
      return p;
  }
}

// Null where no name starts at p.
const char *Scanner::SkipName(const char *p) const {
  if ((t_->classes[Byte(*p)] & kNameStart) == 0)
    return nullptr;
  do
    p++;
  while (t_->classes[Byte(*p)] & kNameChar);
  return p;
}

// Reads characters up to the end byte or the NUL as the parser reads text
// and quoted values: a multi-byte character is taken whole, even when it
// swallows the end byte, and an entity is read whole. Null where the parser
// stops on a character, also on one that the NUL cuts off, after which it
// would read on past the NUL and find the end of the text there.
const char *Scanner::ReadTo(const char *p, char end) const {
  bool text = end == '<';
  int stop = text ? kStopText : end == '"' ? kStopQuote : kStopApostrophe;
  const unsigned char *stops = t_->stops;
  const unsigned char *steps = text ? t_->textSteps : t_->valueSteps;
  for (;;) {
    // Most bytes need no closer look: four at a time while all four lie
    // before the NUL, then one by one.
    while (p + 3 < end_ && ((stops[Byte(p[0])] | stops[Byte(p[1])] |
                             stops[Byte(p[2])] | stops[Byte(p[3])]) &
                            stop) == 0)
      p += 4;
    while ((stops[Byte(*p)] & stop) == 0)
      p++;
    char c = *p;
    if (c == end || c == '\0')
      return p;
    if (c == '&') {
      char value[4];
      int length;
      p = Lexer::GetEntity(p, value, &length, encoding_);
    } else {
      p = SkipCharacter(p, steps[Byte(c)]);
    }
    if (p == nullptr)
      return nullptr;
  }
}

// One character of the given length in bytes from p; null when it is 0 or
// the NUL cuts the character off.
const char *Scanner::SkipCharacter(const char *p, int length) {
  if (length == 0)
    return nullptr;
  for (int i = 1; i < length; i++)
    if (p[i] == '\0')
      return nullptr;
  return p + length;
}

// A text node from its first byte to the "<" after it; null where the
// parser stops, also when nothing follows that "<".
const char *Scanner::SkipText(const char *p) const {
  p = ReadTo(p, '<');
  return (p != nullptr && *p != '\0' && p[1] != '\0') ? p : nullptr;
}

// name = "value", 'value' or a value without quotes, which ends at white
// space, "/" or ">" and must hold no quote.
const char *Scanner::SkipAttribute(const char *p) const {
  p = SkipName(p);
  if (p == nullptr || *p == '\0')
    return nullptr;
  p = SkipSpace(p);
  if (*p != '=')
    return nullptr;
  p = SkipSpace(p + 1);
  char quote = *p;
  if (quote == '\'' || quote == '"') {
    p = ReadTo(p + 1, quote);
    if (p == nullptr || *p == '\0' || p[1] == '\0')
      return nullptr;
    return p + 1;
  }
  for (; *p != '\0' && !IsSpace(*p) && *p != '/' && *p != '>'; p++)
    if (*p == '\'' || *p == '"')
      return nullptr;
  return p;
}

// "<?xml", then attributes named version, encoding or standalone and
// anything else up to white space, to the first ">" outside them.
const char *Scanner::SkipDeclaration(const char *p) const {
  p += strlen("<?xml");
  while (*p != '\0') {
    if (*p == '>')
      return p + 1;
    p = SkipSpace(p);
    if (StartsNoCase(p, "version") || StartsNoCase(p, "encoding") ||
        StartsNoCase(p, "standalone")) {
      p = SkipAttribute(p);
      if (p == nullptr)
        return nullptr;
    } else {
      while (*p != '\0' && *p != '>' && !IsSpace(*p))
        p++;
    }
  }
  return nullptr;
}

// Markup that holds no elements; returns where the parser goes on after
// it, or null where it stops.
const char *Scanner::SkipMarkup(MarkupKind kind, const char *p) const {
  const char *end;
  switch (kind) {
  case kDeclaration:
    return SkipDeclaration(p);
  case kComment:
    end = strstr(p + strlen("<!--"), "-->");
    return end != nullptr ? end + strlen("-->") : nullptr;
  case kCData:
    end = strstr(p + strlen("<![CDATA["), "]]>");
    if (end == nullptr || end[strlen("]]>")] == '\0')
      return nullptr;
    return end + strlen("]]>");
  default:
    end = strchr(p + 1, '>');
    return end != nullptr ? end + 1 : nullptr;
  }
}

// Reads a start tag from its "<" through its attributes to ">" or "/>".
// Null where the parser would stop. A repeated attribute name stops the
// parser too; the walk goes on there, which changes nothing, since the
// parser never reads what follows.
const char *Scanner::SkipStartTag(const char *p, OpenElement *open,
                                  bool *empty) const {
  p = SkipSpace(p + 1);
  const char *name = p;
  p = SkipName(p);
  if (p == nullptr || *p == '\0')
    return nullptr;
  open->name = name;
  open->length = p - name;
  for (;;) {
    p = SkipSpace(p);
    if (*p == '/') {
      *empty = true;
      return p[1] == '>' ? p + 2 : nullptr;
    }
    if (*p == '>') {
      *empty = false;
      return p + 1;
    }
    if (*p == '\0')
      return nullptr;
    p = SkipAttribute(p);
    if (p == nullptr || *p == '\0')
      return nullptr;
  }
}

// Reads "</name" and ">" with optional white space before the ">". Null
// where the parser would stop (another name, or no ">").
const char *Scanner::SkipEndTag(const char *p, const OpenElement &open) const {
  if (strncmp(p + 2, open.name, open.length) != 0)
    return nullptr;
  p = SkipSpace(p + 2 + open.length);
  return *p == '>' ? p + 1 : nullptr;
}

// Walks one top-level element from its "<" with the stack of open
// elements. Returns where the parser goes on after it, or null where the
// parser stops or the walk cuts.
const char *Scanner::WalkElement(const char *p) {
  open_.clear();
  for (;;) {
    // p is at the "<" of an element start tag.
    if (static_cast<int>(open_.size()) >= maxDepth_) {
      cut_ = p;
      return nullptr;
    }
    OpenElement element;
    bool empty = false;
    p = SkipStartTag(p, &element, &empty);
    if (p == nullptr)
      return nullptr;
    if (!empty)
      open_.push_back(element);
    // The content of the innermost open element, up to its next child
    // element; end tags close elements on the way.
    for (;;) {
      if (open_.empty())
        return p;
      p = SkipSpace(p);
      if (*p == '\0')
        return nullptr;
      if (*p != '<') {
        p = SkipText(p);
      } else if (p[1] == '/') {
        p = SkipEndTag(p, open_.back());
        open_.pop_back();
      } else {
        MarkupKind kind = Classify(p);
        if (kind == kElement)
          break;
        p = SkipMarkup(kind, p);
      }
      if (p == nullptr)
        return nullptr;
    }
  }
}

// Blanks text outside all elements up to the "<" after it. Text that the
// parser could not read stays, and the parser ends at it.
const char *Scanner::BlankText(const char *p) {
  const char *end = SkipText(p);
  if (end != nullptr) {
    blanks_ = true;
    if (writable_ != nullptr)
      memset(writable_ + (p - text_), ' ', end - p);
  }
  return end;
}

// The first declaration outside elements fixes the encoding of the rest.
// Its encoding name may hold entities, so TinyXML's own declaration reads
// it; this happens once per text.
void Scanner::ReadEncoding(const char *declaration) {
  TiXmlDeclaration node;
  node.Parse(declaration, nullptr, encoding_);
  const char *name = node.Encoding();
  bool utf8 = *name == '\0' || StartsNoCase(name, "UTF-8") ||
              StartsNoCase(name, "UTF8");
  UseEncoding(utf8 ? TIXML_ENCODING_UTF8 : TIXML_ENCODING_LEGACY);
}

// Walks the text as the parser's document loop does: markup and elements
// one after another with white space between, where text, at which the
// parser would end, is blanked.
size_t Scanner::Run() {
  const char *p = SkipSpace(text_);
  while (p != nullptr && *p != '\0') {
    if (*p != '<') {
      p = BlankText(p);
    } else {
      MarkupKind kind = Classify(p);
      const char *start = p;
      p = kind == kElement ? WalkElement(p) : SkipMarkup(kind, p);
      if (kind == kDeclaration && encoding_ == TIXML_ENCODING_UNKNOWN)
        ReadEncoding(start);
    }
    if (p != nullptr)
      p = SkipSpace(p);
  }
  return static_cast<size_t>((cut_ != nullptr ? cut_ : end_) - text_);
}

} // namespace

size_t XmlPrepareScript(char *text, int maxDepth) {
  if (text == nullptr)
    return 0;
  Scanner scanner(text, text, maxDepth);
  return scanner.Run();
}

// A lead byte among the last three could start a character that the NUL
// cuts off, after which the scan and the parser read past the NUL; such a
// text is left to the padded copy without being read further.
static bool MayCutACharacter(const char *text) {
  size_t length = strlen(text);
  for (size_t i = 1; i <= 3 && i <= length; i++)
    if (static_cast<unsigned char>(text[length - i]) >= 0xC0)
      return true;
  return false;
}

bool XmlScriptIsReady(const char *text, int maxDepth) {
  if (text == nullptr || MayCutACharacter(text))
    return false;
  Scanner scanner(text, nullptr, maxDepth);
  scanner.Run();
  return !scanner.FoundChanges();
}

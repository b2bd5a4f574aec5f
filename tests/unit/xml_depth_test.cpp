// xml_depth_test.cpp - where a script text is cut so that the parser never
// nests deeper than the bound: markup that holds no elements must be
// measured as the parser measures it, or nesting could hide inside it.
#include <string.h>

#include <algorithm>
#include <string>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "xml_depth.h"

namespace {

// Where the text is cut: "whole", or the text from the cut on.
std::string CutAt(const std::string &text, int maxDepth) {
  std::string padded = text + std::string(4, '\0');
  size_t keep = XmlDepthCut(padded.c_str(), maxDepth);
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

// What the parser keeps of text after the cut, as a nesting depth.
int DepthAfterCut(const std::string &text, int maxDepth) {
  std::string padded = text + std::string(4, '\0');
  padded[XmlDepthCut(padded.c_str(), maxDepth)] = '\0';
  TiXmlDocument document;
  document.Parse(padded.c_str());
  return ParsedDepth(&document);
}

std::string Nested(const char *tag, int depth) {
  std::string open;
  for (int i = 0; i < depth; i++)
    open += std::string("<") + tag + ">";
  return open;
}

} // namespace

TEST(XmlDepthCut, CutsAtTheFirstTagBeyondTheBound) {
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
      {"the parser stops at a wrong end tag", "<a></b><b><c><d>", "whole"},
      {"the parser stops at top-level text", "x<a><b><c><d>", "whole"},
      {"an empty text", "", "whole"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(c.rest, CutAt(c.text, 3)) << c.what;
    EXPECT_LE(DepthAfterCut(c.text, 3), 3) << c.what;
  }
}

TEST(XmlDepthCut, NullGivesNothing) { EXPECT_EQ(0u, XmlDepthCut(nullptr, 3)); }

// The cut keeps the parser's recursion bounded, and what it keeps parses
// as the elements before the cut.
TEST(XmlDepthCut, AHundredThousandLevelsParseSafelyAfterTheCut) {
  std::string text = "<Data/>" + Nested("a", 100000);
  std::string padded = text + std::string(4, '\0');
  size_t keep = XmlDepthCut(padded.c_str(), 200);
  EXPECT_EQ(strlen("<Data/>") + 200 * strlen("<a>"), keep);
  padded[keep] = '\0';
  TiXmlDocument document;
  document.Parse(padded.c_str());
  ASSERT_NE(nullptr, document.FirstChildElement());
  EXPECT_STREQ("Data", document.FirstChildElement()->Value());
  int depth = 0;
  for (TiXmlElement *e = document.FirstChildElement("a"); e != nullptr;
       e = e->FirstChildElement())
    depth++;
  EXPECT_EQ(200, depth);
}

// xml_depth.h - bounds the element nesting of a script text before the XML
// parser sees it: the parser recurses once per level and would exhaust the
// stack on a text nested some ten thousand levels deep.
#ifndef KESTRUM_XML_DEPTH_H
#define KESTRUM_XML_DEPTH_H

#include <stddef.h>

// The length of the prefix of text to hand to the parser: the whole length,
// or the offset of the first element start tag that would lie deeper than
// maxDepth levels, so that the parser keeps what came before it as it does
// for any text that breaks off. 0 for null. Reads the text once. Like the
// parser itself it may read up to three bytes past the NUL after a cut-off
// multi-byte character, so pad the text with NULs.
size_t XmlDepthCut(const char *text, int maxDepth);

#endif

// xml_depth.h - readies a script text for the XML parser: bounds its element
// nesting, since the parser recurses once per level and would exhaust the
// stack on a text nested some ten thousand levels deep, and passes over text
// between top-level elements, at which the parser would end the document.
#ifndef KESTRUM_XML_DEPTH_H
#define KESTRUM_XML_DEPTH_H

#include <stddef.h>

// Readies text in place and returns how much of it the parser may read.
// Each run of text outside all elements is overwritten with spaces, so that
// every offset stays; a run ends where text inside an element would end,
// and one that the parser could not read inside an element either stays,
// so that the parser ends there. The length returned is the whole length,
// or the offset of the first element start tag that the parser would reach
// deeper than maxDepth levels: a tag after the point where the parser stops
// on broken XML is never reached. 0 for null. Reads the text once,
// by pointer, allocating nothing per tag or text, and nothing past its NUL;
// the parser, though, steps past the NUL after a cut-off multi-byte
// character, so a text handed on to it wants three more NULs.
size_t XmlPrepareScript(char *text, int maxDepth);

// Whether text can go to the parser as it is: XmlPrepareScript would
// change nothing in it and keep it whole, and no multi-byte character could
// be cut off by its NUL, so that the parser reads nothing past it. Reads
// the text as XmlPrepareScript does, but writes nothing. False for null.
bool XmlScriptIsReady(const char *text, int maxDepth);

#endif

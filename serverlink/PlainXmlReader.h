#pragma once
// A fast reader for the plain XML of gateway answers, working on the answer's bytes.
//
// It takes the subset that answers are written in: an optional declaration (version 1.0,
// encoding UTF-8), elements with ASCII names, attributes, text of printable ASCII, tabs and
// line feeds, the five predefined entities, character references to such characters, and
// CDATA sections. Anything beyond it (comments, processing instructions, a document type,
// namespaces, carriage returns, other characters, or a document that is not well-formed)
// makes it give up, and the caller reads the answer with the full XML parser instead, which
// also decides what is an error. Within the subset both give the same element tree.
#include "serverlink/XmlAnswer.h"

#include <memory>
#include <string_view>

// True with root set when the whole text was read; false when the text leaves the subset.
// spareText: a buffer that the first long run of text takes over (its capacity is kept).
bool readPlainXml(std::string_view text, std::unique_ptr<XmlElement> &root, std::string *spareText = nullptr);

#pragma once
// An XML reader turns every CR LF, lone CR and lone LF of a document into LF before it
// reads it, so a text with a lone CR or LF would not come back as it was saved. Inside
// elements the raw line breaks are spelled as character references first: a raw break
// (of any kind) then reads as the program's CR LF, and a CR or LF that the writer put as a
// reference ("&#13;", "&#10;") reads back as itself. Inside a CDATA section, whose text
// stands as written, every line break reads back as it is written (CR LF as CR LF, a lone
// LF as LF).
#include <QString>

QString withLineBreakReferences(const QString &document);

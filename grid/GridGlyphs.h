#pragma once
// The grid's five small pictures, made from their pixel patterns the first time they are
// needed and kept for the run. Light grey and dark grey take the desktop's button face
// and button shadow colours; pixels of the top-left pixel's colour are transparent.
#include <QImage>

const QImage &GlyphCurrentRow();
const QImage &GlyphNewRecord();
const QImage &GlyphCollapsed();
const QImage &GlyphExpanded();
const QImage &GlyphFilter();

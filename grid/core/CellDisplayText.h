#pragma once
// The text a cell of an array row shows for its value: through the column's picture, or
// by the value's type when the picture is empty or its template begins with Y (a
// logical then shows ".T." or ".F.").
#include "common/Value.h"

#include <string>

// The template of a picture: the picture itself, or for "@..." the part after the first
// blank (empty when there is none).
std::string pictureTemplate(const std::string &picture);
std::string cellDisplayText(const Value &value, const std::string &picture);

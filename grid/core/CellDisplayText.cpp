/*
 * Turns a cell's value into its shown text: nil shows nothing, and an empty picture or a Y
 * template uses the value's own display text; any other picture goes through Transform.
 */
#include "grid/core/CellDisplayText.h"

#include "common/Transform.h"

std::string pictureTemplate(const std::string &picture)
{
    if (picture.empty() || picture[0] != '@')
        return picture;
    const size_t blank = picture.find(' ');
    // For "@R 999" the template is "999"; "@!" has no blank and gives the empty template.
    return blank == std::string::npos ? std::string() : picture.substr(blank + 1);
}

std::string cellDisplayText(const Value &value, const std::string &picture)
{
    if (value.isNil())
        return {};
    const std::string shape = pictureTemplate(picture);
    if (picture.empty() || (!shape.empty() && (shape[0] == 'Y' || shape[0] == 'y')))
        return displayText(value);
    return Transform(value, picture);
}

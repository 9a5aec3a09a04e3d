/*
 * Turns the given pictures into the button's looks in the order normal, hot, pressed, disabled.
 * Nil or an empty list gives none, and one picture, alone or in a list, is greyed for the disabled
 * look.
 */
#include "grid/core/OptionButtonStates.h"

std::vector<OptionButtonImage> optionButtonStates(const Value &pictures)
{
    if (pictures.isNil())
        return {};
    if (!pictures.isList())
        return {{pictures}, {pictures}, {pictures}, {pictures, true}};
    const size_t count = pictures.size();
    const Value p1 = pictures.at(0), p2 = pictures.at(1), p3 = pictures.at(2);
    switch (count) {
    case 0:
        return {};
    case 1:
        return {{p1}, {p1}, {p1}, {p1, true}};
    case 2:
        return {{p1}, {p2}, {p1}, {p1, true}};
    case 3:
        return {{p1}, {p2}, {p1}, {p3}};
    default: {
        std::vector<OptionButtonImage> states;
        for (size_t i = 0; i < count; ++i)
            states.push_back({pictures.at(i)});
        return states;
    }
    }
}

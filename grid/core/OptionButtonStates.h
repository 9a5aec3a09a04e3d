#pragma once
// The four looks of the grid's option button (normal, hot, pressed, disabled) made from
// the pictures given: one picture serves all four, the disabled one greyed; two give
// {1, 2, 1, 1 greyed}; three give {1, 2, 1, 3}; a longer list is taken as it is.
#include "common/Value.h"

#include <vector>

struct OptionButtonImage
{
    Value picture;
    bool greyed = false;
};

std::vector<OptionButtonImage> optionButtonStates(const Value &pictures);

#pragma once
// Named pictures: "=" followed by a name stands for the picture that the company's
// configuration gives that name. The program-wide table is a list of {name, picture} pairs;
// names are compared exactly and the first pair of a name wins.
#include "common/Value.h"

#include <string>

// Installs the table when one is given (any value but none); answers the table in force.
Value SETPICTURES(const Value &table = Value());
// The picture behind a named picture; anything else (an unknown name too) unchanged.
std::string GETPICTURE(const std::string &picture);
// Decimals of a named picture: the characters after the last "." of its picture (trailing
// blanks trimmed); 0 for anything else.
int GETDECS(const std::string &picture);

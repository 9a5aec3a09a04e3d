#pragma once
// What an error box tells the user: the engine's own English texts of the local database
// become Spanish, each with what to do next; the engine's wording follows in brackets for
// the technical service. Any other error keeps its description.
#include "common/ErrorObject.h"

#include <string>

std::string userErrorText(const ErrorObject &error);

#pragma once
// The registry class of the preferences: opening and creating a key walk its path one
// level at a time.
#include "common/TRegistry.h"

class QZRegistry : public TRegistry
{
public:
    using TRegistry::TRegistry;

    // Opens each level of the path in turn; at the first level that fails the key is
    // closed and that level's code returned.
    int OpenKey(std::string_view path, int access = 0) override;
    // Opens each level, creating the ones that are missing; stops the same way.
    int CreateKey(std::string_view path, int reserved = 0, int options = 0, int access = 0) override;
};

#pragma once
#include "kit/Application.h"

// Sets the application's scale for one test and puts 100 back afterwards.
struct ScaleGuard
{
    explicit ScaleGuard(int percent) { Application().setScale(percent); }
    ~ScaleGuard() { Application().setScale(100); }
};

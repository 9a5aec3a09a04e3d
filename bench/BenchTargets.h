#pragma once
// A bench figure beside its target, in the one-line form that scripts/bench gathers at the
// end of a run.
#include <cstdio>

inline void reportTarget(const char *what, double value, double limit)
{
    std::printf("target: %s = %.2f (at most %.2f): %s\n", what, value, limit, value <= limit ? "met" : "NOT met");
}

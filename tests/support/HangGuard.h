#pragma once
// How long a test waits for something that normally takes a second or less before it calls
// it a hang. Far beyond any normal time, so that only a hang reaches it however busy the
// machine is: a test polls for what it checks and goes on the moment it holds.
constexpr int hangGuardMs = 30000;

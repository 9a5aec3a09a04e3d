// The "validate" number of gateway requests; expected values computed by tests/gateway/wire.py.
#include "serverlink/RequestSignature.h"

#include <gtest/gtest.h>

TEST(RequestSignature, MatchesTheGatewaysComputation)
{
    const std::string key = "Tq7-vN2#pL9xWm4e";
    EXPECT_EQ(requestSignature("", key), 2432399313u);  // no payload: the key alone
    EXPECT_EQ(requestSignature("ping", key), 3517777096u);
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes += char(i);
    EXPECT_EQ(requestSignature(bytes, "abc"), 98032207u);
}

/*
 * Runs IsUsableSellerAddress over a table of address and port texts and compares each answer with
 * the expected one. Both parts must be good for a pair to be usable, so many rows spoil one part
 * and leave the other valid.
 */
#include "transfers/SellerAddress.h"

#include <gtest/gtest.h>

namespace {

TEST(SellerAddress, OnlyADottedQuadOfAMachineAndAPortAreUsable)
{
    struct Case
    {
        const char* address;
        const char* port;
        bool usable;
    };
    // The port limits are tested from both sides: 1 and 65535 pass, 0 and 65536 fail. Outer spaces
    // are ignored, but "12 000" fails for its inner one, and "080" for its leading zero.
    const Case cases[] = {
        {"192.0.2.7", "12000", true},
        {"127.0.0.1", "1", true}, // the local marketplace and the tests run on loopback
        {" 10.1.2.3 ", " 65535 ", true},
        {"255.255.255.254", "80", true},
        {"0.0.0.0", "12000", false},
        {"255.255.255.255", "12000", false},
        {"localhost", "12000", false},
        {"seller.example.org", "12000", false},
        {"127.0.0.1:12000", "12000", false},
        {"127.0.0.1", "0", false},
        {"127.0.0.1", "65536", false},
        {"127.0.0.1", "99999", false},
        {"127.0.0.1", "-1", false},
        {"127.0.0.1", "+80", false},
        {"127.0.0.1", "", false},
        {"127.0.0.1", "12 000", false},
        {"256.0.0.1", "12000", false},
        {"1.2.3", "12000", false},
        {"1.2.3.4.5", "12000", false},
        {"1..2.3", "12000", false},
        {"010.0.0.1", "12000", false}, // read as octal by some resolvers
        {"0x7f.0.0.1", "12000", false},
        {"-1.2.3.4", "12000", false},
        {"1.2.3.4 ", "080", false},
        {"::1", "12000", false},
        {"", "12000", false},
    };
    for (const Case& c : cases) {
        // The pair is added to the message because all rows share this one check.
        EXPECT_EQ(
            IsUsableSellerAddress(QString::fromLatin1(c.address), QString::fromLatin1(c.port)),
            c.usable)
            << c.address << " port " << c.port;
    }
}

} // namespace

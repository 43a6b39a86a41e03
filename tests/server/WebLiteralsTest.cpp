/*
 * Checks that the stored web texts come back readable and that two environment variables redirect
 * the host and port. The environment is shared by the whole process, so each test clears the
 * redirection.
 */
#include "server/WebLiterals.h"

#include "support/WebServerAddress.h"

#include <gtest/gtest.h>

// The stored texts must come back as the values the web servers use.
TEST(WebLiterals, StoredTextsUnscrambleToTheirValues)
{
    // A port left in the environment would show up below instead of the stored 80.
    WebServerAddress::forget();
    const std::pair<QString, const char*> cases[] = {
        {QString::fromLatin1(WebLiterals::scheme()), "http://"},
        {WebLiterals::webPort(), "80"},
        {WebLiterals::categoryFolder(), "/cats/"},
        {WebLiterals::configFolder() + WebLiterals::configFile(), "/client/startup.html"},
        {WebLiterals::categoriesFile(), "categories.dat"},
        {WebLiterals::regionsFile(), "regions.dat"},
        {WebLiterals::countriesFile(), "countries.dat"},
        {WebLiterals::builtInBannerFolder(), "/banners/"},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(value, QString::fromLatin1(expected));
    EXPECT_TRUE(WebLiterals::mailbox().contains('@'));
    EXPECT_NE(WebLiterals::webHost(), WebLiterals::fallbackHost());
}

TEST(WebLiterals, EnvironmentPointsTheWebSideElsewhere)
{
    // The blanks must be trimmed off, and this one host replaces both the main and the fallback
    // host.
    qputenv("BAZVIN_WEB_HOST", " 127.0.0.1 ");
    qputenv("BAZVIN_WEB_PORT", "8081");
    EXPECT_EQ(WebLiterals::webHost(), "127.0.0.1");
    EXPECT_EQ(WebLiterals::fallbackHost(), "127.0.0.1");
    EXPECT_EQ(WebLiterals::webPort(), "8081");
    WebServerAddress::forget();
}

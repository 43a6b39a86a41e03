/*
 * Checks how an account is stored and read back: a key is chosen from the user name, the password
 * bytes are masked with it, and the result is kept as Base64 text in the settings. Expected values
 * come from the key table and from calling the masking directly, so a save is compared in its
 * stored form before a load turns it back. Name and password belong together, since the same key
 * must be found again at load. Tests that touch the settings create their ScopedXdgHome first.
 */
#include "foundation/Credentials.h"

#include "foundation/KeyTable.h"
#include "foundation/Literals.h"
#include "foundation/Reg.h"
#include "foundation/TextUtils.h"
#include "platform/CodePage.h"
#include "ScopedXdgHome.h"

#include <gtest/gtest.h>

namespace {

QByteArray keyText(int16_t page, int16_t element)
{
    uint8_t pageByte = 0;
    return GetKeyPage(page, element, pageByte);
}

QByteArray storedMaskedPassword()
{
    // Gives the bytes as masked, with only the Base64 layer removed, so that a test sees what the
    // save wrote and not what a load makes of it.
    return TextUtils::Base64Decode(
        Reg::GetTextSetting(TextUtils::PlainText(Literals::SettingPassword)).toLatin1());
}

TEST(Credentials, KeyChoiceFollowsTheChecksum)
{
    // The sum stays within 0 to 255, so the element runs from 0 to 7 and the page from 254 to 509.
    // "b" gives 98: element 98 / 32 = 3, page 352, and the second key from page 351. Two 0xFF
    // bytes give 510, less 255 is 255, which is kept and not turned into 0.
    const struct
    {
        const char* userName;
        int sum;
    } cases[] = {
        {"", 0},      // nothing to add: element 0, pages 254 and 253
        {"b", 98},    // an even code with nothing after it to skip
        {"ba", 98},   // the "a" after the even "b" is skipped
        {"ab", 195},  // odd "a" skips nothing
        {"yyy", 108}, // 121 + 121 = 242, + 121 = 363 passes 255: 108
        {"\xff\xff", 255},
    };
    for (const auto& c : cases) {
        const Reg::CredentialKey key = Reg::ChooseCredentialKey(QByteArray(c.userName));
        EXPECT_EQ(key.element, c.sum / 32) << c.userName;
        EXPECT_EQ(key.page, c.sum + 254) << c.userName;
        EXPECT_EQ(key.key1, keyText(key.page, key.element)) << c.userName;
        EXPECT_EQ(key.key2, keyText(key.page - 1, key.element)) << c.userName;
        EXPECT_EQ(key.key1.size(), 86);
    }
}

TEST(Credentials, RoundTripKeepsEveryPassword)
{
    ScopedXdgHome home;
    const Reg::CredentialKey key = Reg::ChooseCredentialKey("ann");
    // A password byte equal to the two key bytes masks to 0x00; a byte above 0x7F stays
    // above 0x7F (the keys are printable ASCII).
    QByteArray zeroMasking(3, 'x');
    zeroMasking[1] = static_cast<char>(key.key1[1] ^ key.key2[1]);
    const QByteArray passwords[] = {
        "p",
        "abc123XYZ",
        zeroMasking,
        "caf\xe9\xff\x80",
        QByteArray(86, 'a'),
        QByteArray(200, 'Z'), // longer than the key: positions wrap around
        QByteArray(),
    };
    for (const QByteArray& password : passwords) {
        const QString plain = CodePage::toUnicode(password);
        Reg::SaveCredentials("ann", plain, "ann@example.com");
        const QByteArray masked = storedMaskedPassword();
        EXPECT_EQ(masked, Reg::MaskPassword(password, key));
        // Base64 pads a single byte such as "p" with two equals signs; the stored text must come
        // without them and still decode.
        EXPECT_FALSE(
            Reg::GetTextSetting(TextUtils::PlainText(Literals::SettingPassword)).contains('='));
        const Reg::LoadedCredentials loaded = Reg::LoadCredentials();
        EXPECT_EQ(loaded.userName, "ann");
        EXPECT_EQ(loaded.password, plain) << password.size();
    }
    EXPECT_EQ(Reg::GetTextSetting(TextUtils::PlainText(Literals::SettingEmail)), "ann@example.com");

    Reg::SaveCredentials("ann", CodePage::toUnicode(zeroMasking), "e");
    EXPECT_EQ(storedMaskedPassword()[1], '\0');
    Reg::SaveCredentials("ann", CodePage::toUnicode("\xe9"), "e");
    EXPECT_GT(static_cast<unsigned char>(storedMaskedPassword()[0]), 0x7F);
}

TEST(Credentials, MaskingWrapsAroundTheKeyAndNeverLeavesAByteAsTyped)
{
    const Reg::CredentialKey key = Reg::ChooseCredentialKey("ann");
    const QByteArray password(180, 'q');
    const QByteArray masked = Reg::MaskPassword(password, key);
    ASSERT_EQ(masked.size(), password.size());
    for (int i = 0; i < masked.size(); ++i)
        EXPECT_NE(masked[i], password[i]) << i;
    // With one repeated letter the mask alone makes the difference, so equal blocks show that
    // position 86 starts the key again. The 180 bytes cover two whole rounds and 8 bytes of a
    // third.
    EXPECT_EQ(masked.mid(86, 86), masked.left(86));
    EXPECT_EQ(Reg::MaskPassword(masked, key), password);
}

TEST(Credentials, UpperCaseStoredNameLoadsInLowerCase)
{
    ScopedXdgHome home;
    Reg::SaveCredentials("ann", "secret1", "a@b.c");
    // Only the name is overwritten; the password stays masked with the key of "ann". The load must
    // lower the case before it chooses the key: "ann" sums to 97 + 110 = 207, "ANN" to 65 + 78 =
    // 143, which is another page and element.
    Reg::SaveTextSetting(TextUtils::PlainText(Literals::SettingUserName), "ANN");
    const Reg::LoadedCredentials loaded = Reg::LoadCredentials();
    EXPECT_EQ(loaded.userName, "ann");
    EXPECT_EQ(loaded.password, "secret1");
}

TEST(Credentials, NothingStoredLoadsEmpty)
{
    ScopedXdgHome home;
    const Reg::LoadedCredentials loaded = Reg::LoadCredentials();
    EXPECT_EQ(loaded.userName, QString());
    EXPECT_EQ(loaded.password, QString());
}

} // namespace

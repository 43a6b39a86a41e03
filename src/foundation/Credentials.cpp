/*
 * Stores and reads back the account settings, with the password masked by a key worked out from
 * the user name. Saving derives the key, XORs the password's code-page bytes with it and writes
 * them as Base64; loading undoes these steps in reverse. The key itself is not stored, so both
 * ways must start from the same user name bytes.
 */
#include "foundation/Credentials.h"

#include "foundation/KeyTable.h"
#include "foundation/Literals.h"
#include "foundation/Reg.h"
#include "foundation/TextUtils.h"
#include "platform/CodePage.h"

namespace Reg {

// "abc" gives 97 + 98 = 195 and skips the c, so element 6 on pages 449 and 448. In "abca" the last
// letter makes 292, which becomes 37. The sum stays within 0 to 255, which keeps element within 0
// to 7.
CredentialKey ChooseCredentialKey(const QByteArray& userName)
{
    int sum = 0;
    for (qsizetype i = 0; i < userName.size(); ++i) {
        const int code = static_cast<unsigned char>(userName[i]);
        sum += code;
        if (sum > 255)
            sum -= 255;
        if (code % 2 == 0)
            ++i;
    }
    CredentialKey key;
    key.element = static_cast<int16_t>(sum / 32);
    key.page = static_cast<int16_t>(sum + 254);
    uint8_t pageByte = 0; // not used by the masking
    key.key1 = GetKeyPage(key.page, key.element, pageByte);
    key.key2 = GetKeyPage(static_cast<int16_t>(key.page - 1), key.element, pageByte);
    return key;
}

QByteArray MaskPassword(const QByteArray& password, const CredentialKey& key)
{
    // The shorter key sets the wrap, so k is a valid index in both.
    const qsizetype keyLength = std::min(key.key1.size(), key.key2.size());
    if (keyLength == 0)
        return password;
    QByteArray masked = password;
    for (qsizetype i = 0; i < masked.size(); ++i) {
        const qsizetype k = i % keyLength;
        masked[i] = static_cast<char>(masked[i] ^ key.key2[k] ^ key.key1[k]);
    }
    return masked;
}

void SaveCredentials(const QString& userName, const QString& password, const QString& email)
{
    SaveTextSetting(TextUtils::PlainText(Literals::SettingUserName), userName);
    SaveTextSetting(TextUtils::PlainText(Literals::SettingEmail), email);
    const CredentialKey key = ChooseCredentialKey(CodePage::fromUnicode(userName));
    const QByteArray masked = MaskPassword(CodePage::fromUnicode(password), key);
    SaveTextSetting(TextUtils::PlainText(Literals::SettingPassword),
                    QString::fromLatin1(TextUtils::Base64Encode(masked)));
}

LoadedCredentials LoadCredentials(const LoadedCredentials& current)
{
    LoadedCredentials loaded = current;
    if (const auto userName = ReadTextSetting(TextUtils::PlainText(Literals::SettingUserName)))
        loaded.userName = userName->toLower();
    if (const auto stored = ReadTextSetting(TextUtils::PlainText(Literals::SettingPassword))) {
        const QByteArray masked = TextUtils::Base64Decode(stored->toLatin1());
        // Needs the name settled above, in lower case as it was saved: a capital has another code
        // and could lead to another key.
        const CredentialKey key = ChooseCredentialKey(CodePage::fromUnicode(loaded.userName));
        loaded.password = CodePage::toUnicode(MaskPassword(masked, key));
    }
    return loaded;
}

} // namespace Reg

#pragma once

// The user's marketplace account in the settings store: the user name in lower case, the
// e-mail address as given, and the password masked with two texts of the key table (chosen
// by a checksum of the user name) and written in Base64 without padding. The plain password
// is never shown, logged or put in a status text.

#include <cstdint>
#include <QByteArray>
#include <QString>

namespace Reg {

// The masking key of one user name: the same element of two neighbouring key pages.
struct CredentialKey
{
    int16_t page = 0; // key1's page, 254 to 509; key2 is on the page before
    int16_t element = 0;
    QByteArray key1;
    QByteArray key2;
};

// The checksum walk over the user name's code-page bytes: add each code, take 255 off when
// the sum passes 255, and skip the character after an even code.
CredentialKey ChooseCredentialKey(const QByteArray& userName);

// XOR of each password byte with the key bytes at its position; its own inverse. The key
// position wraps around at the keys' length, so a longer password is masked whole.
QByteArray MaskPassword(const QByteArray& password, const CredentialKey& key);

// Stores the user name (expected in lower case), the e-mail address and the masked password.
void SaveCredentials(const QString& userName, const QString& password, const QString& email);

struct LoadedCredentials
{
    QString userName; // in lower case
    QString password; // plain; keep it out of every text shown or logged
};

// The stored account read over `current`: empty texts for a user who never signed up, but a
// value that cannot be read leaves its part of `current` as it was (the password is then
// unmasked with the key of `current`'s user name).
LoadedCredentials LoadCredentials(const LoadedCredentials& current = {});

} // namespace Reg

#pragma once

// The program's only path to the registry stand-in (platform/RegistryHive.h), with the
// registry's value rules: a value is a text, a 32-bit number or nothing; a write stores a
// number as a double word and anything else as a trimmed string closed by a NUL. Every
// wrapper ignores failures; the result of the last call lands in LastRegResult.

#include "platform/RegistryHive.h"

#include <cstdint>
#include <QByteArray>
#include <variant>

namespace RegistryApi {

using Root = RegistryHive::Root;

// Nothing (missing, unreadable or of another type), a text, or a 32-bit number.
using RegValue = std::variant<std::monostate, QByteArray, int32_t>;

// Result codes kept in LastRegResult.
constexpr int32_t kSuccess = 0;
constexpr int32_t kFileNotFound = 2;
constexpr int32_t kWriteFault = 29;

// The registry entries' state for one run: one struct, one accessor, so tests can reset it.
struct RegistryGlobals
{
    // The result of the last wrapper call; nothing reads it but tests.
    int32_t LastRegResult = kSuccess;
    // The browser zone values "1001", "1004" and "1201" as they were before the program
    // first changed them in this run; empty until then.
    bool ZoneValuesSaved = false;
    RegValue SavedZoneValues[3];
};

RegistryGlobals& registryGlobals();
void resetRegistryGlobals();

bool RegKeyExists(Root root, const QByteArray& path);
void CreateRegKey(Root root, const QByteArray& path);
// A string gives its text up to the first NUL; a double word its number.
RegValue GetRegValue(Root root, const QByteArray& path, const QByteArray& name);
// A number, or a text that reads as one, is stored as a double word (rounded half to even;
// nothing counts as 0); any other text as a string trimmed of blanks and closed by a NUL.
void SetRegValue(Root root, const QByteArray& path, const QByteArray& name, const RegValue& value);
// Only when the key exists.
void DeleteRegValue(Root root, const QByteArray& path, const QByteArray& name);

} // namespace RegistryApi

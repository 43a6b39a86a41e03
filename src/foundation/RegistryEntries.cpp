/*
 * Sets up the link handler and autostart entries through DesktopEntries, and swaps three browser
 * zone values through RegistryApi. The entries name the running executable. The zone values found
 * before the first change are held in RegistryGlobals, so SetBrowserZoneValues(false) restores
 * something only after a call with true in the same run.
 */
#include "foundation/RegistryEntries.h"

#include "foundation/Literals.h"
#include "foundation/RegistryApi.h"
#include "foundation/TextUtils.h"
#include "platform/DesktopEntries.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace Reg {

namespace {

using RegistryApi::RegValue;
using RegistryApi::Root;

// The position in kZonePolicies also indexes SavedZoneValues, so a new entry needs that array and
// both counted loops extended too.
struct ZonePolicy
{
    const char* name;
    int32_t policy; // 0 allow, 1 ask, 3 disallow
};

// Download signed controls: ask; download unsigned controls and script controls not marked
// safe: disallow.
constexpr ZonePolicy kZonePolicies[3] = {{"1001", 1}, {"1004", 3}, {"1201", 3}};

QByteArray zoneKeyPath()
{
    return TextUtils::Unscramble(QByteArray(Literals::ZoneKeyPath));
}

// The hive stands in for a registry in which the browser's zone key exists: a new hive
// starts with it, as a user's registry would.
void ensureHive()
{
    // An existing hive that lacks the key is left as it is, which is why the caller still checks
    // for the key.
    if (!RegistryHive::hiveExists())
        RegistryApi::CreateRegKey(Root::CurrentUser, zoneKeyPath());
}

} // namespace

QString ProgramPath()
{
    return QCoreApplication::applicationFilePath();
}

void RegisterUrlScheme()
{
    const QString program = ProgramPath();
    DesktopEntries::writeUrlHandler(program, QStringLiteral("URL:Bazvin Protocol"),
                                    QFileInfo(program).fileName());
}

void SetAutostart(bool on)
{
    if (on)
        DesktopEntries::writeAutostart(QStringLiteral("Bazvin"), ProgramPath());
    else
        DesktopEntries::removeAutostart();
}

void SetBrowserZoneValues(bool set)
{
    ensureHive();
    const QByteArray path = zoneKeyPath();
    if (!RegistryApi::RegKeyExists(Root::CurrentUser, path))
        return;
    RegistryApi::RegistryGlobals& globals = RegistryApi::registryGlobals();
    if (set) {
        if (!globals.ZoneValuesSaved) {
            for (int i = 0; i < 3; ++i)
                globals.SavedZoneValues[i] =
                    RegistryApi::GetRegValue(Root::CurrentUser, path, kZonePolicies[i].name);
            globals.ZoneValuesSaved = true;
        }
        for (const ZonePolicy& zone : kZonePolicies)
            RegistryApi::SetRegValue(Root::CurrentUser, path, zone.name, RegValue(zone.policy));
        return;
    }
    // Without a snapshot the saved entries are all monostate, and the loop below would delete all
    // three values.
    if (!globals.ZoneValuesSaved)
        return;
    // With "1001" absent and "1004" at 0 before the first set, this deletes "1001" and writes 0
    // back to "1004".
    for (int i = 0; i < 3; ++i) {
        const RegValue& saved = globals.SavedZoneValues[i];
        if (std::holds_alternative<std::monostate>(saved))
            RegistryApi::DeleteRegValue(Root::CurrentUser, path, kZonePolicies[i].name);
        else
            RegistryApi::SetRegValue(Root::CurrentUser, path, kZonePolicies[i].name, saved);
    }
}

} // namespace Reg

/*
 * Runs the leftover search over each place in turn and joins the removed paths, program folder
 * first, settings last.
 */
#include "foundation/LeftoverTemporaries.h"

#include "foundation/GuardedPath.h"
#include "foundation/Literals.h"
#include "foundation/TextUtils.h"
#include "platform/AtomicFile.h"
#include "platform/ProgramFolder.h"
#include "platform/SettingsBackend.h"

QStringList RemoveLeftoverTemporaries()
{
    QStringList removed = AtomicFile::removeLeftovers(ProgramFolder::path());
    // rootPath unscrambles its name and adds the program folder itself, so its result goes in
    // unchanged.
    for (const QString& folder :
         {ProgramFolder::file(QStringLiteral("common")),
          ProgramFolder::file(TextUtils::PlainText(Literals::TemplatesFolder)),
          GuardedPath::rootPath(GuardedPath::Root::OwnAds)})
        removed += AtomicFile::removeLeftovers(folder, true);
    removed += SettingsBackend::removeLeftovers(TextUtils::PlainText(Literals::SettingsAppName));
    return removed;
}

#pragma once

// The rules of the custom category editor's tree that need no window: the names it gives,
// the keys of its nodes, and which custom categories a save keeps beside the tree's.

#include "server/ReferenceData.h"

#include <cstdint>
#include <optional>
#include <QList>
#include <QSet>
#include <QString>

namespace CategoryTreeRules {

// Each word's first letter capital, its other letters small (words split at blanks).
QString ProperCase(const QString& text);

enum class LabelVerdict
{
    Accepted,
    TooShort, // refused without a message
    TooLong,  // refused with kTooLongMessage
};
inline constexpr char kTooLongMessage[] = "Category name must be less than 30 characters.";

struct Label
{
    QString name;
    LabelVerdict verdict = LabelVerdict::Accepted;
};
// The name a typed label gives: "*" and the text (without its own leading "*") in proper
// case; 3 to 30 characters with the "*".
Label CategoryLabel(const QString& typed);

// A node's key: the level's letter ("F", "S", "T"), the origin's ("B" server, "C" custom)
// and the identifier in decimal.
QString NodeKey(int level, bool custom, int32_t id);
int KeyLevel(const QString& key); // 1 to 3; 0 for a key that is none
bool KeyIsCustom(const QString& key);
std::optional<int32_t> KeyId(const QString& key);

// The entries of a table that a scan shows: from the first up to its empty-name entry, at
// most 513 of them.
inline constexpr int kMaxShownEntries = 513;
int ShownCount(const QList<CategoryEntry>& table);

// The custom categories the tree did not show (table index not in `shown`), left out only
// when they lay below a deleted category (its identifier in `deleted`), at any depth.
QList<CategoryEntry> KeptUnshown(const QList<CategoryEntry>& table, const QSet<int>& shown,
                                 const QSet<int32_t>& deleted);

} // namespace CategoryTreeRules

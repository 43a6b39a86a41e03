/*
 * Holds the pure rules behind the category tree: how a typed label becomes a name, how a node's
 * key is built and taken apart, and how much of a table is scanned. The key functions belong
 * together, since the readers rely on the two letters the builder puts before the number. The last
 * function works out which entries that were never in the tree survive a save.
 */
#include "ads/CategoryTreeRules.h"

namespace {

constexpr int kMinNameLength = 3;
constexpr int kMaxNameLength = 30;

const char kLevelLetters[] = {'F', 'S', 'T'};

} // namespace

namespace CategoryTreeRules {

// Only a blank starts a new word, so "e-mail LIST" becomes "E-mail List".
QString ProperCase(const QString& text)
{
    QString result = text.toLower();
    bool wordStart = true;
    for (QChar& c : result) {
        if (c == QLatin1Char(' ')) {
            wordStart = true;
            continue;
        }
        if (wordStart)
            c = c.toUpper();
        wordStart = false;
    }
    return result;
}

Label CategoryLabel(const QString& typed)
{
    // Only one leading "*" is dropped before one is added, so "cars" and "*cars" both become
    // "*Cars".
    const QString rest = typed.startsWith(QLatin1Char('*')) ? typed.mid(1) : typed;
    Label label{QLatin1Char('*') + ProperCase(rest), LabelVerdict::Accepted};
    // The "*" counts towards the length: "a" gives "*A", 2 characters, and is too short.
    if (label.name.size() < kMinNameLength)
        label.verdict = LabelVerdict::TooShort;
    else if (label.name.size() > kMaxNameLength)
        label.verdict = LabelVerdict::TooLong;
    return label;
}

QString NodeKey(int level, bool custom, int32_t id)
{
    QString key;
    // The level is clamped first, so the letter table is never read outside its three entries.
    // Level 2, custom, identifier 57 gives "SC57".
    key += QLatin1Char(kLevelLetters[qBound(1, level, 3) - 1]);
    key += QLatin1Char(custom ? 'C' : 'B');
    return key + QString::number(id);
}

int KeyLevel(const QString& key)
{
    if (key.size() < 3)
        return 0;
    for (int level = 1; level <= 3; ++level)
        if (key.at(0) == QLatin1Char(kLevelLetters[level - 1]))
            return level;
    return 0;
}

bool KeyIsCustom(const QString& key)
{
    return key.size() >= 2 && key.at(1) == QLatin1Char('C');
}

std::optional<int32_t> KeyId(const QString& key)
{
    bool ok = false;
    const int32_t id = key.mid(2).toInt(&ok);
    return ok ? std::optional<int32_t>(id) : std::nullopt;
}

int ShownCount(const QList<CategoryEntry>& table)
{
    int count = 0;
    while (count < table.size() && count < kMaxShownEntries && !table.at(count).Name.isEmpty())
        ++count;
    return count;
}

QList<CategoryEntry> KeptUnshown(const QList<CategoryEntry>& table, const QSet<int>& shown,
                                 const QSet<int32_t>& deleted)
{
    // Whatever lies below a deleted category goes with it, however deep: grow the set of
    // gone identifiers until no unshown entry joins it.
    QSet<int32_t> gone = deleted;
    // A child may stand before its parent in the table, so one pass is not enough. With 30 under
    // 20, then 20 under 10, and 10 deleted, the first pass adds 20, the second adds 30 and the
    // third finds nothing and ends.
    for (bool grew = true; grew;) {
        grew = false;
        for (int i = 0; i < table.size(); ++i) {
            const CategoryEntry& entry = table.at(i);
            if (entry.Name.isEmpty() || shown.contains(i) || gone.contains(entry.ID))
                continue;
            if (entry.ParentID != 0 && gone.contains(entry.ParentID)) {
                gone.insert(entry.ID);
                grew = true;
            }
        }
    }
    QList<CategoryEntry> kept;
    for (int i = 0; i < table.size(); ++i) {
        const CategoryEntry& entry = table.at(i);
        // A parent of 0 means top level, so such an entry is never taken as lying below a deleted
        // one.
        if (!entry.Name.isEmpty() && !shown.contains(i) &&
            !(entry.ParentID != 0 && gone.contains(entry.ParentID)))
            kept.append(entry);
    }
    return kept;
}

} // namespace CategoryTreeRules

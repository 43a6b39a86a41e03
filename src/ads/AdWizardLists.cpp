/*
 * Keeps the wizard's pictures, links and attachments in memory and keeps the copies in the ad
 * folder in step with them. An added file goes through the same stages each time: its name is made
 * safe, checked against the tables and the page's own name, then copied, and a new entry is
 * appended only after the copy worked. The removing methods work the other way round, deleting the
 * copy and then the entry. HandToGenerator finally passes the tables to the generator's free
 * functions.
 */
#include "ads/AdWizardLists.h"

#include "ads/AdWizardRules.h"
#include "foundation/FileHelpers.h"
#include "foundation/GuardedPath.h"
#include "foundation/Literals.h"
#include "foundation/TextUtils.h"
#include "platform/CodePage.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Cuts the first character of the literal, leaving a bare file name that can be compared with the
// names in the tables.
QString pageName()
{
    return TextUtils::PlainText(Literals::AdPageName).mid(1);
}

// The filter works on code page text, so the name makes a round trip. Callers compare the result
// with the original, which makes any change, from the filter or from the conversion, show up as
// renamed.
QString safeName(const QString& name)
{
    return CodePage::toUnicode(TextUtils::SafeFileName(CodePage::fromUnicode(name)));
}

bool isNameOfAFile(const QString& name)
{
    // The dot count catches names such as "...", where 3 dots equal 3 characters, while "a.b" has
    // 1 dot in 3 characters and passes.
    return GuardedPath::isAcceptableName(name) &&
           name.count(QLatin1Char('.')) != name.size(); // not made of dots only
}

// Copies the file into the folder under `name`, replacing an earlier copy; a file already
// in its place is left as it is.
bool copyInto(const QString& adFolder, const QString& sourcePath, const QString& name)
{
    const QString target = adFolder + QLatin1Char('/') + name;
    // Checked before anything on disk is touched, because the steps below may delete what stands
    // at the target.
    if (!GuardedPath::isStrictlyInside(target, GuardedPath::rootPath(GuardedPath::Root::OwnAds)))
        return false;
    const QFileInfo source(sourcePath);
    if (!source.isFile())
        return false;
    const QFileInfo existing(target);
    // The user may pick the very file that already lies in the ad folder. Without this test the
    // removal below would delete the source before it could be copied.
    if (existing.exists() && existing.canonicalFilePath() == source.canonicalFilePath())
        return true;
    // exists() follows links and is false for a dangling one, hence the second test. QFile::copy
    // does not overwrite, so an earlier file has to go first; a folder of that name is never
    // removed.
    if (existing.exists() || existing.isSymLink()) {
        if (existing.isDir() || !QFile::remove(target))
            return false;
    }
    return QFile::copy(sourcePath, target);
}

void deleteCopy(const QString& adFolder, const QString& name)
{
    // With an empty name the path would be the ad folder itself.
    if (!name.isEmpty())
        FileHelpers::ShellFileOp(FileHelpers::FO_DELETE, adFolder + QLatin1Char('/') + name);
}

} // namespace

void AdWizardLists::Clear()
{
    m_pictures.clear();
    m_links.clear();
    m_attachments.clear();
}

// Looks at web pictures too, so a web picture's file name also blocks a local picture or an
// attachment of that name.
bool AdWizardLists::isPictureName(const QString& name) const
{
    for (const AdPicture& picture : m_pictures)
        if (picture.FileName == name)
            return true;
    return false;
}

bool AdWizardLists::isAttachmentName(const QString& name) const
{
    for (const AdLink& attachment : m_attachments)
        if (attachment.Target == name)
            return true;
    return false;
}

AdWizardLists::FileAdd AdWizardLists::AddLocalPicture(const QString& adFolder,
                                                      const QString& sourcePath)
{
    const QString original = QFileInfo(sourcePath).fileName();
    FileAdd add;
    add.name = safeName(original);
    add.renamed = add.name != original;
    // The copy comes last, so a refused, known or clashing name leaves the disk untouched. The
    // page name is compared without letter case, since on a file system that ignores case such a
    // copy would land on the page itself.
    if (!isNameOfAFile(add.name))
        add.outcome = Outcome::Refused;
    else if (isPictureName(add.name))
        add.outcome = Outcome::Known;
    else if (isAttachmentName(add.name) || add.name.compare(pageName(), Qt::CaseInsensitive) == 0)
        add.outcome = Outcome::Clash;
    else if (!copyInto(adFolder, sourcePath, add.name))
        add.outcome = Outcome::CopyFailed;
    else {
        // The location is not filled in here; HandToGenerator supplies the ad folder for local
        // pictures.
        AdPicture picture;
        picture.FileName = add.name;
        picture.Caption = add.name;
        m_pictures.append(picture);
        add.outcome = Outcome::Added;
    }
    return add;
}

AdWizardLists::Outcome AdWizardLists::AddWebPicture(const QString& address)
{
    const AdWizardRules::WebPictureAddress parts = AdWizardRules::SplitWebPictureAddress(address);
    if (!AdWizardRules::IsUsableWebPictureName(parts.FileName))
        return Outcome::Refused;
    // Only the file name counts: the same name at another web location is also Known.
    if (isPictureName(parts.FileName))
        return Outcome::Known;
    AdPicture picture;
    picture.FileName = parts.FileName;
    picture.Location = parts.Location;
    picture.Caption = parts.FileName;
    picture.IsWeb = true;
    m_pictures.append(picture);
    return Outcome::Added;
}

void AdWizardLists::SetPictureCaption(int index, const QString& caption)
{
    if (index >= 0 && index < m_pictures.size())
        m_pictures[index].Caption = caption;
}

void AdWizardLists::RemovePicture(int index, const QString& adFolder)
{
    if (index < 0 || index >= m_pictures.size())
        return;
    // The copy goes first because its name is read from the entry. A web picture has no copy to
    // delete.
    if (!m_pictures[index].IsWeb)
        deleteCopy(adFolder, m_pictures[index].FileName);
    m_pictures.removeAt(index);
}

AdWizardLists::Outcome AdWizardLists::AddLink(const QString& caption, const QString& target)
{
    if (caption.isEmpty())
        return Outcome::Refused;
    // Looked for before the limit is tested, so a full table still answers Known for a caption it
    // holds.
    for (const AdLink& link : m_links)
        if (link.Caption == caption)
            return Outcome::Known;
    if (m_links.size() >= kMaxPageLinks)
        return Outcome::Full;
    m_links.append(AdLink{caption, target});
    return Outcome::Added;
}

void AdWizardLists::RemoveLink(int index)
{
    if (index >= 0 && index < m_links.size())
        m_links.removeAt(index);
}

AdWizardLists::FileAdd AdWizardLists::AddAttachment(const QString& adFolder,
                                                    const QString& sourcePath)
{
    const QString original = QFileInfo(sourcePath).fileName();
    FileAdd add;
    add.name = safeName(original);
    add.renamed = add.name != original;
    // Taken first because it decides two later cases: a known name needs no free place in a full
    // table, and its copy is replaced without a second entry.
    const bool known = isAttachmentName(add.name);
    if (!isNameOfAFile(add.name))
        add.outcome = Outcome::Refused;
    else if (isPictureName(add.name) || add.name.compare(pageName(), Qt::CaseInsensitive) == 0)
        add.outcome = Outcome::Clash;
    else if (!known && m_attachments.size() >= kMaxPageLinks)
        add.outcome = Outcome::Full;
    else if (!copyInto(adFolder, sourcePath, add.name))
        add.outcome = Outcome::CopyFailed;
    else if (known)
        add.outcome = Outcome::Known;
    else {
        // The caption starts as the file name and may be edited later; the target stays the key
        // and the name on disk.
        m_attachments.append(AdLink{add.name, add.name});
        add.outcome = Outcome::Added;
    }
    return add;
}

void AdWizardLists::SetAttachmentCaption(int index, const QString& caption)
{
    if (index >= 0 && index < m_attachments.size())
        m_attachments[index].Caption = caption;
}

void AdWizardLists::RemoveAttachment(int index, const QString& adFolder)
{
    if (index < 0 || index >= m_attachments.size())
        return;
    // Deletes by target, as the caption may have been changed.
    deleteCopy(adFolder, m_attachments[index].Target);
    m_attachments.removeAt(index);
}

void AdWizardLists::HandToGenerator(const QString& adFolder) const
{
    // The generator's lists outlast one build, so a preview followed by Finish would list entries
    // twice without this.
    ClearPictures();
    ClearLinks();
    ClearAttachments();
    for (const AdPicture& picture : m_pictures) {
        const QString caption = picture.Caption.isEmpty() ? picture.FileName : picture.Caption;
        // The slash is added because a web picture's location also ends with its last slash, so
        // both kinds can be joined to the file name alike.
        AddPicture(picture.FileName, picture.IsWeb ? picture.Location : adFolder + QLatin1Char('/'),
                   caption, picture.IsWeb);
    }
    // The leading colons are needed: inside the class the plain name finds the member AddLink.
    for (const AdLink& link : m_links)
        ::AddLink(link);
    for (const AdLink& attachment : m_attachments)
        ::AddAttachment(
            AdLink{attachment.Caption.isEmpty() ? attachment.Target : attachment.Caption,
                   attachment.Target});
}

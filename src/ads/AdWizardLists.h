#pragma once

// The ad wizard's three tables: the pictures (local copies in the ad folder, or web
// addresses), the links, and the attachments (copies in the ad folder), with the rules for
// adding, naming and removing entries and the copies in the ad folder that go with them.
//
// A picture is known by its file name, an attachment by its file name in the ad folder, a
// link by its caption; names compare exactly. A picture and an attachment never share a file
// name, and neither may take the ad page's own name.

#include "ads/TemplateMerge.h"

#include <QList>
#include <QString>

class AdWizardLists
{
public:
    enum class Outcome
    {
        Added,
        Known,      // the name is already in the table: no entry changes
        Clash,      // the name belongs to the other table or to the ad page
        Refused,    // the name cannot name a file of the ad (empty, "." or "..", ...)
        Full,       // the table holds its most entries
        CopyFailed, // the copy could not be made
    };

    struct FileAdd
    {
        Outcome outcome = Outcome::Refused;
        QString name;         // the safe name the copy takes
        bool renamed = false; // the safe name differs from the file's own name
    };

    // Empties the three tables.
    void Clear();

    const QList<AdPicture>& Pictures() const { return m_pictures; }
    const QList<AdLink>& Links() const { return m_links; }
    const QList<AdLink>& Attachments() const { return m_attachments; }

    // Copies a picture file into the ad folder under its safe name and appends it, its file
    // name as caption. A known name copies nothing.
    FileAdd AddLocalPicture(const QString& adFolder, const QString& sourcePath);
    // Appends a picture by its web address; nothing is copied.
    Outcome AddWebPicture(const QString& address);
    void SetPictureCaption(int index, const QString& caption);
    // Removes the entry and, for a local picture, its copy in the ad folder.
    void RemovePicture(int index, const QString& adFolder);

    // Appends a link; an empty caption or a known one is refused.
    Outcome AddLink(const QString& caption, const QString& target);
    void RemoveLink(int index);

    // Copies a file into the ad folder under its safe name (replacing an earlier copy of that
    // name) and appends it, its file name as caption; a known name only replaces the copy.
    FileAdd AddAttachment(const QString& adFolder, const QString& sourcePath);
    void SetAttachmentCaption(int index, const QString& caption);
    // Removes the entry and its copy in the ad folder.
    void RemoveAttachment(int index, const QString& adFolder);

    // Hands the tables to the page generator in their order: a local picture located in the
    // ad folder; an entry with an empty caption takes its file name as caption.
    void HandToGenerator(const QString& adFolder) const;

private:
    bool isPictureName(const QString& name) const;
    bool isAttachmentName(const QString& name) const;

    QList<AdPicture> m_pictures;
    QList<AdLink> m_links;
    QList<AdLink> m_attachments;
};

#pragma once

// The ad page generator: merges an HTML template with one own listing, the seller's contact
// details, the long description and the lists of pictures, links and attachments into the
// ad's page, index.html in its ad folder. The seller's texts go into the page as they are,
// without escaping: a seller may put mark-up into an ad on purpose.
//
// A build clears the three lists, fills them in the wizard's order and merges; the lists keep
// their contents until the next build clears them.

#include "ads/ImageSize.h"
#include "server/OwnListing.h"

#include <cstdint>
#include <QByteArray>
#include <QList>
#include <QString>

struct AdPicture
{
    QString Caption;    // link text, anchor name, part of the alternative text
    QString FileName;   // local: the copy's name in the ad folder; web: after the last "/"
    QString Location;   // local: the folder holding the file, ending in "/"; web: the
                        // address without its scheme, up to and including the last "/"
    int16_t Height = 0; // pixels; 0 when unknown
    int16_t Width = 0;
    bool IsWeb = false;
};

struct AdLink
{
    QString Caption; // the text shown
    QString Target;  // a link's web address, or an attachment's file name in the ad folder
};

struct SellerContact
{
    QString UserName;
    QString FullName; // first name, a blank, last name
    QString Company;
    QString Address;
    QString City;
    QString State; // the code of the chosen state
    QString Zip;
    QString Country;
    QString Phone;
    QString Fax;
    QString Email;      // empty when the seller hides the address
    QString SellerType; // "Private" or "Commercial"
};

// At most this many links and as many attachments are held.
inline constexpr int kMaxPageLinks = 20;

// The lists of the page being built.
struct PageLists
{
    QList<AdPicture> Pictures;
    QList<AdLink> Links;
    QList<AdLink> Attachments;
};
const PageLists& PageBuildLists();

void ClearPictures();
void ClearLinks();
void ClearAttachments();

// Appends a picture. A local picture is measured from the file location + fileName: by its
// JPEG header when the name ends in ".jpg", by its GIF header when it ends in ".gif" (letter
// case ignored); any other name, and every web picture, stays 0 x 0.
void AddPicture(const QString& fileName, const QString& location, const QString& caption,
                bool isWeb);
// Append a link or an attachment; beyond the twentieth nothing happens.
void AddLink(const AdLink& link);
void AddAttachment(const AdLink& attachment);

// The whole page merged from the template's bytes (pure: reads no file). A local picture
// carries its width and height when both are known; a picture of unknown size carries none,
// since a width or height of 0 would hide it.
QByteArray MergePage(const QByteArray& templateText, const OwnListing& listing,
                     const SellerContact& contact, const QString& longDescription,
                     const QString& boilerplate, const QString& paymentButton,
                     const PageLists& lists);

// Reads the template, merges it with the build's lists and writes the page at pagePath,
// replacing an earlier page only once the new one is written whole. False (and no page
// written) when the template cannot be read or the page cannot be written.
bool MergeTemplate(const QString& pagePath, const OwnListing& listing, const QString& templatePath,
                   const SellerContact& contact, const QString& longDescription,
                   const QString& boilerplate, const QString& paymentButton);

// The text between the first two copies of each marker replaced by the new value, markers
// kept: "<!--sellertype//-->", "<!--price//-->", "<!--negotiable//-->", "<!--item//-->",
// "<!--uos//-->" in that order. A marker found fewer than twice leaves its value alone.
QByteArray ReplaceMarkedValues(const QByteArray& page, const QString& sellerType,
                               const QString& price, const QString& negotiable, const QString& item,
                               const QString& unit);

// ReplaceMarkedValues on a saved page. The new page is written beside the old one and
// renamed over it, so a failed write leaves the old page whole. False when nothing changed
// on disk because of a failure.
bool UpdateMarkedValues(const QString& pagePath, const QString& sellerType, const QString& price,
                        const QString& negotiable, const QString& item, const QString& unit);

// Every CR LF of the text becomes "<br>"; a lone CR or LF stays.
QByteArray TextToHtml(const QByteArray& text);

// The price as the program shows it everywhere: the price pattern (fixed decimals, no
// grouping, "." as decimal mark), e.g. 1234.5 gives "1234.50".
QString PriceText(double price);
// The page's price: "$" and the price text ("-$5.00" below zero).
QString PagePriceText(double price);

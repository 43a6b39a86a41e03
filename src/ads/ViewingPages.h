#pragma once

// The viewing pages: every ad and web page the program shows in the browser is framed by a
// small local two-frame page, the toolbar page on top and the content below. Each call
// writes a new page in the program folder and remembers it as the current page; the
// "Browser" commands open that page again.
//
// Other users' titles and seller names are HTML-escaped in the page and percent-encoded as
// path segments of the content address; a name that cannot name a folder gives an empty
// content frame.

#include <QByteArray>
#include <QString>

// The kinds of content (FramePageKind): 0 a downloaded ad, download/<seller>/<title>/index.html;
// 1 an own ad, user/my_ads/<title>/index.html; 2 a saved ad, saved/<seller>/<title>/index.html;
// 3 a web page, the address as given.

// The content frame's address for a kind, relative to the program folder; empty for another
// kind, or for a title or seller that cannot name a folder.
QByteArray FrameSource(const QString& text, const QString& seller, int kind);

// The whole viewing page (CR LF lines, code-page bytes).
QByteArray FramePageText(const QString& text, const QString& seller, int kind);

// The path the next viewing page gets: the program folder, "/index", the time of day in
// hundredths of a second, ".html".
QString NewPageFileName();

// Sets CurrentPageFile to a new page name, then writes the page there (a page written within
// the same hundredth of a second replaces the one before). False when it could not be
// written; CurrentPageFile names the new file all the same.
bool WriteFramePage(const QString& text, const QString& seller, int kind);

// The path of the viewing page written last; empty before the first.
QString CurrentPageFile();

// The toolbar page every viewing page shows in its top frame: a row of links to the
// program's bazvin: launch commands on the given colours ("#rrggbb"). lightColor lights a
// link under the mouse.
QByteArray ToolbarPageText(const QString& backColor, const QString& lightColor,
                           const QString& borderLight, const QString& borderDark,
                           const QString& textColor);

// Writes the toolbar page at path, replacing the file. A failure shows "Error creating Bazvin
// toolbar: ", the error number and its description, and gives false.
bool WriteToolbarHtml(const QString& path, const QString& backColor, const QString& lightColor,
                      const QString& borderLight, const QString& borderDark,
                      const QString& textColor);

// Text for an HTML element or a quoted attribute: & < > " ' written as references.
QByteArray HtmlEscaped(const QByteArray& text);

// Back to no current page (tests).
void ResetViewingPages();

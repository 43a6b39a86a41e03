#pragma once

// The ad templates in the templates folder of the program folder: a template is an HTML file
// ending in ".htm" and a preview picture of the same name ending in ".gif", the extension in
// any letter case. The program ships its templates (resources/templates/), copied into the
// program folder when missing.

#include <QString>
#include <QStringList>

// The templates folder, with its closing "/".
QString TemplatesFolder();

// The names of the templates (file names without ".htm"), in the order the folder lists them
// (letter case ignored); ".html" and other files are left out.
QStringList TemplateNames();

// The template's HTML file and its preview as found on disk, whatever the case of their
// extension; empty when missing or when the name cannot name a file there.
QString TemplateFile(const QString& name);
QString TemplatePreviewFile(const QString& name);

#pragma once

// The saved ads' file "sa.dat": one line per saved ad holding the 13 cell texts of its row
// (title, description, user, price, three categories, seller type, city, state, country,
// negotiable, date) as quoted texts.

#include "foundation/RecordFile.h"
#include "mainwindow/TransferServices.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

namespace SavedAdsFile {

QByteArray EncodeLine(const ResultRow& row);

// The saved ads in file order.
using Contents = RecordFileContents<ResultRow>;
// Reads the file; a line that does not parse or does not hold 13 texts is left out and
// reported, and the file is kept aside once.
Contents Read(const QString& path);

} // namespace SavedAdsFile

#pragma once

// The system's one description of a search: typed on the Search tab, saved, run on a
// schedule or handed over by a launch command. Copied by value wherever it goes.

#include <cstdint>
#include <QDateTime>
#include <QString>

struct SearchCriteria
{
    QString Keywords;
    QString UserName;
    QString Category1;
    QString Category2;
    QString Category3;
    QString MinPrice;
    QString MaxPrice;
    QString City;
    QString Country;
    QString State;
    QString SellerType; // empty for both kinds, else "Commercial" or "Private"
    QDateTime SearchDate;
    int16_t Automated = 0; // -1 on, 0 off
    QString Title;
};

#pragma once

// One search hit as the results grids show it: the 13 texts of a row, in column order.

#include <QString>
#include <QStringList>

struct ResultRow
{
    QString Title;
    QString Description;
    QString User;
    QString Price;
    QString Category1;
    QString Category2;
    QString Category3;
    QString SellerType;
    QString City;
    QString State;
    QString Country;
    QString Negotiable;
    QString Date;
};

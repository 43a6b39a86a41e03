#pragma once

// One own listing of the user; a search hit from the server travels in the same layout.
// The own-ads subsystem keeps these in `OwnListings`.

#include <QDateTime>
#include <QList>
#include <QString>

struct OwnListing
{
    QString Title;
    QString Description;
    double Price = 0.0;
    bool Negotiable = false;
    QString Category1;
    QString Category2;
    QString Category3;
    QString City;
    QString State;
    QString Country;
    QString SellerType; // "Commercial" or "Private"
    QDateTime Date;     // invalid when unknown
    QString UserName;   // empty in the stored listings; the post fills it
    bool Active = false;
    QString Unit;
};

// How to reach the seller of one search hit.
struct ResultContact
{
    QString UserName;
    QString Title;
    QString RemoteIP;
    QString RemotePort;
};

#pragma once

// What the ad wizard keeps between runs: the seller's details (the user defaults of the
// settings, which the Settings dialog edits too), the default template, the four remembered
// controls, and the terms text in "bp.txt" in the program folder.

#include <QString>

struct SellerDetails
{
    QString UserName; // the stored account's user name; never written here
    QString Email;
    QString FirstName;
    QString LastName;
    QString Company;
    QString Address;
    QString City;
    QString Country; // by name
    QString State;   // by name
    QString Zip;
    QString Phone;
    QString Fax;
    bool PrivateSeller = false; // the stored seller type is exactly "Private"
};

// The user defaults; what cannot be read stays empty.
SellerDetails LoadUserDefaults();
// Writes the details but the user name, then queues the user update for the server.
void SaveUserDefaults(const SellerDetails& details);

// The wizard's remembered controls.
struct RememberedControls
{
    bool OmitEmail = false;
    bool IncludeTerms = false;
    bool IncludePayment = false;
    int CurrencyIndex = 1; // -1 (none) to 4
};
RememberedControls LoadRememberedControls();
void SaveRememberedControls(const RememberedControls& controls);

// The terms text file, "bp.txt" in the program folder.
QString AdTextPath();
// Replaces the file with the text and CR LF; a failure is ignored.
void SaveAdText(const QString& text);
// The file's text without its leading blanks; empty when it cannot be read.
QString LoadAdText();

#include "transfers/SellerAddress.h"

#include <QStringList>

namespace {

// A decimal number of at most `maxDigits` digits, without a sign or a leading zero; -1 when
// the text is not one.
int decimal(QStringView text, int maxDigits)
{
    if (text.isEmpty() || text.size() > maxDigits || (text.size() > 1 && text.front() == u'0'))
        return -1;
    int value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

bool isDottedQuad(const QString& address)
{
    const QStringList parts = address.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (const QString& part : parts) {
        const int value = decimal(part, 3);
        if (value < 0 || value > 255)
            return false;
    }
    return address != QLatin1String("0.0.0.0") && address != QLatin1String("255.255.255.255");
}

} // namespace

bool IsUsableSellerAddress(const QString& address, const QString& port)
{
    const int portNumber = decimal(port.trimmed(), 5);
    return isDottedQuad(address.trimmed()) && portNumber >= 1 && portNumber <= 65535;
}

#pragma once

// Points the client's web side at a local web server through BAZVIN_WEB_HOST and
// BAZVIN_WEB_PORT, and back to its built-in address.

#include <QByteArray>
#include <QtGlobal>

namespace WebServerAddress {

inline void use(quint16 port, const QByteArray& host = "127.0.0.1")
{
    qputenv("BAZVIN_WEB_HOST", host);
    qputenv("BAZVIN_WEB_PORT", QByteArray::number(port));
}

inline void forget()
{
    qunsetenv("BAZVIN_WEB_HOST");
    qunsetenv("BAZVIN_WEB_PORT");
}

} // namespace WebServerAddress

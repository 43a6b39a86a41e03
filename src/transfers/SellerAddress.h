#pragma once

// The seller's address and listening port that the marketplace hands out with each search
// hit. A fetch or a chat connects only to an address that can be a seller's machine.

#include <QString>

// True when `address` is a dotted-quad IPv4 address (four decimal numbers 0 to 255, without
// leading zeros) other than 0.0.0.0 and 255.255.255.255, and `port` a decimal number from 1
// to 65535; blanks around either are ignored. Host names are never taken: they would be
// looked up, and a name could lead anywhere. Loopback addresses stay usable.
bool IsUsableSellerAddress(const QString& address, const QString& port);

#pragma once

// The one access path to the program's built-in key table, from which the challenge answer
// of the server link and the masking of the stored password draw their keys.

#include <cstdint>
#include <QByteArray>

// The text of one element (0 to 7) of one page (0 to 510): 86 printable characters in the
// scrambled form of the program's built-in texts. Sets pageByte to the page's byte.
// A page or element out of range gives the empty text and leaves pageByte as it was.
QByteArray GetKeyPage(int16_t page, int16_t element, uint8_t& pageByte);

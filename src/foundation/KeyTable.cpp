/*
 * Bounds-checked lookup in a constant table of texts grouped into pages.
 */
#include "foundation/KeyTable.h"

#include "foundation/KeyTableData.h"

QByteArray GetKeyPage(int16_t page, int16_t element, uint8_t& pageByte)
{
    if (page < 0 || page >= kKeyTablePageCount || element < 0 || element >= kKeyTableElementCount) {
        return QByteArray();
    }
    const KeyTablePage& entry = kKeyTablePages[page];
    pageByte = entry.pageByte;
    // The explicit length makes the copy independent of a terminating NUL.
    return QByteArray(entry.texts[element], kKeyTableTextLength);
}

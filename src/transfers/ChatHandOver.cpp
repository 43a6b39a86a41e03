// What the chat side needs of the transfer manager for an outgoing chat request: an object of
// the download component in the download collection, under a key of its own.

#include "transfers/TransferManager.h"

BazvinDownloadProxy* TransferManager::AddDownloadObject(QString& key)
{
    std::unique_ptr<BazvinDownloadProxy> object = factory_.NewDownload();
    if (!object)
        return nullptr;
    key = NewKey();
    while (downloadObjects_.count(key) != 0)
        key = NewKey();
    BazvinDownloadProxy* download = object.get();
    downloadObjects_[key] = std::move(object);
    return download;
}

#pragma once

// The main program's side of the component programs: making their objects through the
// factories on the bus, reading a whole object in one call, and letting it go. Calls to an
// object wait at most a short time, so a hung component never freezes the program.

#include "bazvindownloadproxy.h"
#include "bazvinuploadproxy.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <QDBusConnection>
#include <QString>
#include <QVariantMap>

// The bus names of the two component programs.
QString DownloadComponentService();
QString UploadComponentService();

// Everything the monitor reads of one object at a tick (both kinds; each fills its own).
struct ComponentSnapshot
{
    bool valid = false; // false when the call failed
    int16_t ReadyToClose = 0;
    QString CurrentFile;
    QString FileList;
    int SkipCount = 0;
    int FileCount = 0;
    int FileNumber = 0;
    int64_t FileLengthBytes = 0;
    int64_t FolderLengthBytes = 0;
    int64_t FileProgressBytes = 0;
    int64_t FolderProgressBytes = 0;
    QString ViewAfterDownload; // downloads
    QString UserName;          // uploads: the peer's name
    QString listing;           // uploads: the listing the peer asked for
    bool ListenTest = false;   // uploads: the own machine's probe passed
};

ComponentSnapshot ParseSnapshot(const QVariantMap& properties);

class ComponentFactory
{
public:
    // `createTimeout` bounds the wait for a new object (the program may have to start first);
    // an object that comes later is let go as soon as it is announced.
    explicit ComponentFactory(const QDBusConnection& bus,
                              std::chrono::milliseconds createTimeout = std::chrono::seconds(15));

    // A new object of the component program (started by the bus when needed); nullptr when
    // it cannot be made.
    std::unique_ptr<BazvinDownloadProxy> NewDownload() const;
    std::unique_ptr<BazvinUploadProxy> NewUpload() const;

    // The upload (download) program is running: its bus name has an owner.
    bool UploadProgramRunning() const;
    bool DownloadProgramRunning() const;

    // The process that holds `object` is still there.
    bool ProgramOfObjectRunning(const QDBusAbstractInterface& object) const;

    // Waits for a call to `object` that starts its work and gives no result. False when the
    // call failed; a call that only ran out of time while the object's program is still there
    // counts as made, since that program runs it when it gets to it (the monitor follows the
    // object from then on, as it follows every other).
    bool CallMade(const QDBusAbstractInterface& object, QDBusPendingCall call) const;

    const QDBusConnection& Bus() const { return bus_; }

private:
    struct Created
    {
        QString owner; // the unique bus name of the program that made the object
        QString path;
    };
    Created create(const QString& service, const QString& interface) const;
    QDBusConnection bus_;
    std::chrono::milliseconds createTimeout_;
};

// One Snapshot call; an invalid snapshot when it fails.
template <typename Proxy>
ComponentSnapshot TakeSnapshot(Proxy& object)
{
    auto reply = object.Snapshot();
    reply.waitForFinished();
    if (reply.isError())
        return {};
    return ParseSnapshot(reply.value());
}

// Lets the object go: its program drops it (and ends when it was the last).
template <typename Proxy>
void ReleaseObject(std::unique_ptr<Proxy>& object)
{
    if (!object)
        return;
    object->Release().waitForFinished();
    object.reset();
}

// Waits for a call that gives no result; false when it failed.
bool CallSucceeded(QDBusPendingCall call);

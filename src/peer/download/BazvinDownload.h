/*
 * Shows a caller on the bus one download, self test or chat. The parameters are set first, one
 * start method is called, and progress is then polled through the read-only properties while
 * signals report chat and test events. No signal tells that a download has finished; ReadyToClose
 * carries that. The session takes a start only while idle and is not idle again once it has ended,
 * so a second transfer needs a second object.
 */
#pragma once

// One object of BazvinDL: the front of one download session (CDownload). It keeps the
// values the caller sets until a start method copies them to the session, reads the
// session's values on every property read, forwards the control methods and re-raises the
// session's events. Text crosses here between the bus (Unicode) and the wire (code page).

#include "peer/download/CDownload.h"
#include "peer/protocol/ComponentObject.h"

class PeerSocket;

class BazvinDownload : public ComponentObject
{
    Q_OBJECT
    Q_PROPERTY(QString UserName READ UserName WRITE setUserName)
    Q_PROPERTY(double MegaByteMax READ MegaByteMax WRITE setMegaByteMax)
    Q_PROPERTY(double ThreadID READ ThreadID WRITE setThreadID)
    Q_PROPERTY(QString FileList READ FileList)
    Q_PROPERTY(int SkipCount READ SkipCount)
    Q_PROPERTY(QString TempStatus READ TempStatus)
    Q_PROPERTY(short BufferSize READ BufferSize WRITE setBufferSize)
    Q_PROPERTY(short ReadyToClose READ ReadyToClose)
    Q_PROPERTY(QString CurrentFile READ CurrentFile)
    Q_PROPERTY(qlonglong FileLengthBytes READ FileLengthBytes)
    Q_PROPERTY(qlonglong FolderLengthBytes READ FolderLengthBytes)
    Q_PROPERTY(qlonglong FileProgressBytes READ FileProgressBytes)
    Q_PROPERTY(qlonglong FolderProgressBytes READ FolderProgressBytes)
    Q_PROPERTY(int FileCount READ FileCount)
    Q_PROPERTY(int FileNumber READ FileNumber)
    Q_PROPERTY(QString ViewAfterDownload READ ViewAfterDownload WRITE setViewAfterDownload)
    Q_PROPERTY(QString RemoteIP READ RemoteIP WRITE setRemoteIP)
    Q_PROPERTY(ushort remoteport READ remoteport WRITE setRemoteport)
    Q_PROPERTY(ushort localport READ localport WRITE setLocalport)
    Q_PROPERTY(QString RemoteFolder READ RemoteFolder WRITE setRemoteFolder)
    Q_PROPERTY(QString LocalPath READ LocalPath WRITE setLocalPath)
    Q_PROPERTY(QString FileExclusions READ FileExclusions WRITE setFileExclusions)

public:
    // `socket` (owned) is the session's connection; null gives a TCP connection.
    explicit BazvinDownload(PeerSocket* socket = nullptr, QObject* parent = nullptr);

    QString UserName() const { return userName_; }
    void setUserName(const QString& value) { userName_ = value; }
    double MegaByteMax() const { return megaByteMax_; }
    void setMegaByteMax(double value) { megaByteMax_ = value; }
    // Only stored and handed back; Copy does not pass it to the session.
    double ThreadID() const { return threadId_; }
    void setThreadID(double value) { threadId_ = value; }
    short BufferSize() const { return bufferSize_; }
    void setBufferSize(short value) { bufferSize_ = value; }
    QString ViewAfterDownload() const { return viewAfterDownload_; }
    void setViewAfterDownload(const QString& value) { viewAfterDownload_ = value; }
    QString RemoteIP() const { return remoteIp_; }
    void setRemoteIP(const QString& value) { remoteIp_ = value; }
    ushort remoteport() const { return remotePort_; }
    void setRemoteport(ushort value) { remotePort_ = value; }
    ushort localport() const { return localPort_; }
    void setLocalport(ushort value) { localPort_ = value; }
    QString RemoteFolder() const { return remoteFolder_; }
    void setRemoteFolder(const QString& value) { remoteFolder_ = value; }
    QString LocalPath() const { return localPath_; }
    void setLocalPath(const QString& value) { localPath_ = value; }
    QString FileExclusions() const { return fileExclusions_; }
    void setFileExclusions(const QString& value) { fileExclusions_ = value; }

    QString FileList() const;
    // Files refused so far; starting Download or SelfTest resets it, starting Chat does not.
    int SkipCount() const { return session_->SkipCount(); }
    // Always an empty string, whatever the session is doing.
    QString TempStatus() const { return {}; }
    // The session's end status, written when it ends and also when a chat send fails, which by
    // itself does not end the session.
    short ReadyToClose() const { return session_->ReadyToClose(); }
    QString CurrentFile() const;
    // Is 1 from the start until the first file header arrives, so a progress ratio has a divisor;
    // a header may then announce 0 for an empty file.
    qlonglong FileLengthBytes() const { return session_->FileLengthBytes(); }
    qlonglong FolderLengthBytes() const { return session_->FolderLengthBytes(); }
    // Counts the current file only and drops back to 0 once that file is complete.
    qlonglong FileProgressBytes() const { return session_->FileProgressBytes(); }
    // Adds up over the files received and is not reset between them: after files of 300 and 200
    // bytes it is 500. Skipped files add nothing.
    qlonglong FolderProgressBytes() const { return session_->FolderProgressBytes(); }
    int FileCount() const { return session_->FileCount(); }
    // Counts file headers, refused files included, so it can exceed the number of files written.
    int FileNumber() const { return session_->FileNumber(); }

    // Start methods; a start that cannot begin fails the call.
    bool Download();
    // Returns nothing, so a refused start shows only through FailCall.
    void SelfTest();
    void Chat();
    // Control methods.
    void Disconnect(short reason);
    // Without a connection the text is dropped silently; a failed send raises ChatDisconnected.
    void SendChatString(const QString& msg);
    // Tells the peer and closes the connection, but does not raise ChatDisconnected on this side.
    void ChatDisconnect();
    void Typed();
    void RescindTyped();

    CDownload& Session() { return *session_; }

Q_SIGNALS:
    void ChatMessage(const QString& msg);
    void ChatConnected();
    void ChatRejected(const QString& msg);
    void ChatDisconnected();
    void Typing();
    void RescindedTyping();
    void TestConnected();
    // Raised only in a self test, when the peer closes the connection; the other modes end without
    // it.
    void Disconnected();

private:
    CDownload::Settings Copy(bool withSizeLimit) const;

    QString userName_;
    double megaByteMax_ = 0;
    double threadId_ = 0;
    short bufferSize_ = 0;
    QString viewAfterDownload_;
    QString remoteIp_;
    ushort remotePort_ = 0;
    ushort localPort_ = 0;
    QString remoteFolder_;
    QString localPath_;
    QString fileExclusions_;
    // A child of this object, created in the constructor and never replaced, so the getters above
    // use it without a null check.
    CDownload* session_;
};

/*
 * Gives a host one object on which it sets up, starts, watches and ends an upload or a chat. To
 * upload, the host sets SocketId, BufferSize and LocalPath before it calls Upload, then reads the
 * progress properties and polls ReadyToClose, whose values come from TransferEndStatus. To wait
 * for connections it calls Listen, and must call StopListening before it can listen again. The
 * other writable properties change the session at once.
 */
#pragma once

// The upload component's object as its host sees it: a thin front over one upload session
// (CUpLoad). Properties read and write the session's fields at the moment of the call,
// methods run the session's methods, and the session's events are passed on. Three values
// stay here until Upload hands them to the session (SocketId, BufferSize, LocalPath).
// Texts are Unicode here and the system's code page on the wire.

#include "peer/protocol/ComponentObject.h"
#include "peer/upload/CUpLoad.h"

#include <QDBusVariant>
#include <QString>

// The C++ property types fix the types on the bus: short and ushort travel as 16-bit numbers, int
// as 32-bit and qlonglong as 64-bit, so changing one changes the interface for its callers. No
// property has a notify signal, so a host learns of new values by reading them.
class BazvinUpload : public ComponentObject
{
    Q_OBJECT
    Q_PROPERTY(bool AcceptOK READ acceptOK WRITE setAcceptOK)
    Q_PROPERTY(QString FileList READ fileList)
    Q_PROPERTY(int SkipCount READ skipCount)
    Q_PROPERTY(bool ListenTest READ listenTest)
    Q_PROPERTY(QString TempStatus READ tempStatus)
    Q_PROPERTY(short BufferSize READ bufferSize WRITE setBufferSize)
    Q_PROPERTY(bool ChatInProgress READ chatInProgress WRITE setChatInProgress)
    Q_PROPERTY(QString ThreadID READ threadID WRITE setThreadID)
    Q_PROPERTY(QString UserName READ userName)
    Q_PROPERTY(QString CurrentFile READ currentFile)
    Q_PROPERTY(short SocketId READ socketId WRITE setSocketId)
    Q_PROPERTY(QString listing READ listing)
    Q_PROPERTY(short ReadyToClose READ readyToClose)
    Q_PROPERTY(qlonglong FileLengthBytes READ fileLengthBytes)
    Q_PROPERTY(qlonglong FolderLengthBytes READ folderLengthBytes)
    Q_PROPERTY(qlonglong FileProgressBytes READ fileProgressBytes)
    Q_PROPERTY(qlonglong FolderProgressBytes READ folderProgressBytes)
    Q_PROPERTY(int FileCount READ fileCount)
    Q_PROPERTY(int FileNumber READ fileNumber)
    Q_PROPERTY(ushort ListeningPort READ listeningPort WRITE setListeningPort)
    Q_PROPERTY(QString LocalPath READ localPath WRITE setLocalPath)

public:
    explicit BazvinUpload(QObject* parent = nullptr);
    ~BazvinUpload() override;

    // The reference holds only while this object lives. SocketId, BufferSize and LocalPath set
    // through it are overwritten by the copies kept here when Upload runs.
    CUpLoad& session() { return *mCUpload; }

    bool acceptOK() const { return mCUpload->AcceptOK; }
    void setAcceptOK(bool value) { mCUpload->AcceptOK = value; }
    // Passed on without OneLine, since the line ends between the entries must survive for the host
    // to split the list.
    QString fileList() const { return mCUpload->FileList; }
    int skipCount() const;
    bool listenTest() const { return mCUpload->ListenTest; }
    // Constant: no session state stands behind it, and it has no setter.
    QString tempStatus() const { return {}; }
    // Answers the value stored here, which the session may not have received yet.
    short bufferSize() const { return m_bufferSize; }
    void setBufferSize(short value) { m_bufferSize = value; }
    bool chatInProgress() const { return mCUpload->ChatInProgress; }
    void setChatInProgress(bool value) { mCUpload->ChatInProgress = value; }
    QString threadID() const { return mCUpload->ThreadID; }
    void setThreadID(const QString& value) { mCUpload->ThreadID = value; }
    QString userName() const;
    QString currentFile() const;
    short socketId() const { return m_socketId; }
    void setSocketId(short value) { m_socketId = value; }
    QString listing() const;
    short readyToClose() const { return mCUpload->ReadyToClose; }
    qlonglong fileLengthBytes() const { return mCUpload->FileLengthBytes; }
    qlonglong folderLengthBytes() const { return mCUpload->FolderLengthBytes; }
    qlonglong fileProgressBytes() const { return mCUpload->FileProgressBytes; }
    qlonglong folderProgressBytes() const { return mCUpload->FolderProgressBytes; }
    int fileCount() const;
    int fileNumber() const;
    // After a successful Listen this reads the same field whose value Listen returned.
    ushort listeningPort() const { return mCUpload->ListeningPort; }
    void setListeningPort(ushort value) { mCUpload->ListeningPort = value; }
    QString localPath() const { return m_localPath; }
    void setLocalPath(const QString& value) { m_localPath = value; }

public slots:
    void Queue();
    void Disconnect();
    void ForceAccept();
    void Upload();
    QDBusVariant Listen();
    void StopListening();
    void SendChatString(const QString& msg);
    void SendChatApproval();
    void SendChatRejection(const QString& msg);
    void ChatDisconnect();
    void Typed();
    void RescindTyped();
    void UnloadMe();

signals:
    void Connected();
    void ChatMessage(const QString& msg);
    void AskingToChat(const QString& listing, const QString& user);
    void ChatDisconnected();
    void Typing();
    void RescindedTyping();
    void Accepted();

private:
    // Set once in the constructor and not replaced afterwards, so the methods use it without a
    // null check.
    CUpLoad* mCUpload;
    // As a short it holds at most 32767, and the same limit applies to m_bufferSize.
    short m_socketId = 0;
    short m_bufferSize = 0;
    QString m_localPath;
    // True from the first Listen, even a failed one, until StopListening. It tells that listening
    // was tried, not that it succeeded.
    bool m_listenStarted = false;
};

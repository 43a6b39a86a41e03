#pragma once

// Two transfer managers (a seller that listens and a buyer that downloads) on a bus of the
// test's own, where the bus starts the real component programs, with a program folder and
// settings of the test's own.

#include "foundation/Literals.h"
#include "foundation/Reg.h"
#include "foundation/TextUtils.h"
#include "peer/EndToEndBus.h"
#include "platform/Questions.h"
#include "platform/Wait.h"
#include "server/ScopedSettingsFolder.h"
#include "server/ServerGlobals.h"
#include "support/FreeListenPort.h"
#include "support/ScopedProgramFolder.h"
#include "transfers/TransferManager.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTcpServer>

inline bool waitFor(const std::function<bool()>& done, int milliseconds = 20000)
{
    return Wait::pumpUntil(done, QDeadlineTimer(milliseconds));
}

class TransferBusTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resetServerGlobals();
        serverGlobals().OwnUserName = QStringLiteral("zoe");
        ASSERT_TRUE(bus.Register(QStringLiteral(BAZVIN_DL_PROGRAM)));
        ASSERT_TRUE(bus.Register(QStringLiteral(BAZVIN_UL_PROGRAM)));
        ASSERT_TRUE(bus.Start());
        shared = bus.Scratch() + QStringLiteral("/shared/");
        ASSERT_TRUE(QDir().mkpath(shared + QStringLiteral("Red bike")));
        useFreeListenPort();
        seller =
            std::make_unique<TransferManager>(bus.Connection(), sellerDownloads, sellerUploads);
        seller->SetSharedRoot(shared);
        buyer = std::make_unique<TransferManager>(bus.Connection(), buyerDownloads, buyerUploads);
    }

    void TearDown() override
    {
        buyer.reset();
        seller.reset();
        resetServerGlobals();
    }

    static void setSetting(const char* scrambledKey, const QString& value)
    {
        Reg::SaveTextSetting(TextUtils::PlainText(scrambledKey), value);
    }

    // A port that nothing listens on now, as the listening port setting.
    static void useFreeListenPort()
    {
        const quint16 port = TestPorts::FreeListenPort();
        ASSERT_NE(port, 0);
        setSetting(Literals::SettingListenPort, QString::number(port));
    }

    void writeShared(const QString& listing, const QString& name, const QByteArray& content)
    {
        QDir().mkpath(shared + listing);
        QFile file(shared + listing + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    ResultContact contact(const QString& title, const QString& seller = QStringLiteral("sam"))
    {
        return ResultContact{seller, title, QStringLiteral("127.0.0.1"),
                             serverGlobals().ListenPortText};
    }

    // A seller who accepts the connection and never says a word: a download of theirs
    // stays running until its time-out.
    ResultContact silentContact(const QString& title, const QString& seller = QStringLiteral("ann"))
    {
        if (!silentSeller.isListening()) {
            EXPECT_TRUE(silentSeller.listen(QHostAddress::LocalHost, 0));
        }
        ResultContact quiet = contact(title, seller);
        quiet.RemotePort = QString::number(silentSeller.serverPort());
        return quiet;
    }

    ResultRow hit(const QString& title)
    {
        ResultRow row;
        row.Title = title;
        row.User = QStringLiteral("sam");
        return row;
    }

    // No question may wait for a person: unscripted ones are answered "No".
    Questions::ScriptedAnswers unattended{{}, Questions::No};
    ScopedSettingsFolder settings;
    ScopedProgramFolder programFolder;
    EndToEndBus bus;
    QString shared;
    MemoryTransferGrid sellerDownloads;
    MemoryTransferGrid sellerUploads;
    MemoryTransferGrid buyerDownloads;
    MemoryTransferGrid buyerUploads;
    QTcpServer silentSeller;
    std::unique_ptr<TransferManager> seller;
    std::unique_ptr<TransferManager> buyer;
};

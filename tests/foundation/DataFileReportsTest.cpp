#include "foundation/DataFileReports.h"

#include "foundation/MsgBoxForm.h"
#include "foundation/ShowStatus.h"
#include "foundation/StayingNotice.h"
#include "platform/Questions.h"

#include <gtest/gtest.h>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

class DataFileReportsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DataFileReports::Reset();
        ClearStatusPanelTexts();
    }
    void TearDown() override
    {
        DataFileReports::Reset();
        ClearStatusPanelTexts();
    }

    // A file's owner: counts its saves, which succeed once `saves` says so.
    struct Owner
    {
        QString path;
        bool saves = false;
        int tries = 0;

        bool save()
        {
            ++tries;
            return DataFileReports::SaveOutcome(path, saves, QStringLiteral("No space left"),
                                                [this] { return save(); });
        }
    };

    static QStringList texts(const QList<Questions::Asked>& asked, const QString& kind)
    {
        QStringList result;
        for (const Questions::Asked& question : asked) {
            if (question.kind == kind)
                result << question.text;
        }
        return result;
    }
};

} // namespace

// The status bar alone loses a failure to the next routine text: the first failure of each
// file in a session gets a message that stays; later ones the status bar only.
TEST_F(DataFileReportsTest, TheFirstFailureOfEachFileGetsAMessageThatStays)
{
    Questions::ScriptedAnswers answers({});
    Owner listings{QStringLiteral("/data/listings.dat")};
    Owner categories{QStringLiteral("/data/custcat.dat")};

    EXPECT_FALSE(listings.save());
    const QString failure = QStringLiteral(
        "Unable to save /data/listings.dat: No space left. Your changes are kept until the next "
        "save.");
    EXPECT_EQ(texts(answers.asked(), "Notice"), QStringList{failure});
    EXPECT_EQ(StatusPanelText(1), failure);

    EXPECT_FALSE(listings.save());
    EXPECT_FALSE(categories.save());
    ASSERT_EQ(texts(answers.asked(), "Notice").size(), 2);
    EXPECT_TRUE(texts(answers.asked(), "Notice")[1].contains("/data/custcat.dat"));
    EXPECT_TRUE(StatusPanelText(1).contains("/data/custcat.dat"));
    EXPECT_EQ(DataFileReports::UnsavedFiles(),
              (QStringList{"/data/listings.dat", "/data/custcat.dat"}));

    // A save that goes through ends the file's trouble, yet its next failure in this session
    // goes to the status bar only.
    listings.saves = true;
    EXPECT_TRUE(listings.save());
    EXPECT_EQ(DataFileReports::UnsavedFiles(), QStringList{"/data/custcat.dat"});
    listings.saves = false;
    EXPECT_FALSE(listings.save());
    EXPECT_EQ(texts(answers.asked(), "Notice").size(), 2);
}

TEST_F(DataFileReportsTest, TheMessageOutlastsLaterStatusTextsAndTakesFurtherFilesUntilRead)
{
    Owner listings{QStringLiteral("/data/listings.dat")};
    Owner searches{QStringLiteral("/data/srchhist.dat")};
    EXPECT_FALSE(listings.save());
    MsgBoxForm* notice = OpenStayingNotice();
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->isModal());
    EXPECT_TRUE(notice->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // The queued post's status text comes and goes; the message stays.
    ShowStatus(QStringLiteral("Posting: Bike on the server. Waiting for response."));
    QTest::qWait(50);
    ASSERT_EQ(OpenStayingNotice(), notice);

    EXPECT_FALSE(searches.save());
    ASSERT_EQ(OpenStayingNotice(), notice);
    EXPECT_TRUE(notice->lblMessage->text().contains("/data/listings.dat"));
    EXPECT_TRUE(notice->lblMessage->text().contains("/data/srchhist.dat"));

    // Read and closed with its button, it is gone for good.
    QTest::mouseClick(notice->btn1, Qt::LeftButton);
    EXPECT_EQ(OpenStayingNotice(), nullptr);
    EXPECT_FALSE(listings.save());
    EXPECT_EQ(OpenStayingNotice(), nullptr);
}

// At exit each unsaved file is saved once more through its owner, unless the exit's own
// steps saved it already; what still fails is named in one box, and no message of its own.
TEST_F(DataFileReportsTest, AtExitEachUnsavedFileIsTriedOnceMoreThenNamed)
{
    Owner listings{QStringLiteral("/data/listings.dat")};
    Owner categories{QStringLiteral("/data/custcat.dat")};
    Owner settings{QStringLiteral("/config/Bazvin.ini")};
    Questions::ScriptedAnswers answers({});
    EXPECT_FALSE(listings.save());
    EXPECT_FALSE(categories.save());
    EXPECT_FALSE(settings.save());

    DataFileReports::BeginExit();
    EXPECT_FALSE(listings.save()); // the close's own save of the listings
    categories.saves = true;
    DataFileReports::SaveAgainAndTellUnsavedAtExit();

    EXPECT_EQ(listings.tries, 2);
    EXPECT_EQ(categories.tries, 2);
    EXPECT_EQ(settings.tries, 2);
    EXPECT_EQ(DataFileReports::UnsavedFiles(),
              (QStringList{"/data/listings.dat", "/config/Bazvin.ini"}));
    const QStringList boxes = texts(answers.asked(), "CustomMsgBox");
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains("/data/listings.dat\r\n/config/Bazvin.ini"))
        << boxes[0].toStdString();
    EXPECT_FALSE(boxes[0].contains("custcat.dat"));
    EXPECT_EQ(texts(answers.asked(), "Notice").size(), 3);
}

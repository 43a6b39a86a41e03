// Search and Save Search run the check of the price box that has the focus before they act:
// an access key clicks without the focus leaving the box, and a quick click ends before the
// check on leaving has run.

#include "search/CriteriaChecks.h"
#include "search/SavedSearches.h"
#include "SearchTestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class CheckedCommandsTest : public SearchTabTest
{
protected:
    void SetUp() override
    {
        SearchTabTest::SetUp();
        serverGlobals().WorkingOnline = true;
        form->resize(1000, 700);
        form->show();
        QApplication::setActiveWindow(form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    // The price box holds `text` and the focus.
    void typeIntoMaxPrice(const QString& text)
    {
        form->txtMaxPrice->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->txtMaxPrice->hasFocus(); }));
        form->txtMaxPrice->setText(text);
    }

    int savedSearches() const
    {
        int count = 0;
        for (int row = 1; row < form->listsrchhist->Rows(); ++row)
            count += SavedSearches::IsSavedSearch(*form->listsrchhist, row) ? 1 : 0;
        return count;
    }
};

// How a button is pressed without the check on leaving getting its turn first.
enum class Press
{
    AccessKey,
    QuickClick
};

void press(QPushButton* button, Press how)
{
    if (how == Press::AccessKey) {
        // The mnemonic of the caption, with the focus where it is.
        const QString caption = button->text();
        const QChar key = caption.at(caption.indexOf(QLatin1Char('&')) + 1).toUpper();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key.unicode()), Qt::AltModifier);
        QTest::qWait(300); // the button shows itself pressed for a moment, then clicks
    } else {
        QTest::mouseClick(button, Qt::LeftButton); // press and release, nothing in between
    }
}

} // namespace

TEST_F(CheckedCommandsTest, SearchAndSaveSearchStopWhenTheFocusedPriceBoxRefuses)
{
    for (const Press how : {Press::AccessKey, Press::QuickClick}) {
        for (QPushButton* button : {form->btnSearch, form->btnSaveSearch}) {
            RequestQueue::ResetRequestQueue();
            const int saved = savedSearches();
            typeIntoMaxPrice(QStringLiteral("100000000"));
            Questions::ScriptedAnswers answers({Questions::Ok});
            press(button, how);
            ASSERT_EQ(answers.asked().size(), 1) << button->objectName().toStdString();
            EXPECT_EQ(answers.asked()[0].text,
                      QStringLiteral("Please enter a numeric value between 0 and 99,999,999"));
            EXPECT_TRUE(form->txtMaxPrice->text().isEmpty());
            EXPECT_TRUE(form->txtMaxPrice->hasFocus());
            EXPECT_TRUE(queuedOperations().isEmpty()) << button->objectName().toStdString();
            EXPECT_EQ(savedSearches(), saved) << button->objectName().toStdString();
        }
    }
}

TEST_F(CheckedCommandsTest, AnAcceptedValueIsSearchedInThePricePattern)
{
    for (const Press how : {Press::AccessKey, Press::QuickClick}) {
        RequestQueue::ResetRequestQueue();
        typeIntoMaxPrice(QStringLiteral("5"));
        Questions::ScriptedAnswers answers({});
        press(form->btnSearch, how);
        EXPECT_TRUE(answers.asked().isEmpty());
        EXPECT_EQ(queuedOperations(), QList<int16_t>{RequestQueue::OpSearch});
        EXPECT_EQ(RequestQueue::queueState().CurrentSearch.MaxPrice,
                  CriteriaChecks::PriceFormat(5));
    }
}

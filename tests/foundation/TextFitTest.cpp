// Room for captions: a hand-placed frame whose captions need more than their design sizes
// grows with them, the controls after a grown one move along, a box shows the start of a
// long text, and the message box's buttons take their captions' room.

#include "foundation/TextFit.h"

#include "foundation/MsgBoxForm.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// A frame as the designs place one: a label with a box to its right, an option under them.
struct Frame
{
    QGroupBox box;
    QLabel* label = new QLabel(&box);
    QLineEdit* field = new QLineEdit(&box);
    QRadioButton* option = new QRadioButton(&box);

    Frame(const QString& caption, int labelWidth)
    {
        box.setTitle(QStringLiteral("&Seller Type"));
        label->setText(caption);
        label->setGeometry(8, 20, labelWidth, 17);
        field->setGeometry(8 + labelWidth + 4, 18, 100, 21);
        option->setText(QStringLiteral("Commercial"));
        option->setGeometry(8, 44, TextFit::TextRoom(*option).width(), 18);
    }
};

TEST(TextFit, APlacedFrameGrowsWithItsCaptionsAndTheRowMovesAlong)
{
    const QSize design(8 + 60 + 4 + 100 + 10, 70);
    Frame narrow(QStringLiteral("A caption much longer than sixty pixels:"), 60);
    const int needed = TextFit::TextRoom(*narrow.label).width();
    ASSERT_GT(needed, 60);

    const QSize fitted = TextFit::FitPlacedChildren(narrow.box, design);
    EXPECT_EQ(narrow.label->width(), needed);
    EXPECT_EQ(narrow.field->x(), 8 + needed + 4); // the gap before the box stays
    EXPECT_EQ(narrow.field->width(), 100);
    EXPECT_EQ(narrow.option->pos(), QPoint(8, 44));          // under the label, not after it
    EXPECT_EQ(fitted.width(), design.width() + needed - 60); // its right margin kept
    EXPECT_EQ(fitted.height(), design.height());

    // Fitting again changes nothing: the controls already have their room.
    EXPECT_EQ(TextFit::FitPlacedChildren(narrow.box, design), fitted);
    EXPECT_EQ(narrow.field->x(), 8 + needed + 4);

    Frame roomy(QStringLiteral("City:"), 60);
    EXPECT_EQ(TextFit::FitPlacedChildren(roomy.box, design), design);
    EXPECT_EQ(roomy.label->width(), 60);
    EXPECT_EQ(roomy.field->x(), 72);
}

TEST(TextFit, ACaptionCutByItsFramesWidthWidensTheFrame)
{
    QGroupBox frame;
    frame.setTitle(QStringLiteral("&Seller Type"));
    auto* option = new QRadioButton(QStringLiteral("Commercial"), &frame);
    option->setGeometry(3, 17, 40, 18); // the design's width, too small for the caption
    const QSize fitted = TextFit::FitPlacedChildren(frame, QSize(45, 60));
    EXPECT_EQ(option->width(), option->sizeHint().width());
    EXPECT_GE(fitted.width(), option->geometry().right() + 1 + 4); // inside the border
}

TEST(TextFit, TextRoomOfTheCaptionedControls)
{
    QPushButton button(QStringLiteral("Don't Autostart"));
    QPushButton empty;
    QCheckBox check(QStringLiteral("Do not show this message again."));
    QLabel picture;
    const QFontMetrics metrics(button.font());
    EXPECT_GT(TextFit::TextRoom(button).width(), metrics.horizontalAdvance(button.text()));
    // A short caption is not held to a style's minimum button width.
    QPushButton shortCaption(QStringLiteral("+"));
    EXPECT_LT(TextFit::TextRoom(shortCaption).width(), metrics.horizontalAdvance("+") + 40);
    EXPECT_EQ(TextFit::TextRoom(check), check.sizeHint());
    EXPECT_FALSE(TextFit::TextRoom(empty).isValid());
    EXPECT_FALSE(TextFit::TextRoom(picture).isValid());
    EXPECT_EQ(TextFit::TextHeight(empty), 0);
}

TEST(TextFit, BoxesShowTheStartOfALongTextSetByCode)
{
    QWidget window;
    auto* box = new QLineEdit(&window);
    box->setGeometry(0, 0, 80, 22);
    TextFit::ShowStartOfBoxes(window);
    box->setText(QStringLiteral("A light touring bike with a steel frame, racks and new tyres"));
    EXPECT_EQ(box->cursorPosition(), 0);

    // A text that fits keeps its cursor at its end, where typing goes on.
    box->setText(QStringLiteral("Lamp"));
    EXPECT_EQ(box->cursorPosition(), 4);

    // Set while the box was wide (its window not laid out yet), measured again at its width.
    // (The box is not being edited: shown, the window must not hand it the focus.)
    box->setFocusPolicy(Qt::NoFocus);
    window.show();
    box->resize(900, 22);
    box->setText(QStringLiteral("Apartment 1204, 5150 Yonge Street, North York"));
    EXPECT_NE(box->cursorPosition(), 0);
    box->resize(80, 22);
    EXPECT_EQ(box->cursorPosition(), 0);
}

TEST(TextFit, MessageBoxButtonsTakeTheirCaptionsRoomAndTheBoxWidens)
{
    MsgBoxForm box;
    box.setMessage(QStringLiteral("Short."), QStringLiteral("Okay"));
    const int designWidth = box.width();
    const QRect designButton = box.btn1->geometry();
    box.setExtraButtons(QStringLiteral("A caption far too long for the design's buttons"),
                        QStringLiteral("Don't Autostart"));
    for (QPushButton* button : {box.btn1, box.btn2, box.btn3})
        EXPECT_GE(button->width(), TextFit::TextRoom(*button).width())
            << button->text().toStdString();
    // The row keeps its order, gaps and right margin; the box grew to hold it.
    EXPECT_LT(box.btn3->geometry().right(), box.btn2->x());
    EXPECT_LT(box.btn2->geometry().right(), box.btn1->x());
    EXPECT_GT(box.btn3->x(), 0);
    EXPECT_GT(box.width(), designWidth);
    EXPECT_EQ(box.width() - box.btn1->geometry().right(), designWidth - designButton.right());
}

} // namespace

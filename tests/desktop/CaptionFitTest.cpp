// Nothing cut off: every window, at its default widths and in the desktop's font, is walked
// and no caption, label, option, check box, button, frame title, tab or grid header may be
// drawn narrower than its text (inside every frame around it), a box shows the start of its
// text, and no window text names the Windows platform or keeps a known typo. A picture of
// every window walked goes to the build folder's screenshots/desktop/.

#include "ads/AdWizard.h"
#include "ads/CustomCategoryEditor.h"
#include "chat/ChatSession.h"
#include "chat/ChatWindow.h"
#include "chat/ChatWindowKeeper.h"
#include "DesktopProbe.h"
#include "foundation/Literals.h"
#include "foundation/MsgBoxForm.h"
#include "foundation/Reg.h"
#include "foundation/TextFit.h"
#include "foundation/TextUtils.h"
#include "mainwindow/FlashMovie.h"
#include "mainwindow/FlexGrid.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/TransferServices.h"
#include "mainwindow/WelcomePages.h"
#include "mainwindow/WelcomeWindow.h"
#include "platform/Questions.h"
#include "platform/ShippedFiles.h"
#include "server/ReferenceData.h"
#include "server/ScopedSettingsFolder.h"
#include "shell/SettingsDialog.h"
#include "support/ScopedProgramFolder.h"
#include "support/Screenshot.h"
#include "transfers/TransferGrid.h"
#include "transfers/TransferManager.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDBusConnection>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>

namespace {

// Words that must not stand in a window: the other platform's name and the typos once there.
const char* const kWrongWords[] = {
    "Windows",  "Reponse", "will be not be", "idenify",  "File List;", "a long or as short",
    "Build Ad", "a A ",    "submiting",      "tranfers", "retreiving",
};

// Names a widget in a fault line by its object name and its text in quotes, for example:
// btnEnabled "Enabl&ed".
QString describe(const QWidget& widget, const QString& text)
{
    return widget.objectName() + QStringLiteral(" \"") + text + QLatin1Char('"');
}

// The part of `widget` that its frames let show, in the window's coordinates.
QRect shownRect(const QWidget& widget, const QWidget& window)
{
    // Starts from the widget's full rectangle and cuts it down by each parent in turn. A label 200
    // pixels wide at x 150 in a frame 300 wide keeps 150 of them.
    QRect shown(widget.mapTo(&window, QPoint(0, 0)), widget.size());
    for (const QWidget* frame = widget.parentWidget(); frame && frame != &window;
         frame = frame->parentWidget())
        shown &= QRect(frame->mapTo(&window, QPoint(0, 0)), frame->size());
    // The loop stops before the window itself, so its edges are applied here. A widget wholly
    // outside comes back with zero width and height.
    return shown & window.rect();
}

// Gives an empty string for any other kind of widget, which then passes the word check and skips
// the size check in faultsOf. Line edits and pickers come out empty too; faultsOf measures those
// separately.
QString shownText(const QWidget& widget)
{
    if (const auto* text = qobject_cast<const QPlainTextEdit*>(&widget))
        return text->toPlainText();
    if (const auto* text = qobject_cast<const QTextEdit*>(&widget))
        return text->toPlainText();
    if (const auto* label = qobject_cast<const QLabel*>(&widget))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget))
        return button->text();
    if (const auto* frame = qobject_cast<const QGroupBox*>(&widget))
        return frame->title();
    return QString();
}

// Compares each section's width with the width the header itself asks for. A section 60 wide that
// asks for 75 is reported as "60 of 75 pixels", under the name of the grid that holds the header.
void checkHeader(const QHeaderView& header, QStringList& faults)
{
    for (int section = 0; section < header.count(); ++section) {
        if (header.isSectionHidden(section))
            continue;
        const QString text = header.model()->headerData(section, header.orientation()).toString();
        // A blank caption has nothing to cut off, so its column may be as narrow as it likes.
        if (!text.trimmed().isEmpty() &&
            header.sectionSize(section) < header.sectionSizeHint(section))
            faults << QStringLiteral("%1 header \"%2\": %3 of %4 pixels")
                          .arg(header.parentWidget()->objectName(), text)
                          .arg(header.sectionSize(section))
                          .arg(header.sectionSizeHint(section));
    }
}

void checkTabs(const QTabBar& tabs, QStringList& faults)
{
    // The style's padding around a tab's text counts as needed space: a text of 50 pixels with 24
    // of padding needs a tab of 74.
    const int space = tabs.style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, &tabs);
    for (int tab = 0; tab < tabs.count(); ++tab) {
        // TextShowMnemonic keeps the "&" of a shortcut out of the width, since it is drawn as an
        // underline and not as a character.
        const int needed =
            QFontMetrics(tabs.font()).size(Qt::TextShowMnemonic, tabs.tabText(tab)).width() + space;
        if (tabs.tabRect(tab).width() < needed)
            faults << QStringLiteral("tab \"%1\": %2 of %3 pixels")
                          .arg(tabs.tabText(tab))
                          .arg(tabs.tabRect(tab).width())
                          .arg(needed);
    }
}

// Every fault of the window as it is drawn now.
QStringList faultsOf(QWidget& window)
{
    QStringList faults;
    // findChildren goes down through all levels but leaves out the window itself, which is put in
    // front so that its own text is checked as well.
    QList<QWidget*> widgets = window.findChildren<QWidget*>();
    widgets.prepend(&window);
    for (QWidget* widget : widgets) {
        // Pages of tabs not in front are hidden and have no settled layout, so they are left out;
        // callers bring each page up and walk again.
        if (!widget->isVisibleTo(&window) && widget != &window)
            continue;
        // A dialog or popup owned by this window is among its children but is a window of its own,
        // with coordinates that cannot be compared with this one's.
        if (widget != &window && widget->window() != &window)
            continue;
        const QString text = shownText(*widget);
        for (const char* wrong : kWrongWords)
            if (text.contains(QString::fromLatin1(wrong)))
                faults << QStringLiteral("wrong words in ") + describe(*widget, text);
        // The cursor tells which end of a long text is in view: away from 0, the box may have
        // scrolled past the start. A box with the focus is exempt, because its cursor is where the
        // user types.
        if (const auto* box = qobject_cast<QLineEdit*>(widget); box && !box->hasFocus()) {
            const int textWidth = QFontMetrics(box->font()).horizontalAdvance(box->displayText());
            if (textWidth > box->width() && box->cursorPosition() != 0)
                faults << QStringLiteral("box shows the end of ") + describe(*box, box->text());
        }
        // An editable picker holds a line edit, which comes up in this loop as a widget of its own
        // and is checked above.
        if (const auto* picker = qobject_cast<QComboBox*>(widget);
            picker && !picker->isEditable()) {
            QStyleOptionComboBox option;
            option.initFrom(picker);
            const QFontMetrics metrics(picker->font());
            const QSize text(metrics.horizontalAdvance(picker->currentText()), metrics.height());
            // The style adds its frame and arrow to the bare text size, so the result is the full
            // width the picker needs to show its current entry.
            const int needed = picker->style()
                                   ->sizeFromContents(QStyle::CT_ComboBox, &option, text, picker)
                                   .width();
            // The visible part is measured, not the picker's own width, so a picker cut off by a
            // frame around it is caught too.
            if (shownRect(*picker, window).width() < needed)
                faults << QStringLiteral("picker cuts ") + describe(*picker, picker->currentText());
        }
        if (const auto* grid = qobject_cast<QTableView*>(widget);
            grid && grid->horizontalHeader()->isVisible())
            checkHeader(*grid->horizontalHeader(), faults);
        if (const auto* tabs = qobject_cast<QTabBar*>(widget))
            checkTabs(*tabs, faults);
        if (qobject_cast<QTabBar*>(widget->parentWidget()))
            continue; // the tab bar's scroll buttons
        // The words of these boxes have been checked by now; only the size check is skipped.
        if (qobject_cast<QPlainTextEdit*>(widget) || qobject_cast<QTextEdit*>(widget))
            continue; // it scrolls its text
        // An invalid size means there is no room to compare with, so the widget is passed over.
        const QSize room = TextFit::TextRoom(*widget);
        if (!room.isValid() || text.isEmpty())
            continue;
        // shownRect climbs the parents until it meets the window. Starting from the window itself
        // it would never meet it, so the window's own rectangle is taken directly.
        const QRect shown = widget == &window ? window.rect() : shownRect(*widget, window);
        // A frame's title stands at its top: the frame's own width is what it has.
        if (shown.width() < room.width() || shown.height() < TextFit::TextHeight(*widget))
            faults << QStringLiteral("%1: shown %2 x %3 of %4 x %5 pixels")
                          .arg(describe(*widget, text))
                          .arg(shown.width())
                          .arg(shown.height())
                          .arg(room.width())
                          .arg(TextFit::TextHeight(*widget));
    }
    // The title bar's text belongs to no child widget, so the loop above cannot see it.
    for (const char* wrong : kWrongWords)
        if (window.windowTitle().contains(QString::fromLatin1(wrong)))
            faults << QStringLiteral("wrong words in the title \"") + window.windowTitle() + '"';
    return faults;
}

// Shows the window on the desktop, lets the window manager and the layouts settle, writes
// its picture and checks it.
void walk(QWidget& window, const QString& name)
{
    // A window the caller has already shown, maximised for example, is left as it is.
    if (!window.isVisible())
        window.show();
    DesktopProbe::waitUntil([&] { return DesktopProbe::isViewable(window.winId()); });
    // Layout passes are posted events and the window manager's resizing arrives later still, so
    // events are handled for at least 200 ms (10 rounds of 20) before anything is measured.
    for (int round = 0; round < 10; ++round) {
        QApplication::processEvents();
        QTest::qWait(20);
    }
    // The picture is written before the checks, so a window with faults has one to look at. Both
    // are EXPECTs: a bad page does not keep the following pages from being walked.
    EXPECT_FALSE(Screenshot::save(window, name).isEmpty()) << name.toStdString();
    const QStringList faults = faultsOf(window);
    EXPECT_TRUE(faults.isEmpty()) << name.toStdString() << ":\n  "
                                  << faults.join(QStringLiteral("\n  ")).toStdString();
}

// Fills the tables shared by the whole program, so the pickers have entries without a server. It
// must run before a window reads them, and TearDown empties them again.
void fillReferenceTables()
{
    ReferenceTables& tables = referenceTables();
    tables.Countries = {{QStringLiteral("Canada"), 2}, {QStringLiteral("United States"), 1}, {}};
    // The regions carry 2, the number given to Canada above. In the same way Bicycles below
    // carries 1, the number of Vehicles, while Vehicles and Home carry 0.
    tables.Regions = {{QStringLiteral("Ontario"), 2, QStringLiteral("ON")},
                      {QStringLiteral("Quebec"), 2, QStringLiteral("QC")},
                      {}};
    tables.ServerCategories = {{1, QStringLiteral("Vehicles"), 0},
                               {2, QStringLiteral("Bicycles"), 1},
                               {3, QStringLiteral("Home"), 0},
                               {}};
}

// Gives each test a desktop to draw on, filled tables and scripted answers. The scripts and tables
// are shared by the whole program, so whatever SetUp puts in place TearDown must take out, or the
// next test would inherit it.
class CaptionFitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT here keeps the test body from running, but TearDown still runs, so it
        // must cope with a SetUp that stopped at this line.
        ASSERT_TRUE(DesktopProbe::available()) << "not on the test desktop";
        ShippedFiles::copyMissing(QStringLiteral(BAZVIN_RESOURCES));
        fillReferenceTables();
        // No user is there to press a button, so a question raised by a window under test is
        // answered by the script.
        Questions::installScript({}, 1);
    }
    void TearDown() override
    {
        Questions::removeScript();
        resetReferenceTables();
    }

    // As members, both folders exist before SetUp runs and are still there during TearDown.
    ScopedSettingsFolder settings;
    ScopedProgramFolder folder;
};

// The frame is walked, not the form, so that the menu bar, the status bar and everything the frame
// cuts off are checked together with each tab.
TEST_F(CaptionFitTest, MainWindowTabs)
{
    QMainWindow frame;
    frame.setWindowTitle(QStringLiteral("Bazvin"));
    auto* workspace = new QMdiArea(&frame);
    frame.setCentralWidget(workspace);
    auto* form = new MainForm;
    form->attachTo(workspace, frame.menuBar(), frame.statusBar());
    form->fillPickers();
    // A picker is measured by its current entry, so one is chosen; without it there would be no
    // text to check.
    form->cboCountry->setCurrentIndex(0);
    form->cboCategory1->setCurrentIndex(0);
    form->listActiveAds->AddItem(
        {QStringLiteral("Winter tyres"), QStringLiteral("Set of four"), QStringLiteral("Vehicles"),
         QString(), QString(), QStringLiteral("300.00 set"), QStringLiteral("Y"),
         QStringLiteral("Ottawa"), QStringLiteral("ON"), QStringLiteral("Canada"),
         QStringLiteral("Commercial"), QStringLiteral("2026-11-03")});
    frame.showMaximized();

    const char* const names[] = {"mainform-search", "mainform-saved", "mainform-sell",
                                 "mainform-traffic"};
    // Tabs count from 0 here, in the order of the names above.
    for (int tab = 0; tab < 4; ++tab) {
        form->ShowTab(tab);
        walk(frame, QString::fromLatin1(names[tab]));
    }
    // The ad editor is laid out on the sell tab, so that tab is brought back to the front first.
    form->ShowTab(2);
    form->LayoutSellEdit();
    // With a text wider than the box, faultsOf accepts it only if the box has the focus or its
    // cursor stands at the start.
    form->txtAdTitle->setText(QStringLiteral("A title long enough to run past its box's end"));
    walk(frame, QStringLiteral("mainform-sell-editor"));
}

TEST_F(CaptionFitTest, SettingsPages)
{
    // A stored address longer than its box: the box shows its start.
    Reg::SaveTextSetting(TextUtils::PlainText(Literals::SettingAddress),
                         QStringLiteral("Apartment 1204, 5150 Yonge Street, North York, Toronto"));
    // Built after the address is stored, so that it can load that address.
    SettingsDialog dialog(nullptr, 0);
    // The dialog lives on the stack; with this attribute on, closing it would delete an object
    // that was never allocated on the heap.
    dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    const char* const names[] = {"settings-user", "settings-automation", "settings-chat",
                                 "settings-traffic"};
    // These tabs count from 1, the names from 0: tab 1 is written as names[0].
    for (int tab = 1; tab <= 4; ++tab) {
        dialog.SelectTab(tab);
        walk(dialog, QString::fromLatin1(names[tab - 1]));
    }
}

TEST_F(CaptionFitTest, WizardSteps)
{
    auto* wizard = new AdWizard;
    // The test deletes the wizard itself at the end. If closing deleted it as well, it would be
    // freed twice.
    wizard->setAttribute(Qt::WA_DeleteOnClose, false);
    wizard->show();
    wizard->tb_email->setText(QStringLiteral("ann@example.org"));
    for (int step = 0; step < 8; ++step) {
        walk(*wizard, QStringLiteral("wizard-step-%1").arg(step));
        // The fields are filled after this step's picture is taken, so the step is walked empty
        // and the later steps with the ad's texts in place.
        if (step == 1) {
            wizard->tb_title->setText(QStringLiteral("Touring-Bike"));
            wizard->tb_shortdesc->setText(
                QStringLiteral("A light touring bike with a steel frame, racks and new tyres"));
            if (wizard->cbo_category1->count() > 0)
                wizard->cbo_category1->setCurrentIndex(0);
        }
        // Eight steps need seven moves. The last step is not confirmed; the wizard is cancelled
        // instead.
        if (step < 7)
            wizard->NextStep();
    }
    wizard->CancelWizard();
    delete wizard;
}

TEST_F(CaptionFitTest, CustomCategoryEditor)
{
    CustomCategoryEditor editor;
    walk(editor, QStringLiteral("custom-category-editor"));
}

// No chat runs here: each state is made by hand and given to the window, so phases that would need
// a peer can be walked without one.
TEST_F(CaptionFitTest, ChatWindowStates)
{
    MemoryTransferGrid downloads;
    MemoryTransferGrid uploads;
    TransferManager transfers{QDBusConnection::sessionBus(), downloads, uploads};
    ChatSession chat{transfers};
    QWidget frame;
    frame.setGeometry(100, 50, 900, 600);
    frame.show();
    // The keeper places the chat window beside the frame, so the frame must be known before the
    // window is opened.
    chat.Host().FrameWindow = [&frame] { return &frame; };
    chat.Window().ToggleChatWindow();
    // There is a window to fetch only after the toggle has opened one.
    ChatWindow* window = chat.Window().Window();
    ASSERT_NE(window, nullptr);

    struct Case
    {
        const char* name;
        bool enabled;
        ChatPhase phase;
    };
    // The enabled flag changes the button's caption between "Enabl&ed" and the wider "Disabl&ed",
    // so the idle and open phases are walked with both.
    const Case cases[] = {
        {"chat-idle-enabled", true, ChatPhase::Idle},
        {"chat-idle-disabled", false, ChatPhase::Idle},
        {"chat-requested", true, ChatPhase::Requested},
        {"chat-open", true, ChatPhase::Open},
        {"chat-open-disabled", false, ChatPhase::Open},
    };
    for (const Case& c : cases) {
        // A fresh state for each case keeps the caption and transcript of one from showing up in
        // the next.
        ChatViewState state;
        state.ChatEnabled = c.enabled;
        state.SetPhase(c.phase);
        if (c.phase != ChatPhase::Idle) {
            state.Caption = QStringLiteral("Connected - velo_ann");
            state.Status = QStringLiteral("velo_ann is typing a message...");
            state.AppendLine(QStringLiteral("velo_ann: Is the bike still for sale?"));
        }
        // The input box is enabled in the open phase only, so only there does it get its prompt.
        if (c.phase == ChatPhase::Open)
            state.PromptForInput();
        window->ShowState(state);
        walk(*window, QString::fromLatin1(c.name));
    }
}

TEST_F(CaptionFitTest, WelcomePages)
{
    WelcomeWindow window;
    // click() does nothing on a disabled button, so the wait before Next is set to 0 before the
    // tour starts.
    window.enableNextSeconds = 0;
    window.StartSignUp();
    walk(window, QStringLiteral("welcome-signup"));
    window.StartTour();
    // Eight pages at most; the loop ends sooner on a page that shows no Next button.
    for (int page = 0; page < 8; ++page) {
        walk(window, QStringLiteral("welcome-tour-%1").arg(page));
        QPushButton* next = nullptr;
        // Buttons of pages not in view can still be found among the children, so the button must
        // be visible as well as carry the right text.
        for (QPushButton* button : window.findChildren<QPushButton*>())
            if (button->isVisible() && button->text().startsWith(QStringLiteral("Next")))
                next = button;
        if (!next)
            break;
        next->click();
    }
    window.LoadMovie(0, PortTestMovieAddress());
    walk(window, QStringLiteral("welcome-porttest"));
    // No test server here: the test fails, and the page tells what to do.
    auto* portTest = window.findChild<PortTestPage*>();
    ASSERT_NE(portTest, nullptr);
    // The shared service is replaced just for the run and reset directly after it. The ASSERT
    // above comes first, so leaving the test there leaves nothing replaced.
    transferServices().ListenPortText = [] { return QStringLiteral("12000"); };
    portTest->RunTest();
    resetTransferServices();
    walk(window, QStringLiteral("welcome-porttest-result"));
}

// The boxes are built directly from their texts and shown without waiting for an answer, so each
// stays open while it is measured.
TEST_F(CaptionFitTest, QuestionBoxes)
{
    struct Question
    {
        const char* name;
        const char* message;
        // The first caption goes to setMessage and the other two to setExtraButtons; an empty
        // string fills a place that is not used.
        const char* buttons[3];
        // 0 means that the box gets no countdown.
        int seconds;
        bool dontShow;
    };
    const Question questions[] = {
        {"question-autostart",
         "In order for your ad(s) to be visible, Bazvin will automatically run in the background "
         "when you log in to your desktop.  IF YOU HAVE A DIAL-UP CONNECTION TO THE INTERNET, or "
         "wish to start Bazvin manually, please select 'Don't Autostart', otherwise select "
         "'Okay'. You can modify this option later in 'Settings'.",
         {"Okay", "Don't Autostart", ""},
         0,
         true},
        {"question-offline",
         "NOTE: Your ads will no longer be visible.",
         {"OK", "Cancel", ""},
         0,
         true},
        {"question-connect",
         "Unable to connect to the server.\r\n\r\nPlease check your internet connection and try "
         "again or press F1 for help.",
         {"Retry", "Cancel", ""},
         10,
         false},
        {"question-signup-connect",
         "Unable to connect to the server.  Please check your Internet connection and try again.  "
         "If you still cannot connect, or if you are on a corporate network, click 'More Info'",
         {"Retry", "More Info", ""},
         0,
         false},
        {"question-upload-component",
         "Bazvin's upload component is not responding.\r\n\r\nPlease restart Bazvin.",
         {"Restart", "Later", ""},
         10,
         false},
        {"question-new-ad",
         "Use the New Ad button to create an advertisement.",
         {"OK", "", ""},
         0,
         true},
    };
    // A new box for each question, so no button, check box or countdown carries over from the one
    // before.
    for (const Question& q : questions) {
        MsgBoxForm box;
        box.setWindowTitle(QStringLiteral("Bazvin"));
        box.setMessage(QString::fromLatin1(q.message), QString::fromLatin1(q.buttons[0]));
        box.setExtraButtons(QString::fromLatin1(q.buttons[1]), QString::fromLatin1(q.buttons[2]));
        if (q.dontShow)
            box.setDontShowKey(QStringLiteral("walk"));
        if (q.seconds > 0)
            box.startCountdown(q.seconds, 60000);
        walk(box, QString::fromLatin1(q.name));
    }

    {
        // The chat question: its title names who asks, and the box is as wide as the title.
        const QString title = QStringLiteral(
            "User: velo_ann is asking to chat about: Road bike, steel frame, 56 cm, new tyres");
        // The text and buttons are those AskToAcceptChat uses. That function returns only with an
        // answer, so the box is put together here to stand open for the walk.
        MsgBoxForm box;
        box.setMessage(title + QStringLiteral("\r\nAccept the Connection?"), QStringLiteral("No"));
        box.setExtraButtons(QStringLiteral("Yes"), QString());
        box.setTitle(title);
        box.startCountdown(15, 60000);
        walk(box, QStringLiteral("question-chat"));
    }

    // The desktop's own message box words and sizes its buttons itself, so each of these sets is
    // walked.
    const QMessageBox::StandardButtons sets[] = {
        QMessageBox::Ok, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Yes | QMessageBox::No,
        QMessageBox::Retry | QMessageBox::Cancel};
    int number = 0;
    for (QMessageBox::StandardButtons buttons : sets) {
        // walk uses show(), not exec(), so the test goes on without a button being pressed.
        QMessageBox box;
        box.setWindowTitle(QStringLiteral("Bazvin"));
        box.setText(QStringLiteral("Do you wish to remove this ad from your computer?"));
        box.setStandardButtons(buttons);
        // Counted up before use, so the pictures are numbered from 1 to 4.
        walk(box, QStringLiteral("question-system-%1").arg(++number));
    }
}

} // namespace

// What a screen reader hears: every window's controls are named for a person (a caption, or
// the label that names the control), never by their code names, and every picker has a label
// of its own that names it ("labelled by"), since the accessibility bridge names a drop-down
// list by its current entry.

#include "foundation/AccessibleNames.h"

#include "ads/AdWizard.h"
#include "ads/CustomCategoryEditor.h"
#include "chat/ChatSession.h"
#include "chat/ChatWindow.h"
#include "chat/ChatWindowKeeper.h"
#include "foundation/Literals.h"
#include "foundation/MsgBoxForm.h"
#include "foundation/Reg.h"
#include "foundation/TextUtils.h"
#include "mainwindow/FlashMovie.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/MainFormHooks.h"
#include "mainwindow/OwnAdsServices.h"
#include "mainwindow/TransferServices.h"
#include "mainwindow/WelcomePages.h"
#include "mainwindow/WelcomeWindow.h"
#include "search/Automation.h"
#include "search/SearchGlobals.h"
#include "server/ReferenceData.h"
#include "server/ScopedSettingsFolder.h"
#include "shell/CornerPopup.h"
#include "shell/MDIForm1.h"
#include "shell/SettingsDialog.h"
#include "shell/SplashScreen.h"
#include "support/ScopedProgramFolder.h"
#include "transfers/TransferManager.h"

#include <functional>
#include <gtest/gtest.h>
#include <QAccessible>
#include <QComboBox>
#include <QDBusConnection>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

namespace {

struct Heard
{
    QString role;
    QString objectName;
    QString name;
    // The names of the labels that name it ("labelled by").
    QStringList labels;
    // A frame's title as it is drawn, without its access-key mark.
    QString frameTitle;
    // A label that names a control (its "buddy"), not a text of its own.
    bool namesControl = false;
};

QString roleName(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::PushButton:
        return QStringLiteral("push button");
    case QAccessible::RadioButton:
        return QStringLiteral("radio button");
    case QAccessible::CheckBox:
        return QStringLiteral("check box");
    case QAccessible::EditableText:
        return QStringLiteral("text");
    case QAccessible::ComboBox:
        return QStringLiteral("combo box");
    case QAccessible::Table:
        return QStringLiteral("table");
    case QAccessible::StaticText:
        return QStringLiteral("label");
    case QAccessible::Grouping:
        return QStringLiteral("panel");
    case QAccessible::PageTab:
        return QStringLiteral("page tab");
    case QAccessible::List:
        return QStringLiteral("list");
    case QAccessible::Tree:
        return QStringLiteral("tree");
    default:
        return QString::number(role);
    }
}

// Walks the accessibility tree as the bridge hands it to a screen reader (the cells of
// grids, lists and trees left out).
void walk(QAccessibleInterface* node, QList<Heard>& heard, int depth = 0)
{
    if (!node || depth > 40)
        return;
    Heard h;
    h.role = roleName(node->role());
    if (QObject* object = node->object())
        h.objectName = object->objectName();
    h.name = node->text(QAccessible::Name);
    for (const auto& [label, relation] : node->relations(QAccessible::Label))
        h.labels << label->text(QAccessible::Name);
    if (const auto* frame = qobject_cast<const QGroupBox*>(node->object()))
        h.frameTitle = AccessibleNames::WithoutAccessKeys(frame->title());
    if (const auto* label = qobject_cast<const QLabel*>(node->object()))
        h.namesControl = label->buddy() != nullptr;
    heard << h;
    const QAccessible::Role role = node->role();
    if (depth > 0 && (role == QAccessible::Table || role == QAccessible::List ||
                      role == QAccessible::Tree || role == QAccessible::Tree))
        return;
    for (int i = 0; i < node->childCount(); ++i)
        walk(node->child(i), heard, depth + 1);
}

QList<Heard> heardIn(QWidget* window)
{
    QList<Heard> heard;
    walk(QAccessible::queryAccessibleInterface(window), heard);
    return heard;
}

class AccessibleNamesTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        resetMainFormHooks();
        resetOwnAdsServices();
        resetTransferServices();
        resetReferenceTables();
    }

    // Every object named in code that a screen reader is told about, heard under another
    // name; nothing named "qt_..."; no control's name read out with a line break in it (a
    // text of several paragraphs may keep them); every titled frame heard by its own title.
    static void expectPersonNames(QWidget* window, const char* what)
    {
        const QList<Heard> heard = heardIn(window);
        for (const Heard& h : heard) {
            const std::string where =
                std::string(what) + ": " + h.role.toStdString() + " " + h.objectName.toStdString();
            const bool text = h.role == QLatin1String("label") && !h.namesControl;
            if (!text) {
                EXPECT_FALSE(h.name.contains(QLatin1Char('\n')) ||
                             h.name.contains(QLatin1Char('\r')))
                    << where << " = " << h.name.toStdString();
            }
            if (!h.frameTitle.isEmpty()) {
                EXPECT_EQ(h.name, h.frameTitle) << where;
            }
            if (h.objectName.isEmpty() || h.objectName.startsWith(QLatin1String("qt_")))
                continue;
            EXPECT_NE(h.name, h.objectName) << where;
        }
        if (qEnvironmentVariableIsSet("BAZVIN_DUMP_ACCESSIBLE"))
            for (const Heard& h : heard)
                qInfo("%s [%s] %s = %s  labels %s", what, qPrintable(h.role),
                      qPrintable(h.objectName), qPrintable(h.name),
                      qPrintable(h.labels.join(QLatin1String("|"))));
    }

    ScopedSettingsFolder settings;
    ScopedProgramFolder folder;
};

} // namespace

TEST_F(AccessibleNamesTest, NoWindowSpeaksItsCodeNames)
{
    MDIForm1 frame;
    expectPersonNames(&frame, "MDIForm1");
    {
        MainForm form;
        expectPersonNames(&form, "MainForm");
    }
    {
        SettingsDialog dialog(nullptr, 0);
        expectPersonNames(&dialog, "SettingsDialog");
    }
    {
        AdWizard wizard;
        expectPersonNames(&wizard, "AdWizard");
    }
    {
        CustomCategoryEditor editor;
        expectPersonNames(&editor, "CustomCategoryEditor");
    }
    {
        WelcomeWindow welcome;
        welcome.StartSignUp();
        expectPersonNames(&welcome, "WelcomeWindow sign-up");
        FlashMovie movie(QStringLiteral("ShockwaveFlash1"));
        TourPage tour(movie);
        expectPersonNames(&tour, "WelcomeWindow tour");
        PortTestPage portTest(movie);
        expectPersonNames(&portTest, "WelcomeWindow port test");
    }
    {
        MemoryTransferGrid downloads;
        MemoryTransferGrid uploads;
        TransferManager transfers(QDBusConnection::sessionBus(), downloads, uploads);
        ChatSession chat(transfers);
        chat.Window().ReopenChatWindow();
        expectPersonNames(chat.Window().Window(), "ChatWindow");
    }
    {
        MsgBoxForm box;
        box.setMessage(QStringLiteral("Proceed?"), QStringLiteral("OK"));
        box.setExtraButtons(QStringLiteral("Cancel"), QString());
        box.setDontShowKey(QStringLiteral("test-key"));
        expectPersonNames(&box, "MsgBoxForm");
    }
    {
        SplashScreen splash;
        expectPersonNames(&splash, "SplashScreen");
        CornerPopup popup;
        expectPersonNames(&popup, "CornerPopup");
    }
}

// The Search tab as a screen reader user meets it: buttons by their captions, boxes by the
// labels before them or their frame's title, options by their captions, grids by the labels
// above them, and every picker labelled by a label of its own.
TEST_F(AccessibleNamesTest, SearchTabControlsAreNamedForPeople)
{
    MainForm form;
    const QList<Heard> heard = heardIn(&form);
    const auto find = [&heard](const QString& objectName) {
        for (const Heard& h : heard)
            if (h.objectName == objectName)
                return h;
        return Heard{};
    };
    struct Expected
    {
        const char* objectName;
        const char* role;
        const char* name;
    };
    const Expected named[] = {
        {"btnSearch", "push button", "Search"},
        {"btnSaveSearch", "push button", "Save Search"},
        {"btnSaveAd", "push button", "Save Ad"},
        {"btnClearCriteria", "push button", "Clear"},
        {"txtKeywords", "text", "Keyword(s)"},
        {"txtUserName", "text", "Username:"},
        {"txtMaxPrice", "text", "Max:"},
        {"txtMinPrice", "text", "Min:"},
        {"txtCity", "text", "City:"},
        {"optPrivate", "radio button", "Private"},
        {"optCommercial", "radio button", "Commercial"},
        {"optBoth", "radio button", "Both"},
        {"listResults", "table", "Search Results"},
        {"listDownloaded", "table", "Current Ads"},
    };
    for (const Expected& e : named) {
        const Heard h = find(QLatin1String(e.objectName));
        EXPECT_EQ(h.role, QLatin1String(e.role)) << e.objectName;
        EXPECT_EQ(h.name, QLatin1String(e.name)) << e.objectName;
    }
    const Expected pickers[] = {
        {"cboCategory1", "combo box", "Category 1"}, {"cboCategory2", "combo box", "Category 2"},
        {"cboCategory3", "combo box", "Category 3"}, {"cboCountry", "combo box", "Country:"},
        {"cboState", "combo box", "State/Prov:"},
    };
    for (const Expected& e : pickers) {
        const Heard h = find(QLatin1String(e.objectName));
        EXPECT_EQ(h.role, QLatin1String(e.role)) << e.objectName;
        ASSERT_FALSE(h.labels.isEmpty()) << e.objectName;
        EXPECT_EQ(h.labels.first(), QLatin1String(e.name)) << e.objectName;
    }
}

// The ad wizard's frames inside its step frames, and the options inside them, are heard by
// their own titles, not by the title of the step around them; a label written over two lines
// is heard on one.
TEST_F(AccessibleNamesTest, InnerFramesAndTwoLineLabelsAreHeardAsTheyRead)
{
    const auto find = [](const QList<Heard>& heard, const char* objectName) {
        for (const Heard& h : heard)
            if (h.objectName == QLatin1String(objectName))
                return h;
        return Heard{};
    };
    AdWizard wizard;
    const QList<Heard> inWizard = heardIn(&wizard);
    const std::pair<const char*, const char*> frames[] = {
        {"fra_Category", "Category"},
        {"fra_Price", "Price"},
        {"fra_Location", "Item's Location"},
        {"fra_SellerType", "Seller Type"},
    };
    for (const auto& [objectName, name] : frames)
        EXPECT_EQ(find(inWizard, objectName).name, QLatin1String(name)) << objectName;
    // Labelled by their own frame, so a screen reader says which group they belong to.
    const std::pair<const char*, const char*> grouped[] = {
        {"opt_Commercial", "Seller Type"},
        {"opt_Private", "Seller Type"},
        {"tb_price", "Price"},
        {"chk_Negotiable", "Price"},
        {"tb_loccity", "Item's Location"},
        {"cbo_category1", "Category"},
    };
    for (const auto& [objectName, group] : grouped)
        EXPECT_TRUE(find(inWizard, objectName).labels.contains(QLatin1String(group)))
            << objectName << ": " << find(inWizard, objectName).labels.join('|').toStdString();

    SettingsDialog dialog(nullptr, 0);
    const QList<Heard> inSettings = heardIn(&dialog);
    const QString transfers = QStringLiteral("Number of concurrent transfers (uploads/downloads):");
    EXPECT_EQ(find(inSettings, "txt_MaxTransfers").name, transfers);
    EXPECT_EQ(find(inSettings, "txt_MaxTransfers").labels, QStringList{transfers});
}

// The status bar's online lamp, which goes online or offline when clicked, is a button to a
// screen reader: named by the state its tool tip tells, with the click as its action.
TEST_F(AccessibleNamesTest, TheOnlineLampIsAButtonNamedByItsState)
{
    MDIForm1 frame;
    QLabel* lamp = frame.statusPanel(MDIForm1::kOnlinePanel);
    QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(lamp);
    ASSERT_NE(heard, nullptr);
    EXPECT_EQ(heard->role(), QAccessible::Button);
    EXPECT_EQ(heard->text(QAccessible::Name), QStringLiteral("Working Offline"));

    QSignalSpy clicked(&frame, &MDIForm1::onlineButtonClicked);
    QAccessibleActionInterface* actions = heard->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    // Done once the screen reader's call has returned, as a button's press is.
    EXPECT_TRUE(clicked.count() == 1 || clicked.wait(5000));
    EXPECT_EQ(clicked.count(), 1);

    // The program went online: the tool tip says so, and so does the name.
    lamp->setToolTip(QStringLiteral("Working Online"));
    EXPECT_EQ(heard->text(QAccessible::Name), QStringLiteral("Working Online"));
}

// The automation switch's caption says only its state ("Disabled"): it is heard with what it
// switches, and follows its state.
TEST_F(AccessibleNamesTest, TheAutomationSwitchIsHeardWithWhatItSwitches)
{
    Reg::SaveTextSetting(TextUtils::PlainText(Literals::SettingAutomationInterval), "30");
    Reg::SaveTextSetting(TextUtils::PlainText(Literals::SettingAutomationDownloads), "2");
    MainForm form;
    form.SetMainCaptions();
    const auto name = [&form] {
        return QAccessible::queryAccessibleInterface(form.btnAutomation)->text(QAccessible::Name);
    };
    EXPECT_EQ(name(), QStringLiteral("Automation: Disabled"));
    Automation::btnAutomation_Click(form);
    EXPECT_EQ(form.btnAutomation->text(), QStringLiteral("Enabl&ed"));
    EXPECT_EQ(name(), QStringLiteral("Automation: Enabled"));
    Automation::btnAutomation_Click(form);
    EXPECT_EQ(name(), QStringLiteral("Automation: Disabled"));
    resetSearchState();
}

// The name a person hears leaves out the access-key marks that underline a caption's letter.
TEST(AccessibleNamesText, AccessKeyMarksAreLeftOut)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Sa&ve Search", "Save Search"}, // the mark before the access key
        {"&File", "File"},
        {"Q&&A", "Q&A"}, // a doubled mark shows one "&"
        {"Rock && &Roll", "Rock & Roll"},
        {"End&", "End"}, // a mark with nothing after it
        {"Plain", "Plain"},
    };
    for (const auto& [caption, heard] : cases)
        EXPECT_EQ(AccessibleNames::WithoutAccessKeys(QString::fromLatin1(caption)),
                  QString::fromLatin1(heard))
            << caption;
}

// A caption written over several lines is said on one: each line break as one blank.
TEST(AccessibleNamesText, LineBreaksAreSaidAsBlanks)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Number of concurrent transfers\r\n(uploads/downloads):",
         "Number of concurrent transfers (uploads/downloads):"},
        {"First\n\nSecond", "First Second"},
        {" &Save \n", "Save"},
        {"One line", "One line"},
    };
    for (const auto& [caption, heard] : cases)
        EXPECT_EQ(AccessibleNames::Spoken(QString::fromLatin1(caption)), QString::fromLatin1(heard))
            << caption;
}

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
#include "foundation/MsgBoxForm.h"
#include "mainwindow/FlashMovie.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/MainFormHooks.h"
#include "mainwindow/OwnAdsServices.h"
#include "mainwindow/TransferServices.h"
#include "mainwindow/WelcomePages.h"
#include "mainwindow/WelcomeWindow.h"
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
#include <QLabel>

namespace {

struct Heard
{
    QString role;
    QString objectName;
    QString name;
    // The names of the labels that name it ("labelled by").
    QStringList labels;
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
    // name; nothing named "qt_...".
    static void expectPersonNames(QWidget* window, const char* what)
    {
        const QList<Heard> heard = heardIn(window);
        for (const Heard& h : heard) {
            if (h.objectName.isEmpty() || h.objectName.startsWith(QLatin1String("qt_")))
                continue;
            EXPECT_NE(h.name, h.objectName)
                << what << ": " << h.role.toStdString() << " " << h.objectName.toStdString();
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

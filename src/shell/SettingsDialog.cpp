/*
 * Builds the modeless Settings window and carries values between its boxes, the registry and the
 * running program. The constructor builds the four pages, fills them through LoadSettings and then
 * clears the change flags that the filling raised. Boxes with a rule check themselves when the
 * focus leaves, and both buttons run that check again before acting. Save writes the whole set of
 * values first and then uses the two change flags to decide on the user update and the listener
 * restart. One guarded pointer tracks the open dialog, and the main window reaches it through
 * hooks.
 */
#include "shell/SettingsDialog.h"

#include "foundation/AccessibleNames.h"
#include "foundation/Literals.h"
#include "foundation/Reg.h"
#include "foundation/RegistryEntries.h"
#include "foundation/ShowStatus.h"
#include "foundation/TextFit.h"
#include "foundation/TextUtils.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/MainFormHooks.h"
#include "mainwindow/Pickers.h"
#include "mainwindow/TransferServices.h"
#include "mainwindow/ValidateOnLeave.h"
#include "mainwindow/WebPages.h"
#include "platform/Questions.h"
#include "server/OnlineMode.h"
#include "server/RequestQueue.h"
#include "server/ServerGlobals.h"
#include "server/ServerNeighbours.h"
#include "shell/SettingsChecks.h"

#include <algorithm>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QShortcut>
#include <QSlider>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

// Goes back to null by itself when the closed dialog is deleted, so the next opening builds a new
// one that reads the settings afresh.
QPointer<SettingsDialog> g_dialog;

// Turns the twip measures in the constructor into pixels: 5205 / 15 = 347 wide and 5265 / 15 = 351
// high.
constexpr int kTwipsPerPixel = 15;
// Counted in UTF-16 units, as QString::size() does, so a character outside the basic plane uses up
// two.
constexpr int kChatReplyLimit = 200;

// The setting names in Literals must pass through here before Reg gets them; stored() and store()
// do that for their callers, while direct Reg calls need key() themselves.
QString key(const char* scrambled)
{
    return TextUtils::PlainText(scrambled);
}

QString stored(const char* scrambled)
{
    return Reg::GetTextSetting(key(scrambled));
}

void store(const char* scrambled, const QString& value)
{
    Reg::SaveTextSetting(key(scrambled), value);
}

// Yes/no settings are written as the text "1" or "0", because SaveSettings stores each value as
// text.
QString checkText(const QCheckBox* box)
{
    return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

// Hands back the same pointer with its own type, so a widget can be created, named and assigned to
// its member in one expression.
template <typename Widget>
Widget* named(Widget* widget, const char* name)
{
    // The code name only: a screen reader says the caption or the label's text instead.
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// A maxLength of 0 leaves QLineEdit's own limit in place. A positive one also cuts text set by
// code, so a longer stored value is shown shortened.
QLineEdit* lineBox(QWidget* parent, const char* name, int maxLength = 0)
{
    auto* box = named(new QLineEdit(parent), name);
    if (maxLength > 0)
        box->setMaxLength(maxLength);
    return box;
}

// A label; with a `control`, the label names that control for a screen reader.
QLabel* caption(QWidget* parent, const QString& text, QWidget* control = nullptr)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    AccessibleNames::LinkLabel(label, control);
    return label;
}

// The pattern also matches empty text, so a box can be cleared. It only filters what is typed or
// pasted; setText() bypasses it, and ranges are left to the checks made on leaving. The parent
// owns the validator.
QValidator* digitsValidator(QObject* parent)
{
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), parent);
}

// Shows the check's message and puts its replacement into the box when it refuses.
bool applyVerdict(QLineEdit* box, const SettingsChecks::Verdict& verdict, QWidget* owner)
{
    if (verdict.accepted)
        return true;
    // The message comes first, so the user still sees the refused text behind it; the replacement
    // goes in once the message is answered.
    Questions::MsgBox(verdict.message, Questions::Buttons::Ok, QString(), Questions::Icon::None,
                      owner);
    box->setText(verdict.replacement);
    return false;
}

} // namespace

// The order matters here: pages and buttons exist before anything is connected to them, the
// country list is filled before LoadSettings looks a country up in it, and the change flags are
// cleared only after loading.
SettingsDialog::SettingsDialog(QWidget* owner, int mainWindowTab)
    : QWidget(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("SettingsDialog"));
    // Closing destroys the dialog, so edits that were not saved go with it and g_dialog becomes
    // null.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Settings"));

    TabStrip1 = named(new QTabBar(this), "TabStrip1");
    for (const char* tab : {"User Information", "Automation", "Chat", "Traffic   "})
        TabStrip1->addTab(QString::fromLatin1(tab));
    // The pages are added in the order of the tabs above, because showPage uses the tab index
    // directly as the stack index.
    pages = new QStackedWidget(this);
    pages->addWidget(buildUserPage());
    pages->addWidget(buildAutomationPage());
    pages->addWidget(buildChatPage());
    pages->addWidget(buildTrafficPage());
    cmd_Save = named(new QPushButton(QStringLiteral("&Save"), this), "cmd_Save");
    cmd_Cancel = named(new QPushButton(QStringLiteral("Cancel"), this), "cmd_Cancel");

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->addWidget(TabStrip1);
    layout->addWidget(pages, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 8, 0, 0);
    buttons->addStretch();
    buttons->addWidget(cmd_Save);
    buttons->addWidget(cmd_Cancel);
    layout->addLayout(buttons);

    // Connected only now, since adding the first tab already emits currentChanged, at a time when
    // the page stack did not exist yet.
    connect(TabStrip1, &QTabBar::currentChanged, this, [this](int index) { showPage(index); });
    // Neither button acts on a value its box refuses, also when the button's access key or a
    // quick click left the box no time for its check.
    connect(cmd_Save, &QPushButton::clicked, this, [this] {
        if (CheckFocusedBox(this))
            cmd_Save_Click();
    });
    connect(cmd_Cancel, &QPushButton::clicked, this, [this] {
        if (CheckFocusedBox(this))
            cmd_Cancel_Click();
    });
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    help->setContext(Qt::WindowShortcut);
    connect(help, &QShortcut::activated, this,
            [] { WebPages::OpenWebPage(key(Literals::SettingsHelpPage), false); });

    // LoadSettings can only select a country that is already in the list, so the list has to be
    // filled before it runs.
    Pickers::FillCountryCombo(*cbo_Country, *cbo_State, QStringLiteral(" "));
    m_currentPage = 0;
    LoadSettings();
    // InitialPage counts from 0 and SelectTab from 1, hence the + 1: page 3, Traffic, is passed as
    // tab 4.
    SelectTab(SettingsChecks::InitialPage(mainWindowTab) + 1);
    // A slider whose loaded value equals its starting 0 emits no valueChanged, so without this
    // call its label would stay blank.
    refreshSliderLabels();
    // Filling the boxes emits textChanged and currentIndexChanged just as typing does, so the flag
    // is already set here. Clearing it any earlier would make an untouched dialog queue a user
    // update on Save.
    m_userInfoChanged = false;
    m_portChanged = false;
    // LoadSettings ticks the proxy box by code, which does not emit clicked, so the address and
    // port boxes are brought in line here.
    enableProxyBoxes();

    // The dialog's size in twips, grown where the fonts need more room.
    const QSize twips(5205 / kTwipsPerPixel, 5265 / kTwipsPerPixel);
    setFixedSize(sizeHint().expandedTo(twips));
    TextFit::ShowStartOfBoxes(*this);
    // Centring uses rect(), so it has to follow setFixedSize; before that the dialog would be
    // centred by a size it does not keep.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// The page starts without a parent; adding it to the stack in the constructor gives it one. The
// same goes for the other three build methods.
QWidget* SettingsDialog::buildUserPage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    txt_UserName = lineBox(page, "txt_UserName");
    txt_UserName->setReadOnly(true);
    txt_Password = lineBox(page, "txt_Password");
    txt_Password->setReadOnly(true);
    // The password is never shown and never copied out of the box.
    txt_Password->setEchoMode(QLineEdit::Password);
    txt_Password->setContextMenuPolicy(Qt::NoContextMenu);
    txt_Email = lineBox(page, "txt_Email");
    txt_FirstName = lineBox(page, "txt_FirstName");
    txt_LastName = lineBox(page, "txt_LastName");
    txt_Company = lineBox(page, "txt_Company");
    txt_Address = lineBox(page, "txt_Address");
    txt_City = lineBox(page, "txt_City", 29);
    txt_Zip = lineBox(page, "txt_Zip", 20);
    cbo_Country = named(new QComboBox(page), "cbo_Country");
    cbo_State = named(new QComboBox(page), "cbo_State");
    txt_Phone = lineBox(page, "txt_Phone", 20);
    txt_Fax = lineBox(page, "txt_Fax", 20);

    // The table order is the order on screen. Each caption is linked to its control, so a new row
    // needs both.
    const struct
    {
        const char* caption;
        QWidget* control;
    } rows[] = {
        {"Username:", txt_UserName},
        {"Password:", txt_Password},
        {"Email:", txt_Email},
        {"First Name:", txt_FirstName},
        {"Last Name:", txt_LastName},
        {"Company:", txt_Company},
        {"Address:", txt_Address},
        {"City:", txt_City},
        {"Zip/Postal Code:", txt_Zip},
        {"Country:", cbo_Country},
        {"State/Prov:", cbo_State},
        {"Phone:", txt_Phone},
        {"Fax:", txt_Fax},
    };
    int row = 0;
    for (const auto& r : rows) {
        grid->addWidget(caption(page, QString::fromLatin1(r.caption), r.control), row, 0);
        grid->addWidget(r.control, row, 1);
        ++row;
    }
    // The loop leaves row at 13, one past the last of the 13 table rows, so the seller group takes
    // row 13 and the autostart box row 14, each across both columns.
    auto* sellerType = named(new QGroupBox(QStringLiteral("&Seller Type"), page), "fra_SellerType");
    auto* sellerLayout = new QHBoxLayout(sellerType);
    opt_Private = named(new QRadioButton(QStringLiteral("Private"), sellerType), "opt_Private");
    opt_Commercial =
        named(new QRadioButton(QStringLiteral("Commercial"), sellerType), "opt_Commercial");
    sellerLayout->addWidget(opt_Private);
    sellerLayout->addWidget(opt_Commercial);
    grid->addWidget(sellerType, row++, 0, 1, 2);
    chk_AutoStart = named(
        new QCheckBox(QStringLiteral("Automatically run Bazvin when I log in to my desktop"), page),
        "chk_AutoStart");
    grid->addWidget(chk_AutoStart, row++, 0, 1, 2);

    // textChanged is also emitted for setText(), so loading raises the flag too; the constructor
    // resets it afterwards.
    for (QLineEdit* box : {txt_UserName, txt_Password, txt_Email, txt_FirstName, txt_LastName,
                           txt_Company, txt_Address, txt_City, txt_Zip, txt_Phone, txt_Fax})
        connect(box, &QLineEdit::textChanged, this, [this] { markUserInfoChanged(); });
    // The states depend on the country, so the state list is refilled at each change of country.
    // LoadSettings relies on this happening within setCurrentIndex, before it looks up the stored
    // state.
    connect(cbo_Country, &QComboBox::currentIndexChanged, this, [this] {
        Pickers::FillStateCombo(*cbo_State, *cbo_Country, QStringLiteral(" "));
        markUserInfoChanged();
    });
    connect(cbo_State, &QComboBox::currentIndexChanged, this, [this] { markUserInfoChanged(); });
    // clicked, unlike toggled, is emitted for the user's action and not for setChecked(), so
    // loading the seller type does not count as a change.
    connect(opt_Private, &QRadioButton::clicked, this, [this] { markUserInfoChanged(); });
    connect(opt_Commercial, &QRadioButton::clicked, this, [this] { markUserInfoChanged(); });
    // This check never refuses; it uses the moment of leaving to put the postal code in capitals.
    ValidateOnLeave(txt_Zip, [this] {
        txt_Zip->setText(txt_Zip->text().toUpper());
        return true;
    });
    return page;
}

QWidget* SettingsDialog::buildAutomationPage()
{
    auto* page = new QWidget;
    auto* outer = new QVBoxLayout(page);
    auto* frame =
        named(new QGroupBox(QStringLiteral("Automated Search and Retrieval Settings"), page),
              "fra_Automation");
    outer->addWidget(frame);
    outer->addStretch();
    auto* layout = new QGridLayout(frame);
    sld_minutes = named(new QSlider(Qt::Horizontal, frame), "sld_minutes");
    // The steps of 30 apply to keys and page clicks only. Dragging can stop at any minute between
    // 0 and 300, which is why refreshSliderLabels snaps the value.
    sld_minutes->setRange(0, 300);
    sld_minutes->setSingleStep(30);
    sld_minutes->setPageStep(30);
    sld_minutes->setTickInterval(30);
    sld_minutes->setTickPosition(QSlider::TicksBelow);
    lbl_minutes = named(new QLabel(frame), "lbl_minutes");
    sld_returns = named(new QSlider(Qt::Horizontal, frame), "sld_returns");
    sld_returns->setRange(0, 10);
    sld_returns->setSingleStep(1);
    sld_returns->setPageStep(1);
    sld_returns->setTickInterval(1);
    sld_returns->setTickPosition(QSlider::TicksBelow);
    lbl_returns = named(new QLabel(frame), "lbl_returns");
    layout->addWidget(
        caption(frame, QStringLiteral("Time interval between searches:"), sld_minutes), 0, 0, 1, 2);
    layout->addWidget(sld_minutes, 1, 0);
    layout->addWidget(lbl_minutes, 1, 1);
    layout->addWidget(caption(frame,
                              QStringLiteral("Number of returned search results to download:"),
                              sld_returns),
                      2, 0, 1, 2);
    layout->addWidget(sld_returns, 3, 0);
    layout->addWidget(lbl_returns, 3, 1);
    connect(sld_minutes, &QSlider::valueChanged, this, [this] { refreshSliderLabels(); });
    connect(sld_returns, &QSlider::valueChanged, this, [this] { refreshSliderLabels(); });
    return page;
}

QWidget* SettingsDialog::buildChatPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    txt_ChatTimeoutReply = named(new QPlainTextEdit(page), "txt_ChatTimeoutReply");
    txt_ChatRefusalReply = named(new QPlainTextEdit(page), "txt_ChatRefusalReply");
    chk_ChatWindow = named(
        new QCheckBox(QStringLiteral("Keep the chat window on top of all other windows."), page),
        "chk_ChatWindow");
    layout->addWidget(caption(page, QStringLiteral("Response to user if chat request times out:"),
                              txt_ChatTimeoutReply));
    layout->addWidget(txt_ChatTimeoutReply);
    layout->addWidget(
        caption(page, QStringLiteral("Response to user when you are not accepting chat requests:"),
                txt_ChatRefusalReply));
    layout->addWidget(txt_ChatRefusalReply);
    layout->addWidget(chk_ChatWindow);
    for (QPlainTextEdit* box : {txt_ChatTimeoutReply, txt_ChatRefusalReply}) {
        // Tab moves on to the next control instead of typing a tab character. The event filter
        // gives Enter its special handling in these two boxes.
        box->setTabChangesFocus(true);
        box->installEventFilter(this);
        // QPlainTextEdit has no maximum length, so overlong text is cut after the fact: 250 pasted
        // characters become the first 200. Setting the text emits textChanged again, but the
        // nested call finds exactly 200 and stops. The cursor is moved because setPlainText puts
        // it at the start.
        connect(box, &QPlainTextEdit::textChanged, this, [box] {
            const QString text = box->toPlainText();
            if (text.size() > kChatReplyLimit) {
                box->setPlainText(text.left(kChatReplyLimit));
                box->moveCursor(QTextCursor::End);
            }
        });
    }
    // A click here also counts as a change of user information, so Save then queues the user
    // update.
    connect(chk_ChatWindow, &QCheckBox::clicked, this, [this] { markUserInfoChanged(); });
    return page;
}

QWidget* SettingsDialog::buildTrafficPage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    // A caption and its box share one row: the caption uses row as it is, and the row++ in the
    // box's call moves on to the next. Swapping the two calls would put them on different rows.
    int row = 0;
    txt_MaxTransfers = lineBox(page, "txt_MaxTransfers");
    txt_MaxTransfers->setAlignment(Qt::AlignRight);
    txt_MaxTransfers->setValidator(digitsValidator(txt_MaxTransfers));
    grid->addWidget(
        caption(page, QStringLiteral("Number of concurrent transfers\r\n(uploads/downloads):"),
                txt_MaxTransfers),
        row, 0);
    grid->addWidget(txt_MaxTransfers, row++, 1);

    txt_ExtFilter = named(new QPlainTextEdit(page), "txt_ExtFilter");
    grid->addWidget(caption(page, QStringLiteral("File Extension Filter"), txt_ExtFilter), row++, 0,
                    1, 2);
    txt_ExtFilter->setTabChangesFocus(true);
    txt_ExtFilter->setMaximumHeight(48);
    grid->addWidget(txt_ExtFilter, row++, 0, 1, 2);
    grid->addWidget(caption(page, QStringLiteral("(any files with the above extensions will not "
                                                 "be downloaded.)")),
                    row++, 0, 1, 2);

    // Unlike the transfer count and the port, this box has no digits filter while typing;
    // CheckMaxFileMB judges the text on leaving.
    txt_MaxFileMB = lineBox(page, "txt_MaxFileMB");
    txt_MaxFileMB->setAlignment(Qt::AlignRight);
    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(txt_MaxFileMB);
    sizeRow->addWidget(new QLabel(QStringLiteral("MB"), page));
    grid->addWidget(
        caption(page, QStringLiteral("Do not download files that are larger than:"), txt_MaxFileMB),
        row, 0);
    grid->addLayout(sizeRow, row++, 1);

    // Five characters are enough for each port from 12000 to 13000, and for any stored port up to
    // 65535.
    txt_ListenPort = lineBox(page, "txt_ListenPort", 5);
    txt_ListenPort->setAlignment(Qt::AlignRight);
    txt_ListenPort->setValidator(digitsValidator(txt_ListenPort));
    grid->addWidget(caption(page,
                            QStringLiteral("IP Port that Bazvin uses to listen for "
                                           "connections (between 12000 and 13000):"),
                            txt_ListenPort),
                    row, 0);
    grid->addWidget(txt_ListenPort, row++, 1);

    auto* proxy = named(new QGroupBox(QStringLiteral("Proxy"), page), "fra_Proxy");
    auto* proxyLayout = new QGridLayout(proxy);
    chk_Proxy = named(new QCheckBox(QStringLiteral("I use a proxy server"), proxy), "chk_Proxy");
    lbl_ProxyHost = named(new QLabel(QStringLiteral("Address:"), proxy), "lbl_ProxyHost");
    lbl_ProxyPort = named(new QLabel(QStringLiteral("Port:"), proxy), "lbl_ProxyPort");
    txt_ProxyHost = lineBox(proxy, "txt_ProxyHost");
    txt_ProxyPort = lineBox(proxy, "txt_ProxyPort");
    AccessibleNames::LinkLabel(lbl_ProxyHost, txt_ProxyHost);
    AccessibleNames::LinkLabel(lbl_ProxyPort, txt_ProxyPort);
    proxyLayout->addWidget(chk_Proxy, 0, 0, 1, 4);
    proxyLayout->addWidget(lbl_ProxyHost, 1, 0);
    proxyLayout->addWidget(txt_ProxyHost, 1, 1);
    proxyLayout->addWidget(lbl_ProxyPort, 1, 2);
    proxyLayout->addWidget(txt_ProxyPort, 1, 3);
    grid->addWidget(proxy, row++, 0, 1, 2);
    // row now names the empty row below the proxy group; it takes the spare height, so the
    // controls stay together at the top.
    grid->setRowStretch(row, 1);

    connect(chk_Proxy, &QCheckBox::clicked, this, [this] { enableProxyBoxes(); });
    ValidateOnLeave(txt_ListenPort, [this] {
        // Set before the verdict and without comparing texts: the flag says that the port box was
        // checked, not that the port differs from the stored one.
        m_portChanged = true;
        return applyVerdict(txt_ListenPort, SettingsChecks::CheckListenPort(txt_ListenPort->text()),
                            this);
    });
    ValidateOnLeave(txt_MaxFileMB, [this] {
        return applyVerdict(txt_MaxFileMB, SettingsChecks::CheckMaxFileMB(txt_MaxFileMB->text()),
                            this);
    });
    ValidateOnLeave(txt_MaxTransfers, [this] {
        return applyVerdict(txt_MaxTransfers,
                            SettingsChecks::CheckMaxTransfers(txt_MaxTransfers->text()), this);
    });
    return page;
}

// Sees the keys of the two reply boxes before they do, which works only because buildChatPage
// installs this dialog as their filter.
bool SettingsDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress &&
        (watched == txt_ChatTimeoutReply || watched == txt_ChatRefusalReply)) {
        // This local variable hides the file's key() helper within the block.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            auto* box = static_cast<QPlainTextEdit*>(watched);
            // Ctrl+Enter inserts the line break here; Enter alone only brings up the hint.
            // Returning true in both cases keeps the key from the box, which would otherwise
            // handle it a second time.
            if (key->modifiers() & Qt::ControlModifier)
                box->insertPlainText(QStringLiteral("\n"));
            else
                Questions::MsgBox(QStringLiteral("Press Ctrl + Enter to enter a new line here."),
                                  Questions::Buttons::Ok, QString(), Questions::Icon::None, this);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Fills the boxes from the registry and the server globals. It raises the user information flag on
// the way, so a caller has to clear that flag afterwards, as the constructor does.
void SettingsDialog::LoadSettings()
{
    // User name and password come from the running session rather than the registry. Their boxes
    // are read-only, and SaveSettings does not write them.
    const ServerGlobals& g = serverGlobals();
    txt_UserName->setText(g.OwnUserName);
    txt_Password->setText(g.OwnPassword);
    const struct
    {
        QLineEdit* box;
        const char* key;
    } texts[] = {
        {txt_Email, Literals::SettingEmail},
        {txt_FirstName, Literals::SettingFirstName},
        {txt_LastName, Literals::SettingLastName},
        {txt_Company, Literals::SettingCompany},
        {txt_Address, Literals::SettingAddress},
        {txt_City, Literals::SettingCity},
        {txt_Zip, Literals::SettingZip},
        {txt_Phone, Literals::SettingPhone},
        {txt_Fax, Literals::SettingFax},
        {txt_ProxyHost, Literals::SettingProxyHost},
        {txt_ProxyPort, Literals::SettingProxyPort},
    };
    for (const auto& t : texts)
        t.box->setText(stored(t.key));

    // A stored place that is not in the lists leaves the list as it was.
    const int country = cbo_Country->findText(stored(Literals::SettingCountry), Qt::MatchExactly);
    if (country >= 0)
        cbo_Country->setCurrentIndex(country); // fills the state list
    // Must follow the country: selecting a country refills this list, which would discard a state
    // chosen earlier.
    const int state = cbo_State->findText(stored(Literals::SettingState), Qt::MatchExactly);
    if (state >= 0)
        cbo_State->setCurrentIndex(state);

    // Any stored text other than exactly "Private", including none at all, selects Commercial.
    const bool isPrivate = stored(Literals::SettingSellerType) == QLatin1String("Private");
    opt_Private->setChecked(isPrivate);
    opt_Commercial->setChecked(!isPrivate);
    chk_AutoStart->setChecked(Reg::GetBoolSetting(key(Literals::SettingAutostart), false));

    const Reg::AutomationSettings automation = Reg::LoadAutomationSettings();
    // The slider first limits the value to 0 to 300, and its valueChanged then snaps it: a stored
    // 100 shows as 90, and 45, halfway between 30 and 60, as 60.
    sld_minutes->setValue(automation.interval);
    sld_returns->setValue(automation.downloadsPerSearch);

    txt_ChatTimeoutReply->setPlainText(Reg::GetBusyReply());
    txt_ChatRefusalReply->setPlainText(Reg::GetNoChatReply());
    chk_ChatWindow->setChecked(Reg::GetChatOnTop());

    // An empty or absent setting shows its default, 5 transfers or 2 MB, and Save then stores that
    // default as an explicit value.
    auto orDefault = [](const QString& text, const char* fallback) {
        return text.isEmpty() ? QString::fromLatin1(fallback) : text;
    };
    txt_MaxTransfers->setText(orDefault(stored(Literals::SettingMaxTransfers), "5"));
    txt_ExtFilter->setPlainText(Reg::GetFileExclusions());
    txt_MaxFileMB->setText(orDefault(stored(Literals::SettingMaxDownloadMB), "2"));
    // A stored port the box cannot hold (not digits, not a port) shows the default; one
    // outside the range the box accepts on leaving is still shown as stored.
    const QString port = stored(Literals::SettingListenPort);
    // Both tests are needed. toUInt also takes a sign or surrounding spaces, as in "+12000", which
    // the digit test rejects; the digit test passes empty text, which toUInt rejects. So "8080" is
    // shown as stored, while "70000" and empty text become 12000.
    bool isNumber = false;
    const uint portNumber = port.toUInt(&isNumber);
    const bool digitsOnly =
        std::all_of(port.cbegin(), port.cend(), [](QChar c) { return c.isDigit(); });
    txt_ListenPort->setText(
        isNumber && digitsOnly && portNumber <= 65535 ? port : QStringLiteral("12000"));
    chk_Proxy->setChecked(Reg::GetUseProxy());
}

// Writes each value in the table whether it changed or not. The texts go out as they stand in the
// boxes, with no check here, so cmd_Save calls CheckFocusedBox first. A new setting needs an entry
// both here and in LoadSettings.
void SettingsDialog::SaveSettings()
{
    const struct
    {
        const char* key;
        QString value;
    } values[] = {
        {Literals::SettingEmail, txt_Email->text()},
        {Literals::SettingFirstName, txt_FirstName->text()},
        {Literals::SettingLastName, txt_LastName->text()},
        {Literals::SettingCompany, txt_Company->text()},
        {Literals::SettingAddress, txt_Address->text()},
        {Literals::SettingCity, txt_City->text()},
        {Literals::SettingCountry, cbo_Country->currentText()},
        {Literals::SettingState, cbo_State->currentText()},
        {Literals::SettingZip, txt_Zip->text()},
        {Literals::SettingPhone, txt_Phone->text()},
        {Literals::SettingFax, txt_Fax->text()},
        {Literals::SettingSellerType,
         opt_Private->isChecked() ? QStringLiteral("Private") : QStringLiteral("Commercial")},
        {Literals::SettingAutostart, checkText(chk_AutoStart)},
        {Literals::SettingBusyReply, txt_ChatTimeoutReply->toPlainText()},
        {Literals::SettingNoChatReply, txt_ChatRefusalReply->toPlainText()},
        {Literals::SettingChatOnTop, checkText(chk_ChatWindow)},
        {Literals::SettingAutomationInterval, QString::number(sld_minutes->value())},
        {Literals::SettingAutomationDownloads, QString::number(sld_returns->value())},
        {Literals::SettingFileExclusions, txt_ExtFilter->toPlainText()},
        {Literals::SettingMaxTransfers, txt_MaxTransfers->text()},
        {Literals::SettingListenPort, txt_ListenPort->text()},
        {Literals::SettingUseProxy, checkText(chk_Proxy)},
        {Literals::SettingProxyHost, txt_ProxyHost->text()},
        {Literals::SettingProxyPort, txt_ProxyPort->text()},
        {Literals::SettingMaxDownloadMB, txt_MaxFileMB->text()},
    };
    for (const auto& v : values)
        store(v.key, v.value);
}

// Stores the settings before the follow-up work, so whatever reads them during the user update,
// the reconnect or the chat toggle finds the new values. The click handler has already run the
// focused box's check; a direct call skips it.
void SettingsDialog::cmd_Save_Click()
{
    ShowStatus(QStringLiteral("Saving user settings..."));
    Reg::SetAutostart(chk_AutoStart->isChecked());
    SaveSettings();
    if (m_userInfoChanged)
        RequestQueue::QueueUpdateUser();
    if (m_portChanged) {
        TransferServices& transfers = transferServices();
        // The hook may be empty, and calling an empty std::function throws, so it is tested first.
        // The earlier port test result does not hold for a new port.
        if (transfers.SetPortTestPassed)
            transfers.SetPortTestPassed(false);
        // Offline and online once, so the listener moves to the new port; a going-offline
        // the user cancels leaves the program online on the old port.
        if (serverGlobals().WorkingOnline) {
            ToggleOnline();
            if (!serverGlobals().WorkingOnline)
                GoOnline();
        }
    }
    // A visible chat window is toggled twice, which ends with it in the state it began in, now
    // that the new chat settings are stored. A hidden or absent one is left alone.
    const auto& chatWindow = transferServices().ChatWindow;
    QWidget* chat = chatWindow ? chatWindow() : nullptr;
    if (chat && chat->isVisible()) {
        if (const auto& toggle = transferServices().ToggleChatWindow) {
            toggle();
            toggle();
        }
    }
    ShowStatus(QString());
    // Stays last, because closing leads to the deletion of this object.
    close();
}

void SettingsDialog::keyPressEvent(QKeyEvent* event)
{
    // Clicks the button instead of calling cmd_Cancel_Click, so the focused box is checked first.
    // Escape with a modifier is passed on.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        cmd_Cancel->click();
    else
        QWidget::keyPressEvent(event);
}

void SettingsDialog::closeEvent(QCloseEvent* event)
{
    // The window manager's close (its button, Alt+F4) is the user's Cancel, by Cancel's
    // rules: a box that refuses its value keeps the dialog open and the focus. Save and
    // Cancel close the dialog themselves once done.
    if (event->spontaneous()) {
        // This event is dropped in any case. If the box accepts its value, Cancel calls close(),
        // which sends a second, non-spontaneous event, and that one takes the path below and
        // closes the dialog.
        event->ignore();
        cmd_Cancel->click();
        return;
    }
    QWidget::closeEvent(event);
}

// Nothing has to be undone, since edits live only in the widgets until SaveSettings runs.
void SettingsDialog::cmd_Cancel_Click()
{
    ShowStatus(QStringLiteral("Exiting user settings without saving..."));
    ShowStatus(QString());
    close();
}

void SettingsDialog::SelectTab(int tab)
{
    // Numbers out of range go to the nearest tab: 0 selects the first page and 9 the last.
    // Selecting the tab that is already current emits no signal, so showPage is called directly as
    // well; after a real change that second call returns early.
    TabStrip1->setCurrentIndex(std::clamp(tab, 1, 4) - 1);
    showPage(TabStrip1->currentIndex());
}

void SettingsDialog::showPage(int page)
{
    // Both the remembered page and the stack have to agree before the work is skipped.
    if (page == m_currentPage && pages->currentIndex() == page)
        return;
    pages->setCurrentIndex(page);
    m_currentPage = page;
}

// Runs for both sliders. Setting the snapped value re-enters this method once; a multiple of 30
// snaps to itself, so the nested call goes no deeper.
void SettingsDialog::refreshSliderLabels()
{
    const int snapped = SettingsChecks::SnapMinutes(sld_minutes->value());
    if (snapped != sld_minutes->value())
        sld_minutes->setValue(snapped); // comes back here with the snapped value
    lbl_minutes->setText(QString::number(sld_minutes->value()) + QStringLiteral(" Minutes"));
    lbl_returns->setText(QString::number(sld_returns->value()) + QStringLiteral(" Returns"));
}

void SettingsDialog::enableProxyBoxes()
{
    const bool on = chk_Proxy->isChecked();
    // The labels are switched along with the boxes, so the whole proxy entry looks disabled when
    // no proxy is used.
    for (QWidget* w : std::initializer_list<QWidget*>{txt_ProxyHost, txt_ProxyPort, lbl_ProxyHost,
                                                      lbl_ProxyPort})
        w->setEnabled(on);
}

SettingsDialog* OpenSettingsDialog(QWidget* owner, int mainWindowTab)
{
    // Both arguments matter only when a dialog is created. One that is already open keeps its
    // owner, its page and its unsaved edits.
    if (!g_dialog)
        g_dialog = new SettingsDialog(owner, mainWindowTab);
    g_dialog->show();
    g_dialog->raise();
    g_dialog->activateWindow();
    g_dialog->setFocus();
    return g_dialog;
}

SettingsDialog* OpenedSettingsDialog()
{
    return g_dialog;
}

void InstallSettingsDialog()
{
    // Static, so the hooks below can use it without capturing it, and guarded, so it turns null if
    // the main form is destroyed.
    static QPointer<MainForm> form;
    MainFormHooks& hooks = mainFormHooks();
    // Keeps whatever Built hook was there and calls it after noting the form. Assigning without
    // this capture would silently drop the earlier hook.
    hooks.Built = [built = hooks.Built](MainForm& f) {
        form = &f;
        if (built)
            built(f);
    };
    hooks.OpenSettings = [] {
        // Without a main form the tab counts as 0, Search. The tab is read at each call, so the
        // dialog follows the tab current at that moment.
        OpenSettingsDialog(serverNeighbours().FrameWindow(), form ? form->CurrentTab : 0);
    };
    // Takes tab 1 to 4 and does nothing unless the dialog is open, so it has to come after
    // OpenSettings.
    hooks.SelectSettingsTab = [](int tab) {
        if (SettingsDialog* dialog = OpenedSettingsDialog())
            dialog->SelectTab(tab);
    };
}

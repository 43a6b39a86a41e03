#pragma once

// SettingsDialog: the user's profile with the marketplace, the autostart choice, the
// automation schedule, the chat replies, the transfer limits, the listening port and the
// proxy. It reads every value when it opens and writes them all on "&Save", which also
// does the follow-up work a change needs (autostart entry, user update to the server, the
// listener on a new port, the chat window again).

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabBar;
class QStackedWidget;

class SettingsDialog : public QWidget
{
    Q_OBJECT

public:
    // `owner` is the frame window; `mainWindowTab` the main window's current tab, which
    // chooses the page the dialog opens on.
    SettingsDialog(QWidget* owner, int mainWindowTab);

    // Selects tab 1 to 4 (User Information, Automation, Chat, Traffic).
    void SelectTab(int tab);
    int CurrentPage() const { return m_currentPage; }
    bool UserInfoChanged() const { return m_userInfoChanged; }
    bool PortChanged() const { return m_portChanged; }

    void cmd_Save_Click();
    void cmd_Cancel_Click();

    QTabBar* TabStrip1 = nullptr;
    QStackedWidget* pages = nullptr;
    QPushButton* cmd_Save = nullptr;
    QPushButton* cmd_Cancel = nullptr;

    // User Information
    QLineEdit* txt_UserName = nullptr;
    QLineEdit* txt_Password = nullptr;
    QLineEdit* txt_Email = nullptr;
    QLineEdit* txt_FirstName = nullptr;
    QLineEdit* txt_LastName = nullptr;
    QLineEdit* txt_Company = nullptr;
    QLineEdit* txt_Address = nullptr;
    QLineEdit* txt_City = nullptr;
    QLineEdit* txt_Zip = nullptr;
    QComboBox* cbo_Country = nullptr;
    QComboBox* cbo_State = nullptr;
    QLineEdit* txt_Phone = nullptr;
    QLineEdit* txt_Fax = nullptr;
    QRadioButton* opt_Private = nullptr;
    QRadioButton* opt_Commercial = nullptr;
    QCheckBox* chk_AutoStart = nullptr;
    // Automation
    QSlider* sld_minutes = nullptr;
    QLabel* lbl_minutes = nullptr;
    QSlider* sld_returns = nullptr;
    QLabel* lbl_returns = nullptr;
    // Chat
    QPlainTextEdit* txt_ChatTimeoutReply = nullptr;
    QPlainTextEdit* txt_ChatRefusalReply = nullptr;
    QCheckBox* chk_ChatWindow = nullptr;
    // Traffic
    QLineEdit* txt_MaxTransfers = nullptr;
    QPlainTextEdit* txt_ExtFilter = nullptr;
    QLineEdit* txt_MaxFileMB = nullptr;
    QLineEdit* txt_ListenPort = nullptr;
    QCheckBox* chk_Proxy = nullptr;
    QLineEdit* txt_ProxyHost = nullptr;
    QLineEdit* txt_ProxyPort = nullptr;
    QLabel* lbl_ProxyHost = nullptr;
    QLabel* lbl_ProxyPort = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Escape and the window manager's close act as "Cancel".
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* buildUserPage();
    QWidget* buildAutomationPage();
    QWidget* buildChatPage();
    QWidget* buildTrafficPage();
    void LoadSettings();
    void SaveSettings();
    void showPage(int page);
    void refreshSliderLabels();
    void enableProxyBoxes();
    void markUserInfoChanged() { m_userInfoChanged = true; }

    int m_currentPage = 0;
    bool m_userInfoChanged = false;
    bool m_portChanged = false;
};

// Opens the dialog without blocking, owned by the frame window, focused; a dialog already
// open comes to the front instead. nullptr when there is no frame window yet is fine.
SettingsDialog* OpenSettingsDialog(QWidget* owner, int mainWindowTab);
// The dialog now open, or nullptr.
SettingsDialog* OpenedSettingsDialog();

// Installs the dialog into the main window's hooks (Tools>"&Settings", the settings buttons,
// the chat window's settings). Called once at start.
void InstallSettingsDialog();

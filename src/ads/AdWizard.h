#pragma once

// AdWizard: the window in which the user creates one new ad in eight steps. The steps, checks,
// tables, page build and commit are AdWizardModel's; this window shows them, copies its
// controls into the model's draft before each command and shows the result after it.
// Shown modeless, owned by the frame window; one at a time, loaded afresh at every showing
// after a close. Closing commits a built ad, or deletes the ad folder this run made.

#include "ads/AdWizardModel.h"

#include <array>
#include <functional>
#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTextEdit;

class AdWizard : public QDialog
{
    Q_OBJECT

public:
    explicit AdWizard(QWidget* owner = nullptr);
    ~AdWizard() override;

    // "New Ad": brings the open wizard forward, or loads a new one owned by the frame window.
    static AdWizard* ShowNew(QWidget* owner);
    // The wizard that is open (nullptr when none).
    static AdWizard* Current();

    AdWizardModel& model() { return m_model; }

    // The buttons' commands.
    void NextStep();
    void PreviousStep();
    void FinishWizard();
    void CancelWizard();
    void Help();

    // Steps 0 and 1's "when the box is left" rules; each gives false to keep the focus.
    bool LeaveTitle();
    bool LeaveShortDescription();
    bool LeavePrice();
    bool LeaveZip();
    bool LeavePictureName();

    // Step 0's "Save As Default" and step 3's "Sa&ve Text".
    void SaveUserDefaults();
    void SaveText();

    // Step 4 to 6 commands.
    void AddLocalPictures();
    void AddWebPicture();
    void PictureSelected();
    void PreviewWebPicture();
    void DeletePicture();
    void PictureNameEdited(const QString& text);
    void AddLinkEntry();
    void LinkSelected();
    void DeleteLink();
    void AddAttachmentFile();
    void AttachmentSelected();
    void AttachmentNameEdited(const QString& text);
    void DeleteAttachment();
    // Step 7: shows the selected template's preview.
    void TemplateSelected();

    // The category pickers filled again (after the custom categories were saved).
    void RefillCategoryPickers();

    // The file dialogs and the web-address question; tests put their answers here.
    std::function<QStringList()> pickPictureFiles;
    std::function<QString()> pickAttachmentFile;
    std::function<QString()> askWebPictureAddress;

    // --- Controls, under their own names ---
    std::array<QLabel*, 8> lbl_Step{};
    std::array<QGroupBox*, 8> fra_Step{};
    std::array<QLabel*, 8> lbl_Intro{};
    QFrame* shp_Panel = nullptr;
    QLabel* img_Decoration = nullptr;
    QFrame* shp_Hint = nullptr;
    QTextEdit* tb_hint = nullptr;
    QPushButton* btn_Help = nullptr;
    QPushButton* btn_Cancel = nullptr;
    QPushButton* btn_Back = nullptr;
    QPushButton* btn_Next = nullptr;
    QPushButton* btn_Finish = nullptr;

    // Step 0.
    QLineEdit* tb_username = nullptr;
    QLineEdit* tb_email = nullptr;
    QLineEdit* tb_firstname = nullptr;
    QLineEdit* tb_lastname = nullptr;
    QLineEdit* tb_company = nullptr;
    QLineEdit* tb_address = nullptr;
    QLineEdit* tb_city = nullptr;
    QComboBox* cbo_country = nullptr;
    QComboBox* cbo_state = nullptr;
    QLineEdit* tb_zip = nullptr;
    QLineEdit* tb_phone = nullptr;
    QLineEdit* tb_fax = nullptr;
    QGroupBox* fra_SellerType = nullptr;
    QRadioButton* opt_Commercial = nullptr;
    QRadioButton* opt_Private = nullptr;
    QCheckBox* chk_OmitEmail = nullptr;
    QPushButton* btn_SaveDefault = nullptr;

    // Step 1.
    QLineEdit* tb_title = nullptr;
    QLineEdit* tb_shortdesc = nullptr;
    QGroupBox* fra_Category = nullptr;
    QComboBox* cbo_category1 = nullptr;
    QComboBox* cbo_category2 = nullptr;
    QComboBox* cbo_category3 = nullptr;
    QPushButton* btn_AddCategory = nullptr;
    QGroupBox* fra_Price = nullptr;
    QLineEdit* tb_price = nullptr;
    QLineEdit* tb_unit = nullptr;
    QCheckBox* chk_Negotiable = nullptr;
    QGroupBox* fra_Location = nullptr;
    QComboBox* cbo_loccountry = nullptr;
    QComboBox* cbo_locstate = nullptr;
    QLineEdit* tb_loccity = nullptr;

    // Step 2.
    QPlainTextEdit* tb_description = nullptr;

    // Step 3.
    QCheckBox* chk_IncludeTerms = nullptr;
    QPlainTextEdit* tb_terms = nullptr;
    QPushButton* btn_SaveText = nullptr;
    QCheckBox* chk_PayPal = nullptr;
    QLabel* lbl_PayPalID = nullptr;
    QLineEdit* tb_paypalid = nullptr;
    QLabel* lbl_ItemName = nullptr;
    QLineEdit* tb_itemname = nullptr;
    QLabel* lbl_ItemNumber = nullptr;
    QLineEdit* tb_itemnumber = nullptr;
    QLabel* lbl_Currency = nullptr;
    QComboBox* cbo_currency = nullptr;
    QLabel* lbl_PayPalNotice = nullptr;

    // Step 4.
    QPushButton* btn_AddPicture = nullptr;
    QPushButton* btn_AddWebPicture = nullptr;
    QPushButton* btn_DeletePicture = nullptr;
    QListWidget* lst_pictures = nullptr;
    QLabel* img_preview = nullptr;
    QLineEdit* tb_picturename = nullptr;
    QMenu* PicturePopUp = nullptr;

    // Step 5.
    QLineEdit* tb_linkname = nullptr;
    QLineEdit* tb_linkurl = nullptr;
    QListWidget* lst_links = nullptr;
    QPushButton* btn_AddLink = nullptr;
    QPushButton* btn_DeleteLink = nullptr;
    QMenu* LinkPopUp = nullptr;

    // Step 6.
    QListWidget* lst_attachments = nullptr;
    QLineEdit* tb_attachmentname = nullptr;
    QPushButton* btn_AddAttachment = nullptr;
    QPushButton* btn_DeleteAttachment = nullptr;
    QMenu* AttachPopUp = nullptr;

    // Step 7.
    QListWidget* lst_templates = nullptr;
    QLabel* img_template = nullptr;

    // Escape closes the window the way its close button does.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    void buildStep0(QGroupBox* frame);
    void buildStep1(QGroupBox* frame);
    void buildStep2(QGroupBox* frame);
    void buildStep3(QGroupBox* frame);
    void buildStep4(QGroupBox* frame);
    void buildStep5(QGroupBox* frame);
    void buildStep6(QGroupBox* frame);
    void buildStep7(QGroupBox* frame);
    void LayoutAdWizard();
    // Grows the step frames, the window and its buttons to what their texts need.
    void fitToText();
    void SetWizardCaptions();
    // What a screen reader says for the controls: the labels linked to their boxes, and
    // names for what no caption or label names.
    void nameControlsForPeople();
    void SetWizardMenuCaptions();
    void connectCommands();

    void AdWizard_Load();
    void AdWizard_Unload();

    // The draft from the controls, and the controls from the draft.
    void pullDraft();
    void showSellerDetails();
    void showLocation();
    void showPaymentFields();
    void showRememberedControls();
    void showTemplates();
    void showButtons();
    void ShowStep(int step);
    void FocusStepField(int step);
    void ShowStepHint(int step);
    void applyTermsEnabling();
    void applyPaymentEnabling();
    void RefillPictures();
    void RefillLinks();
    void RefillAttachments();
    void showPlaceholder(int index);
    QString adFolder() const;

    AdWizardModel m_model;
    bool m_closed = false;
};

// Puts the wizard into the services: "New Ad", the ad placed last, and the refill of the
// wizard's category pickers when the custom categories are saved while it is open.
void InstallAdWizard();

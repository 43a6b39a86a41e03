/*
 * Shows the eight-step dialog in which a seller composes an ad, and passes what is entered to
 * m_model, which decides on steps, buttons and the built ad. Before the model acts on a button,
 * pullDraft copies the controls into its draft; afterwards ShowStep and the show functions bring
 * the result back to the window. Pictures, links and attachments go straight into m_model.Lists,
 * and the list boxes are refilled from there, so a row number is also an index into the model's
 * list. One wizard exists at a time, held in g_current, and closing it hands the draft to the
 * model exactly once.
 */
#include "ads/AdWizard.h"

#include "ads/AdTemplates.h"
#include "ads/AdWizardRules.h"
#include "ads/CustomCategories.h"
#include "ads/CustomCategoryMarks.h"
#include "ads/ImageSize.h"
#include "ads/OwnListingsStore.h"
#include "foundation/AccessibleNames.h"
#include "foundation/EntryPicks.h"
#include "foundation/Literals.h"
#include "foundation/TextFit.h"
#include "foundation/TextUtils.h"
#include "foundation/WindowHelpers.h"
#include "mainwindow/FlexGrid.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/OwnAdsServices.h"
#include "mainwindow/Pickers.h"
#include "mainwindow/ShellServices.h"
#include "mainwindow/ValidateOnLeave.h"
#include "mainwindow/WebPages.h"
#include "platform/CodePage.h"
#include "platform/Questions.h"
#include "server/Http.h"
#include "server/ReferenceData.h"
#include "server/WebLiterals.h"

#include <optional>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Set by the constructor. A QPointer turns null by itself when the dialog is deleted, so Current
// and ShowNew need no clearing on close.
QPointer<AdWizard> g_current;

// Side of the square preview areas of the pictures and the templates, and the limit
// ShowScaledPicture fits a picture into. At 15 twips to a pixel it is about 167 pixels.
constexpr int kPreviewTwips = 2500;
constexpr int kCategoryWidthTwips = 1750;
constexpr int kPlaceholderWidthTwips = 2468;
constexpr int kPlaceholderHeightTwips = 2244;

// One space, not an empty text: the blank entry handed to the fills of the country, state and
// lower category pickers. The first category level is filled with an empty string instead.
const char* const kBlank = " ";

// Hands the widget back, so it can be created, named and stored in one expression.
// SetWizardCaptions and nameControlsForPeople find the labels by these names, so a renamed label
// must be renamed there too.
template <typename Widget>
Widget* named(Widget* widget, const QString& name)
{
    // The code name only: a screen reader says the caption or the label's text instead.
    widget->setObjectName(name);
    return widget;
}

int px(int twips)
{
    return TwipsToPixelsX(twips);
}

int py(int twips)
{
    return TwipsToPixelsY(twips);
}

QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(px(left), py(top), px(width), py(height));
}

// Multi-line boxes hold "\n"; the ad and the terms file keep CR LF.
QString withCrLf(const QString& text)
{
    // The text must not hold CR LF already, or "\r\n" would come out as "\r\r\n". The callers pass
    // the plain text of the edit boxes, whose lines end in a bare "\n".
    QString out = text;
    return out.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

// The way back for a text that goes into an edit box; a lone "\n" stays as it is.
QString withoutCrLf(const QString& text)
{
    QString out = text;
    return out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// A text that is not in the list leaves the present choice alone. Choosing from code does not emit
// activated, so a caller that sets a country must refill the state list itself.
void selectText(QComboBox* combo, const QString& text)
{
    const int index = combo->findText(text, Qt::MatchExactly);
    if (index >= 0)
        combo->setCurrentIndex(index);
}

void tell(QWidget* owner, const QString& text)
{
    Questions::MsgBox(text, Questions::Buttons::Ok, QString(), Questions::Icon::None, owner);
}

// One text for each step, in step order, so the index is the step number. AdWizard_Load replaces
// the first one with a version that has its own line breaks.
const QStringList& stepHints()
{
    static const QStringList hints{
        QStringLiteral("Creating your ad takes only a few minutes. You'll be guided through the "
                       "steps above."),
        QStringLiteral("Choose an ad Title that you will remember. The Short Description will be "
                       "used for keyword searches.  If an appropriate category does not exist "
                       "for your product, click the '+' button to create a Custom Category or "
                       "sub-category."),
        QStringLiteral("Write a detailed Description of your product or service, or cut and "
                       "paste a descriptive text from another source. This section can be as "
                       "long or as short as you want."),
        QStringLiteral("Use the text box for default terms, conditions, or policies. You will be "
                       "able to omit or modify this information in future ads. If you wish to "
                       "use a PayPal account to accept payment, check the box and enter the "
                       "information as required."),
        QStringLiteral("Use only JPG or GIF images. Keep images under 50KB each, or 150KB total, "
                       "to avoid long downloads. Picture names can be different from image file "
                       "names."),
        QStringLiteral("Insert links to web sites where people can find more information about "
                       "your product or service. The name you choose can identify the site or "
                       "contain a short description of the web page contents."),
        QStringLiteral("You may attach multiple documents and other types of digital data - but "
                       "not most programs or executable files - to your ad. As with images, try "
                       "to keep the attachments as small as possible."),
        QStringLiteral("Pick a style; click Preview if desired, then click Finish. Once you "
                       "click Finish you will still be able to view, delete, or make minor "
                       "changes to your ad by selecting it on the Sell screen."),
    };
    return hints;
}

// The two placeholder pictures of the preview: a web picture not fetched yet (0) and one
// that could not be fetched (1).
QPixmap placeholderPicture(int index)
{
    QPixmap picture(px(kPlaceholderWidthTwips), py(kPlaceholderHeightTwips));
    picture.fill(index == 0 ? QColor(235, 240, 250) : QColor(250, 235, 235));
    QPainter painter(&picture);
    painter.setPen(QColor(96, 96, 96));
    // An outline drawn on the full rectangle would put its right and bottom lines one pixel
    // outside the pixmap, hence the -1 on both.
    painter.drawRect(picture.rect().adjusted(0, 0, -1, -1));
    painter.drawText(picture.rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap,
                     index == 0 ? QStringLiteral("Picture on the web.\nClick to preview it.")
                                : QStringLiteral("The picture could not be fetched."));
    return picture;
}

} // namespace

// The picture at `path` in the image box, its size from the picture's header scaled to fit
// `maxTwips` both ways; a picture that cannot be loaded leaves the box's picture as it was.
void ShowScaledPicture(const QString& path, QLabel* image, int maxTwips)
{
    // The last four characters choose the header reader, so "photo.JPG" is read as a JPEG, while
    // "photo.jpeg" gives "jpeg", matches neither and has no known size.
    const QString extension = path.right(4).toLower();
    ImageSize size;
    if (extension == QLatin1String(".jpg"))
        size = JpegSize(path);
    else if (extension == QLatin1String(".gif"))
        size = GifSize(path);
    const QSize twips = AdWizardRules::ScaledPreviewSize(QSize(size.Width, size.Height), maxTwips,
                                                         TwipsPerPixelX(), TwipsPerPixelY());
    image->setScaledContents(true);
    const QSize pixels(px(twips.width()), py(twips.height()));
    image->resize(pixels);
    // Decoded at the size shown, so a picture claiming a huge size never fills the memory;
    // one of unknown size is shown at 0 x 0 and needs no decoding.
    if (pixels.isEmpty())
        return;
    QImageReader reader(path);
    reader.setScaledSize(pixels);
    const QImage picture = reader.read();
    if (!picture.isNull())
        image->setPixmap(QPixmap::fromImage(picture));
}

// The order matters: the controls must exist before connectCommands connects them, and
// AdWizard_Load comes last because it fills them and relies on the signals being in place.
AdWizard::AdWizard(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("AdWizard"));
    // The dialog deletes itself once a close is accepted, which is why ShowNew keeps no pointer
    // from its new expression.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setModal(false);
    m_model.Owner = this;
    g_current = this;
    buildWindow();
    connectCommands();
    AdWizard_Load();
}

AdWizard::~AdWizard()
{
    // Taken down with its owner (the program ending) without a close: the built ad is still
    // committed, an unfinished one's folder still removed.
    if (!m_closed) {
        // The controls are children of the dialog and are destroyed by the base class after this
        // body, so pullDraft can still read them here.
        m_closed = true;
        pullDraft();
        m_model.Close();
    }
}

// Escape reaches a dialog as reject(). Sent on to close(), it passes through closeEvent, so the
// draft is read and the model closed just as with the title bar's button.
void AdWizard::reject()
{
    close();
}

AdWizard* AdWizard::Current()
{
    return g_current;
}

// Brings an open wizard to the front instead of making a second one, so a half-written ad is not
// lost when a new ad is asked for again. The owner may be null; the window is then left where the
// desktop puts it.
AdWizard* AdWizard::ShowNew(QWidget* owner)
{
    if (g_current) {
        g_current->show();
        g_current->raise();
        g_current->activateWindow();
        return g_current;
    }
    // The constructor stores the new dialog in g_current, and the lines below use it from there.
    new AdWizard(owner);
    g_current->show();
    // Puts centre on centre: an owner centred at (500, 400) and a wizard whose own centre is at
    // (290, 200) give a top left corner of (210, 200).
    if (owner)
        g_current->move(owner->geometry().center() - g_current->rect().center());
    g_current->activateWindow();
    return g_current;
}

// ---------------------------------------------------------------------------------------
// Building the window

void AdWizard::buildWindow()
{
    // The design size in twips. fitToText starts from the same two numbers when it enlarges the
    // window, so they must be changed together.
    setFixedSize(px(8640), py(5790));
    // The design's measures were made for an 8-point face.
    QFont designFont = font();
    designFont.setPointSizeF(8);
    // Set before the children are made, because the step labels and the hint box build their own
    // fonts from the one they inherit.
    setFont(designFont);

    shp_Panel = named(new QFrame(this), QStringLiteral("shp_Panel"));
    shp_Panel->setStyleSheet(QStringLiteral("background: white;"));
    img_Decoration = named(new QLabel(this), QStringLiteral("img_Decoration"));
    img_Decoration->setStyleSheet(QStringLiteral(
        "background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #f4f7ff, stop:1 #d6e0f5);"));
    // The step names down the left side. They are transparent because they lie over the
    // decoration, and ShowStep colours the current one blue.
    for (int i = 0; i < 8; ++i) {
        lbl_Step[i] = named(new QLabel(this), QStringLiteral("lbl_Step%1").arg(i));
        lbl_Step[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        lbl_Step[i]->setTextFormat(Qt::PlainText);
        QFont font = lbl_Step[i]->font();
        font.setBold(true);
        font.setPointSizeF(9.75);
        lbl_Step[i]->setFont(font);
        lbl_Step[i]->setStyleSheet(QStringLiteral("background: transparent;"));
    }
    shp_Hint = named(new QFrame(this), QStringLiteral("shp_Hint"));
    shp_Hint->setStyleSheet(QStringLiteral("border: 1px solid rgb(0,0,255); background: white;"));
    tb_hint = named(new QTextEdit(this), QStringLiteral("tb_hint"));
    tb_hint->setReadOnly(true);
    tb_hint->setFrameShape(QFrame::NoFrame);
    // Keeps the hint out of the Tab order; it is text to read, not a field to fill in.
    tb_hint->setFocusPolicy(Qt::NoFocus);
    tb_hint->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // 9.75 points in the design's narrower face; the desktop's wider face needs less to fit.
    QFont hintFont = tb_hint->font();
    hintFont.setPointSizeF(8.25);
    tb_hint->setFont(hintFont);

    for (int i = 0; i < 8; ++i) {
        fra_Step[i] = named(new QGroupBox(this), QStringLiteral("fra_Step%1").arg(i));
        // The intro label goes in first and the buildStep functions add their controls below it.
        // frameLayout relies on this layout being a QVBoxLayout.
        auto* layout = new QVBoxLayout(fra_Step[i]);
        layout->setContentsMargins(6, 4, 6, 4);
        layout->setSpacing(3);
        lbl_Intro[i] = named(new QLabel(fra_Step[i]), QStringLiteral("lbl_Intro%1").arg(i));
        lbl_Intro[i]->setWordWrap(true);
        lbl_Intro[i]->setTextFormat(Qt::PlainText);
        layout->addWidget(lbl_Intro[i]);
    }
    // The controls of all eight steps exist from the start, since pullDraft reads the whole window
    // whichever step is shown.
    buildStep0(fra_Step[0]);
    buildStep1(fra_Step[1]);
    buildStep2(fra_Step[2]);
    buildStep3(fra_Step[3]);
    buildStep4(fra_Step[4]);
    buildStep5(fra_Step[5]);
    buildStep6(fra_Step[6]);
    buildStep7(fra_Step[7]);

    btn_Help = named(new QPushButton(this), QStringLiteral("btn_Help"));
    btn_Cancel = named(new QPushButton(this), QStringLiteral("btn_Cancel"));
    btn_Back = named(new QPushButton(this), QStringLiteral("btn_Back"));
    btn_Next = named(new QPushButton(this), QStringLiteral("btn_Next"));
    btn_Finish = named(new QPushButton(this), QStringLiteral("btn_Finish"));
    // Push buttons in a dialog are auto-default unless told otherwise, so Enter in a text box
    // could press one of these five and leave the step or the wizard.
    for (QPushButton* button : {btn_Help, btn_Cancel, btn_Back, btn_Next, btn_Finish})
        button->setAutoDefault(false);

    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    f1->setContext(Qt::WindowShortcut);
    connect(f1, &QShortcut::activated, this, &AdWizard::Help);
}

namespace {

// A maxLength of 0 means no limit of the wizard's own: the box keeps Qt's default.
QLineEdit* lineEdit(QWidget* parent, const char* name, int maxLength)
{
    auto* box = named(new QLineEdit(parent), QString::fromLatin1(name));
    if (maxLength > 0)
        box->setMaxLength(maxLength);
    return box;
}

// The size policy stops a long entry from widening the box, and with it the whole step, when the
// list is filled.
QComboBox* picker(QWidget* parent, const char* name)
{
    auto* combo = named(new QComboBox(parent), QString::fromLatin1(name));
    combo->setEditable(false);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    return combo;
}

QLabel* label(QWidget* parent, const QString& name)
{
    auto* l = named(new QLabel(parent), name);
    l->setTextFormat(Qt::PlainText);
    return l;
}

// The cast is unchecked: it holds for the step frames, which get their QVBoxLayout in buildWindow,
// and not for the group boxes inside a step.
QVBoxLayout* frameLayout(QGroupBox* frame)
{
    return static_cast<QVBoxLayout*>(frame->layout());
}

} // namespace

void AdWizard::buildStep0(QGroupBox* frame)
{
    auto* form = new QFormLayout;
    form->setVerticalSpacing(2);
    tb_username = lineEdit(frame, "tb_username", 15);
    // The user name is shown but cannot be changed here, and pullDraft does not read it back, so
    // the draft keeps the one the model loaded.
    tb_username->setReadOnly(true);
    tb_username->setEnabled(false);
    tb_username->installEventFilter(this);
    tb_email = lineEdit(frame, "tb_email", 50);
    tb_firstname = lineEdit(frame, "tb_firstname", 20);
    tb_lastname = lineEdit(frame, "tb_lastname", 20);
    tb_company = lineEdit(frame, "tb_company", 50);
    tb_address = lineEdit(frame, "tb_address", 50);
    tb_city = lineEdit(frame, "tb_city", 29);
    cbo_country = picker(frame, "cbo_country");
    cbo_state = picker(frame, "cbo_state");
    tb_zip = lineEdit(frame, "tb_zip", 20);
    tb_phone = lineEdit(frame, "tb_phone", 20);
    tb_fax = lineEdit(frame, "tb_fax", 20);
    // Paired by position with the label names below: fields[7] is the country picker and labels[7]
    // is lbl_Country. A field added to one array needs its label at the same place in the other.
    const std::array<QWidget*, 12> fields{tb_username, tb_email,   tb_firstname, tb_lastname,
                                          tb_company,  tb_address, tb_city,      cbo_country,
                                          cbo_state,   tb_zip,     tb_phone,     tb_fax};
    static const char* const labels[] = {"lbl_Username", "lbl_Email",   "lbl_FirstName",
                                         "lbl_LastName", "lbl_Company", "lbl_Address",
                                         "lbl_City",     "lbl_Country", "lbl_State",
                                         "lbl_Zip",      "lbl_Phone",   "lbl_Fax"};
    for (size_t i = 0; i < fields.size(); ++i)
        form->addRow(label(frame, QString::fromLatin1(labels[i])), fields[i]);
    frameLayout(frame)->addLayout(form);

    auto* row = new QHBoxLayout;
    fra_SellerType = named(new QGroupBox(frame), QStringLiteral("fra_SellerType"));
    auto* typeLayout = new QHBoxLayout(fra_SellerType);
    typeLayout->setContentsMargins(4, 2, 4, 2);
    // Radio buttons with the same parent exclude each other, so both must stay children of this
    // group box.
    opt_Commercial = named(new QRadioButton(fra_SellerType), QStringLiteral("opt_Commercial"));
    opt_Private = named(new QRadioButton(fra_SellerType), QStringLiteral("opt_Private"));
    typeLayout->addWidget(opt_Commercial);
    typeLayout->addWidget(opt_Private);
    row->addWidget(fra_SellerType);
    btn_SaveDefault = named(new QPushButton(frame), QStringLiteral("btn_SaveDefault"));
    row->addWidget(btn_SaveDefault, 0, Qt::AlignBottom);
    frameLayout(frame)->addLayout(row);
    chk_OmitEmail = named(new QCheckBox(frame), QStringLiteral("chk_OmitEmail"));
    frameLayout(frame)->addWidget(chk_OmitEmail);
    frameLayout(frame)->addStretch();
}

void AdWizard::buildStep1(QGroupBox* frame)
{
    auto* layout = frameLayout(frame);
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(label(frame, QStringLiteral("lbl_Title")));
    tb_title = lineEdit(frame, "tb_title", AdWizardRules::kMaxTitleLength);
    titleRow->addWidget(tb_title, 1);
    layout->addLayout(titleRow);
    layout->addWidget(label(frame, QStringLiteral("lbl_ShortDesc")));
    tb_shortdesc = lineEdit(frame, "tb_shortdesc", 99);
    layout->addWidget(tb_shortdesc);

    fra_Category = named(new QGroupBox(frame), QStringLiteral("fra_Category"));
    auto* categories = new QGridLayout(fra_Category);
    categories->setContentsMargins(4, 2, 4, 2);
    categories->setVerticalSpacing(2);
    cbo_category1 = picker(fra_Category, "cbo_category1");
    cbo_category2 = picker(fra_Category, "cbo_category2");
    cbo_category3 = picker(fra_Category, "cbo_category3");
    btn_AddCategory = named(new QPushButton(fra_Category), QStringLiteral("btn_AddCategory"));
    btn_AddCategory->setFixedWidth(px(330));
    // Counts through a grid of two columns: 0, 1 and 2 land at (0, 0), (0, 1) and (1, 0), which
    // leaves (1, 1) for the "+" button.
    int column = 0;
    for (QComboBox* combo : {cbo_category1, cbo_category2, cbo_category3}) {
        combo->setFixedWidth(px(kCategoryWidthTwips));
        // Holds twips, unlike the fixed width above, which is in pixels.
        combo->setProperty("layoutWidth", kCategoryWidthTwips);
        combo->installEventFilter(this);
        // The open list is a window of its own and does not send its events through the combo box.
        // Its Show event is what eventFilter uses to widen the box.
        combo->view()->window()->installEventFilter(this);
        categories->addWidget(combo, column / 2, column % 2);
        ++column;
    }
    categories->addWidget(btn_AddCategory, 1, 1, Qt::AlignRight);
    layout->addWidget(fra_Category);

    fra_Price = named(new QGroupBox(frame), QStringLiteral("fra_Price"));
    auto* price = new QHBoxLayout(fra_Price);
    price->setContentsMargins(4, 2, 4, 2);
    price->addWidget(label(fra_Price, QStringLiteral("lbl_Dollar")));
    tb_price = lineEdit(fra_Price, "tb_price", 0);
    tb_price->setAlignment(Qt::AlignRight);
    // Lets eventFilter refuse keys that have no place in a price; LeavePrice later judges the text
    // as a whole.
    tb_price->installEventFilter(this);
    price->addWidget(tb_price);
    price->addWidget(label(fra_Price, QStringLiteral("lbl_Unit")));
    tb_unit = lineEdit(fra_Price, "tb_unit", 5);
    tb_unit->setFixedWidth(px(800));
    price->addWidget(tb_unit);
    chk_Negotiable = named(new QCheckBox(fra_Price), QStringLiteral("chk_Negotiable"));
    // Turned round so that the box stands to the right of its caption.
    chk_Negotiable->setLayoutDirection(Qt::RightToLeft);
    price->addWidget(chk_Negotiable);
    layout->addWidget(fra_Price);

    fra_Location = named(new QGroupBox(frame), QStringLiteral("fra_Location"));
    auto* location = new QFormLayout(fra_Location);
    location->setContentsMargins(4, 2, 4, 2);
    location->setVerticalSpacing(2);
    cbo_loccountry = picker(fra_Location, "cbo_loccountry");
    cbo_locstate = picker(fra_Location, "cbo_locstate");
    tb_loccity = lineEdit(fra_Location, "tb_loccity", 20);
    location->addRow(label(fra_Location, QStringLiteral("lbl_LocCountry")), cbo_loccountry);
    location->addRow(label(fra_Location, QStringLiteral("lbl_LocState")), cbo_locstate);
    location->addRow(label(fra_Location, QStringLiteral("lbl_LocCity")), tb_loccity);
    layout->addWidget(fra_Location);
    layout->addStretch();
}

void AdWizard::buildStep2(QGroupBox* frame)
{
    auto* layout = frameLayout(frame);
    layout->addWidget(label(frame, QStringLiteral("lbl_Description")));
    tb_description = named(new QPlainTextEdit(frame), QStringLiteral("tb_description"));
    // Tab moves on, as in every other box; a tab has no place in an ad's text.
    tb_description->setTabChangesFocus(true);
    layout->addWidget(tb_description, 1);
}

void AdWizard::buildStep3(QGroupBox* frame)
{
    auto* layout = frameLayout(frame);
    chk_IncludeTerms = named(new QCheckBox(frame), QStringLiteral("chk_IncludeTerms"));
    layout->addWidget(chk_IncludeTerms);
    tb_terms = named(new QPlainTextEdit(frame), QStringLiteral("tb_terms"));
    tb_terms->setTabChangesFocus(true);
    tb_terms->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(tb_terms, 1);
    btn_SaveText = named(new QPushButton(frame), QStringLiteral("btn_SaveText"));
    layout->addWidget(btn_SaveText, 0, Qt::AlignRight);
    chk_PayPal = named(new QCheckBox(frame), QStringLiteral("chk_PayPal"));
    layout->addWidget(chk_PayPal);
    auto* form = new QFormLayout;
    form->setVerticalSpacing(2);
    lbl_PayPalID = label(frame, QStringLiteral("lbl_PayPalID"));
    tb_paypalid = lineEdit(frame, "tb_paypalid", 0);
    lbl_ItemName = label(frame, QStringLiteral("lbl_ItemName"));
    tb_itemname = lineEdit(frame, "tb_itemname", 0);
    lbl_ItemNumber = label(frame, QStringLiteral("lbl_ItemNumber"));
    tb_itemnumber = lineEdit(frame, "tb_itemnumber", 0);
    lbl_Currency = label(frame, QStringLiteral("lbl_Currency"));
    cbo_currency = picker(frame, "cbo_currency");
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    cbo_currency->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A short fixed list: the box is as wide as its longest entry.
    cbo_currency->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    form->addRow(lbl_PayPalID, tb_paypalid);
    form->addRow(lbl_ItemName, tb_itemname);
    form->addRow(lbl_ItemNumber, tb_itemnumber);
    form->addRow(lbl_Currency, cbo_currency);
    layout->addLayout(form);
    lbl_PayPalNotice = label(frame, QStringLiteral("lbl_PayPalNotice"));
    lbl_PayPalNotice->setWordWrap(true);
    QFont small = lbl_PayPalNotice->font();
    // With the 8-point dialog font this gives 6.8 points. The calculation needs a font set in
    // points, as the dialog's is; a font set in pixels would report -1.
    small.setPointSizeF(small.pointSizeF() * 0.85);
    lbl_PayPalNotice->setFont(small);
    layout->addWidget(lbl_PayPalNotice);
}

void AdWizard::buildStep4(QGroupBox* frame)
{
    auto* layout = frameLayout(frame);
    btn_AddPicture = named(new QPushButton(frame), QStringLiteral("btn_AddPicture"));
    btn_AddWebPicture = named(new QPushButton(frame), QStringLiteral("btn_AddWebPicture"));
    layout->addWidget(btn_AddPicture);
    layout->addWidget(btn_AddWebPicture);
    auto* row = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(label(frame, QStringLiteral("lbl_PictureList")));
    lst_pictures = named(new QListWidget(frame), QStringLiteral("lst_pictures"));
    lst_pictures->setFixedWidth(px(1700));
    left->addWidget(lst_pictures, 1);
    btn_DeletePicture = named(new QPushButton(frame), QStringLiteral("btn_DeletePicture"));
    left->addWidget(btn_DeletePicture);
    row->addLayout(left);
    auto* previewArea = named(new QWidget(frame), QStringLiteral("fra_PreviewArea"));
    previewArea->setFixedSize(px(kPreviewTwips), py(kPreviewTwips));
    // Left out of a layout on purpose: the label sits freely in the fixed square, so
    // ShowScaledPicture and showPlaceholder can resize it to the picture's own proportions.
    img_preview = named(new QLabel(previewArea), QStringLiteral("img_preview"));
    img_preview->setScaledContents(true);
    img_preview->setVisible(false);
    // A QLabel has no clicked signal, so the click that fetches a web picture is caught in
    // eventFilter.
    img_preview->installEventFilter(this);
    row->addWidget(previewArea, 0, Qt::AlignTop);
    layout->addLayout(row, 1);
    layout->addWidget(label(frame, QStringLiteral("lbl_PictureName")));
    tb_picturename = lineEdit(frame, "tb_picturename", 0);
    layout->addWidget(tb_picturename);
    PicturePopUp = named(new QMenu(this), QStringLiteral("PicturePopUp"));
}

void AdWizard::buildStep5(QGroupBox* frame)
{
    auto* layout = frameLayout(frame);
    auto* form = new QFormLayout;
    tb_linkname = lineEdit(frame, "tb_linkname", 0);
    tb_linkurl = lineEdit(frame, "tb_linkurl", 0);
    form->addRow(label(frame, QStringLiteral("lbl_LinkName")), tb_linkname);
    form->addRow(label(frame, QStringLiteral("lbl_URL")), tb_linkurl);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout;
    btn_AddLink = named(new QPushButton(frame), QStringLiteral("btn_AddLink"));
    btn_DeleteLink = named(new QPushButton(frame), QStringLiteral("btn_DeleteLink"));
    buttons->addStretch();
    buttons->addWidget(btn_AddLink);
    buttons->addWidget(btn_DeleteLink);
    layout->addLayout(buttons);
    lst_links = named(new QListWidget(frame), QStringLiteral("lst_links"));
    layout->addWidget(lst_links, 1);
    LinkPopUp = named(new QMenu(this), QStringLiteral("LinkPopUp"));
}

void AdWizard::buildStep6(QGroupBox* frame)
{
    auto* layout = frameLayout(frame);
    layout->addWidget(label(frame, QStringLiteral("lbl_FileList")));
    lst_attachments = named(new QListWidget(frame), QStringLiteral("lst_attachments"));
    layout->addWidget(lst_attachments, 1);
    layout->addWidget(label(frame, QStringLiteral("lbl_FileName")));
    tb_attachmentname = lineEdit(frame, "tb_attachmentname", 0);
    layout->addWidget(tb_attachmentname);
    auto* buttons = new QHBoxLayout;
    btn_AddAttachment = named(new QPushButton(frame), QStringLiteral("btn_AddAttachment"));
    btn_DeleteAttachment = named(new QPushButton(frame), QStringLiteral("btn_DeleteAttachment"));
    buttons->addStretch();
    buttons->addWidget(btn_AddAttachment);
    buttons->addWidget(btn_DeleteAttachment);
    layout->addLayout(buttons);
    AttachPopUp = named(new QMenu(this), QStringLiteral("AttachPopUp"));
}

void AdWizard::buildStep7(QGroupBox* frame)
{
    auto* layout = frameLayout(frame);
    lst_templates = named(new QListWidget(frame), QStringLiteral("lst_templates"));
    layout->addWidget(lst_templates, 1);
    auto* previewArea = named(new QWidget(frame), QStringLiteral("fra_TemplateArea"));
    previewArea->setFixedSize(px(kPreviewTwips), py(kPreviewTwips));
    img_template = named(new QLabel(previewArea), QStringLiteral("img_template"));
    img_template->setScaledContents(true);
    layout->addWidget(previewArea, 0, Qt::AlignHCenter);
}

// Places the outer parts at the design's positions, given in twips. The insides of the step frames
// are left to their layouts, and fitToText corrects the result where the texts need more room.
void AdWizard::LayoutAdWizard()
{
    shp_Panel->setGeometry(twipsRect(50, 200, 3900, 4860));
    img_Decoration->setGeometry(twipsRect(60, 210, 3870, 4830));
    static const int stepTops[] = {534, 810, 1074, 1350, 1614, 1890, 2154, 2418};
    for (int i = 0; i < 8; ++i) {
        lbl_Step[i]->setGeometry(twipsRect(1200, stepTops[i], 2500, 270));
        lbl_Step[i]->raise();
    }
    shp_Hint->setGeometry(twipsRect(250, 2700, 3450, 2110));
    tb_hint->setGeometry(twipsRect(350, 2800, 3200, 1984));
    // The border is raised first and the text after it, so the text ends up on top.
    shp_Hint->raise();
    tb_hint->raise();
    // The eight frames share one rectangle, and ShowStep makes one of them visible at a time.
    for (QGroupBox* frame : fra_Step)
        frame->setGeometry(twipsRect(4000, 110, 4575, 4980));
    btn_Help->setGeometry(twipsRect(60, 5355, 1170, 360));
    btn_Cancel->setGeometry(twipsRect(3690, 5355, 1170, 360));
    btn_Back->setGeometry(twipsRect(5010, 5355, 1170, 360));
    btn_Next->setGeometry(twipsRect(6210, 5355, 1170, 360));
    btn_Finish->setGeometry(twipsRect(7410, 5355, 1170, 360));
    // The hook may be unset, or may give no window; the wizard then keeps its default icon.
    if (QWidget* frame = shellServices().FrameWindow ? shellServices().FrameWindow() : nullptr)
        setWindowIcon(frame->windowIcon());
    cbo_currency->clear();
    // Must be filled before showRememberedControls sets the remembered currency by its index.
    cbo_currency->addItems(AdWizardRules::CurrencyList());
}

// Needs the final captions, since the sizes measured here depend on the texts.
void AdWizard::fitToText()
{
    // The step frames lay their controls out; where the desktop's font needs more room than
    // the design gives them, the frames and the window grow by as much and the buttons under
    // the frames move along.
    QSize grow(0, 0);
    // Collects the largest shortage in each direction. If one frame lacks 10 pixels of width and
    // another 24 of height, grow becomes (10, 24) and every frame gets both. Starting from (0, 0)
    // means a frame with room to spare is not shrunk.
    for (QGroupBox* frame : fra_Step)
        grow = grow.expandedTo(frame->minimumSizeHint() - frame->size());
    for (QPushButton* button : {btn_Help, btn_Cancel, btn_Back, btn_Next, btn_Finish})
        TextFit::GrowToText(*button);
    for (QGroupBox* frame : fra_Step)
        frame->resize(frame->size() + grow);
    // These four stand under the frames at the right, so they move with both the extra width and
    // the extra height. Help stands at the left edge and only moves down.
    for (QPushButton* button : {btn_Cancel, btn_Back, btn_Next, btn_Finish})
        button->move(button->pos() + QPoint(grow.width(), grow.height()));
    btn_Help->move(btn_Help->pos() + QPoint(0, grow.height()));
    for (QWidget* panel : {static_cast<QWidget*>(shp_Panel), static_cast<QWidget*>(img_Decoration)})
        panel->resize(panel->width(), panel->height() + grow.height());
    // The design size again plus the growth, as the window is fixed and would not follow its
    // contents.
    setFixedSize(px(8640) + grow.width(), py(5790) + grow.height());
    TextFit::ShowStartOfBoxes(*this);
}

// Sets the texts apart from the building of the controls. The three arrays hold one entry for each
// step, in step order.
void AdWizard::SetWizardCaptions()
{
    setWindowTitle(QStringLiteral("Creating a New Ad!"));
    btn_Help->setText(QStringLiteral("&Help"));
    btn_Cancel->setText(AdWizardModel::CancelCaption());
    btn_Back->setText(QStringLiteral("<- &Back   "));
    btn_Next->setText(AdWizardModel::NextCaption());
    btn_Finish->setText(QStringLiteral("Finish"));
    static const char* const frames[] = {"Verify User Information",
                                         "Listing Information",
                                         "Enter Details",
                                         "Enter Terms",
                                         "Add Pictures",
                                         "Add Links",
                                         "Add Attachments",
                                         "Choose Your Template"};
    static const char* const steps[] = {
        "User Information", "Listing Information", "Enter Details",   "Enter Terms",
        "Add Pictures",     "Add Links",           "Add Attachments", "Template"};
    static const char* const intros[] = {
        "The information you enter here will appear in your ad.",
        "The following information will appear in both the ad and the listing.",
        "Information entered from this point onward will appear in the ad, but not in the "
        "listing.",
        "Enter Terms",
        "Click the 'Add' button to browse your computer for images to include in your ad.",
        "Name your links and enter their complete www addresses.",
        "Click the 'Add' button to browse your computer for attachments to include in your ad.",
        "Choose a template from the list below."};
    for (int i = 0; i < 8; ++i) {
        fra_Step[i]->setTitle(QString::fromUtf8(frames[i]));
        lbl_Step[i]->setText(QString::fromUtf8(steps[i]));
        lbl_Intro[i]->setText(QString::fromUtf8(intros[i]));
    }
    // This intro says the same as the frame's title. Hidden before fitToText measures, it takes no
    // height from the terms box.
    lbl_Intro[3]->setVisible(false);

    // Finds a label by the object name its buildStep function gave it. A name that matches nothing
    // is passed over silently, so a misspelt one shows up as a label without text.
    const auto setLabel = [this](const char* name, const QString& text) {
        if (auto* l = findChild<QLabel*>(QString::fromLatin1(name)))
            l->setText(text);
    };
    setLabel("lbl_Username", QStringLiteral("Username:"));
    setLabel("lbl_Email", QStringLiteral("Email:"));
    setLabel("lbl_FirstName", QStringLiteral("First Name:"));
    setLabel("lbl_LastName", QStringLiteral("Last Name:"));
    setLabel("lbl_Company", QStringLiteral("Company:"));
    setLabel("lbl_Address", QStringLiteral("Address:"));
    setLabel("lbl_City", QStringLiteral("City:"));
    setLabel("lbl_Country", QStringLiteral("Country:"));
    setLabel("lbl_State", QStringLiteral("State/Prov:"));
    setLabel("lbl_Zip", QStringLiteral("Zip/Postal Code:"));
    setLabel("lbl_Phone", QStringLiteral("Phone:"));
    setLabel("lbl_Fax", QStringLiteral("Fax:"));
    fra_SellerType->setTitle(QStringLiteral("&Seller Type"));
    opt_Commercial->setText(QStringLiteral("Commercial"));
    opt_Private->setText(QStringLiteral("Private"));
    chk_OmitEmail->setText(QStringLiteral("Omit my e-mail address from my ad"));
    btn_SaveDefault->setText(QStringLiteral("Save As Default"));

    setLabel("lbl_Title", QStringLiteral("Title:"));
    setLabel("lbl_ShortDesc", QStringLiteral("Short Description of your product:"));
    fra_Category->setTitle(QStringLiteral("C&ategory"));
    btn_AddCategory->setText(QStringLiteral("+"));
    btn_AddCategory->setToolTip(QStringLiteral("Add a custom category."));
    fra_Price->setTitle(QStringLiteral("&Price"));
    setLabel("lbl_Dollar", QStringLiteral("$"));
    setLabel("lbl_Unit", QStringLiteral("Unit"));
    chk_Negotiable->setText(QStringLiteral("Negotiable:"));
    fra_Location->setTitle(QStringLiteral("Item's &Location"));
    setLabel("lbl_LocCountry", QStringLiteral("Country:"));
    setLabel("lbl_LocState", QStringLiteral("State/Prov:"));
    setLabel("lbl_LocCity", QStringLiteral("City:"));

    setLabel("lbl_Description", QStringLiteral("Description"));

    chk_IncludeTerms->setText(QStringLiteral("Include text below in the ad."));
    chk_PayPal->setText(QStringLiteral("Include a PayPal payments button in the ad."));
    btn_SaveText->setText(QStringLiteral("Sa&ve Text"));
    lbl_PayPalID->setText(QStringLiteral("PayPal ID, or Email Address:"));
    lbl_ItemName->setText(QStringLiteral("Item Name:"));
    lbl_ItemNumber->setText(QStringLiteral("Item Number:"));
    lbl_Currency->setText(QStringLiteral("Currency:"));
    lbl_PayPalNotice->setText(
        QString::fromUtf8("The PayPal name and logos are trademarks of PayPal, Inc., and are "
                          "subject to PayPal\u2019s "
                          "Terms of Use.  PayPal is in no way affiliated with BAZVIN"));

    btn_AddPicture->setText(QStringLiteral("A&dd Picture From My Computer"));
    btn_AddWebPicture->setText(QStringLiteral("Add Picture Located On The &Web"));
    btn_DeletePicture->setText(QStringLiteral("Delete"));
    setLabel("lbl_PictureList", QStringLiteral("Picture List:"));
    setLabel("lbl_PictureName", QStringLiteral("Picture Name:"));

    setLabel("lbl_LinkName", QStringLiteral("Link Name:"));
    setLabel("lbl_URL", QStringLiteral("URL:"));
    btn_AddLink->setText(QStringLiteral("Add"));
    btn_DeleteLink->setText(QStringLiteral("Delete"));

    setLabel("lbl_FileList", QStringLiteral("File List:"));
    setLabel("lbl_FileName", QStringLiteral("File Name:"));
    btn_AddAttachment->setText(QStringLiteral("Add"));
    btn_DeleteAttachment->setText(QStringLiteral("Delete"));
}

// Ties labels to their controls for screen readers and gives a name to those without a visible
// label. It runs after the captions are set, because it reads the tool tip of the "+" button and
// the titles of the frames.
void AdWizard::nameControlsForPeople()
{
    for (QFormLayout* form : findChildren<QFormLayout*>())
        AccessibleNames::LinkFormLabels(form);
    const std::pair<const char*, QWidget*> labels[] = {
        {"lbl_Title", tb_title},
        {"lbl_ShortDesc", tb_shortdesc},
        {"lbl_Unit", tb_unit},
        {"lbl_Description", tb_description},
        {"lbl_PictureList", lst_pictures},
        {"lbl_PictureName", tb_picturename},
        {"lbl_FileList", lst_attachments},
        {"lbl_FileName", tb_attachmentname},
    };
    for (const auto& [label, control] : labels)
        AccessibleNames::LinkLabel(findChild<QLabel*>(QString::fromLatin1(label)), control);
    // The template list has no label of its own, so the intro sentence above it serves as one.
    AccessibleNames::LinkLabel(lbl_Intro[7], lst_templates);
    const std::array<QComboBox*, 3> levels{cbo_category1, cbo_category2, cbo_category3};
    // The three category boxes stand without captions, so they get hidden labels, "Category 1" to
    // "Category 3".
    for (int level = 0; level < 3; ++level)
        AccessibleNames::AddHiddenLabel(levels[level],
                                        QStringLiteral("Category %1").arg(level + 1));
    // The caption is a bare "+", which says little when read aloud, so the tool tip is used as the
    // name.
    AccessibleNames::SetName(btn_AddCategory, btn_AddCategory->toolTip());
    AccessibleNames::SetName(lst_links, QStringLiteral("Links"));
    AccessibleNames::SetName(tb_hint, QStringLiteral("Hint"));
    AccessibleNames::NameFramesByTitle(this);
}

void AdWizard::SetWizardMenuCaptions()
{
    const std::array<std::pair<QMenu*, void (AdWizard::*)()>, 3> menus{
        std::pair{PicturePopUp, &AdWizard::DeletePicture},
        std::pair{LinkPopUp, &AdWizard::DeleteLink},
        std::pair{AttachPopUp, &AdWizard::DeleteAttachment}};
    for (const auto& [menu, command] : menus) {
        // Cleared first, so that a second call does not leave two Delete entries in a menu.
        menu->clear();
        QAction* item = menu->addAction(QStringLiteral("&Delete"));
        connect(item, &QAction::triggered, this, command);
    }
}

void AdWizard::connectCommands()
{
    // A box that refuses its value keeps the wizard on its step, also when an access key or
    // a quick click left the box no time for its check.
    connect(btn_Next, &QPushButton::clicked, this, [this] {
        if (CheckFocusedBox(this))
            NextStep();
    });
    connect(btn_Back, &QPushButton::clicked, this, [this] {
        if (CheckFocusedBox(this))
            PreviousStep();
    });
    connect(btn_Finish, &QPushButton::clicked, this, [this] {
        if (CheckFocusedBox(this))
            FinishWizard();
    });
    // Cancel skips the check of the focused box: a refused value must not keep the wizard open.
    connect(btn_Cancel, &QPushButton::clicked, this, &AdWizard::CancelWizard);
    connect(btn_Help, &QPushButton::clicked, this, &AdWizard::Help);
    connect(btn_SaveDefault, &QPushButton::clicked, this, &AdWizard::SaveUserDefaults);
    connect(btn_SaveText, &QPushButton::clicked, this, &AdWizard::SaveText);
    connect(chk_IncludeTerms, &QCheckBox::toggled, this, &AdWizard::applyTermsEnabling);
    connect(chk_PayPal, &QCheckBox::toggled, this, &AdWizard::applyPaymentEnabling);

    // activated is emitted when a person chooses, not when code sets the index. The functions that
    // show the draft therefore refill the state lists themselves.
    connect(cbo_country, &QComboBox::activated, this, [this] {
        Pickers::FillStateCombo(*cbo_state, *cbo_country, QString::fromLatin1(kBlank));
    });
    connect(cbo_loccountry, &QComboBox::activated, this, [this] {
        Pickers::FillStateCombo(*cbo_locstate, *cbo_loccountry, QString::fromLatin1(kBlank));
    });
    connect(cbo_category1, &QComboBox::activated, this, [this] {
        Pickers::FillSubCategoryCombo(*cbo_category2, *cbo_category1, *cbo_category3,
                                      QString::fromLatin1(kBlank));
        // The box may have been widened while its list was open and goes back to the design width
        // once the choice is made.
        Pickers::ResetComboWidth(*cbo_category1, kCategoryWidthTwips);
    });
    connect(cbo_category2, &QComboBox::activated, this, [this] {
        Pickers::FillSubCategoryCombo(*cbo_category3, *cbo_category2, *cbo_category3,
                                      QString::fromLatin1(kBlank));
        Pickers::ResetComboWidth(*cbo_category2, kCategoryWidthTwips);
    });
    // The next level's list opens when a category is picked, not while the arrows step
    // through a closed list.
    OnEntryPicked(cbo_category1, [this] { DropDownCombo(cbo_category2); });
    OnEntryPicked(cbo_category2, [this] { DropDownCombo(cbo_category3); });
    connect(cbo_category3, &QComboBox::activated, this,
            [this] { Pickers::ResetComboWidth(*cbo_category3, kCategoryWidthTwips); });
    // The editor is a hook set elsewhere; as long as it is unset the button does nothing.
    connect(btn_AddCategory, &QPushButton::clicked, this, [] {
        if (auto& editor = ownAdsServices().ShowCustomCategoryEditor)
            editor();
    });

    // A check that returns false refuses the value. Of these five, LeavePrice and LeavePictureName
    // can do so; the others tidy the text and let the focus go.
    ValidateOnLeave(tb_title, [this] { return LeaveTitle(); });
    ValidateOnLeave(tb_shortdesc, [this] { return LeaveShortDescription(); });
    ValidateOnLeave(tb_price, [this] { return LeavePrice(); });
    ValidateOnLeave(tb_zip, [this] { return LeaveZip(); });
    ValidateOnLeave(tb_picturename, [this] { return LeavePictureName(); });

    connect(btn_AddPicture, &QPushButton::clicked, this, &AdWizard::AddLocalPictures);
    connect(btn_AddWebPicture, &QPushButton::clicked, this, &AdWizard::AddWebPicture);
    connect(btn_DeletePicture, &QPushButton::clicked, this, &AdWizard::DeletePicture);
    // The name boxes follow the current entry however it moved: a click, an arrow key, a refill.
    connect(lst_pictures, &QListWidget::currentRowChanged, this, &AdWizard::PictureSelected);
    // textEdited is emitted for typing, not for setText. PictureSelected can therefore put a
    // caption into the box without it coming back here as an edit.
    connect(tb_picturename, &QLineEdit::textEdited, this, &AdWizard::PictureNameEdited);
    connect(btn_AddLink, &QPushButton::clicked, this, &AdWizard::AddLinkEntry);
    connect(btn_DeleteLink, &QPushButton::clicked, this, &AdWizard::DeleteLink);
    connect(lst_links, &QListWidget::currentRowChanged, this, &AdWizard::LinkSelected);
    connect(btn_AddAttachment, &QPushButton::clicked, this, &AdWizard::AddAttachmentFile);
    connect(btn_DeleteAttachment, &QPushButton::clicked, this, &AdWizard::DeleteAttachment);
    connect(lst_attachments, &QListWidget::currentRowChanged, this, &AdWizard::AttachmentSelected);
    connect(tb_attachmentname, &QLineEdit::textEdited, this, &AdWizard::AttachmentNameEdited);
    connect(lst_templates, &QListWidget::currentRowChanged, this, &AdWizard::TemplateSelected);

    const std::array<std::pair<QListWidget*, QMenu*>, 3> lists{
        std::pair{lst_pictures, PicturePopUp}, std::pair{lst_links, LinkPopUp},
        std::pair{lst_attachments, AttachPopUp}};
    // The three lists share one treatment: Backspace goes through eventFilter, and a right click
    // opens the list's own menu.
    for (const auto& [list, menu] : lists) {
        list->installEventFilter(this);
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        // list and menu come from a structured binding, so the lambda takes them as copies with
        // their own initialisers.
        connect(list, &QListWidget::customContextMenuRequested, this,
                [this, list = list, menu = menu](const QPoint& at) {
                    QListWidgetItem* item = list->itemAt(at);
                    if (!item)
                        return;
                    // The menu's Delete works on the current entry, so the one under the pointer
                    // has to become current before the menu opens.
                    list->setCurrentItem(item);
                    // Called directly as well, because setCurrentItem on an entry that is already
                    // current emits no signal and the name box might hold other text.
                    if (list == lst_pictures)
                        PictureSelected();
                    else if (list == lst_links)
                        LinkSelected();
                    else
                        AttachmentSelected();
                    menu->popup(list->viewport()->mapToGlobal(at));
                });
    }

    // The three questions to the person are kept as replaceable functions. The code that uses them
    // treats an unset one like a cancelled dialog, with an empty answer.
    pickPictureFiles = [this] {
        return QFileDialog::getOpenFileNames(
            this, QString(), QString(),
            QStringLiteral("Pictures (*.jpg *.gif *.JPG *.GIF *.Jpg *.Gif)"));
    };
    pickAttachmentFile = [this] {
        return QFileDialog::getOpenFileName(this, QString(), QString(),
                                            QStringLiteral("All File Types (*)"));
    };
    // A cancelled question gives an empty text, which AddWebPicture takes as no request.
    askWebPictureAddress = [this] {
        return QInputDialog::getText(this, windowTitle(),
                                     QStringLiteral("Please enter the web address for your image"));
    };
}

// Handles what plain signals do not cover: keys refused in two boxes, Backspace in the lists, the
// click on the preview, and the width of the category boxes. Returning true swallows the event;
// whatever is not swallowed goes on to QDialog.
bool AdWizard::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == tb_price || watched == tb_username) && event->type() == QEvent::KeyPress) {
        const auto allowed =
            watched == tb_price ? AdWizardRules::IsPriceKey : AdWizardRules::IsUserNameKey;
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // A single refused character swallows the key press. Keys without text, such as the
        // arrows, give an empty string and pass.
        for (const QChar c : text)
            if (!allowed(c))
                return true;
    }
    // Backspace in a list deletes its current entry, as the menu and the Delete button do.
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Backspace) {
        if (watched == lst_pictures) {
            DeletePicture();
            return true;
        }
        if (watched == lst_links) {
            DeleteLink();
            return true;
        }
        if (watched == lst_attachments) {
            DeleteAttachment();
            return true;
        }
    }
    // Caught for local pictures too; PreviewWebPicture returns at once when the current entry is
    // not a web picture.
    if (watched == img_preview && event->type() == QEvent::MouseButtonPress) {
        PreviewWebPicture();
        return true;
    }
    // This branch and the next do not return true, since the combo box and its list still need the
    // event themselves.
    if (event->type() == QEvent::FocusOut) {
        for (QComboBox* combo : {cbo_category1, cbo_category2, cbo_category3})
            if (watched == combo)
                Pickers::ResetComboWidth(*combo, kCategoryWidthTwips);
    }
    // When a category list opens, its box is widened to fit the entries; leaving the box or
    // choosing an entry resets the width.
    if (event->type() == QEvent::Show) {
        for (QComboBox* combo : {cbo_category1, cbo_category2, cbo_category3})
            if (combo->view()->window() == watched)
                Pickers::FitComboWidth(*combo);
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------
// Load, close and the draft

void AdWizard::AdWizard_Load()
{
    // These five run in a fixed order: the layout gives the sizes, the captions the texts, the
    // names for screen readers use those texts, and fitToText measures the result.
    LayoutAdWizard();
    SetWizardCaptions();
    SetWizardMenuCaptions();
    nameControlsForPeople();
    fitToText();
    // The draft, the lists and the template names shown below come from here, so the model is
    // loaded before a control is filled from it.
    m_model.Load();
    tb_title->setEnabled(true);

    const QString blank = QString::fromLatin1(kBlank);
    // The country lists must be filled before showSellerDetails looks up the seller's country in
    // them.
    Pickers::FillCountryCombo(*cbo_country, *cbo_state, blank);
    Pickers::FillCountryCombo(*cbo_loccountry, *cbo_locstate, blank);
    showSellerDetails();
    Pickers::FillCategoryCombo(*cbo_category1, *cbo_category2, *cbo_category3, false, QString());
    RefillPictures();
    RefillLinks();
    RefillAttachments();
    // Starts the address box with the web scheme, so the person types the rest; DeleteLink puts it
    // back.
    tb_linkurl->setText(TextUtils::PlainText(Literals::WebScheme));
    tb_terms->setPlainText(withoutCrLf(m_model.Draft.Terms));
    showRememberedControls();
    showTemplates();

    for (int i = 0; i < 8; ++i)
        fra_Step[i]->setVisible(i == 0);
    ShowStep(0);
    // Replaces the hint ShowStep has just shown with the same words broken into three lines.
    tb_hint->setPlainText(QStringLiteral("Creating your ad takes only a few minutes.\nYou'll be "
                                         "guided through\nthe steps above."));
    // setAlignment works on the paragraphs in the selection, so the whole text is selected,
    // centred, and then given a new cursor that drops the selection.
    tb_hint->selectAll();
    tb_hint->setAlignment(Qt::AlignCenter);
    tb_hint->setTextCursor(QTextCursor(tb_hint->document()));
}

void AdWizard::closeEvent(QCloseEvent* event)
{
    if (!m_closed) {
        // Set before the work, so neither a second close nor the destructor hands the draft to the
        // model again.
        m_closed = true;
        pullDraft();
        m_model.Close();
        QDialog::closeEvent(event);
        // Comes after the model's Close, so the Sell screen's grids are refilled with what the
        // close has stored or removed.
        AdWizard_Unload();
    }
    // QDialog's own handler calls reject(), which leads back to close() while this close is still
    // running, and it ignores the event because the dialog is still visible. Accepting here lets
    // the close go through.
    event->accept();
}

// Brings the main window up to date after the wizard. Without a main form there is nothing to
// refill.
void AdWizard::AdWizard_Unload()
{
    MainForm* form = FindMainForm();
    if (!form)
        return;
    if (auto& fill = ownAdsServices().FillSellGrids)
        fill(form->listActiveAds, form->listInactiveAds);
    if (form->listActiveAds && form->listActiveAds->isVisible())
        form->listActiveAds->setFocus();
    // Row 0 is the header: no ad is selected, so the editor the refill emptied stays empty.
    for (FlexGrid* grid : {form->listActiveAds, form->listInactiveAds}) {
        if (grid)
            grid->setRow(0);
    }
}

// Copies the controls into the draft, for all steps and not just the one shown. It must run before
// a call of the model that reads the draft, or the model would work with old values. The title's
// and price's own checks are not made here.
void AdWizard::pullDraft()
{
    AdDraft& d = m_model.Draft;
    d.Seller.Email = tb_email->text();
    d.Seller.FirstName = tb_firstname->text();
    d.Seller.LastName = tb_lastname->text();
    d.Seller.Company = tb_company->text();
    d.Seller.Address = tb_address->text();
    d.Seller.City = tb_city->text();
    d.Seller.Country = cbo_country->currentText();
    d.Seller.State = cbo_state->currentText();
    d.Seller.Zip = tb_zip->text();
    d.Seller.Phone = tb_phone->text();
    d.Seller.Fax = tb_fax->text();
    d.Seller.PrivateSeller = opt_Private->isChecked();
    // Cleared first, so a code from an earlier choice does not stay when no state is chosen now.
    d.SellerStateCode.clear();
    // The entry's data is an index into the region table, not the code itself. An index outside
    // the table leaves the code empty.
    if (const std::optional<int> region = Pickers::ChosenItemData(*cbo_state)) {
        const QList<RegionEntry>& regions = referenceTables().Regions;
        if (*region >= 0 && *region < regions.size())
            d.SellerStateCode = regions[*region].Code;
    }
    d.OmitEmail = chk_OmitEmail->isChecked();
    d.Title = tb_title->text();
    d.ShortDescription = tb_shortdesc->text();
    d.Category1 = cbo_category1->currentText();
    d.Category2 = cbo_category2->currentText();
    d.Category3 = cbo_category3->currentText();
    d.PriceText = tb_price->text();
    d.Unit = tb_unit->text();
    d.Negotiable = chk_Negotiable->isChecked();
    d.LocationCountry = cbo_loccountry->currentText();
    d.LocationState = cbo_locstate->currentText();
    d.LocationCity = tb_loccity->text();
    d.Description = withCrLf(tb_description->toPlainText());
    d.IncludeTerms = chk_IncludeTerms->isChecked();
    d.Terms = withCrLf(tb_terms->toPlainText());
    d.IncludePayment = chk_PayPal->isChecked();
    d.Payee = tb_paypalid->text();
    d.ItemName = tb_itemname->text();
    d.ItemNumber = tb_itemnumber->text();
    d.CurrencyIndex = cbo_currency->currentIndex();
    // A list can have a current entry that is not selected; that counts as no template chosen.
    QListWidgetItem* chosen = lst_templates->currentItem();
    d.TemplateName = chosen && chosen->isSelected() ? chosen->text() : QString();
}

void AdWizard::showSellerDetails()
{
    const SellerDetails& s = m_model.Draft.Seller;
    tb_username->setText(s.UserName);
    tb_email->setText(s.Email);
    tb_firstname->setText(s.FirstName);
    tb_lastname->setText(s.LastName);
    tb_company->setText(s.Company);
    tb_address->setText(s.Address);
    tb_city->setText(s.City);
    // The order matters: the country is set, its states are filled in, and only then can the saved
    // state be found. An empty or unknown country leaves both pickers as they were.
    const int country = cbo_country->findText(s.Country, Qt::MatchExactly);
    if (!s.Country.isEmpty() && country >= 0) {
        cbo_country->setCurrentIndex(country);
        Pickers::FillStateCombo(*cbo_state, *cbo_country, QString::fromLatin1(kBlank));
    }
    if (!s.State.isEmpty())
        selectText(cbo_state, s.State);
    tb_zip->setText(s.Zip);
    tb_phone->setText(s.Phone);
    tb_fax->setText(s.Fax);
    // The checked button of an exclusive pair cannot be unchecked by setChecked(false), so both
    // are set: the one that gets true takes the mark from the other.
    opt_Private->setChecked(s.PrivateSeller);
    opt_Commercial->setChecked(!s.PrivateSeller);
}

// Called each time step 0 is left forwards, so the item's location follows what the model has then
// put into the draft.
void AdWizard::showLocation()
{
    const AdDraft& d = m_model.Draft;
    if (!d.LocationCountry.isEmpty())
        selectText(cbo_loccountry, d.LocationCountry);
    // Filled even when the draft names no country, so the state list fits whichever country the
    // picker shows.
    Pickers::FillStateCombo(*cbo_locstate, *cbo_loccountry, QString::fromLatin1(kBlank));
    if (!d.LocationState.isEmpty())
        selectText(cbo_locstate, d.LocationState);
    tb_loccity->setText(d.LocationCity);
}

// Called when step 1 is left forwards, after the model has had its chance to set these fields in
// the draft.
void AdWizard::showPaymentFields()
{
    tb_paypalid->setText(m_model.Draft.Payee);
    tb_itemname->setText(m_model.Draft.ItemName);
    tb_itemnumber->setText(m_model.Draft.ItemNumber);
}

void AdWizard::showRememberedControls()
{
    const AdDraft& d = m_model.Draft;
    chk_OmitEmail->setChecked(d.OmitEmail);
    chk_IncludeTerms->setChecked(d.IncludeTerms);
    chk_PayPal->setChecked(d.IncludePayment);
    cbo_currency->setCurrentIndex(d.CurrencyIndex);
    // toggled is emitted only on a change. A box that starts unchecked and is remembered as
    // unchecked would leave its fields enabled, so both functions are called directly.
    applyTermsEnabling();
    applyPaymentEnabling();
}

// Also called by FinishWizard, so it starts from an empty list. A template name that is empty or
// no longer in the folder leaves the list without a choice.
void AdWizard::showTemplates()
{
    lst_templates->clear();
    lst_templates->addItems(m_model.Templates);
    const qsizetype chosen = m_model.Templates.indexOf(m_model.Draft.TemplateName);
    if (chosen >= 0) {
        lst_templates->setCurrentRow(static_cast<int>(chosen));
        TemplateSelected();
    }
}

void AdWizard::applyTermsEnabling()
{
    const bool on = chk_IncludeTerms->isChecked();
    tb_terms->setEnabled(on);
    btn_SaveText->setEnabled(on);
}

void AdWizard::applyPaymentEnabling()
{
    const bool on = chk_PayPal->isChecked();
    for (QWidget* control :
         std::initializer_list<QWidget*>{lbl_PayPalID, tb_paypalid, lbl_ItemName, tb_itemname,
                                         lbl_ItemNumber, tb_itemnumber, lbl_Currency, cbo_currency})
        control->setEnabled(on);
}

// Copies the model's decisions to the window. The captions come along because the model can change
// the texts of Next and Cancel as well as their state.
void AdWizard::showButtons()
{
    const WizardButtons& b = m_model.Buttons;
    btn_Back->setEnabled(b.BackEnabled);
    btn_Next->setEnabled(b.NextEnabled);
    btn_Finish->setEnabled(b.FinishEnabled);
    btn_Cancel->setEnabled(b.CancelEnabled);
    btn_Next->setText(b.NextCaption);
    btn_Cancel->setText(b.CancelCaption);
}

// Shows one step and brings the step names, the title box, the buttons, the focus and the hint
// into line with it. It does not change the model's current step.
void AdWizard::ShowStep(int step)
{
    for (int i = 0; i < 8; ++i) {
        fra_Step[i]->setVisible(i == step);
        QPalette palette = lbl_Step[i]->palette();
        palette.setColor(QPalette::WindowText,
                         i == step ? QColor(0, 0, 255) : QColor(128, 128, 128));
        lbl_Step[i]->setPalette(palette);
    }
    // The ad's folder is found from the title in this box, so once the folder exists the title
    // must stay as it is.
    tb_title->setEnabled(!m_model.AdFolderCreated);
    showButtons();
    // Comes after the frames are switched, because a field in a hidden frame cannot take the
    // focus.
    FocusStepField(step);
    ShowStepHint(step);
}

// Chooses the field a person starts with on each step. Step 3 has none, so the focus is not moved
// there.
void AdWizard::FocusStepField(int step)
{
    QWidget* field = nullptr;
    switch (step) {
    case 0:
        field = tb_email;
        break;
    case 1:
        // The title box is disabled once the ad's folder exists and could not take the focus, so
        // the next field gets it.
        field = m_model.AdFolderCreated ? tb_shortdesc : tb_title;
        break;
    case 2:
        field = tb_description;
        break;
    case 4:
        field = btn_AddPicture;
        break;
    case 5:
        field = tb_linkname;
        break;
    case 6:
        field = btn_AddAttachment;
        break;
    case 7:
        field = btn_Next;
        break;
    default:
        break;
    }
    if (field)
        field->setFocus(Qt::OtherFocusReason);
}

void AdWizard::ShowStepHint(int step)
{
    if (step < 0 || step >= stepHints().size())
        return;
    tb_hint->setPlainText(stepHints()[step]);
    tb_hint->selectAll();
    tb_hint->setAlignment(Qt::AlignCenter);
    tb_hint->setTextCursor(QTextCursor(tb_hint->document()));
}

// ---------------------------------------------------------------------------------------
// The buttons

void AdWizard::NextStep()
{
    // A price that was never left through its box is checked before the step is left.
    if (m_model.CurrentStep == 1 && !LeavePrice())
        return;
    // After the price check, so the draft gets the formatted price and not the text as typed.
    pullDraft();
    // Kept because the model's NextStep changes CurrentStep, and the lines below depend on the
    // step that was left.
    const int leaving = m_model.CurrentStep;
    // A refused move stays on the step. The title is shown again from the draft, in case the model
    // has changed it.
    if (m_model.NextStep() != AdWizardModel::NextResult::Moved) {
        tb_title->setText(m_model.Draft.Title);
        return;
    }
    if (leaving == 0)
        showLocation();
    if (leaving == 1) {
        // The box must show the title the model has settled on, because adFolder reads it from
        // here from now on.
        tb_title->setText(m_model.Draft.Title);
        showPaymentFields();
    }
    ShowStep(m_model.CurrentStep);
}

void AdWizard::PreviousStep()
{
    // What was typed on the step is kept when going back. The price is not checked here, unlike in
    // NextStep.
    pullDraft();
    m_model.PreviousStep();
    ShowStep(m_model.CurrentStep);
}

void AdWizard::FinishWizard()
{
    pullDraft();
    // Remembered before the model runs. When the draft named no template, the list is shown again
    // afterwards, so a name the model has put into the draft appears as chosen.
    const bool hadTemplate = !m_model.Draft.TemplateName.isEmpty();
    const bool built = m_model.FinishWizard();
    if (!hadTemplate)
        showTemplates();
    // An ad that could not be built leaves the wizard open with everything as entered.
    if (built)
        close();
}

// The model is told first, since close() leads to its Close, which has to know by then that the ad
// was cancelled.
void AdWizard::CancelWizard()
{
    m_model.Cancel();
    close();
}

void AdWizard::Help()
{
    WebPages::OpenWebPage(TextUtils::PlainText(Literals::WebHelpWizardPage), false);
}

// Puts the filtered title back into the box and says so only when a reserved name was replaced. It
// never holds the focus back, and a disabled box is left alone because its title is already fixed.
bool AdWizard::LeaveTitle()
{
    if (!tb_title->isEnabled())
        return true;
    const AdWizardRules::FilteredTitle filtered = AdWizardRules::FilterTitle(tb_title->text());
    if (filtered.replaced)
        tell(this, AdWizardRules::ReservedTitleMessage());
    tb_title->setText(filtered.text);
    return true;
}

bool AdWizard::LeaveShortDescription()
{
    tb_shortdesc->setText(AdWizardRules::FilterShortDescription(tb_shortdesc->text()));
    return true;
}

// Run when the price box is left and again by NextStep. A price out of range is reported, cleared
// and refused; any other text is rewritten in the price format.
bool AdWizard::LeavePrice()
{
    if (AdWizardRules::CheckPrice(tb_price->text()) == AdWizardRules::PriceState::Invalid) {
        tell(this, AdWizardRules::PriceRangeMessage());
        tb_price->clear();
        return false;
    }
    tb_price->setText(AdWizardRules::FormatPriceText(tb_price->text()));
    return true;
}

bool AdWizard::LeaveZip()
{
    tb_zip->setText(CodePage::toUpper(tb_zip->text()));
    return true;
}

bool AdWizard::LeavePictureName()
{
    // An empty name matters only while a picture is current; with none chosen the box is rightly
    // empty.
    if (lst_pictures->currentRow() >= 0 && tb_picturename->text().isEmpty()) {
        tell(this, QStringLiteral("You must provide a picture name."));
        return false;
    }
    return true;
}

// Stores the seller details as they stand in the boxes now, without waiting for the step to be
// left. The leading :: calls the free function; without it this method's name would be found
// first.
void AdWizard::SaveUserDefaults()
{
    pullDraft();
    ::SaveUserDefaults(m_model.Draft.Seller);
}

void AdWizard::SaveText()
{
    SaveAdText(withCrLf(tb_terms->toPlainText()));
}

// ---------------------------------------------------------------------------------------
// Pictures, links and attachments

QString AdWizard::adFolder() const
{
    // Empty when the title gives no folder. The functions that add a file stop on that before they
    // ask for one.
    return AdFolder(tb_title->text()).value_or(QString());
}

// Rows follow the order of the model's list. The row shows the file name, while the box below the
// list edits the caption. Clearing drops the current row, so a caller that wants an entry chosen
// sets it afterwards.
void AdWizard::RefillPictures()
{
    lst_pictures->clear();
    for (const AdPicture& picture : m_model.Lists.Pictures())
        lst_pictures->addItem(picture.FileName);
}

void AdWizard::RefillLinks()
{
    lst_links->clear();
    for (const AdLink& link : m_model.Lists.Links())
        lst_links->addItem(link.Caption);
}

// Shows the file names, while the links' list shows the captions; both keep the model's order.
void AdWizard::RefillAttachments()
{
    lst_attachments->clear();
    for (const AdLink& attachment : m_model.Lists.Attachments())
        lst_attachments->addItem(attachment.Target);
}

void AdWizard::showPlaceholder(int index)
{
    img_preview->hide();
    img_preview->resize(px(kPlaceholderWidthTwips), py(kPlaceholderHeightTwips));
    img_preview->setPixmap(placeholderPicture(index));
    img_preview->show();
}

void AdWizard::AddLocalPictures()
{
    const QString folder = adFolder();
    if (folder.isEmpty())
        return;
    const QStringList files = pickPictureFiles ? pickPictureFiles() : QStringList();
    if (files.isEmpty())
        return;
    // Keeps the outcome of the last file handled, which decides the picture shown and the message
    // after the loop.
    AdWizardLists::FileAdd last;
    for (const QString& file : files) {
        last = m_model.Lists.AddLocalPicture(folder, file);
        // The list is refilled for each added file, because the new row must exist before it can
        // be made current.
        if (last.outcome == AdWizardLists::Outcome::Added) {
            RefillPictures();
            lst_pictures->setCurrentRow(lst_pictures->count() - 1);
            PictureSelected();
        }
    }
    // Known is a picture the ad already has: nothing is added, but it is still shown from the ad's
    // folder.
    if (last.outcome == AdWizardLists::Outcome::Added ||
        last.outcome == AdWizardLists::Outcome::Known) {
        img_preview->hide();
        ShowScaledPicture(folder + QLatin1Char('/') + last.name, img_preview, kPreviewTwips);
        img_preview->show();
    }
    if (last.outcome == AdWizardLists::Outcome::Clash)
        tell(this, QStringLiteral("An attachment of this ad already has the file name ") +
                       last.name + QStringLiteral("."));
    else if (last.renamed && last.outcome != AdWizardLists::Outcome::Refused)
        tell(this, AdWizardRules::ReservedFileNameMessage());
    tb_picturename->setFocus(Qt::OtherFocusReason);
    tb_picturename->selectAll();
}

void AdWizard::AddWebPicture()
{
    const QString answer = askWebPictureAddress ? askWebPictureAddress() : QString();
    if (answer.isEmpty())
        return;
    // Refused before the model sees it, so the text is not added with the blanks cut or replaced.
    if (answer.contains(QLatin1Char(' '))) {
        tell(this, QStringLiteral("Filenames cannot contain spaces."));
        return;
    }
    const AdWizardLists::Outcome outcome = m_model.Lists.AddWebPicture(answer);
    if (outcome == AdWizardLists::Outcome::Refused) {
        tell(this, QStringLiteral("The web address must end with the picture's file name."));
        return;
    }
    // An outcome other than Added or Refused changes nothing in the list; the focus still goes to
    // the name box.
    if (outcome == AdWizardLists::Outcome::Added) {
        RefillPictures();
        lst_pictures->setCurrentRow(lst_pictures->count() - 1);
        PictureSelected();
    }
    tb_picturename->setFocus(Qt::OtherFocusReason);
    tb_picturename->selectAll();
}

void AdWizard::PictureSelected()
{
    // The row is -1 while the list is being cleared, since this also runs on the list's own
    // signal. The preview and the name box then stay as they are.
    const int row = lst_pictures->currentRow();
    const QList<AdPicture>& pictures = m_model.Lists.Pictures();
    if (row < 0 || row >= pictures.size())
        return;
    if (pictures[row].IsWeb) {
        showPlaceholder(0);
    } else {
        img_preview->hide();
        ShowScaledPicture(adFolder() + QLatin1Char('/') + pictures[row].FileName, img_preview,
                          kPreviewTwips);
        img_preview->show();
    }
    tb_picturename->setText(pictures[row].Caption);
}

void AdWizard::PreviewWebPicture()
{
    const int row = lst_pictures->currentRow();
    const QList<AdPicture>& pictures = m_model.Lists.Pictures();
    if (row < 0 || row >= pictures.size() || !pictures[row].IsWeb)
        return;
    // A copy, so the fetch does not depend on the list staying as it is.
    const AdPicture picture = pictures[row];
    img_preview->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The preview is fetched outside the ad folder, so it never touches the ad's own files.
    QTemporaryDir scratch;
    // The first slash splits the location: "host/pets/" gives the host "host" and the folder
    // "/pets/". With no slash (-1), or one at the start (0), there is no host to ask, and the
    // error is shown.
    const qsizetype slash = picture.Location.indexOf(QLatin1Char('/'));
    if (!scratch.isValid() || slash <= 0) {
        tell(this, QStringLiteral("Error retrieving preview image."));
    } else {
        const QString host = picture.Location.left(slash);
        const QString folder = picture.Location.mid(slash);
        // Keeps the picture's own extension, "preview.jpg" for "cat.jpg", because
        // ShowScaledPicture tells the format by the last four characters.
        const QString local =
            scratch.filePath(QStringLiteral("preview") +
                             QFileInfo(picture.FileName).suffix().prepend(QLatin1Char('.')));
        if (http::HttpGetFile(picture.FileName, local, host, folder, WebLiterals::webPort())) {
            img_preview->hide();
            ShowScaledPicture(local, img_preview, kPreviewTwips);
            img_preview->show();
        } else {
            showPlaceholder(1);
        }
    }
    // Each override cursor needs its own restore, so the branches above all end here and none
    // returns early.
    QApplication::restoreOverrideCursor();
    img_preview->setEnabled(true);
}

void AdWizard::DeletePicture()
{
    const int row = lst_pictures->currentRow();
    // With nothing chosen there is nothing to remove; the preview and the name box are emptied to
    // match.
    if (row < 0) {
        img_preview->hide();
        tb_picturename->clear();
        return;
    }
    m_model.Lists.RemovePicture(row, adFolder());
    RefillPictures();
    // The first of the remaining pictures becomes current, so the preview and the name box do not
    // go on showing the deleted one.
    if (lst_pictures->count() > 0) {
        lst_pictures->setCurrentRow(0);
        PictureSelected();
    } else {
        img_preview->hide();
        tb_picturename->clear();
    }
}

// Each edit goes straight into the model's list, so the caption needs no separate save.
void AdWizard::PictureNameEdited(const QString& text)
{
    const int row = lst_pictures->currentRow();
    if (row >= 0) {
        m_model.Lists.SetPictureCaption(row, text);
        return;
    }
    // With no picture chosen the typed text belongs to nothing and is removed. The message is left
    // out for an empty list, where there is nothing to select. clear() does not emit textEdited,
    // so this does not call itself.
    if (lst_pictures->count() > 0)
        tell(this, QStringLiteral("Select a picture from your list before typing."));
    tb_picturename->clear();
}

void AdWizard::AddLinkEntry()
{
    const AdWizardLists::Outcome outcome =
        m_model.Lists.AddLink(tb_linkname->text(), tb_linkurl->text());
    // Outcomes other than Full and Added pass without a message and leave both boxes as typed.
    if (outcome == AdWizardLists::Outcome::Full)
        tell(this, QStringLiteral("An ad holds at most 20 links."));
    if (outcome == AdWizardLists::Outcome::Added)
        RefillLinks();
}

void AdWizard::LinkSelected()
{
    const int row = lst_links->currentRow();
    const QList<AdLink>& links = m_model.Lists.Links();
    if (row < 0 || row >= links.size())
        return;
    tb_linkname->setText(links[row].Caption);
    tb_linkurl->setText(links[row].Target);
}

void AdWizard::DeleteLink()
{
    m_model.Lists.RemoveLink(lst_links->currentRow());
    tb_linkname->clear();
    // Back to the bare web scheme, as on opening, ready for the next address.
    tb_linkurl->setText(TextUtils::PlainText(Literals::WebScheme));
    RefillLinks();
}

void AdWizard::AddAttachmentFile()
{
    const QString folder = adFolder();
    if (folder.isEmpty())
        return;
    const QString file = pickAttachmentFile ? pickAttachmentFile() : QString();
    if (file.isEmpty())
        return;
    const AdWizardLists::FileAdd add = m_model.Lists.AddAttachment(folder, file);
    // Added and Known go on to the note about a changed name and to the name box; the others
    // return here, with a message for Clash and Full.
    switch (add.outcome) {
    case AdWizardLists::Outcome::Added:
        RefillAttachments();
        lst_attachments->setCurrentRow(lst_attachments->count() - 1);
        AttachmentSelected();
        break;
    case AdWizardLists::Outcome::Clash:
        tell(this, QStringLiteral("A picture of this ad already has the file name ") + add.name +
                       QStringLiteral("."));
        return;
    case AdWizardLists::Outcome::Full:
        tell(this, QStringLiteral("An ad holds at most 20 attachments."));
        return;
    case AdWizardLists::Outcome::Refused:
    case AdWizardLists::Outcome::CopyFailed:
        return;
    case AdWizardLists::Outcome::Known:
        break;
    }
    if (add.renamed)
        tell(this, AdWizardRules::ReservedFileNameMessage());
    tb_attachmentname->setFocus(Qt::OtherFocusReason);
    tb_attachmentname->selectAll();
}

void AdWizard::AttachmentSelected()
{
    const int row = lst_attachments->currentRow();
    const QList<AdLink>& attachments = m_model.Lists.Attachments();
    if (row >= 0 && row < attachments.size())
        tb_attachmentname->setText(attachments[row].Caption);
}

void AdWizard::AttachmentNameEdited(const QString& text)
{
    const int row = lst_attachments->currentRow();
    if (row >= 0) {
        m_model.Lists.SetAttachmentCaption(row, text);
        return;
    }
    // Unlike the picture names, this is said even when the list is empty.
    tell(this, QStringLiteral("Select a filename from your list before typing."));
    tb_attachmentname->clear();
}

void AdWizard::DeleteAttachment()
{
    // After a deletion no entry is made current, in contrast to the pictures, so the name box is
    // simply emptied.
    const int row = lst_attachments->currentRow();
    if (row < 0)
        return;
    m_model.Lists.RemoveAttachment(row, adFolder());
    tb_attachmentname->clear();
    RefillAttachments();
}

void AdWizard::TemplateSelected()
{
    QListWidgetItem* item = lst_templates->currentItem();
    if (!item || item->text().isEmpty())
        return;
    const QString preview = TemplatePreviewFile(item->text());
    // A template without a preview file leaves the picture area unchanged.
    if (!preview.isEmpty())
        ShowScaledPicture(preview, img_template, kPreviewTwips);
}

// Starts all three category boxes afresh, which also drops what was chosen in them.
// InstallAdWizard ties it to the hook for changed custom categories.
void AdWizard::RefillCategoryPickers()
{
    Pickers::FillCategoryCombo(*cbo_category1, *cbo_category2, *cbo_category3, false, QString());
}

// Connects the wizard to the rest of the program through hooks. The two Last values are read when
// asked for, so they follow later ads.
void InstallAdWizard()
{
    OwnAdsServices& s = ownAdsServices();
    s.NewAd = [] {
        const auto& frame = shellServices().FrameWindow;
        AdWizard::ShowNew(frame ? frame() : nullptr);
    };
    s.LastAdTitle = [] { return adWizardGlobals().LastAdTitle; };
    s.LastAdShortDescription = [] { return adWizardGlobals().LastAdShortDescription; };
    CustomCategoryHooks& hooks = customCategoryHooks();
    // Keeps the function installed before and calls it first, so other windows' pickers are still
    // refilled. Each call of InstallAdWizard adds another link to this chain.
    hooks.RefillCategoryPickers = [previous = hooks.RefillCategoryPickers] {
        if (previous)
            previous();
        // The hook outlives the wizards, so it asks for the open one at each call and does nothing
        // when there is none.
        if (AdWizard* wizard = AdWizard::Current())
            wizard->RefillCategoryPickers();
    };
}

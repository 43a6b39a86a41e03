// The ad wizard driven as a seller drives it: an ad with two pictures, a link, an attachment,
// terms and a payment button, placed through every step, committed and posted to the local
// marketplace, where another user finds it. Each step is pictured on the way.

#include "ads/AdWizard.h"
#include "ads/OwnAdsInstall.h"
#include "AdsTestSupport.h"
#include "foundation/Literals.h"
#include "foundation/Reg.h"
#include "foundation/TextUtils.h"
#include "mainwindow/FlexGrid.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/OwnAdsServices.h"
#include "platform/ProgramFolder.h"
#include "platform/Questions.h"
#include "platform/ShippedFiles.h"
#include "platform/Wait.h"
#include "server/Login.h"
#include "server/RequestQueue.h"
#include "server/SearchCriteria.h"
#include "server/ServerGlobals.h"
#include "server/ServerLink.h"
#include "server/ServerNeighbours.h"
#include "support/MarketProgram.h"
#include "support/Screenshot.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

const QString kData = QStringLiteral(BAZVIN_TEST_DATA);

// Drives the real wizard through its widgets and handlers. SetUp provides the tables, settings and
// terms file it reads, and fillEveryStep walks it to the last step for the tests that then finish
// or cancel. Nothing talks to a server unless startMarket has run.
class AdWizardWindow : public AdsTest
{
protected:
    void SetUp() override
    {
        // The base class empties the reference tables, so it has to run before they are filled
        // below.
        AdsTest::SetUp();
        resetServerSide();
        ResetAdWizardGlobals();
        ShippedFiles::copyMissing(QStringLiteral(BAZVIN_RESOURCES));
        ReferenceTables& tables = referenceTables();
        // Both regions carry 2, the number of Canada, which ties them to that country; Mexico has
        // none here. Each list ends with an empty entry.
        tables.Countries = {{QStringLiteral("Canada"), 2}, {QStringLiteral("Mexico"), 3}, {}};
        tables.Regions = {{QStringLiteral("Ontario"), 2, QStringLiteral("ON")},
                          {QStringLiteral("Quebec"), 2, QStringLiteral("QC")},
                          {}};
        // The last number is the parent's identifier, 0 for a top-level category: Bicycles hangs
        // below Vehicles (1), so choosing Vehicles later offers just that subcategory and the
        // blank.
        tables.ServerCategories = {{1, QStringLiteral("Vehicles"), 0},
                                   {2, QStringLiteral("Bicycles"), 1},
                                   {3, QStringLiteral("Home"), 0},
                                   {}};
        // The wizard is expected to start from these: name, country, state and seller type show on
        // its first step, the city on the second, and the address becomes the payment id.
        Reg::SaveTextSetting(TextUtils::PlainText(Literals::SettingUserName), "ann");
        Reg::SaveTextSetting(TextUtils::PlainText(Literals::SettingEmail), "ann@example.org");
        Reg::SaveTextSetting(TextUtils::PlainText(Literals::SettingCountry), "Canada");
        Reg::SaveTextSetting(TextUtils::PlainText(Literals::SettingState), "Ontario");
        Reg::SaveTextSetting(TextUtils::PlainText(Literals::SettingCity), "Toronto");
        Reg::SaveTextSetting(TextUtils::PlainText(Literals::SettingSellerType), "Private");
        // The leading blanks and the CR LF do not survive: step 3 shows this text without them,
        // ending in a plain line feed.
        TestFiles::write(ProgramFolder::file("bp.txt"), "  Pick-up only.\r\n");
        ASSERT_TRUE(scratch.isValid());
    }
    void TearDown() override
    {
        // A wizard that has been deleted has already cleared the QPointer, so nothing is deleted
        // twice. One still open goes first, before the state it works on is reset.
        if (wizard)
            delete wizard.data();
        resetServerSide();
        MarketProgram::stop(market);
        ResetAdWizardGlobals();
        AdsTest::TearDown();
    }
    static void resetServerSide()
    {
        ResetServerLink();
        RequestQueue::ResetRequestQueue();
        resetServerGlobals();
        resetServerNeighbours();
    }

    // Starts a marketplace with two accounts and signs in as ann, the same user name that SetUp
    // stores in the settings.
    void startMarket()
    {
        const quint16 port = MarketProgram::start(market, QStringLiteral(BAZVIN_TEST_MARKET),
                                                  {"ann:secret1", "bob:secret2"});
        // Port 0 counts as a failed start. ASSERT returns from this function only, so the calling
        // test still runs on after it.
        ASSERT_NE(port, 0);
        MarketProgram::useMarket(port);
        MarketProgram::signIn(QStringLiteral("ann"), QStringLiteral("secret1"));
        InstallOwnAdsServices();
        MarketProgram::actAsReachableSeller();
    }

    void picture(const QString& name)
    {
        EXPECT_FALSE(Screenshot::save(*wizard, name).isEmpty()) << name.toStdString();
    }

    // Picks an entry as a user would. setCurrentIndex alone does not emit activated, which Qt
    // reserves for user choices, so it is emitted by hand for the handlers listening to it. A text
    // that is not in the list gives -1 and stops here before anything is chosen.
    static void choose(QComboBox* combo, const QString& text)
    {
        const int index = combo->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }

    // Walks the wizard through every step and leaves it on step 7.
    void fillEveryStep()
    {
        wizard = new AdWizard;
        picture("AdWizard-0-UserInformation");
        EXPECT_EQ(wizard->tb_username->text(), "ann");
        EXPECT_FALSE(wizard->tb_username->isEnabled());
        EXPECT_EQ(wizard->cbo_country->currentText(), "Canada");
        EXPECT_EQ(wizard->cbo_state->currentText(), "Ontario");
        EXPECT_TRUE(wizard->opt_Private->isChecked());
        // There is nothing to go back to on step 0, and Finish stays off here; step 2 finds it
        // enabled.
        EXPECT_FALSE(wizard->btn_Back->isEnabled());
        EXPECT_FALSE(wizard->btn_Finish->isEnabled());
        wizard->tb_firstname->setText("Ann");
        wizard->tb_lastname->setText("Lee");
        wizard->tb_zip->setText("m5h 2n2");
        wizard->LeaveZip();
        EXPECT_EQ(wizard->tb_zip->text(), "M5H 2N2");

        wizard->NextStep();
        ASSERT_EQ(wizard->model().CurrentStep, 1);
        EXPECT_EQ(wizard->cbo_loccountry->currentText(), "Canada");
        EXPECT_EQ(wizard->cbo_locstate->currentText(), "Ontario");
        EXPECT_EQ(wizard->tb_loccity->text(), "Toronto");
        wizard->tb_title->setText("Touring-Bike");
        // Double quotes become single ones on leaving the box; the marketplace test later finds
        // the ad with exactly that text.
        wizard->tb_shortdesc->setText("Light \"steel\" frame");
        wizard->LeaveShortDescription();
        EXPECT_EQ(wizard->tb_shortdesc->text(), "Light 'steel' frame");
        choose(wizard->cbo_category1, "Vehicles");
        EXPECT_EQ(wizard->cbo_category2->count(), 2); // the blank and "Bicycles"
        choose(wizard->cbo_category2, "Bicycles");
        // setText gets past the filter on typed keys, so LeavePrice is what has to refuse -5: it
        // returns false and empties the box. An accepted price is rewritten with two decimals, 250
        // becoming 250.00.
        wizard->tb_price->setText("-5");
        EXPECT_FALSE(wizard->LeavePrice());
        EXPECT_EQ(wizard->tb_price->text(), "");
        wizard->tb_price->setText("250");
        EXPECT_TRUE(wizard->LeavePrice());
        EXPECT_EQ(wizard->tb_price->text(), "250.00");
        wizard->tb_unit->setText("each");
        wizard->chk_Negotiable->setChecked(true);
        picture("AdWizard-1-ListingInformation");

        wizard->NextStep();
        ASSERT_EQ(wizard->model().CurrentStep, 2);
        // Leaving step 1 has created the ad folder named after the title, so the title is locked
        // now.
        EXPECT_FALSE(wizard->tb_title->isEnabled());
        EXPECT_TRUE(wizard->btn_Finish->isEnabled());
        wizard->tb_description->setPlainText("Ridden for two summers.\nKept indoors.");
        picture("AdWizard-2-EnterDetails");

        wizard->NextStep();
        EXPECT_EQ(wizard->tb_terms->toPlainText(), "Pick-up only.\n");
        EXPECT_FALSE(wizard->tb_terms->isEnabled());
        wizard->chk_IncludeTerms->setChecked(true);
        EXPECT_TRUE(wizard->tb_terms->isEnabled());
        // Ticking the payment box fills in what is known: the address from the settings, the title
        // as item number, and the currency of the seller's country, Canada giving CAD.
        wizard->chk_PayPal->setChecked(true);
        EXPECT_TRUE(wizard->tb_paypalid->isEnabled());
        EXPECT_EQ(wizard->tb_paypalid->text(), "ann@example.org");
        EXPECT_EQ(wizard->tb_itemnumber->text(), "Touring-Bike");
        EXPECT_EQ(wizard->cbo_currency->currentText(), "CAD (Canadian Dollar)");
        picture("AdWizard-3-EnterTerms");

        wizard->NextStep();
        // Takes the place of a file dialog, which would wait for a user.
        wizard->pickPictureFiles = [] {
            return QStringList{kData + "/front.jpg", kData + "/side.gif"};
        };
        wizard->AddLocalPictures();
        ASSERT_EQ(wizard->lst_pictures->count(), 2);
        wizard->lst_pictures->setCurrentRow(0);
        wizard->PictureSelected();
        wizard->tb_picturename->setText("Front view");
        // setText does not emit textEdited, the signal of typing, so the edit handler is called by
        // hand.
        wizard->PictureNameEdited("Front view");
        EXPECT_TRUE(wizard->img_preview->isVisible());
        picture("AdWizard-4-AddPictures");

        wizard->NextStep();
        wizard->tb_linkname->setText("Maker's page");
        wizard->tb_linkurl->setText("http://maker.example/bikes");
        wizard->AddLinkEntry();
        ASSERT_EQ(wizard->lst_links->count(), 1);
        picture("AdWizard-5-AddLinks");

        wizard->NextStep();
        // The blank in the name counts as a reserved character: the copy is called
        // service_record.txt and a message says so, which the offline test looks for.
        const QString attachment = scratch.filePath("service record.txt");
        TestFiles::write(attachment, "Serviced 2024.");
        // Captured by value because the wizard keeps this function after the local string is gone.
        wizard->pickAttachmentFile = [attachment] { return attachment; };
        wizard->AddAttachmentFile();
        ASSERT_EQ(wizard->lst_attachments->count(), 1);
        EXPECT_EQ(wizard->lst_attachments->item(0)->text(), "service_record.txt");
        wizard->tb_attachmentname->setText("Service record");
        wizard->AttachmentNameEdited("Service record");
        picture("AdWizard-6-AddAttachments");

        wizard->NextStep();
        ASSERT_EQ(wizard->model().CurrentStep, 7);
        EXPECT_EQ(wizard->btn_Next->text(), "Preview");
        // List rows follow the order of the model's templates, so an index there is a row here.
        wizard->lst_templates->setCurrentRow(wizard->model().Templates.indexOf("Payment"));
        picture("AdWizard-7-Template");
    }

    QTemporaryDir scratch;
    // Becomes null when the wizard is deleted by anyone, which is how tests tell that it is gone.
    QPointer<AdWizard> wizard;
    QProcess market;
};

} // namespace

TEST_F(AdWizardWindow, SellerPlacesACompleteAdOffline)
{
    // Has to live through the whole walk: messages come up during the steps, and the record of
    // them is read at the end.
    Questions::ScriptedAnswers answers({}, Questions::Ok);
    fillEveryStep();
    wizard->FinishWizard();
    // Lets events posted by the finish run. The wizard may then be hidden or already deleted; both
    // count as closed.
    Wait::pumpOnce();
    EXPECT_FALSE(wizard && wizard->isVisible());

    const QString folder = GuardedPath::rootPath(GuardedPath::Root::OwnAds) + "/Touring-Bike";
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name),
              (QStringList{"front.jpg", "index.html", "service_record.txt", "side.gif"}));
    const QByteArray page = TestFiles::read(folder + "/index.html");
    // The page uses the region's short code ON, while the store below keeps the full name Ontario.
    for (const char* part :
         {"Front view", "side.gif", "http://maker.example/bikes", "Service record", "Pick-up only.",
          "name=\"currency_code\" value=\"CAD\"", "name=\"amount\" value=\"250.00\"",
          "Ridden for two summers.<br>", "Ann Lee", "ON"})
        EXPECT_TRUE(page.contains(part)) << part;
    ASSERT_EQ(OwnListings().size(), 1);
    EXPECT_EQ(OwnListings()[0].Category2, "Bicycles");
    EXPECT_EQ(OwnListings()[0].State, "Ontario");
    EXPECT_EQ(OwnListings()[0].SellerType, "Private");
    EXPECT_TRUE(OwnListings()[0].Negotiable);
    // The reserved-characters message of the attachment's name was shown.
    bool renamedShown = false;
    for (const Questions::Asked& asked : answers.asked())
        renamedShown |= asked.text.startsWith("The filename contains reserved characters.");
    EXPECT_TRUE(renamedShown);
}

// By the last step the ad folder exists, so its absence afterwards is the cancel's work; the empty
// store shows that nothing was committed.
TEST_F(AdWizardWindow, CancelAfterCopiesLeavesNothingBehind)
{
    Questions::ScriptedAnswers answers({}, Questions::Ok);
    fillEveryStep();
    wizard->CancelWizard();
    EXPECT_FALSE(QDir(GuardedPath::rootPath(GuardedPath::Root::OwnAds) + "/Touring-Bike").exists());
    EXPECT_TRUE(OwnListings().isEmpty());
}

#ifdef BAZVIN_TEST_MARKET
// Covers the way from the finished wizard through the request queue to the market, and back as a
// search hit for another user.
TEST_F(AdWizardWindow, PlacedAdIsPostedAndAnotherUserFindsIt)
{
    Questions::ScriptedAnswers answers({}, Questions::Ok);
    startMarket();
    fillEveryStep();
    serverGlobals().WorkingOnline = true;
    wizard->FinishWizard();
    ASSERT_TRUE(MarketProgram::runQueue());
    ASSERT_EQ(OwnListings().size(), 1);
    EXPECT_TRUE(OwnListings()[0].Active);

    // A second account searches, so the hit has to come from the market and not from ann's own
    // store. Older rows are cleared first so that the count is of this search alone.
    MarketProgram::signIn(QStringLiteral("bob"), QStringLiteral("secret2"));
    serverNeighbours().ClearSearchResults();
    SearchCriteria criteria;
    criteria.UserName = QStringLiteral("ann");
    RequestQueue::QueueSearch(criteria);
    ASSERT_TRUE(MarketProgram::runQueue());
    const QList<OwnListing>& hits = serverNeighbours().Shown.Rows;
    ASSERT_EQ(hits.size(), 1);
    EXPECT_EQ(hits[0].Title, "Touring-Bike");
    EXPECT_EQ(hits[0].Description, "Light 'steel' frame");
    EXPECT_EQ(hits[0].Category1, "Vehicles");
    EXPECT_EQ(hits[0].Price, 250.0);
}
#endif

TEST_F(AdWizardWindow, NewAdShowsOneWizardAndTheLastAdIsKnown)
{
    Questions::ScriptedAnswers answers({}, Questions::Ok);
    InstallOwnAdsServices();
    ownAdsServices().NewAd();
    QPointer<AdWizard> first = AdWizard::Current();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowTitle(), "Creating a New Ad!");
    ownAdsServices().NewAd();
    EXPECT_EQ(AdWizard::Current(), first.data()) << "the open wizard is brought forward";

    // Keys the price box does not take never reach it.
    first->tb_price->setFocus();
    // Of these keys 1, 2, the point and 5 are taken; a, the minus and e are dropped, which leaves
    // 12.5.
    QTest::keyClicks(first->tb_price, "1a-2.5e");
    EXPECT_EQ(first->tb_price->text(), "12.5");

    // Puts the wizard in the state of a committed ad without walking the steps: draft, flags,
    // boxes and folder all describe the same ad.
    first->model().Draft.Title = QStringLiteral("Lamp");
    first->model().Draft.ShortDescription = QStringLiteral("Brass");
    first->model().AdFolderCreated = true;
    first->model().AdCommitted = true;
    first->tb_title->setText("Lamp");
    first->tb_shortdesc->setText("Brass");
    makeAdFolders({"Lamp"});
    first->close();
    // deleteLater takes effect only in the event loop, which does not run here, so the deferred
    // deletion is carried out by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(first) << "a closed wizard is gone";
    EXPECT_EQ(ownAdsServices().LastAdTitle(), "Lamp");
    EXPECT_EQ(ownAdsServices().LastAdShortDescription(), "Brass");
    ownAdsServices().NewAd();
    ASSERT_TRUE(AdWizard::Current());
    EXPECT_EQ(AdWizard::Current()->tb_title->text(), "") << "a fresh wizard after a close";
    wizard = AdWizard::Current();
    // AdsTest::resetAll does not cover these services, so the test restores them itself.
    resetOwnAdsServices();
}

// Both endings must remove the folder of an unfinished ad: Escape followed by the owner's
// deletion, and the deletion alone, where no close comes first.
TEST_F(AdWizardWindow, EscapeAndTheOwnersEndCleanUpLikeTheCloseButton)
{
    Questions::ScriptedAnswers answers({}, Questions::Ok);
    const QString root = GuardedPath::rootPath(GuardedPath::Root::OwnAds);
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "owner deleted");
        auto* owner = new QWidget;
        wizard = new AdWizard(owner);
        wizard->show();
        wizard->NextStep();
        wizard->tb_title->setText("Kettle");
        choose(wizard->cbo_category1, "Home");
        wizard->NextStep();
        // Confirms that leaving step 1 made the folder; without this the later check for its
        // absence could pass for nothing.
        ASSERT_TRUE(QDir(root + "/Kettle").exists());
        if (escape)
            QTest::keyClick(wizard, Qt::Key_Escape);
        delete owner;
        EXPECT_FALSE(wizard);
        EXPECT_FALSE(QDir(root + "/Kettle").exists());
    }
}

TEST_F(AdWizardWindow, ClosingRefreshesTheSellGridsOfTheMainWindow)
{
    Questions::ScriptedAnswers answers({}, Questions::Ok);
    MainForm form;
    QList<FlexGrid*> filled;
    // Records the two grids instead of filling them. It writes to a local list by reference, so
    // the services are reset before the list goes away.
    ownAdsServices().FillSellGrids = [&](FlexGrid* active, FlexGrid* inactive) {
        filled = {active, inactive};
    };
    wizard = new AdWizard;
    wizard->CancelWizard();
    ASSERT_EQ(filled.size(), 2);
    EXPECT_EQ(filled[0], form.listActiveAds);
    EXPECT_EQ(filled[1], form.listInactiveAds);
    resetOwnAdsServices();
}

TEST_F(AdWizardWindow, SavedCustomCategoriesReachTheOpenWizardsPickers)
{
    InstallOwnAdsServices();
    wizard = new AdWizard;
    choose(wizard->cbo_category1, "Vehicles");
    // Level 1 puts the new name beside Vehicles. The refill empties the subcategories completely,
    // without even the blank entry they had.
    AddCustomCategoryPath(1, QStringLiteral("*Tandems"));
    EXPECT_GE(wizard->cbo_category1->findText("*Tandems"), 0);
    EXPECT_EQ(wizard->cbo_category1->currentText(), "") << "the choice is dropped";
    EXPECT_EQ(wizard->cbo_category2->count(), 0);
    resetOwnAdsServices();
}

// An access key presses Next without first taking the focus out of the price box, so real input
// events are sent here instead of calling NextStep.
TEST_F(AdWizardWindow, AltNAndAQuickClickDoNotLeaveAStepWithARefusedPrice)
{
    for (const bool accessKey : {true, false}) {
        SCOPED_TRACE(accessKey ? "Alt+N" : "quick click");
        wizard = new AdWizard;
        wizard->show();
        // Keyboard focus exists only in the active window, so the test waits for activation before
        // it relies on hasFocus.
        QApplication::setActiveWindow(wizard);
        ASSERT_TRUE(QTest::qWaitForWindowActive(wizard));
        wizard->NextStep();
        ASSERT_EQ(wizard->model().CurrentStep, 1);
        wizard->tb_title->setText("Kettle");
        choose(wizard->cbo_category1, "Home");
        wizard->tb_price->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return wizard->tb_price->hasFocus(); }));
        // One more than the highest price allowed.
        wizard->tb_price->setText("100000000");
        {
            // Exactly one message is allowed: a second would mean the price was refused both on
            // leaving the box and on Next.
            Questions::ScriptedAnswers answers({Questions::Ok});
            if (accessKey) {
                QTest::keyClick(wizard->tb_price, Qt::Key_N, Qt::AltModifier);
                QTest::qWait(300); // the button shows itself pressed for a moment, then clicks
            } else {
                QTest::mouseClick(wizard->btn_Next, Qt::LeftButton);
            }
            ASSERT_EQ(answers.asked().size(), 1);
            EXPECT_EQ(answers.asked()[0].text,
                      "Please enter a numeric value between 0 and 99,999,999");
        }
        EXPECT_EQ(wizard->model().CurrentStep, 1);
        EXPECT_TRUE(wizard->tb_price->hasFocus());
        EXPECT_TRUE(wizard->tb_price->text().isEmpty());
        delete wizard.data();
    }
}

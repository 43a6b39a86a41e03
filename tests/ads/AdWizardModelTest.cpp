// The ad wizard without its window: the step machine and its buttons, the title check with
// the overwrite question, the ad folder, the page build, and the commit or clean-up when the
// wizard closes.

#include "ads/AdWizardModel.h"

#include "ads/AdTemplates.h"
#include "AdsTestSupport.h"
#include "foundation/Literals.h"
#include "foundation/Reg.h"
#include "foundation/TextUtils.h"
#include "platform/ProgramFolder.h"
#include "platform/Questions.h"
#include "platform/ShellOpen.h"
#include "platform/ShippedFiles.h"
#include "server/RequestQueue.h"
#include "server/ServerGlobals.h"
#include "server/ServerNeighbours.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Drives AdWizardModel with no window, using scripted answers in place of message boxes and real
// folders, settings and listing files. SetUp stores a seller's details and loads the wizard, which
// copies them into its draft. From there a test edits the draft and moves with NextStep and
// PreviousStep, or calls CheckTitle directly. Leaving step 1 makes the ad's folder, FinishWizard
// or a preview commits the ad, and Close then either keeps it with its listing or removes the
// folder. The request queue, server globals and neighbour hooks are shared state, so they are
// reset before and after each test.
class AdWizardModelTest : public AdsTest
{
protected:
    void SetUp() override
    {
        AdsTest::SetUp();
        resetServerSide();
        ResetAdWizardGlobals();
        // Load lists the templates it finds and selects one, so the shipped files must be in place
        // before it runs.
        ShippedFiles::copyMissing(QStringLiteral(BAZVIN_RESOURCES));
        Reg::SaveTextSetting(TextUtils::PlainText(Literals::SettingUserName), "ann");
        Reg::SaveTextSetting(TextUtils::PlainText(Literals::SettingEmail), "ann@example.org");
        Reg::SaveTextSetting(TextUtils::PlainText(Literals::SettingCity), "Toronto");
        Reg::SaveTextSetting(TextUtils::PlainText(Literals::SettingCountry), "Canada");
        // Load comes last because it reads the settings saved above into the draft; a setting
        // changed later needs another Load to show there.
        wizard.Load();
    }
    void TearDown() override
    {
        resetServerSide();
        ResetAdWizardGlobals();
        AdsTest::TearDown();
    }
    static void resetServerSide()
    {
        RequestQueue::ResetRequestQueue();
        resetServerGlobals();
        // Tests put lambdas in these hooks, one of which refers to a local variable of its test,
        // so the hooks must not outlive that test.
        resetServerNeighbours();
    }

    // Fills step 1 and moves to step 2.
    void passListingStep(const QString& title = QStringLiteral("Bike"))
    {
        // This first move leaves step 0 and needs a valid seller email in the draft. The second
        // one checks the title and makes the folder. A failed ASSERT here returns only from this
        // helper, not from the calling test.
        ASSERT_EQ(wizard.NextStep(), AdWizardModel::NextResult::Moved);
        wizard.Draft.Title = title;
        wizard.Draft.ShortDescription = QStringLiteral("Touring bike");
        wizard.Draft.Category1 = QStringLiteral("Vehicles");
        wizard.Draft.PriceText = QStringLiteral("250.00");
        ASSERT_EQ(wizard.NextStep(), AdWizardModel::NextResult::Moved);
    }

    static QString ownAds() { return GuardedPath::rootPath(GuardedPath::Root::OwnAds); }

    static QList<int16_t> queuedOperations()
    {
        // Operations are listed in queue order, so a test can check the sequence as well as the
        // content.
        QList<int16_t> ops;
        for (const RequestQueue::RequestEntry& e : RequestQueue::queueState().RequestQueueEntries)
            ops << e.Operation;
        return ops;
    }

    AdWizardModel wizard;
};

} // namespace

TEST_F(AdWizardModelTest, LoadTakesTheDefaultsAndSelectsATemplate)
{
    EXPECT_EQ(wizard.CurrentStep, 0);
    EXPECT_EQ(wizard.Draft.Seller.UserName, "ann");
    EXPECT_FALSE(wizard.Draft.Seller.PrivateSeller);
    // With no currency stored, the index falls back to 1.
    EXPECT_EQ(wizard.Draft.CurrencyIndex, 1);
    EXPECT_EQ(wizard.Templates, (QStringList{"Payment", "Pictures", "Plain"}));
    // No default template is stored yet, so the first in the sorted list is selected.
    EXPECT_EQ(wizard.Draft.TemplateName, "Payment");
    EXPECT_FALSE(wizard.Buttons.BackEnabled);
    EXPECT_FALSE(wizard.Buttons.FinishEnabled);

    Reg::SetDefaultTemplate("Plain");
    wizard.Load();
    EXPECT_EQ(wizard.Draft.TemplateName, "Plain");
    Reg::SetDefaultTemplate("Gone");
    wizard.Load();
    EXPECT_EQ(wizard.Draft.TemplateName, "Payment") << "an unlisted default keeps the first";
}

TEST_F(AdWizardModelTest, StepMachineMovesAndSetsItsButtons)
{
    // No answers are scripted, yet each message shown is recorded. That lets the test count
    // messages and read their wording.
    Questions::ScriptedAnswers answers({});
    wizard.Draft.Seller.Email = QStringLiteral("not-an-address");
    EXPECT_EQ(wizard.NextStep(), AdWizardModel::NextResult::Refused);
    EXPECT_EQ(wizard.CurrentStep, 0);
    ASSERT_EQ(answers.asked().size(), 1);
    EXPECT_EQ(answers.asked()[0].text, "You must provide a valid email address.");

    wizard.Draft.Seller.Email = QStringLiteral("ann@example.org");
    // This city is set only to be overwritten: leaving step 0 copies the seller's city and country
    // into the item's location.
    wizard.Draft.LocationCity = QStringLiteral("Ottawa");
    passListingStep();
    EXPECT_EQ(wizard.CurrentStep, 2);
    EXPECT_EQ(wizard.Draft.LocationCity, "Toronto") << "leaving step 0 seeds the location";
    EXPECT_EQ(wizard.Draft.LocationCountry, "Canada");
    EXPECT_TRUE(wizard.Buttons.FinishEnabled);
    // Leaving step 1 fills the payment fields from the draft: the payee from the seller's email,
    // the item name from the short description and the item number from the title.
    EXPECT_EQ(wizard.Draft.Payee, "ann@example.org");
    EXPECT_EQ(wizard.Draft.ItemName, "Touring bike");
    EXPECT_EQ(wizard.Draft.ItemNumber, "Bike");

    // Step 7 is the last, so its Next button turns into Preview. Going back restores the usual
    // caption.
    while (wizard.CurrentStep < 7)
        ASSERT_EQ(wizard.NextStep(), AdWizardModel::NextResult::Moved);
    EXPECT_EQ(wizard.Buttons.NextCaption, "Preview");

    wizard.PreviousStep();
    EXPECT_EQ(wizard.CurrentStep, 6);
    EXPECT_EQ(wizard.Buttons.NextCaption, "   &Next ->");
    while (wizard.CurrentStep > 2)
        wizard.PreviousStep();
    // Finish is available from step 2 on, once the title has been checked and the folder made;
    // back on step 1 it is disabled again.
    EXPECT_TRUE(wizard.Buttons.FinishEnabled);
    wizard.PreviousStep();
    EXPECT_EQ(wizard.CurrentStep, 1);
    EXPECT_FALSE(wizard.Buttons.FinishEnabled);
    EXPECT_TRUE(wizard.Buttons.BackEnabled);

    // Leaving step 1 again makes no folder, asks nothing and keeps the title, but seeds the
    // payment fields again.
    wizard.Draft.Title = QStringLiteral("Other");
    // The payee is emptied so that its return proves the payment fields were filled a second time.
    wizard.Draft.Payee.clear();
    const int asked = answers.asked().size();
    ASSERT_EQ(wizard.NextStep(), AdWizardModel::NextResult::Moved);
    EXPECT_EQ(answers.asked().size(), asked);
    EXPECT_EQ(wizard.Draft.Payee, "ann@example.org");
    EXPECT_FALSE(QDir(ownAds() + "/Other").exists());

    wizard.PreviousStep();
    wizard.PreviousStep();
    EXPECT_EQ(wizard.CurrentStep, 0);
    EXPECT_FALSE(wizard.Buttons.BackEnabled);
}

TEST_F(AdWizardModelTest, TitleRuleTable)
{
    struct Case
    {
        QString title;
        bool accepted;
        QString stored; // the title once filtered
    };
    // A refused title is left as typed, while an accepted one is stored filtered. Blanks, slashes
    // and control characters become underscores, and the result is cut to 20 characters: "Way too
    // long a title for it" ends as "Way_too_long_a_title".
    const Case cases[] = {
        {"", false, ""},
        {" ", false, " "},
        {".", false, "."},
        {"..", false, ".."},
        {"...", false, "..."},
        {".x", false, ".x"},
        {"a/b", true, "a_b"},
        {"a\\b", true, "a_b"},
        {QStringLiteral("a") + QChar(1) + "b", true, "a_b"},
        {QStringLiteral("a") + QChar(0) + "b", true, "a_b"},
        {"Touring-Bike", true, "Touring-Bike"},
        {"Way too long a title for it", true, "Way_too_long_a_title"},
    };
    for (const Case& c : cases) {
        Questions::ScriptedAnswers answers({}, Questions::Ok);
        wizard.Draft.Title = c.title;
        EXPECT_EQ(wizard.CheckTitle(), c.accepted) << c.title.toStdString();
        EXPECT_EQ(wizard.Draft.Title, c.stored) << c.title.toStdString();
        if (!c.accepted) {
            EXPECT_EQ(answers.asked().last().text, "You must provide a valid title.");
        }
    }
    // Checking a title makes no folder, not even for the accepted ones; that happens when the
    // wizard leaves step 1.
    EXPECT_EQ(QDir(ownAds()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// An ad's folder that someone made a link out of the ads folder is never written through;
// the wizard says which folder and why.
TEST_F(AdWizardModelTest, AnAdFolderLinkedOutOfTheAdsFolderIsRefusedInWords)
{
    QTemporaryDir outside;
    // The link needs its parent folder to exist before it can be made.
    QDir().mkpath(ownAds());
    ASSERT_TRUE(QFile::link(outside.path(), ownAds() + "/Bike"));
    Questions::ScriptedAnswers answers({}, Questions::Yes);
    wizard.Draft.Title = QStringLiteral("Bike");
    EXPECT_FALSE(wizard.CheckTitle());
    // Exactly one message appears. The refusal is not an overwrite question, so answering Yes
    // changes nothing and the link stays.
    ASSERT_EQ(answers.asked().size(), 1);
    EXPECT_EQ(answers.asked()[0].text.toStdString(),
              ("The ad's folder cannot be made: the folder " + ownAds() +
               "/Bike is a link that leads out of " + ownAds() + ".")
                  .toStdString());
    EXPECT_TRUE(QFileInfo(ownAds() + "/Bike").isSymLink());
}

TEST_F(AdWizardModelTest, OverwriteQuestionDeletesTheOldAdOnlyOnYes)
{
    // The folder is "bike" and the new title "Bike": an existing ad is found without regard to
    // letter case.
    makeAdFolders({"bike"});
    TestFiles::write(ownAds() + "/bike/index.html", "old");
    OwnListing old;
    old.Title = QStringLiteral("bike");
    old.Active = true;
    AppendListing(old);
    SaveListings();
    serverGlobals().WorkingOnline = false;

    wizard.Draft.Title = QStringLiteral("Bike");
    {
        Questions::ScriptedAnswers answers({Questions::No});
        // No leaves the folder, its page and the listing as they were, and the title is not
        // accepted.
        EXPECT_FALSE(wizard.CheckTitle());
        ASSERT_EQ(answers.asked().size(), 1);
        EXPECT_EQ(answers.asked()[0].text,
                  "You already have an ad with that name. Do you wish to overwrite?");
        EXPECT_TRUE(QFile::exists(ownAds() + "/bike/index.html"));
        EXPECT_EQ(titles(), QStringList{"bike"});
    }
    {
        Questions::ScriptedAnswers answers({Questions::Yes});
        EXPECT_TRUE(wizard.CheckTitle());
        EXPECT_FALSE(QDir(ownAds() + "/bike").exists());
        EXPECT_EQ(titles(), QStringList());
        // The removal is queued online or not.
        EXPECT_EQ(queuedOperations(), QList<int16_t>{RequestQueue::OpRemoveListing});
        // The server is asked to remove the old ad under the old spelling, not under the title
        // just typed.
        EXPECT_EQ(RequestQueue::queueState().PendingRemovals, QStringList{"bike"});
    }
    // An entry named "." or ".." never counts as an ad of that name.
    EXPECT_TRUE(QDir(ownAds()).exists());
}

TEST_F(AdWizardModelTest, FinishOfflineCommitsFolderPageAndListing)
{
    Questions::ScriptedAnswers answers({});
    wizard.Draft.Seller.Email = QStringLiteral("ann@example.org");
    passListingStep();
    ASSERT_TRUE(QDir(ownAds() + "/Bike").exists());
    EXPECT_TRUE(wizard.AdFolderCreated);
    wizard.Draft.Description = QStringLiteral("Ridden for two summers.\r\nKept indoors.");
    wizard.Draft.IncludePayment = true;
    // Index 2 gives EUR on the page. It also differs from the default of 1, so the check of the
    // stored setting below cannot pass by falling back.
    wizard.Draft.CurrencyIndex = 2;
    wizard.Draft.TemplateName = QStringLiteral("Plain");

    ASSERT_TRUE(wizard.FinishWizard());
    wizard.Close();

    const QByteArray page = TestFiles::read(ownAds() + "/Bike/index.html");
    // The CR LF in the description becomes a single <br> in the page.
    EXPECT_TRUE(page.contains("Ridden for two summers.<br>Kept indoors."));
    EXPECT_TRUE(page.contains("name=\"currency_code\" value=\"EUR\""));
    EXPECT_TRUE(page.contains("name=\"amount\" value=\"250.00\""));
    ASSERT_EQ(OwnListings().size(), 1);
    const OwnListing& listing = OwnListings()[0];
    EXPECT_EQ(listing.Title, "Bike");
    EXPECT_EQ(listing.Price, 250.0);
    EXPECT_EQ(listing.City, "Toronto");
    EXPECT_EQ(listing.Category1, "Vehicles");
    EXPECT_TRUE(listing.Active);
    EXPECT_TRUE(TestFiles::read(ProgramFolder::file("listings.dat")).contains("\"Bike\""));
    // A finished ad leaves its template, payment choice and currency behind as the defaults for
    // the next one.
    EXPECT_EQ(Reg::GetDefaultTemplate(), "Plain");
    EXPECT_EQ(Reg::GetIntSetting(TextUtils::PlainText(Literals::SettingAdPayButton), 0), 1);
    EXPECT_EQ(Reg::GetIntSetting(TextUtils::PlainText(Literals::SettingAdCurrency), 1), 2);
    EXPECT_TRUE(queuedOperations().isEmpty()) << "offline nothing is queued";
    EXPECT_EQ(adWizardGlobals().LastAdTitle, "Bike");
    EXPECT_EQ(adWizardGlobals().LastAdShortDescription, "Touring bike");
}

TEST_F(AdWizardModelTest, OnlineWithThePortUnreachableRemovesAndKeepsTheAdInactive)
{
    Questions::ScriptedAnswers answers({});
    passListingStep();
    serverGlobals().WorkingOnline = true;
    serverNeighbours().EnsureReachable = [] { return false; };
    ASSERT_TRUE(wizard.FinishWizard());
    wizard.Close();
    // A removal is queued but no post, because others could not reach this machine. The ad itself
    // is still kept, marked inactive.
    EXPECT_EQ(queuedOperations(), QList<int16_t>{RequestQueue::OpRemoveListing});
    ASSERT_EQ(OwnListings().size(), 1);
    EXPECT_FALSE(OwnListings()[0].Active);
    // The inactive mark is in the file too, so a reload keeps it.
    LoadOwnListings();
    ASSERT_EQ(OwnListings().size(), 1);
    EXPECT_FALSE(OwnListings()[0].Active);
}

TEST_F(AdWizardModelTest, OnlineAndReachablePostsAndPlaysTheBanner)
{
    Questions::ScriptedAnswers answers({});
    passListingStep();
    serverGlobals().WorkingOnline = true;
    serverGlobals().BannerServer = QStringLiteral("banners.example");
    serverGlobals().BannerPath = QStringLiteral("/b/");
    serverNeighbours().EnsureReachable = [] { return true; };
    QString banner;
    // The hook writes to a local variable of this test, so it must not be called after the test
    // ends; TearDown drops it.
    serverNeighbours().PlayBanner = [&](const QString& movie) { banner = movie; };
    ASSERT_TRUE(wizard.FinishWizard());
    wizard.Close();
    // The removal is queued ahead of the post. In the other order the server would drop the ad it
    // had just been given.
    EXPECT_EQ(queuedOperations(),
              (QList<int16_t>{RequestQueue::OpRemoveListing, RequestQueue::OpPostListing}));
    EXPECT_EQ(RequestQueue::queueState().PendingPosts, QStringList{"Bike"});
    // The address is built from the banner server, the banner path with its slashes, and the file
    // name reco.swf.
    EXPECT_EQ(banner, "http://banners.example/b/reco.swf");
    EXPECT_TRUE(OwnListings()[0].Active);
}

TEST_F(AdWizardModelTest, CancelRemovesOnlyTheFolderItMade)
{
    Questions::ScriptedAnswers answers({});
    makeAdFolders({"Lamp"});
    passListingStep();
    // The folder is not empty when the wizard is cancelled, so the clean-up has to delete its
    // files as well.
    TestFiles::write(ownAds() + "/Bike/front.jpg", "x");
    wizard.Cancel();
    wizard.Close();
    EXPECT_FALSE(QDir(ownAds() + "/Bike").exists());
    EXPECT_TRUE(QDir(ownAds() + "/Lamp").exists());
    EXPECT_TRUE(OwnListings().isEmpty());

    // Closed before the folder exists: nothing on disk is touched.
    AdWizardModel early;
    early.Load();
    // The title names a folder that already exists, but this wizard never left step 1 and so did
    // not make it. Close must go by what the wizard made, not by the title.
    early.Draft.Title = QStringLiteral("Lamp");
    early.Close();
    EXPECT_TRUE(QDir(ownAds() + "/Lamp").exists());
}

TEST_F(AdWizardModelTest, PreviewBuildsTheFreshPageAndShowsItThenBackUncommits)
{
    Questions::ScriptedAnswers answers({});
    ShellOpen::Recorder opened;
    passListingStep();
    while (wizard.CurrentStep < 7)
        wizard.NextStep();
    // An older page is planted so that the test can tell a rebuilt page from one merely left in
    // place.
    TestFiles::write(ownAds() + "/Bike/index.html", "stale");
    wizard.Draft.TemplateName = QStringLiteral("Pictures");
    // On the last step NextStep builds and shows the page in place of moving on. It commits the ad
    // too, so closing at this point would keep it.
    EXPECT_EQ(wizard.NextStep(), AdWizardModel::NextResult::Previewed);
    EXPECT_EQ(wizard.CurrentStep, 7);
    EXPECT_TRUE(wizard.AdCommitted);
    EXPECT_FALSE(TestFiles::read(ownAds() + "/Bike/index.html").contains("stale"));
    ASSERT_EQ(answers.asked().size(), 1);
    EXPECT_TRUE(answers.asked()[0].text.contains("/user/my_ads/Bike/index.html. "));
    ASSERT_EQ(opened.opened().size(), 1);
    EXPECT_TRUE(TestFiles::read(opened.opened()[0].toLocalFile()).contains("user/my_ads/Bike"));

    // Going back withdraws the commit, and Close then treats the ad as abandoned and deletes its
    // folder.
    wizard.PreviousStep();
    EXPECT_FALSE(wizard.AdCommitted);
    wizard.Close();
    EXPECT_FALSE(QDir(ownAds() + "/Bike").exists()) << "after Back, closing does not commit";

    // Without any template the build is refused.
    AdWizardModel bare;
    bare.Load();
    bare.Draft.TemplateName.clear();
    // With the templates gone and none named in the draft, FinishWizard returns false and says
    // what is needed.
    QDir(TemplatesFolder()).removeRecursively();
    EXPECT_FALSE(bare.FinishWizard());
    EXPECT_EQ(answers.asked().last().text, "You must select a template.");
}

TEST_F(AdWizardModelTest, OverwritingALinkedAdRemovesTheLinkNotItsTarget)
{
    QTemporaryDir outside;
    TestFiles::write(outside.filePath("keep.txt"), "mine");
    QDir().mkpath(ownAds());
    ASSERT_TRUE(QFile::link(outside.path(), ownAds() + "/Bike"));
    // The title differs from the link's name in letter case, so the link is found as an existing
    // ad and the overwrite question is asked. Deleting must remove the link itself and not follow
    // it, or keep.txt outside would be lost.
    wizard.Draft.Title = QStringLiteral("bike");
    Questions::ScriptedAnswers answers({Questions::Yes});
    EXPECT_TRUE(wizard.CheckTitle());
    EXPECT_FALSE(QFileInfo(ownAds() + "/Bike").isSymLink());
    EXPECT_EQ(TestFiles::read(outside.filePath("keep.txt")), "mine");
}

TEST_F(AdWizardModelTest, AnEntryThatSurvivesBothAnswersKeepsTheWizardOnTheListingStep)
{
    // A folder that cannot be deleted is asked about twice, the new ad does not move into it,
    // and the listing of the folder that stays is kept.
    makeAdFolders({"Bike/photos"});
    // No listing was appended, yet loading gives one for the folder found on disk.
    LoadOwnListings();
    ASSERT_EQ(titles(), QStringList{"Bike"});
    QStringList deletes;
    // This replacement records the name and deletes nothing, so the folder is still there after
    // each Yes, as one that cannot be deleted would be.
    wizard.DeleteEntry = [&deletes](const QString& name) { deletes << name; };
    wizard.Draft.Title = QStringLiteral("bike");
    Questions::ScriptedAnswers answers({Questions::Yes, Questions::Yes});
    EXPECT_FALSE(wizard.CheckTitle());
    // The check gives up after the second Yes and does not ask for ever.
    EXPECT_EQ(answers.asked().size(), 2);
    EXPECT_EQ(deletes, (QStringList{"Bike", "Bike"}));
    EXPECT_EQ(RequestQueue::queueState().PendingRemovals, QStringList{"Bike"})
        << "the server is asked once";
    EXPECT_EQ(titles(), QStringList{"Bike"});
    EXPECT_TRUE(QDir(ownAds() + "/Bike/photos").exists());
}

TEST_F(AdWizardModelTest, NoAnswerToTheOverwriteQuestionLosesAListing)
{
    // Two ads whose titles differ in letter case only, each with its own folder and details.
    OwnListing red;
    red.Title = QStringLiteral("Bike");
    red.Description = QStringLiteral("red");
    red.Price = 100;
    OwnListing blue = red;
    blue.Title = QStringLiteral("bike");
    blue.Description = QStringLiteral("blue");
    blue.Price = 200;
    // Each row holds the answers in the order they are asked, and whether the title is accepted at
    // the end. Only two Yes answers clear both folders.
    const struct
    {
        QList<int> answers;
        bool accepted;
    } cases[] = {
        {{Questions::No}, false},
        {{Questions::Yes, Questions::No}, false},
        {{Questions::Yes, Questions::Yes}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answers.size());
        // SetUp does not run between the rounds of this loop, so folders and listings are emptied
        // by hand. Otherwise one round would start with what the last one left.
        QDir(ownAds()).removeRecursively();
        // This needs a file system that tells letter case apart; elsewhere the two names would be
        // a single folder.
        makeAdFolders({"Bike", "bike"});
        ResetOwnListingsStore();
        AppendListing(red);
        AppendListing(blue);
        ASSERT_TRUE(SaveListings());
        LoadOwnListings();
        ASSERT_EQ(titles(), (QStringList{"Bike", "bike"}));

        AdWizardModel overwrite;
        overwrite.Load();
        overwrite.Draft.Title = QStringLiteral("BIKE");
        Questions::ScriptedAnswers answers(c.answers);
        EXPECT_EQ(overwrite.CheckTitle(), c.accepted);

        // While a folder of the title is left no listing goes, and each has its details.
        LoadOwnListings();
        const int folders = int(QDir(ownAds()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
        // Each Yes deletes one folder: No leaves 2, Yes then No leaves 1, and Yes twice leaves
        // none.
        EXPECT_EQ(folders, 2 - c.answers.count(Questions::Yes));
        QStringList descriptions;
        for (const OwnListing& listing : OwnListings()) {
            descriptions << listing.Description;
            EXPECT_TRUE(QFileInfo::exists(*AdFolder(listing.Title)));
        }
        descriptions.sort();
        // Both listings survive while at least one folder is left, even after one Yes; they go
        // together once the last folder is gone.
        EXPECT_EQ(descriptions, (folders > 0 ? QStringList{"blue", "red"} : QStringList{}));
    }

    // One listing and a second folder of its title in other letters (Yes, then No): the
    // listing keeps its details and the folder left.
    QDir(ownAds()).removeRecursively();
    makeAdFolders({"Bike", "bike"});
    ResetOwnListingsStore();
    AppendListing(red);
    ASSERT_TRUE(SaveListings());
    LoadOwnListings();
    ASSERT_EQ(titles(), QStringList{"Bike"});
    AdWizardModel overwrite;
    overwrite.Load();
    overwrite.Draft.Title = QStringLiteral("BIKE");
    Questions::ScriptedAnswers answers({Questions::Yes, Questions::No});
    EXPECT_FALSE(overwrite.CheckTitle());
    // The store is emptied first, so the details checked below come from the file and not from
    // memory.
    ResetOwnListingsStore();
    LoadOwnListings();
    ASSERT_EQ(OwnListings().size(), 1);
    EXPECT_EQ(OwnListings()[0].Description, "red");
    EXPECT_EQ(OwnListings()[0].Price, 100);
}

TEST_F(AdWizardModelTest, SaveAsDefaultStoresTheDetailsAndQueuesTheUserUpdate)
{
    SellerDetails details = wizard.Draft.Seller;
    // An emptied field is saved as empty: the email stored in SetUp must not come back.
    details.Email.clear();
    details.FirstName = QStringLiteral("Ann");
    details.PrivateSeller = true;
    details.UserName = QStringLiteral("mallory"); // never written
    SaveUserDefaults(details);
    const SellerDetails read = LoadUserDefaults();
    EXPECT_EQ(read.Email, "");
    EXPECT_EQ(read.FirstName, "Ann");
    EXPECT_TRUE(read.PrivateSeller);
    EXPECT_EQ(read.UserName, "ann");
    EXPECT_EQ(queuedOperations(), QList<int16_t>{RequestQueue::OpUpdateUser});

    Reg::SaveTextSetting(TextUtils::PlainText(Literals::SettingSellerType), "private");
    EXPECT_FALSE(LoadUserDefaults().PrivateSeller) << "only \"Private\" exactly";
}

TEST_F(AdWizardModelTest, EachSellerDetailHasItsOwnSetting)
{
    // Each row pairs a setting's key with the member that holds it, so one loop covers every text
    // detail except the user name, which SaveUserDefaults does not write.
    const struct
    {
        const char* key;
        QString SellerDetails::*field;
    } details[] = {
        {Literals::SettingEmail, &SellerDetails::Email},
        {Literals::SettingFirstName, &SellerDetails::FirstName},
        {Literals::SettingLastName, &SellerDetails::LastName},
        {Literals::SettingCompany, &SellerDetails::Company},
        {Literals::SettingAddress, &SellerDetails::Address},
        {Literals::SettingCity, &SellerDetails::City},
        {Literals::SettingCountry, &SellerDetails::Country},
        {Literals::SettingState, &SellerDetails::State},
        {Literals::SettingZip, &SellerDetails::Zip},
        {Literals::SettingPhone, &SellerDetails::Phone},
        {Literals::SettingFax, &SellerDetails::Fax},
    };
    SellerDetails saved;
    // Every value is made from its own key and is therefore unique, so two details that share or
    // swap a setting show up as a mismatch.
    for (const auto& detail : details)
        saved.*detail.field = QString::fromLatin1(detail.key) + QStringLiteral(" value");
    SaveUserDefaults(saved);
    const SellerDetails read = LoadUserDefaults();
    for (const auto& detail : details) {
        const QString value = saved.*detail.field;
        // The setting is read directly as well: if saving and loading mixed up the same two keys,
        // a round trip alone would still match.
        EXPECT_EQ(Reg::GetTextSetting(TextUtils::PlainText(detail.key)), value);
        EXPECT_EQ(read.*detail.field, value);
    }
}

TEST_F(AdWizardModelTest, TermsTextFileKeepsItsLineEndAndLosesLeadingBlanks)
{
    EXPECT_EQ(LoadAdText(), "") << "no file";
    TestFiles::write(AdTextPath(), QByteArray("  \tPick-up only.\r\nCash.\r\n"));
    // Blanks and tabs are dropped at the start only; the line end after the last line is kept.
    EXPECT_EQ(LoadAdText(), "Pick-up only.\r\nCash.\r\n");
    SaveAdText(LoadAdText());
    // Saving writes the text and then a line end of its own, so a text that already ends with one
    // has two in the file.
    EXPECT_EQ(TestFiles::read(AdTextPath()), "Pick-up only.\r\nCash.\r\n\r\n");
    // The length is given because the text holds a zero byte, which would otherwise end it after
    // "a". The lone byte E9 is not valid UTF-8; it comes back as one accented letter because the
    // file is read one byte to a character.
    TestFiles::write(AdTextPath(), QByteArray("a\0b\xe9", 4));
    EXPECT_EQ(LoadAdText(), QString::fromUtf8("a") + QChar(0) + QString::fromUtf8("b\u00e9"));
}

TEST_F(AdWizardModelTest, RememberedControlsComeBackAndOddStoredIndexesFallBack)
{
    // The values stand for leaving out the email, including the terms, including the payment
    // button, and the currency index.
    SaveRememberedControls({true, true, false, 4});
    RememberedControls c = LoadRememberedControls();
    EXPECT_TRUE(c.OmitEmail);
    EXPECT_TRUE(c.IncludeTerms);
    EXPECT_FALSE(c.IncludePayment);
    EXPECT_EQ(c.CurrencyIndex, 4);
    // A stored index that matches no currency, or a text that is no number, gives 1 and not an
    // index outside the list.
    Reg::SaveTextSetting(TextUtils::PlainText(Literals::SettingAdCurrency), "9");
    EXPECT_EQ(LoadRememberedControls().CurrencyIndex, 1);
    Reg::SaveTextSetting(TextUtils::PlainText(Literals::SettingAdCurrency), "junk");
    EXPECT_EQ(LoadRememberedControls().CurrencyIndex, 1);
}

TEST_F(AdWizardModelTest, AnAdFoundAgainAfterTheDeleteIsAskedAboutOnceMore)
{
    // Two folders that differ only in letter case both answer to the title: the second is
    // found after the first is deleted, asked about again and deleted without a server request.
    makeAdFolders({"BIKE", "bike"});
    wizard.Draft.Title = QStringLiteral("Bike");
    {
        // Yes deletes the first folder found and No keeps the second, so the title is refused with
        // one folder left.
        Questions::ScriptedAnswers answers({Questions::Yes, Questions::No});
        EXPECT_FALSE(wizard.CheckTitle());
        EXPECT_EQ(answers.asked().size(), 2);
        EXPECT_EQ(QDir(ownAds()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
    }
    {
        // One answer is enough now, since a single folder is left from the round above.
        Questions::ScriptedAnswers answers({Questions::Yes});
        EXPECT_TRUE(wizard.CheckTitle());
        EXPECT_TRUE(QDir(ownAds()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    }
    // Each call of CheckTitle queues a removal on its first Yes only, so two calls make two,
    // however many folders each one deleted.
    EXPECT_EQ(RequestQueue::queueState().PendingRemovals.size(), 2)
        << "one server request for each first answer";
}

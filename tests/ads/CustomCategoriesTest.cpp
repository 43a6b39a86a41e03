/*
 * Tests the categories a user adds to the server's tree: finding a path, offering and adopting
 * unknown names, and loading and saving the table. Custom entries name their parent by identifier,
 * server or custom, so a path is matched downwards through both tables together. The server's tree
 * sits in the reference tables, refilled before each test, and the custom one in a global list;
 * both end with a nameless entry. Tests set or empty that list directly, so that what a later load
 * brings can only come from the file.
 */
#include "AdsTestSupport.h"
#include "foundation/Literals.h"
#include "foundation/TextUtils.h"
#include "platform/ProgramFolder.h"

#include <QSet>

namespace {

QString categoriesFile()
{
    return ProgramFolder::file(
        QString::fromLatin1(TextUtils::Unscramble(Literals::CustomCategoriesFile)));
}

class CustomCategoriesTest : public AdsTest
{
protected:
    void SetUp() override
    {
        AdsTest::SetUp();
        // Server tree: Vehicles(1) > Bikes(2) > Road(3); Vehicles > Cars(4); Home(5)
        referenceTables().ServerCategories = {{1, "Vehicles", 0}, {4, "Cars", 1}, {2, "Bikes", 1},
                                              {3, "Road", 2},     {5, "Home", 0}, {}};
    }

    // Hands out a copy without the nameless end entry, so the sizes that tests compare count real
    // categories only.
    static QList<CategoryEntry> entries()
    {
        QList<CategoryEntry> list = CustomCategories();
        EXPECT_TRUE(!list.isEmpty() && list.last().Name.isEmpty());
        list.removeLast();
        return list;
    }
};

} // namespace

TEST_F(CustomCategoriesTest, PathsAreFoundLevelByLevelWithCase)
{
    // *Tandem hangs below Bikes (2) and *Lamps below Home (5), both server categories; *Vintage
    // has parent 0 and so stands at the top.
    CustomCategories() = {{10, "*Tandem", 2}, {11, "*Vintage", 0}, {12, "*Lamps", 5}, {}};
    const struct
    {
        int levels;
        const char *a, *b, *c;
        bool known;
    } cases[] = {
        {1, "Vehicles", "", "", true},
        {1, "*Vintage", "", "", true},
        {1, "*vintage", "", "", false}, // case counts
        {1, "Road", "", "", true},      // level 1 by name, whatever its level
        {2, "Vehicles", "Bikes", "", true},
        {2, "Vehicles", "Road", "", false},
        {3, "Vehicles", "Bikes", "*Tandem", true}, // under the second child of Vehicles
        {3, "Vehicles", "Cars", "*Tandem", false},
        {2, "Home", "*Lamps", "", true},
        {2, "*Vintage", "*Lamps", "", false},
        {1, "", "", "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CategoryPathExists(c.levels, c.a, c.b, c.c), c.known)
            << c.a << ">" << c.b << ">" << c.c;
    }
}

TEST_F(CustomCategoriesTest, UnknownCustomLevelsAreMarkedAndOffered)
{
    CustomCategories() = {{11, "*Vintage", 0}, {}};
    // Vehicles has no star and the third name is empty, so only the unknown starred name in the
    // middle is reported missing.
    EXPECT_EQ(MissingCustomLevels("Vehicles", "*Tandem", ""),
              (std::array<bool, 3>{false, true, false}));
    EXPECT_EQ(CategoryPopupCaptions("Vehicles", "*Tandem", ""),
              (std::array<QString, 3>{"", "Add Subcategory: *Tandem", ""}));
    EXPECT_EQ(CategoryPopupCaptions("*Retro", "*Tandem", "*Red"),
              (std::array<QString, 3>{"Add Category: *Retro", "Add Subcategory: *Tandem",
                                      "Add Subcategory: *Red"}));
    // Server names and known custom paths are never offered.
    EXPECT_EQ(MissingCustomLevels("*Vintage", "Bikes", "Nowhere"),
              (std::array<bool, 3>{false, false, false}));
}

TEST_F(CustomCategoriesTest, AdoptingAddsTheMissingLevelsWithFreshIdentifiers)
{
    int refills = 0;
    int refreshes = 0;
    // Counters take the place of the pickers and columns, to show that one adoption calls each
    // hook once.
    customCategoryHooks().RefillCategoryPickers = [&] { ++refills; };
    customCategoryHooks().RefreshCategoryColumns = [&] { ++refreshes; };

    // Level 2 ends the path at *Tandem, so *Red is not stored although it was passed.
    AdoptRowCategory(2, "Vehicles", "*Tandem", "*Red");
    ASSERT_EQ(entries().size(), 1);
    EXPECT_EQ(entries()[0].Name, "*Tandem");
    EXPECT_EQ(entries()[0].ParentID, 1);
    EXPECT_TRUE(CategoryPathExists(2, "Vehicles", "*Tandem"));
    EXPECT_EQ(MissingCustomLevels("Vehicles", "*Tandem", ""), (std::array<bool, 3>{}));
    EXPECT_EQ(refills, 1);
    EXPECT_EQ(refreshes, 1);

    // None of the three levels exists, so each new entry becomes the parent of the next, starting
    // from 0. With *Tandem that makes four.
    AdoptRowCategory(3, "*Retro", "*Old", "*Older");
    const QList<CategoryEntry> all = entries();
    ASSERT_EQ(all.size(), 4);
    EXPECT_EQ(all[1].ParentID, 0);
    EXPECT_EQ(all[2].ParentID, all[1].ID);
    EXPECT_EQ(all[3].ParentID, all[2].ID);
    EXPECT_TRUE(CategoryPathExists(3, "*Retro", "*Old", "*Older"));
    // Starts with the server's identifiers, so a clash with the tree fails just as a repeat among
    // the new ones does.
    QSet<int32_t> ids{1, 2, 3, 4, 5};
    for (const CategoryEntry& entry : all) {
        EXPECT_GE(entry.ID, 1);
        EXPECT_LE(entry.ID, 2000000001);
        EXPECT_FALSE(ids.contains(entry.ID));
        ids.insert(entry.ID);
    }
    // No save is called here: adopting writes the file itself, one CR LF for each of the four
    // entries.
    EXPECT_EQ(TestFiles::read(categoriesFile()).count("\r\n"), 4);
}

TEST_F(CustomCategoriesTest, IdentifiersDoNotRepeat)
{
    // A few chance repeats among the 2000 draws are allowed, up to nine.
    QSet<int32_t> seen;
    for (int i = 0; i < 2000; ++i)
        seen.insert(NewCategoryID());
    EXPECT_GT(seen.size(), 1990); // one generator, not one reseeded per call
}

TEST_F(CustomCategoriesTest, FileRoundTripKeepsAwkwardNames)
{
    // Quotes are doubled in the file and a comma is kept inside them, but the line break becomes
    // two spaces, one each for CR and LF, and is not restored on loading.
    CustomCategories() = {{7, "*Say \"hi\"", 0}, {8, "*Two\r\nlines", 7}, {9, "*A,b", 8}, {}};
    ASSERT_TRUE(SaveCustomCategories());
    EXPECT_EQ(TestFiles::read(categoriesFile()),
              "7,\"*Say \"\"hi\"\"\",0\r\n8,\"*Two  lines\",7\r\n9,\"*A,b\",8\r\n");
    CustomCategories() = {{}};
    LoadCustomCategories();
    ASSERT_EQ(entries().size(), 3);
    EXPECT_EQ(entries()[0].Name, "*Say \"hi\"");
    EXPECT_EQ(entries()[1].Name, "*Two  lines");
    EXPECT_EQ(entries()[2].Name, "*A,b");
    EXPECT_EQ(entries()[2].ParentID, 8);
}

TEST_F(CustomCategoriesTest, LoadSkipsBadLinesAndKeepsTheRest)
{
    // Of six lines two load. The others have an unclosed quote, an identifier that is no number,
    // one beyond 32 bits, and an empty name; the open quote must not swallow the lines after it.
    TestFiles::write(categoriesFile(), "1,\"*One\",0\r\n2,\"*Cut\r\nx,\"*Bad\",0\r\n"
                                       "99999999999,\"*Big\",0\r\n3,\"\",0\r\n4,\"*Four\",1\r\n");
    LoadCustomCategories();
    ASSERT_EQ(entries().size(), 2);
    EXPECT_EQ(entries()[0].Name, "*One");
    EXPECT_EQ(entries()[1].Name, "*Four");
    EXPECT_TRUE(QFile::exists(categoriesFile() + ".bad"));

    // No file: the empty table; saving it writes an empty file.
    QFile::remove(categoriesFile());
    LoadCustomCategories();
    EXPECT_TRUE(entries().isEmpty());
    ASSERT_TRUE(SaveCustomCategories());
    EXPECT_TRUE(TestFiles::read(categoriesFile()).isEmpty());
    EXPECT_TRUE(QFile::exists(categoriesFile()));
}

TEST_F(CustomCategoriesTest, AnEmptyLevelStoresNoEntryAndLaterAdoptionsAreFoundAndSaved)
{
    // *C would have no parent below the empty level, so the path ends with *A.
    AddCustomCategoryPath(3, "*A", "", "*C");
    ASSERT_EQ(entries().size(), 1);
    EXPECT_EQ(entries()[0].Name, "*A");
    AddCustomCategoryPath(1, "*Z");
    EXPECT_TRUE(CategoryPathExists(1, "*Z"));
    AddCustomCategoryPath(1, "*Z");
    EXPECT_EQ(entries().size(), 2) << "found, so not added twice";
    // Emptying the table shows that both additions had already been saved.
    CustomCategories() = {{}};
    LoadCustomCategories();
    ASSERT_EQ(entries().size(), 2);
    EXPECT_EQ(entries()[1].Name, "*Z");

    // An entry without a name inside the table (as an older program could leave) is no end:
    // the entries behind it are found and saved.
    CustomCategories() = {{10, "*A", 0}, {}, {11, "*Z", 0}, {12, "*Y", 11}, {}};
    EXPECT_TRUE(CategoryPathExists(2, "*Z", "*Y"));
    ASSERT_TRUE(SaveCustomCategories());
    EXPECT_EQ(TestFiles::read(categoriesFile()), "10,\"*A\",0\r\n11,\"*Z\",0\r\n12,\"*Y\",11\r\n");
}

TEST_F(CustomCategoriesTest, LinesOfTheWrongCountOrKindAreKeptAsideAndReported)
{
    // Every line parses; some do not hold an identifier, a name and a parent.
    const QByteArray file = "1,\"*One\",0\r\n"
                            "2,\"*Two\"\r\n"
                            "\"x\",\"*Three\",0\r\n"
                            "4,\"*Four\",#TRUE#\r\n"
                            "5,\"\",0\r\n"
                            "6,\"*Six\",0,9\r\n"
                            "7,\"*Seven\",1\r\n";
    TestFiles::write(categoriesFile(), file);
    LoadCustomCategories();
    ASSERT_EQ(entries().size(), 2);
    EXPECT_EQ(entries()[0].Name, "*One");
    EXPECT_EQ(entries()[1].Name, "*Seven");
    EXPECT_EQ(TestFiles::read(categoriesFile() + ".bad"), file);
    const QString report = StatusPanelText(1);
    EXPECT_TRUE(report.startsWith("Line 2: not a custom category")) << report.toStdString();
    EXPECT_TRUE(report.contains("(and 4 more lines) loading custom categories."));
    EXPECT_TRUE(report.contains(".bad"));

    // The next save writes what loaded; the copy keeps the lines left out.
    ASSERT_TRUE(SaveCustomCategories());
    EXPECT_EQ(TestFiles::read(categoriesFile() + ".bad"), file);
}

// A custom categories file is a few hundred short lines: one past a mebibyte, whether by many
// lines or by long ones, loads its head only, says so, and is kept aside whole.
TEST_F(CustomCategoriesTest, AFilePastOneMebibyteLoadsItsHeadAndIsKeptAside)
{
    struct Case
    {
        const char* what;
        int nameLength;
    };
    // More lines than a data file's line cap, and long lines far fewer than the cap.
    const Case cases[] = {{"short lines", 8}, {"a few long lines", 2000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The copy of the first round could otherwise pass for that of the second.
        QFile::remove(categoriesFile() + ".bad");
        QByteArray file;
        int lines = 0;
        // Stops with the first line past 1,048,576 bytes. Short lines take 24 to 26 bytes each,
        // which makes about 41,000 of them; the long ones take 2016, so 521 are enough.
        for (int id = 1000; file.size() <= 1024 * 1024; ++id, ++lines)
            file += QByteArray::number(id) + ",\"*" + QByteArray(c.nameLength, 'c') +
                    QByteArray::number(id) + "\",0\r\n";
        TestFiles::write(categoriesFile(), file);
        LoadCustomCategories();
        EXPECT_LT(entries().size(), lines);
        EXPECT_EQ(entries().first().Name, "*" + QByteArray(c.nameLength, 'c') + "1000");
        EXPECT_TRUE(StatusPanelText(1).startsWith(
            "File too large (only its first part read) loading custom categories."))
            << StatusPanelText(1).toStdString();
        ASSERT_TRUE(SaveCustomCategories());
        // Saving the shortened table must leave the complete copy as it was.
        EXPECT_EQ(TestFiles::read(categoriesFile() + ".bad"), file);
    }
}

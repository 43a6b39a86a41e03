// The custom category editor: the names it gives, the tree it fills, the menu per node,
// adding, renaming and deleting, and a save that keeps what the tree could not show.

#include "ads/CustomCategoryEditor.h"

#include "ads/CategoryTreeRules.h"
#include "ads/CustomCategoryMarks.h"
#include "AdsTestSupport.h"
#include "foundation/Literals.h"
#include "foundation/TextUtils.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/OwnAdsServices.h"
#include "platform/ProgramFolder.h"
#include "platform/Questions.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

using namespace CategoryTreeRules;

QString categoryFile()
{
    return ProgramFolder::file(TextUtils::PlainText(Literals::CustomCategoriesFile));
}

class CategoryEditorTest : public AdsTest
{
protected:
    void SetUp() override
    {
        // Order matters: the base class clears both tables, they are then filled, and only then is
        // the editor built, since it fills its tree on construction.
        AdsTest::SetUp();
        referenceTables().ServerCategories = {{1, QStringLiteral("Vehicles"), 0},
                                              {2, QStringLiteral("Bicycles"), 1},
                                              {3, QStringLiteral("Road"), 2},
                                              {4, QStringLiteral("Home"), 0},
                                              {}};
        CustomCategories() = {{10, QStringLiteral("*Tandem"), 1}, // below a server level 1
                              {11, QStringLiteral("*Gravel"), 2}, // below a server level 2
                              {20, QStringLiteral("*Antiques"), 0},
                              {21, QStringLiteral("*Oak"), 20},
                              {22, QStringLiteral("*Chairs"), 21},
                              {23, QStringLiteral("*Legs"), 22},  // a fourth level: not shown
                              {30, QStringLiteral("*Lost"), 999}, // no parent: not shown
                              {}};
        editor = new CustomCategoryEditor;
    }
    void TearDown() override
    {
        delete editor;
        AdsTest::TearDown();
    }

    // Makes the node current, which is what adding, renaming and deleting act on, and then
    // refreshes the menu by hand. A key without a node fails the test but still returns null.
    QTreeWidgetItem* select(const QString& key)
    {
        QTreeWidgetItem* node = editor->nodeOf(key);
        EXPECT_NE(node, nullptr) << key.toStdString();
        editor->TreeView1->setCurrentItem(node);
        editor->UpdateCategoryMenu();
        return node;
    }

    // Blue marks a category with a custom one somewhere below it, not a custom category as such.
    static bool blue(const QTreeWidgetItem* node)
    {
        return node->foreground(0).color() == QColor(0, 0, 255);
    }

    QStringList savedLines() const
    {
        return QString::fromLatin1(TestFiles::read(categoryFile()))
            .split("\r\n", Qt::SkipEmptyParts);
    }

    QPointer<CustomCategoryEditor> editor;
};

// The length counts the star: ab becomes *Ab, three characters and accepted, while a gives only
// two. 29 letters plus the star make the permitted 30; 30 letters make 31. Only the first letter
// of each word stays a capital, so OLD becomes Old.
TEST(CategoryLabelRules, NamesTakeAStarAndProperCaseWithinThreeToThirtyCharacters)
{
    const struct
    {
        const char* typed;
        const char* name;
        LabelVerdict verdict;
    } cases[] = {
        {"mountain bikes", "*Mountain Bikes", LabelVerdict::Accepted},
        {"*OLD tools", "*Old Tools", LabelVerdict::Accepted},
        {"ab", "*Ab", LabelVerdict::Accepted},
        {"a", "*A", LabelVerdict::TooShort},
        {"*", "*", LabelVerdict::TooShort},
        {"abcdefghijklmnopqrstuvwxyzabc", "*Abcdefghijklmnopqrstuvwxyzabc", LabelVerdict::Accepted},
        {"abcdefghijklmnopqrstuvwxyzabcd", "*Abcdefghijklmnopqrstuvwxyzabcd",
         LabelVerdict::TooLong},
    };
    for (const auto& c : cases) {
        const Label label = CategoryLabel(QString::fromLatin1(c.typed));
        EXPECT_EQ(label.name, QString::fromLatin1(c.name)) << c.typed;
        EXPECT_EQ(label.verdict, c.verdict) << c.typed;
    }
    // A key is the level's letter (F, S or T for 1 to 3), then B for a server or C for a custom
    // category, then the identifier.
    EXPECT_EQ(NodeKey(2, true, 42), "SC42");
    EXPECT_EQ(KeyLevel("TB7"), 3);
    EXPECT_EQ(KeyId("FC2000000001").value_or(0), 2000000001);
}

TEST_F(CategoryEditorTest, TheTreeJoinsServerAndCustomCategoriesAndColoursTheirParents)
{
    QTreeWidget& tree = *editor->TreeView1;
    // The top holds the entries with parent 0. *Lost names a parent, 999, that does not exist, and
    // it does not rise to the top either.
    ASSERT_EQ(tree.topLevelItemCount(), 3); // Vehicles, Home, *Antiques
    EXPECT_EQ(tree.topLevelItem(0)->data(0, Qt::UserRole).toString(), "FB1");
    EXPECT_EQ(tree.topLevelItem(2)->data(0, Qt::UserRole).toString(), "FC20");
    const QTreeWidgetItem* vehicles = editor->nodeOf("FB1");
    ASSERT_EQ(vehicles->childCount(), 2); // Bicycles first, then *Tandem
    EXPECT_EQ(vehicles->child(0)->text(0), "Bicycles");
    EXPECT_EQ(vehicles->child(1)->data(0, Qt::UserRole).toString(), "SC10");
    EXPECT_EQ(editor->nodeOf("SB2")->child(1)->data(0, Qt::UserRole).toString(), "TC11");
    EXPECT_TRUE(blue(vehicles));
    EXPECT_TRUE(blue(editor->nodeOf("SB2")));
    EXPECT_FALSE(blue(editor->nodeOf("FB4")));
    EXPECT_EQ(editor->nodeOf("TC23"), nullptr);
    EXPECT_EQ(editor->nodeOf("FC30"), nullptr);
    // Filling the tree must not count as an edit, or a plain Save would rewrite the file.
    EXPECT_FALSE(editor->changed());
}

TEST_F(CategoryEditorTest, TheMenuFollowsTheSelectedNode)
{
    // Adding needs room for one more level, so it is off on level 3. A new root is offered on
    // level 1 only, and deleting and renaming only for custom categories.
    const struct
    {
        const char* key;
        bool add, root, remove;
    } cases[] = {{"FB1", true, true, false},   {"FC20", true, true, true},
                 {"SB2", true, false, false},  {"SC10", true, false, true},
                 {"TB3", false, false, false}, {"TC22", false, false, true}};
    for (const auto& c : cases) {
        const QTreeWidgetItem* node = select(QString::fromLatin1(c.key));
        EXPECT_EQ(editor->menuAddCategory->isEnabled(), c.add) << c.key;
        EXPECT_EQ(editor->menuAddRootCategory->isVisible(), c.root) << c.key;
        EXPECT_EQ(editor->menuDelete->isEnabled(), c.remove) << c.key;
        EXPECT_EQ(editor->menuRename->isEnabled(), c.remove) << c.key;
        EXPECT_EQ(editor->menuAddCategory->text(),
                  "Add Subcategory below: " + (c.add ? node->text(0) : QString()));
        EXPECT_EQ(editor->menuDelete->text(),
                  "Delete category: " + (c.remove ? node->text(0) : QString()));
    }
}

TEST_F(CategoryEditorTest, LabelsOfServerCategoriesAndRefusedNamesStayAsTheyWere)
{
    Questions::ScriptedAnswers answers({Questions::Ok});
    EXPECT_FALSE(editor->applyLabel(editor->nodeOf("FB1"), "cars"));
    EXPECT_EQ(editor->nodeOf("FB1")->text(0), "Vehicles");
    EXPECT_FALSE(editor->applyLabel(editor->nodeOf("SC10"), "x"));
    EXPECT_TRUE(answers.asked().isEmpty()); // too short: silent
    // 31 letters plus the star make 32, over the limit of 30.
    EXPECT_FALSE(editor->applyLabel(editor->nodeOf("SC10"), QString(31, 'a')));
    ASSERT_EQ(answers.asked().size(), 1);
    EXPECT_EQ(answers.asked()[0].text, "Category name must be less than 30 characters.");
    EXPECT_EQ(editor->nodeOf("SC10")->text(0), "*Tandem");
    EXPECT_FALSE(editor->changed());
    // Typed into the label as a user does: Rename, the text, Enter.
    editor->show();
    select("SC10");
    editor->Rename();
    // While a label is edited, the item view keeps its line edit as a child of the viewport.
    auto* box = editor->TreeView1->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(box, nullptr);
    box->setText(QStringLiteral("two seats"));
    QTest::keyClick(box, Qt::Key_Return);
    QCoreApplication::processEvents(); // the view commits the edit from the event loop
    EXPECT_EQ(editor->nodeOf("SC10")->text(0), "*Two Seats");
    EXPECT_TRUE(editor->changed());
    // A server category opens no label editor.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the closed editor
    select("SB2");
    editor->TreeView1->editItem(editor->nodeOf("SB2"));
    EXPECT_EQ(editor->TreeView1->viewport()->findChild<QLineEdit*>(), nullptr);
}

TEST_F(CategoryEditorTest, SaveWritesTheTreeAndKeepsWhatItDidNotShow)
{
    // No change: Save leaves the file alone.
    editor->Save();
    EXPECT_FALSE(QFile::exists(categoryFile()));
    editor = new CustomCategoryEditor;

    select("SB2");
    // The new node goes below the selected one and becomes current, so its key can be read from
    // the tree. Bicycles is on level 2, hence a TC key.
    editor->AddCategory(); // a third level below a server category
    QTreeWidgetItem* added = editor->TreeView1->currentItem();
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->text(0), "*New Custom Category");
    const QString key = added->data(0, Qt::UserRole).toString();
    ASSERT_TRUE(key.startsWith("TC"));
    EXPECT_TRUE(editor->applyLabel(added, "fixie"));
    select("FB4");
    editor->AddRootCategory(); // its refused name stays
    // x turns into *X, two characters and one short of the minimum.
    EXPECT_FALSE(editor->applyLabel(editor->TreeView1->currentItem(), "x"));
    editor->Save();

    const QList<CategoryEntry>& table = CustomCategories();
    QStringList names;
    QSet<int32_t> ids;
    for (const CategoryEntry& entry : table) {
        if (entry.Name.isEmpty())
            break;
        names << entry.Name;
        ids.insert(entry.ID);
        // 1 to 4 belong to the server's tree; a custom category sharing one would make parent
        // identifiers ambiguous.
        EXPECT_FALSE(entry.ID >= 1 && entry.ID <= 4) << "a server category's identifier";
    }
    // Categories already known come first in tree order, so *Gravel below Bicycles precedes
    // *Tandem; then the two new ones; last *Legs and *Lost, which the tree did not show and which
    // would vanish if only its nodes were written.
    EXPECT_EQ(names, (QStringList{"*Gravel", "*Tandem", "*Antiques", "*Oak", "*Chairs", "*Fixie",
                                  "*New Custom Category", "*Legs", "*Lost"}));
    EXPECT_EQ(ids.size(), names.size());
    // Entry 5 is *Fixie, and 2 is Bicycles, the node it was added below.
    EXPECT_EQ(table.value(5).ParentID, 2);
    EXPECT_TRUE(table.last().Name.isEmpty());
    EXPECT_EQ(savedLines().size(), 9);
    EXPECT_EQ(savedLines().value(7), "23,\"*Legs\",22");
}

TEST_F(CategoryEditorTest, DeletingRecoloursParentsAndTakesEverythingBelow)
{
    {
        // The inner block ends the script answering No before the one answering Yes begins.
        Questions::ScriptedAnswers answers({Questions::No});
        select("SC10");
        editor->Delete();
        ASSERT_EQ(answers.asked().size(), 1);
        EXPECT_EQ(answers.asked()[0].text, "Delete category: *Tandem");
        EXPECT_EQ(answers.asked()[0].title, "Confirm Deletion");
    }
    EXPECT_NE(editor->nodeOf("SC10"), nullptr);
    Questions::ScriptedAnswers answers({Questions::Yes}, Questions::Yes);
    editor->Delete();
    EXPECT_EQ(editor->nodeOf("SC10"), nullptr);
    EXPECT_TRUE(blue(editor->nodeOf("FB1"))); // Bicycles is still blue (its *Gravel)
    select("TC11");
    editor->Delete();
    // With *Gravel gone neither Bicycles nor Vehicles has anything custom left, so the colour has
    // to be taken back up the whole chain of parents, not just from the nearest.
    EXPECT_FALSE(blue(editor->nodeOf("SB2")));
    EXPECT_FALSE(blue(editor->nodeOf("FB1")));

    select("SC21"); // *Oak with *Chairs below, and the hidden *Legs below that
    editor->Delete();
    // *Antiques is custom itself but now has no child, so it loses the colour.
    EXPECT_FALSE(blue(editor->nodeOf("FC20")));
    editor->Save();
    QStringList names;
    for (const CategoryEntry& entry : CustomCategories())
        if (!entry.Name.isEmpty())
            names << entry.Name;
    // *Legs went with its deleted parent *Chairs although the tree did not show it. *Lost stays,
    // since its parent was not among the deleted ones.
    EXPECT_EQ(names, (QStringList{"*Antiques", "*Lost"}));
}

TEST_F(CategoryEditorTest, CancelDiscardsAndOneEditorIsOpenAtATime)
{
    select("FB4");
    editor->AddCategory();
    editor->cmdCancel->click();
    // Seven entries and the end entry, as SetUp made them: the added category did not reach the
    // table.
    EXPECT_EQ(CustomCategories().size(), 8);
    EXPECT_FALSE(QFile::exists(categoryFile()));

    CustomCategoryEditor* first = CustomCategoryEditor::ShowEditor(nullptr);
    // A second request returns the window already open, so two editors do not work on the same
    // table.
    EXPECT_EQ(CustomCategoryEditor::ShowEditor(nullptr), first);
    EXPECT_EQ(CustomCategoryEditor::openEditor(), first);
    first->cmdCancel->click();
    // The closed editor's deletion is deferred to the event loop; carrying it out here lets
    // openEditor report none.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(CustomCategoryEditor::openEditor(), nullptr);
}

} // namespace

namespace {

TEST_F(CategoryEditorTest, ASavedCategoryIsOfferedByTheMainWindowsPickers)
{
    // Hooks and service are in place before the form fills its pickers, which get the custom table
    // through the service.
    InstallCustomCategoryHooks();
    ownAdsServices().CustomCategories = [] { return CustomCategories(); };
    MainForm form;
    form.fillPickers();
    select("FB1");
    editor->AddRootCategory();
    ASSERT_TRUE(editor->applyLabel(editor->TreeView1->currentItem(), "garden"));
    editor->Save();
    // fillPickers was called before *Garden existed, so finding it now shows that the save
    // refilled both pickers.
    EXPECT_GE(form.cboAdCategory1->findText("*Garden"), 0);
    EXPECT_GE(form.cboCategory1->findText("*Garden"), 0);
    EXPECT_GE(form.cboAdCategory1->findText("*Antiques"), 0);
    // Hooks and services are global and would outlive this test's form.
    customCategoryHooks() = {};
    resetOwnAdsServices();
}

} // namespace

/*
 * A dialog that shows server and custom categories as one three-level tree and lets the user add,
 * rename and delete the custom ones. Each node carries its key, its creation number and its place
 * in the custom table; edits touch only the tree and a few members until Save. Saving rebuilds the
 * custom table from the custom nodes, adds the entries the tree could not show, writes the file
 * and has the grids refreshed. Blue marks a node with custom categories somewhere below it, and
 * that colour is itself read back as state. One editor exists at a time.
 */
#include "ads/CustomCategoryEditor.h"

#include "ads/CategoryTreeRules.h"
#include "ads/CustomCategories.h"
#include "ads/CustomCategoryMarks.h"
#include "foundation/AccessibleNames.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/OwnAdsServices.h"
#include "mainwindow/ShellServices.h"
#include "platform/Questions.h"

#include <algorithm>
#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace CategoryTreeRules;

namespace {

// The node's key, from which its level, origin and identifier are read back.
constexpr int kKeyRole = Qt::UserRole;
// The order in which nodes were created, which decides the order in which a save writes them.
constexpr int kSequenceRole = Qt::UserRole + 1;
// The node's index in the custom table as it was when the tree was filled; only values from 0 up
// refer to an entry.
constexpr int kSourceRole = Qt::UserRole + 2;

// Compared as well as painted: a node counts as blue only while its text has exactly this colour.
const QColor kBlue(0, 0, 255);
const QColor kBlack(0, 0, 0);
// At 20 characters with its "*", this name meets the label rules itself, so a new node left
// unnamed can be saved.
const QString kNewName = QStringLiteral("*New Custom Category");

// The pointer clears itself when the dialog is deleted on closing, so the next request builds a
// new editor instead of using a dead one.
QPointer<CustomCategoryEditor>& editorInstance()
{
    static QPointer<CustomCategoryEditor> editor;
    return editor;
}

QString keyOf(const QTreeWidgetItem* node)
{
    return node ? node->data(0, kKeyRole).toString() : QString();
}

bool isBlue(const QTreeWidgetItem* node)
{
    return node->foreground(0).color() == kBlue;
}

void setBlue(QTreeWidgetItem* node, bool blue)
{
    if (node)
        node->setForeground(0, blue ? kBlue : kBlack);
}

// The parent of `node` turns blue when one of the node's siblings (the node itself too,
// unless it is excluded) is custom or blue; else black.
void UpdateParentColour(QTreeWidgetItem* node, bool exclude)
{
    // Top-level nodes have no parent and need nothing. Looking at the siblings' blue as well as
    // their keys lets a custom category two levels down still colour the top node.
    QTreeWidgetItem* parent = node ? node->parent() : nullptr;
    if (!parent)
        return;
    bool custom = false;
    for (int i = 0; i < parent->childCount(); ++i) {
        const QTreeWidgetItem* sibling = parent->child(i);
        if (exclude && sibling == node)
            continue;
        if (KeyIsCustom(keyOf(sibling)) || isBlue(sibling))
            custom = true;
    }
    setBlue(parent, custom);
}

// Lists the node and all below it, each parent before its children. The pointers are borrowed from
// the tree and hold only until a node is deleted.
void collect(QTreeWidgetItem* node, QList<QTreeWidgetItem*>& into)
{
    into.append(node);
    for (int i = 0; i < node->childCount(); ++i)
        collect(node->child(i), into);
}

// Ends a label edit by the editor's rules: only an accepted name reaches the node.
class LabelDelegate : public QStyledItemDelegate
{
public:
    // The editor is also the Qt parent and so owns the delegate; the tree itself does not take
    // ownership of one.
    LabelDelegate(CustomCategoryEditor* editor) : QStyledItemDelegate(editor), m_editor(editor) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        // A server category is never edited.
        if (!KeyIsCustom(index.data(kKeyRole).toString()))
            return nullptr;
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

    // The base class is not called, so the typed text reaches the node only through applyLabel.
    // After a refusal the node keeps the name it had.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        auto* box = qobject_cast<QLineEdit*>(editor);
        QTreeWidgetItem* node = m_editor->TreeView1->itemFromIndex(index);
        if (box && node)
            m_editor->applyLabel(node, box->text());
    }

private:
    CustomCategoryEditor* m_editor;
};

} // namespace

CustomCategoryEditor::CustomCategoryEditor(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("CustomCategoryEditor"));
    setWindowTitle(QStringLiteral("Custom Categories"));
    if (MainForm* form = FindMainForm())
        setWindowIcon(form->windowIcon());

    menuBar = new QMenuBar(this);
    menuPopUp = menuBar->addMenu(QStringLiteral("Options"));
    menuPopUp->setObjectName(QStringLiteral("menuPopUp"));
    auto item = [this](const char* name, const char* caption) {
        QAction* action = menuPopUp->addAction(QString::fromLatin1(caption));
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    menuAddRootCategory = item("menuAddRootCategory", "Add Root Category");
    menuAddRootCategory->setVisible(false);
    menuAddCategory = item("menuAddCategory", "Add Category");
    menuRename = item("menuRename", "Rename");
    // Rename and Delete start disabled because no node is selected yet; UpdateCategoryMenu enables
    // them for a custom one.
    menuRename->setEnabled(false);
    menuPopUp->addSeparator();
    menuDelete = item("menuDelete", "Delete");
    menuDelete->setEnabled(false);
    connect(menuAddRootCategory, &QAction::triggered, this, [this] { AddRootCategory(); });
    connect(menuAddCategory, &QAction::triggered, this, [this] { AddCategory(); });
    connect(menuRename, &QAction::triggered, this, [this] { Rename(); });
    connect(menuDelete, &QAction::triggered, this, [this] { Delete(); });

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    Label1->setText(QStringLiteral("Right-click on Category or highlight and select Options"));

    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    AccessibleNames::SetName(TreeView1, windowTitle());
    TreeView1->setHeaderHidden(true);
    TreeView1->setFrameShape(QFrame::Box);
    TreeView1->setFrameShadow(QFrame::Plain);
    TreeView1->setLineWidth(1);
    // Double-clicking is left out, so it opens or closes a branch and does not start a rename.
    TreeView1->setEditTriggers(QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::SelectedClicked);
    TreeView1->setItemDelegate(new LabelDelegate(this));
    // Kept for the event filter, which compares against this address without asking the tree for
    // it.
    m_treeViewport = TreeView1->viewport();
    // A scrolling view gets its mouse events on its viewport, so a filter on the tree itself would
    // miss the clicks.
    TreeView1->viewport()->installEventFilter(this);
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this] { UpdateCategoryMenu(); });

    cmdSave = new QPushButton(QStringLiteral("&Save"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(cmdSave, &QPushButton::clicked, this, [this] { Save(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { close(); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addWidget(Label1);
    layout->addWidget(TreeView1, 1);
    layout->addLayout(buttons);
    setFixedSize(440, 480);
    // Each opening therefore starts from a freshly filled tree, and closing without Save drops the
    // edits.
    setAttribute(Qt::WA_DeleteOnClose);

    // Comes last because it needs the tree widget, and it leaves the dialog marked as unchanged.
    FillCategoryTree();
}

// The owner matters only when a new editor is built; if one is open, it is brought to the front
// with its unsaved edits.
CustomCategoryEditor* CustomCategoryEditor::ShowEditor(QWidget* owner)
{
    QPointer<CustomCategoryEditor>& editor = editorInstance();
    if (!editor)
        editor = new CustomCategoryEditor(owner);
    editor->show();
    editor->raise();
    editor->activateWindow();
    return editor;
}

CustomCategoryEditor* CustomCategoryEditor::openEditor()
{
    return editorInstance();
}

QTreeWidgetItem* CustomCategoryEditor::addNode(QTreeWidgetItem* parent, const QString& key,
                                               const QString& text, int sourceIndex)
{
    auto* node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(TreeView1);
    node->setText(0, text);
    node->setData(0, kKeyRole, key);
    node->setData(0, kSequenceRole, m_sequence++);
    node->setData(0, kSourceRole, sourceIndex);
    node->setForeground(0, kBlack);
    // Tree items are not editable by default, so server categories stay locked by their flags as
    // well as by the delegate.
    if (KeyIsCustom(key))
        node->setFlags(node->flags() | Qt::ItemIsEditable);
    return node;
}

// Adds the children of one identifier, server ones first, and calls itself for each child. It
// stops at level 3, which also ends the walk if parent links in the table form a circle.
void CustomCategoryEditor::addChildren(QTreeWidgetItem* parent, int32_t parentId, int level)
{
    const QList<CategoryEntry>& server = referenceTables().ServerCategories;
    const QList<CategoryEntry>& custom = CustomCategories();
    for (int i = 0; i < ShownCount(server); ++i) {
        if (server.at(i).ParentID != parentId)
            continue;
        QTreeWidgetItem* child =
            addNode(parent, NodeKey(level, false, server.at(i).ID), server.at(i).Name);
        if (level < 3)
            addChildren(child, server.at(i).ID, level + 1);
    }
    for (int i = 0; i < ShownCount(custom); ++i) {
        // Only the number is compared, so a custom entry hangs under a server or a custom parent
        // alike. If both have that number, it is shown under each of them.
        if (custom.at(i).ParentID != parentId)
            continue;
        QTreeWidgetItem* child =
            addNode(parent, NodeKey(level, true, custom.at(i).ID), custom.at(i).Name, i);
        m_shown.insert(i);
        // Every ancestor turns blue, so the user can find a custom category without opening each
        // branch.
        for (QTreeWidgetItem* above = parent; above; above = above->parent())
            setBlue(above, true);
        if (level < 3)
            addChildren(child, custom.at(i).ID, level + 1);
    }
}

// Drops the tree and all its bookkeeping together, since the remembered indexes are valid only for
// the table as it is now. Custom entries that no branch reaches, such as one whose parent is
// unknown, stay out of the shown set, and a save carries them over from there.
void CustomCategoryEditor::FillCategoryTree()
{
    TreeView1->clear();
    m_shown.clear();
    m_deleted.clear();
    m_sequence = 0;
    const QList<CategoryEntry>& server = referenceTables().ServerCategories;
    for (int i = 0; i < ShownCount(server); ++i) {
        if (server.at(i).ParentID == 0)
            addChildren(addNode(nullptr, NodeKey(1, false, server.at(i).ID), server.at(i).Name),
                        server.at(i).ID, 2);
    }
    const QList<CategoryEntry>& custom = CustomCategories();
    for (int i = 0; i < ShownCount(custom); ++i) {
        if (custom.at(i).ParentID != 0)
            continue;
        m_shown.insert(i);
        addChildren(addNode(nullptr, NodeKey(1, true, custom.at(i).ID), custom.at(i).Name, i),
                    custom.at(i).ID, 2);
    }
    // Set at the end, so filling the tree never counts as an edit.
    m_changed = false;
}

// Fits the menu to the selected node. On a third-level node the add item loses its name and is
// disabled. Without a selection the menu stays as it was, so the commands that need a node test
// the selection again themselves.
void CustomCategoryEditor::UpdateCategoryMenu()
{
    QTreeWidgetItem* node = TreeView1->currentItem();
    if (!node)
        return;
    const QString key = keyOf(node);
    const int level = KeyLevel(key);
    const bool custom = KeyIsCustom(key);
    const QString name = node->text(0);
    menuAddCategory->setText(QStringLiteral("Add Subcategory below: ") +
                             (level < 3 ? name : QString()));
    menuAddCategory->setEnabled(level < 3);
    // A new root is offered only from a top-level node.
    menuAddRootCategory->setVisible(level == 1);
    menuDelete->setText(QStringLiteral("Delete category: ") + (custom ? name : QString()));
    menuDelete->setEnabled(custom);
    menuRename->setEnabled(custom);
}

int32_t CustomCategoryEditor::freshId() const
{
    // A new identifier no category uses, server or custom, saved or only in the tree.
    QSet<int32_t> used;
    for (const CategoryEntry& entry : referenceTables().ServerCategories)
        used.insert(entry.ID);
    for (const CategoryEntry& entry : CustomCategories())
        used.insert(entry.ID);
    // Nodes added since the last save are in no table yet, so their identifiers must come from the
    // tree, or two new categories could share one.
    QList<QTreeWidgetItem*> nodes;
    for (int i = 0; i < TreeView1->topLevelItemCount(); ++i)
        collect(TreeView1->topLevelItem(i), nodes);
    for (const QTreeWidgetItem* node : nodes)
        used.insert(KeyId(keyOf(node)).value_or(0));
    // A key without a number adds only 0 to the set, a value the generator never gives.
    int32_t id = NewCategoryID();
    while (used.contains(id))
        id = NewCategoryID();
    return id;
}

// Selecting the node first makes the next menu command act on it, and scrolling brings it into
// view before its edit box opens.
void CustomCategoryEditor::startEdit(QTreeWidgetItem* node)
{
    TreeView1->setCurrentItem(node);
    TreeView1->scrollToItem(node);
    TreeView1->editItem(node);
}

void CustomCategoryEditor::AddRootCategory()
{
    QTreeWidgetItem* node = addNode(nullptr, NodeKey(1, true, freshId()), kNewName);
    // Set before the name is typed: the node already exists, so a save stores it even if the edit
    // is given up.
    m_changed = true;
    startEdit(node);
}

void CustomCategoryEditor::AddCategory()
{
    QTreeWidgetItem* parent = TreeView1->currentItem();
    // A missing selection gives an empty key and so level 0, which the next test turns away.
    const int level = KeyLevel(keyOf(parent));
    if (!parent || level < 1 || level > 2)
        return; // no fourth level
    // Only the nodes above the new one turn blue: one for a new second level, two for a new third
    // level.
    setBlue(parent, true);
    if (level == 2)
        setBlue(parent->parent(), true);
    QTreeWidgetItem* node = addNode(parent, NodeKey(level + 1, true, freshId()), kNewName);
    parent->setExpanded(true);
    m_changed = true;
    startEdit(node);
}

void CustomCategoryEditor::Rename()
{
    // A top-level custom category can be renamed too: its menu item offers it.
    QTreeWidgetItem* node = TreeView1->currentItem();
    if (node && KeyIsCustom(keyOf(node)))
        startEdit(node);
}

// Returns true only when the name was taken. "old cars" is stored as "*Old Cars"; a text that is
// too long brings a message, and one that is too short is dropped silently. The server check is
// repeated here, so it holds for every caller.
bool CustomCategoryEditor::applyLabel(QTreeWidgetItem* node, const QString& typed)
{
    if (!node || !KeyIsCustom(keyOf(node)))
        return false;
    const Label label = CategoryLabel(typed);
    if (label.verdict == LabelVerdict::TooLong)
        Questions::MsgBox(QString::fromLatin1(kTooLongMessage), Questions::Buttons::Ok, QString(),
                          Questions::Icon::None, this);
    if (label.verdict != LabelVerdict::Accepted)
        return false;
    node->setText(0, label.name);
    // Set for each accepted name, even one equal to the old.
    m_changed = true;
    return true;
}

void CustomCategoryEditor::Delete()
{
    QTreeWidgetItem* node = TreeView1->currentItem();
    if (!node || !KeyIsCustom(keyOf(node)))
        return;
    if (Questions::MsgBox(QStringLiteral("Delete category: ") + node->text(0),
                          Questions::Buttons::YesNo, QStringLiteral("Confirm Deletion"),
                          Questions::Icon::Question, this) != Questions::Yes)
        return;
    // The identifiers are gathered while the nodes still exist. A save needs them to drop entries
    // that lie below a deleted category but were never shown in the tree.
    QList<QTreeWidgetItem*> gone;
    collect(node, gone);
    for (const QTreeWidgetItem* item : gone)
        if (KeyIsCustom(keyOf(item)))
            m_deleted.insert(KeyId(keyOf(item)).value_or(0));
    QTreeWidgetItem* parent = node->parent();
    if (parent) {
        // The node is still among its parent's children at this point, so it is excluded from the
        // count; otherwise its own key would keep the parent blue.
        UpdateParentColour(node, true);
        // Deleting an item also deletes its children and takes it out of the tree.
        delete node;
        // The grandparent comes second because its colour depends on the one the parent has just
        // been given. With three levels there is nothing further up to update.
        if (parent->parent())
            UpdateParentColour(parent, false);
    } else {
        delete node;
    }
    m_changed = true;
}

// Must run before the custom table changes in any other way, because the shown indexes and the
// nodes' places refer to the table as it was at filling.
void CustomCategoryEditor::SaveCategoryTree()
{
    QList<QTreeWidgetItem*> nodes;
    for (int i = 0; i < TreeView1->topLevelItemCount(); ++i)
        collect(TreeView1->topLevelItem(i), nodes);
    // The walk gives tree order; sorting by creation number puts the nodes from the filling first
    // and those added later behind them, wherever they hang.
    std::stable_sort(nodes.begin(), nodes.end(), [](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        return a->data(0, kSequenceRole).toInt() < b->data(0, kSequenceRole).toInt();
    });
    QList<CategoryEntry> table;
    QSet<int> written; // a category shown under two parents is written once
    for (const QTreeWidgetItem* node : nodes) {
        const QString key = keyOf(node);
        if (!KeyIsCustom(key))
            continue;
        const int source = node->data(0, kSourceRole).toInt();
        // Of two nodes for the same entry, the one created first supplies the name and parent. New
        // nodes have no table index and are never skipped here.
        if (source >= 0 && written.contains(source))
            continue;
        written.insert(source);
        // The parent is read from the tree, not from the old entry; a top-level node gets 0.
        const int32_t parentId = node->parent() ? KeyId(keyOf(node->parent())).value_or(0) : 0;
        table.append(CategoryEntry{KeyId(key).value_or(0), node->text(0), parentId});
    }
    // Reads the old table through its indexes, so it has to come before the assignment below.
    table += KeptUnshown(CustomCategories(), m_shown, m_deleted);
    // Every scan of the table stops at a nameless entry, so the new table needs one at its end
    // too.
    table.append(CategoryEntry{});
    CustomCategories() = table;
    SaveCustomCategories();
    // Saving refills only the pickers; the grids mark their category cells through this separate
    // hook.
    if (const auto& refresh = customCategoryHooks().RefreshCategoryColumns)
        refresh();
}

void CustomCategoryEditor::Save()
{
    // Without an edit neither the table nor the file is touched.
    if (m_changed)
        SaveCategoryTree();
    close();
}

// A category shown under two parents has the same key twice; the first node from the top is
// returned.
QTreeWidgetItem* CustomCategoryEditor::nodeOf(const QString& key) const
{
    QList<QTreeWidgetItem*> nodes;
    for (int i = 0; i < TreeView1->topLevelItemCount(); ++i)
        collect(TreeView1->topLevelItem(i), nodes);
    for (QTreeWidgetItem* node : nodes)
        if (keyOf(node) == key)
            return node;
    return nullptr;
}

bool CustomCategoryEditor::eventFilter(QObject* watched, QEvent* event)
{
    // The right button opens the Options menu for the selected node; it selects nothing.
    // Only compared: while the dialog is torn down the tree may already be gone.
    if ((event->type() == QEvent::MouseButtonPress ||
         event->type() == QEvent::MouseButtonDblClick) &&
        watched == m_treeViewport) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            // Brought up to date just before the menu opens, since moving the selection with the
            // keyboard does not refresh it.
            UpdateCategoryMenu();
            menuPopUp->popup(mouse->globalPosition().toPoint());
            // Stops the press here, so the tree does not move its selection to the node under the
            // pointer.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Puts the editor behind a service hook, so the code that opens it does not depend on this class.
// The owner is looked up at each call, not at installation, when the windows may not exist yet.
void InstallCustomCategoryEditor()
{
    ownAdsServices().ShowCustomCategoryEditor = [] {
        QWidget* owner = nullptr;
        if (const auto& frame = shellServices().FrameWindow)
            owner = frame();
        // The main form's window steps in when no frame service is set or it returns no window.
        if (!owner)
            if (MainForm* form = FindMainForm())
                owner = form->window();
        CustomCategoryEditor::ShowEditor(owner);
    };
}

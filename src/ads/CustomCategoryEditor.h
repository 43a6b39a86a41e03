#pragma once

// The custom category editor: the marketplace's categories and the user's custom ones in
// one three-level tree. Server categories are shown for orientation and as parents and
// cannot be changed; custom ones are added, renamed and deleted here. "Save" rebuilds the
// custom categories from the tree (keeping those it could not show), writes their file,
// refills the category pickers and re-marks the grids. Shown without blocking; one at a time.

#include <cstdint>
#include <QDialog>
#include <QSet>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class CustomCategoryEditor : public QDialog
{
public:
    explicit CustomCategoryEditor(QWidget* owner = nullptr);

    // Shows the editor owned by `owner`, or brings the open one forward without reloading.
    static CustomCategoryEditor* ShowEditor(QWidget* owner);
    // The open editor, if any.
    static CustomCategoryEditor* openEditor();

    QLabel* Label1 = nullptr;
    QTreeWidget* TreeView1 = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdCancel = nullptr;
    QMenuBar* menuBar = nullptr;
    QMenu* menuPopUp = nullptr;
    QAction* menuAddRootCategory = nullptr;
    QAction* menuAddCategory = nullptr;
    QAction* menuRename = nullptr;
    QAction* menuDelete = nullptr;

    // The tree filled afresh from the server's and the custom categories.
    void FillCategoryTree();
    // The Options menu set up for the selected node.
    void UpdateCategoryMenu();
    // The menu's commands on the selected node.
    void AddRootCategory();
    void AddCategory();
    void Rename();
    void Delete();
    // "Save": writes the tree's custom categories when anything changed, then closes.
    void Save();

    bool changed() const { return m_changed; }
    // The node of a key, or nullptr.
    QTreeWidgetItem* nodeOf(const QString& key) const;
    // A typed label for a node, as ending its label edit does; false when refused.
    bool applyLabel(QTreeWidgetItem* node, const QString& typed);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTreeWidgetItem* addNode(QTreeWidgetItem* parent, const QString& key, const QString& text,
                             int sourceIndex = -1);
    void addChildren(QTreeWidgetItem* parent, int32_t parentId, int level);
    int32_t freshId() const;
    void startEdit(QTreeWidgetItem* node);
    void SaveCategoryTree();

    const QObject* m_treeViewport = nullptr;
    bool m_changed = false;
    int m_sequence = 0;
    QSet<int> m_shown;       // indexes of the custom table the tree shows
    QSet<int32_t> m_deleted; // identifiers of the custom categories deleted here
};

// Puts the editor behind Tools>"Custom Categories" and the wizard's "+".
void InstallCustomCategoryEditor();

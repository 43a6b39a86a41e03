/*
 * Carries out the Search tab's commands by moving data between the criteria controls, the results
 * grid, the stored location and the request queue. Searching, downloading and chatting first pass
 * ConfirmOnline and do nothing when the user declines. The pickers depend on each other: a
 * category fills the categories below it and a country fills the states, so the Choose functions
 * must be called from the top down. Saved searches and seller lookups fill the same controls and
 * then go through btnSearch_Click.
 */
#include "search/SearchCommands.h"

#include "foundation/Reg.h"
#include "foundation/ShowStatus.h"
#include "foundation/TextUtils.h"
#include "mainwindow/FlexGrid.h"
#include "mainwindow/GridConventions.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/Pickers.h"
#include "mainwindow/ResultRows.h"
#include "platform/Questions.h"
#include "search/AdFolders.h"
#include "search/CriteriaChecks.h"
#include "search/SavedSearches.h"
#include "server/OnlineMode.h"
#include "server/RequestQueue.h"
#include "server/ServerGlobals.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>

namespace SearchCommands {

namespace {

const QString kAll = QStringLiteral("ALL");

} // namespace

// True means the program was online already, or the user agreed and ToggleOnline was called. The
// toggle is reached only while offline, so it cannot switch a working connection off.
bool ConfirmOnline(QWidget* owner)
{
    if (serverGlobals().WorkingOnline)
        return true;
    if (Questions::MsgBox(QStringLiteral("This operation requires you to be online. Proceed?"),
                          Questions::Buttons::OkCancel, QString(), Questions::Icon::None,
                          owner) != Questions::Ok)
        return false;
    ToggleOnline();
    return true;
}

SearchCriteria CriteriaFromControls(const MainForm& f, bool forSaving)
{
    // Quotes are removed only for saving, since the saved file holds its items as quoted texts; a
    // search sent at once keeps them.
    auto text = [forSaving](const QString& value) {
        return forSaving ? CriteriaChecks::StripQuotes(value) : value;
    };
    SearchCriteria c;
    c.SellerType =
        CriteriaChecks::SellerTypeOf(f.optCommercial->isChecked(), f.optBoth->isChecked());
    c.Keywords = text(f.txtKeywords->text());
    c.UserName = text(f.txtUserName->text());
    c.Category1 = text(f.cboCategory1->currentText());
    c.Category2 = text(f.cboCategory2->currentText());
    c.Category3 = text(f.cboCategory3->currentText());
    c.MinPrice = text(f.txtMinPrice->text());
    c.MaxPrice = text(f.txtMaxPrice->text());
    c.Country = text(f.cboCountry->currentText());
    c.State = text(f.cboState->currentText());
    // A search sent now needs the city in capitals. A saved one keeps the typed form, and
    // BuildAutoSearchList capitalises it for an automated run.
    c.City = forSaving ? text(f.txtCity->text()) : f.txtCity->text().toUpper();
    c.SearchDate = QDateTime::currentDateTime();
    c.Automated = 0;
    return c;
}

bool ChoosePickerText(QComboBox& picker, const QString& text)
{
    // The exact spelling is tried first, so that with both "Art" and "ART" in the list the right
    // one is chosen. Only then is case ignored, still comparing the whole text.
    int index = picker.findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        index = picker.findText(text, Qt::MatchFixedString);
    // An unknown text leaves the picker's choice unchanged.
    if (index < 0)
        return false;
    picker.setCurrentIndex(index);
    return true;
}

bool ChooseCategory1(MainForm& f, const QString& text)
{
    if (!ChoosePickerText(*f.cboCategory1, text))
        return false;
    // This refill replaces what the lower pickers held, so Category2 and Category3 have to be
    // chosen after this call.
    Pickers::FillSubCategoryCombo(*f.cboCategory2, *f.cboCategory1, *f.cboCategory3, kAll);
    return true;
}

bool ChooseCategory2(MainForm& f, const QString& text)
{
    if (!ChoosePickerText(*f.cboCategory2, text))
        return false;
    Pickers::FillSubCategoryCombo(*f.cboCategory3, *f.cboCategory2, *f.cboCategory3, kAll);
    return true;
}

bool ChooseCountry(MainForm& f, const QString& text)
{
    if (!ChoosePickerText(*f.cboCountry, text))
        return false;
    // The states belong to the country just chosen, so a state can be picked only after this.
    Pickers::FillStateCombo(*f.cboState, *f.cboCountry, kAll);
    return true;
}

void btnSearch_Click(MainForm& f)
{
    if (!ConfirmOnline(&f))
        return;
    serverGlobals().HttpCancelled = true;
    // The criteria are read first, then the old hits go. The grid and the contacts are emptied
    // together, so no contact of an earlier search stays behind for a new row, and both are empty
    // before the request is queued.
    const SearchCriteria criteria = CriteriaFromControls(f, false);
    SaveSearchLocation(f);
    GridConventions::ClearGrid(*f.listResults);
    ResultRows::ClearResultContacts();
    RequestQueue::QueueSearch(criteria);
}

void btnClearCriteria_Click(MainForm& f)
{
    f.txtKeywords->clear();
    f.txtMinPrice->clear();
    f.txtMaxPrice->clear();
    f.txtUserName->clear();
    f.optBoth->setChecked(true);
    // Choosing the first category also resets the two below it. City, state and country are not
    // cleared here, so the search location survives.
    if (f.cboCategory1->count() > 0)
        ChooseCategory1(f, f.cboCategory1->itemText(0));
}

void btnSaveSearch_Click(MainForm& f)
{
    SavedSearches::AddSavedSearchRow(CriteriaFromControls(f, true), *f.listsrchhist);
}

void SaveSearchLocation(const MainForm& f)
{
    Reg::SaveSearchLocation(
        {f.txtCity->text(), f.cboCountry->currentText(), f.cboState->currentText()});
}

void LoadSearchLocation(MainForm& f)
{
    const Reg::SearchLocation location = Reg::ReadSearchLocation();
    f.txtCity->setText(location.city);
    // With an unknown country the state list was not refilled, so the stored state is not looked
    // up in it.
    if (!ChooseCountry(f, location.country))
        return;
    ChoosePickerText(*f.cboState, location.state);
}

ResultRow GetResultRow(const MainForm& f)
{
    ResultRow row = ResultRows::RowOfGrid(*f.listResults, f.listResults->Row());
    // The grid's titles carry blanks around the text that must not travel with the download.
    row.Title = row.Title.trimmed();
    return row;
}

void DownloadCurrentHit(MainForm& f, bool view)
{
    if (!ConfirmOnline(&f))
        return;
    // The override cursor is a stack, so this needs its restore at the end; no path between the
    // two may return early.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FlexGrid& grid = *f.listResults;
    // Disabled, the grid gives its focus away; a keyboard user gets it back afterwards.
    const bool focused = grid.hasFocus();
    grid.setEnabled(false);
    if (grid.RowSel() > 0) {
        const auto contact = ResultRows::ContactOfRow(grid, grid.Row());
        // The folder is checked before the row is marked, so a listing that cannot be fetched
        // never shows the download mark.
        if (contact && AdFolders::DownloadFolder(contact->UserName, contact->Title)) {
            const ResultRow row = GetResultRow(f);
            // The mark goes into the current cell, hence the move to column 0; the whole row is
            // selected again afterwards.
            grid.setCol(0);
            grid.setCellPicture(imgDownloadMark());
            GridConventions::SelectGridRow(grid);
            transferServices().DownloadListing(*contact, view, row, -1);
        } else if (contact) {
            // An empty reason means the names themselves cannot form a folder; otherwise the
            // reason is added to the message.
            const QString outside = GuardedPath::outsideReason(GuardedPath::Root::Download,
                                                               {contact->UserName, contact->Title});
            ShowStatus(outside.isEmpty()
                           ? QStringLiteral("This listing's title or seller cannot name a "
                                            "folder; it cannot be downloaded.")
                           : QStringLiteral("This listing cannot be downloaded: ") + outside +
                                 QLatin1Char('.'));
        }
    }
    grid.setEnabled(true);
    if (focused)
        grid.setFocus();
    QApplication::restoreOverrideCursor();
}

void ChatWithCurrentSeller(MainForm& f)
{
    if (!ConfirmOnline(&f))
        return;
    FlexGrid& grid = *f.listResults;
    if (grid.RowSel() < 1)
        return;
    if (const auto contact = ResultRows::ContactOfRow(grid, grid.Row()))
        transferServices().RequestChat(*contact);
}

void SearchForUser(MainForm& f, const QString& userName)
{
    btnClearCriteria_Click(f);
    f.txtCity->clear();
    // The picker goes to its last entry and the states are refilled to match. btnSearch_Click
    // stores the location, so once that search goes ahead, the emptied city and this country are
    // also what LoadSearchLocation brings back.
    if (f.cboCountry->count() > 0) {
        f.cboCountry->setCurrentIndex(f.cboCountry->count() - 1);
        Pickers::FillStateCombo(*f.cboState, *f.cboCountry, kAll);
    }
    f.txtUserName->setText(userName);
    f.ShowTab(0);
    btnSearch_Click(f);
}

const QIcon& imgDownloadMark()
{
    // Drawn once, on the first call, and kept. A QPixmap needs the running application, so the
    // icon cannot be a constant built at program start.
    static const QIcon mark = [] {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(30, 90, 200), 2));
        // A shaft down the middle, two strokes rising from its tip at (8, 12) to form the arrow
        // head, and a base line at height 14 of the 16 pixels.
        painter.drawLine(QPointF(8, 2), QPointF(8, 12));
        painter.drawLine(QPointF(8, 12), QPointF(4, 8));
        painter.drawLine(QPointF(8, 12), QPointF(12, 8));
        painter.drawLine(QPointF(3, 14), QPointF(13, 14));
        return QIcon(pixmap);
    }();
    return mark;
}

} // namespace SearchCommands

#pragma once

// The Search tab's criteria and the commands on the search results: building a
// SearchCriteria from the controls, the Search, Clear and Save Search commands, the search
// location kept from run to run, and downloading, chatting with and searching for the
// seller of one hit.

#include "mainwindow/TransferServices.h"
#include "server/SearchCriteria.h"

#include <QString>

class MainForm;
class QComboBox;
class QWidget;

namespace SearchCommands {

// True when the program works online, or the user agreed to go online (then going online
// was tried, whatever came of it).
bool ConfirmOnline(QWidget* owner);

// The criteria as the controls hold them. For saving, every text loses its double quotes
// and the city keeps its case; for searching the city is upper-cased.
SearchCriteria CriteriaFromControls(const MainForm& form, bool forSaving);

// Chooses the entry of the picker whose text is `text`; false when the list has none.
bool ChoosePickerText(QComboBox& picker, const QString& text);
// Choosing in a picker as the user does: the pickers below are filled again.
bool ChooseCategory1(MainForm& form, const QString& text);
bool ChooseCategory2(MainForm& form, const QString& text);
bool ChooseCountry(MainForm& form, const QString& text);

void btnSearch_Click(MainForm& form);
void btnClearCriteria_Click(MainForm& form);
void btnSaveSearch_Click(MainForm& form);

void SaveSearchLocation(const MainForm& form);
void LoadSearchLocation(MainForm& form);

// The 13 cells of the current row of listResults, the title trimmed.
ResultRow GetResultRow(const MainForm& form);
// "&Download" (view false) and "Download and &View" (view true) on the current hit.
void DownloadCurrentHit(MainForm& form, bool view);
// "Chat with user" on the current hit.
void ChatWithCurrentSeller(MainForm& form);
// All listings of one seller: the criteria cleared down to the seller's name, then Search.
void SearchForUser(MainForm& form, const QString& userName);

// The picture put into the title cell of a hit whose download was started.
const QIcon& imgDownloadMark();

} // namespace SearchCommands

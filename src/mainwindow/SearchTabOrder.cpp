/*
 * Chains the Search tab's controls into one Tab order by linking each to its predecessor. The list
 * order is the Tab order, so a new control belongs at its place in the list.
 */
#include "mainwindow/SearchTabOrder.h"

#include "mainwindow/FlexGrid.h"
#include "mainwindow/MainForm.h"

#include <algorithm>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

void SetSearchTabOrder(MainForm& form)
{
    MainForm& f = form;
    QList<QWidget*> order{f.cboCategory1, f.cboCategory2, f.cboCategory3, f.txtKeywords,
                          f.txtUserName,  f.txtMaxPrice,  f.txtMinPrice,  f.cboCountry,
                          f.cboState,     f.txtCity};
    // The seller-type options from top to bottom, as they stand in their frame.
    QList<QWidget*> options{f.optPrivate, f.optCommercial, f.optBoth};
    // Sorting by the top edge makes the order follow the layout; options at equal height keep the
    // order listed above. The positions must be set before this runs.
    std::stable_sort(options.begin(), options.end(), [](const QWidget* a, const QWidget* b) {
        return a->geometry().top() < b->geometry().top();
    });
    order += options;
    order += QList<QWidget*>{f.btnSearch,        f.btnSaveSearch, f.btnSaveAd,
                             f.btnClearCriteria, f.listResults,   f.listDownloaded};
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
}

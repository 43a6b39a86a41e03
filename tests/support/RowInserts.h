#pragma once

// The row inserts a model announces while this lives: one entry per insert, its row count.
// A load that adds its rows at once shows as one entry of all of them.

#include <QAbstractItemModel>
#include <QList>
#include <QObject>

class RowInserts
{
public:
    explicit RowInserts(QAbstractItemModel* model)
    {
        m_connection = QObject::connect(
            model, &QAbstractItemModel::rowsInserted,
            [this](const QModelIndex&, int first, int last) { m_counts.append(last - first + 1); });
    }
    ~RowInserts() { QObject::disconnect(m_connection); }
    RowInserts(const RowInserts&) = delete;
    RowInserts& operator=(const RowInserts&) = delete;

    // The row count of each insert, in order.
    const QList<int>& counts() const { return m_counts; }

private:
    QMetaObject::Connection m_connection;
    QList<int> m_counts;
};

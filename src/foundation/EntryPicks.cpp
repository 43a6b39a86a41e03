#include "foundation/EntryPicks.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>

namespace {

// Watches one list: its open list closing right before an entry is chosen is a pick; a key or
// the wheel on the closed list is a step.
class PickWatcher : public QObject
{
public:
    PickWatcher(QComboBox* combo, std::function<void()> picked)
        : QObject(combo), m_combo(combo), m_list(combo->view()->window()),
          m_picked(std::move(picked))
    {
        combo->installEventFilter(this);
        m_list->installEventFilter(this);
        connect(combo, &QComboBox::activated, this, [this] {
            if (m_listClosed) {
                m_listClosed = false;
                m_picked();
            }
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_list && event->type() == QEvent::Hide) {
            // The open list closes before the entry clicked or confirmed in it is chosen.
            m_listClosed = true;
        } else if (watched == m_combo && event->type() == QEvent::Wheel) {
            m_listClosed = false;
        } else if (watched == m_combo && event->type() == QEvent::KeyPress) {
            m_listClosed = false;
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
            if (plain && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                m_combo->currentIndex() >= 0) {
                m_listClosed = true;
                emit m_combo->activated(m_combo->currentIndex());
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QComboBox* m_combo;
    QObject* m_list;
    std::function<void()> m_picked;
    bool m_listClosed = false;
};

} // namespace

void OnEntryPicked(QComboBox* combo, std::function<void()> picked)
{
    new PickWatcher(combo, std::move(picked));
}

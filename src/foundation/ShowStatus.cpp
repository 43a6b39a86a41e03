#include "foundation/ShowStatus.h"

#include "platform/Wait.h"

#include <QHash>
#include <QTime>

namespace {

struct StatusState
{
    StatusPanelWriter writer;
    QHash<int, QString> texts;
};

StatusState& state()
{
    static StatusState s;
    return s;
}

int panelNumber(int panel)
{
    return panel == 0 ? 1 : panel;
}

void writePanel(int panel, const QString& text)
{
    state().texts.insert(panel, text);
    if (state().writer)
        state().writer(panel, text);
}

} // namespace

int FollowUpDelayMs(int msecsSinceMidnight)
{
    const int whole = msecsSinceMidnight / 1000;
    const int fraction = msecsSinceMidnight % 1000;
    int rounded = whole;
    if (fraction > 500 || (fraction == 500 && whole % 2 != 0))
        rounded = whole + 1;
    const int deadlineMs = (rounded + 1) * 1000;
    // The wait lasts until the clock is strictly past the deadline. The deadline wraps to the
    // new day's first second near midnight, but the wait is measured on a monotonic clock for
    // the same length, so it neither ends at once nor hangs across midnight.
    return deadlineMs - msecsSinceMidnight + 1;
}

void ShowStatus(const QString& text, int panel, const QString& followUp, bool setFirst)
{
    panel = panelNumber(panel);
    if (setFirst)
        writePanel(panel, text == QLatin1String("1") ? QStringLiteral("*1*") : text);
    if (followUp.isEmpty())
        return;
    Wait::pumpFor(FollowUpDelayMs(QTime::currentTime().msecsSinceStartOfDay()));
    writePanel(panel, followUp);
}

void SetStatusPanelWriter(StatusPanelWriter writer)
{
    state().writer = std::move(writer);
}

QString StatusPanelText(int panel)
{
    return state().texts.value(panelNumber(panel));
}

void ClearStatusPanelTexts()
{
    state().texts.clear();
}

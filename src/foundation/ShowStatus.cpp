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

void writePanel(int panel, const QString& text)
{
    state().texts.insert(panel, text);
    if (state().writer)
        state().writer(panel, text);
}

} // namespace

void ShowStatus(const QString& text, int panel, const QString& followUp, bool setFirst)
{
    if (panel == 0)
        panel = 1;
    const QString shown = text == QLatin1String("1") ? QStringLiteral("*1*") : text;
    if (setFirst)
        writePanel(panel, shown);
    if (followUp.isEmpty())
        return;
    // The first text stays until the clock has passed the next whole second plus one.
    const QTime now = QTime::currentTime();
    const int msToNextSecond = 1000 - now.msec();
    const int wait = (now.msec() >= 500 ? msToNextSecond + 1000 : msToNextSecond) + 1;
    Wait::pumpFor(wait);
    writePanel(panel, followUp);
}

void SetStatusPanelWriter(StatusPanelWriter writer)
{
    state().writer = std::move(writer);
}

QString StatusPanelText(int panel)
{
    return state().texts.value(panel == 0 ? 1 : panel);
}

void ClearStatusPanelTexts()
{
    state().texts.clear();
}

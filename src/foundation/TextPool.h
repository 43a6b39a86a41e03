#pragma once

// Equal texts shared while a data file loads: each text read is looked up among those read
// before and, when an equal one is there, that one is kept instead, so that the categories,
// places and seller types that repeat over thousands of records (and the grid cells made of
// them) hold one copy between them. The pool itself lives only as long as the load.

#include <QSet>
#include <QString>

class TextPool
{
public:
    QString shared(const QString& text)
    {
        const auto found = m_texts.constFind(text);
        if (found != m_texts.cend())
            return *found;
        m_texts.insert(text);
        return text;
    }

private:
    QSet<QString> m_texts;
};

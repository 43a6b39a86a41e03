#include "foundation/AccessibleNames.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>

namespace AccessibleNames {

QString WithoutAccessKeys(const QString& text)
{
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('&')) {
            plain += c;
        } else if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&')) {
            plain += c; // "&&" shows one "&"
            ++i;
        }
    }
    return plain;
}

void LinkLabel(QLabel* label, QWidget* control)
{
    if (!label || !control)
        return;
    label->setBuddy(control);
    if (qobject_cast<QAbstractItemView*>(control))
        SetName(control, label->text());
}

void LinkFormLabels(QFormLayout* form)
{
    if (!form)
        return;
    for (int row = 0; row < form->rowCount(); ++row) {
        QLayoutItem* label = form->itemAt(row, QFormLayout::LabelRole);
        QLayoutItem* field = form->itemAt(row, QFormLayout::FieldRole);
        if (label && field)
            LinkLabel(qobject_cast<QLabel*>(label->widget()), field->widget());
    }
}

QLabel* AddHiddenLabel(QComboBox* picker, const QString& text)
{
    // A sibling of the picker: the bridge looks for the labels of a control among its
    // siblings.
    auto* label = new QLabel(text, picker->parentWidget());
    label->setObjectName(picker->objectName() + QStringLiteral("Label"));
    label->setTextFormat(Qt::PlainText);
    label->hide();
    LinkLabel(label, picker);
    return label;
}

void SetName(QWidget* control, const QString& text)
{
    if (control)
        control->setAccessibleName(WithoutAccessKeys(text).trimmed());
}

} // namespace AccessibleNames

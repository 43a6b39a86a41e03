/*
 * Gives controls the names, label links and press action that a screen reader gets through Qt's
 * accessibility layer. Texts go through Spoken before they become a name, so captions written for
 * the screen can be passed in as they are. ActAsButton hangs a PressAction on a control and
 * installs one shared factory; the factory later recognises the control by that child and answers
 * with a PressableControl, which hands the press back to the PressAction.
 */
#include "foundation/AccessibleNames.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QTimer>

namespace AccessibleNames {

namespace {

bool hasLineBreak(const QString& text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

// What a control that acts as a button runs when pressed; a child of the control, found by
// its name. It also tells a screen reader when the control's name (its tool tip) changes.
class PressAction : public QObject
{
public:
    static constexpr const char* kName = "accessiblePressAction";

    PressAction(QWidget& control, std::function<void()> press)
        : QObject(&control), press_(std::move(press))
    {
        setObjectName(QLatin1String(kName));
        control.installEventFilter(this);
    }

    // The class has no Q_OBJECT macro, so the child is found by name and checked with
    // dynamic_cast. Only direct children count; otherwise a container would pass for a button
    // because of a control inside it.
    static PressAction* of(QObject* control)
    {
        return control ? dynamic_cast<PressAction*>(control->findChild<QObject*>(
                             QLatin1String(kName), Qt::FindDirectChildrenOnly))
                       : nullptr;
    }

    // Queued, as a button's own press is: what it starts may ask a question and wait for the
    // answer, while the screen reader waits for the press to be done.
    void press()
    {
        // With this object as the timer's context, a press still queued when the control or its
        // action is deleted does not run.
        if (press_)
            QTimer::singleShot(0, this, press_);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ToolTipChange && watched == parent()) {
            QAccessibleEvent changed(watched, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&changed);
        }
        // The event is only observed; the control still has to get it.
        return false;
    }

private:
    std::function<void()> press_;
};

class PressableControl : public QAccessibleWidget
{
public:
    explicit PressableControl(QWidget* control) : QAccessibleWidget(control, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override
    {
        // A name set on the control itself wins over its tool tip.
        if (t != QAccessible::Name || !widget()->accessibleName().isEmpty())
            return QAccessibleWidget::text(t);
        return Spoken(widget()->toolTip());
    }

    QStringList actionNames() const override
    {
        return QAccessibleWidget::actionNames() << pressAction();
    }

    void doAction(const QString& actionName) override
    {
        if (actionName != pressAction()) {
            QAccessibleWidget::doAction(actionName);
        } else if (PressAction* action = PressAction::of(object())) {
            action->press();
        }
    }
};

QAccessibleInterface* pressableFactory(const QString&, QObject* object)
{
    auto* control = qobject_cast<QWidget*>(object);
    // Null lets Qt go on to its other factories, so ordinary widgets keep their usual interface.
    return control && PressAction::of(control) ? new PressableControl(control) : nullptr;
}

} // namespace

QString WithoutAccessKeys(const QString& text)
{
    QString plain;
    plain.reserve(text.size());
    // "A&&&B" gives "A&B": the first two marks become one "&" and the third is dropped, as is a
    // lone mark at the end of the text.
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

QString Spoken(const QString& text)
{
    // Blanks around a break go with it and a run of breaks counts as one, so an empty line between
    // two words still leaves a single blank.
    static const QRegularExpression lineBreaks(QStringLiteral("\\s*[\\r\\n]+\\s*"));
    return WithoutAccessKeys(text).replace(lineBreaks, QStringLiteral(" ")).trimmed();
}

void LinkLabel(QLabel* label, QWidget* control)
{
    if (!label || !control)
        return;
    label->setBuddy(control);
    if (hasLineBreak(label->text())) {
        SetName(label, label->text());
        SetName(control, label->text());
    } else if (qobject_cast<QAbstractItemView*>(control)) {
        SetName(control, label->text());
    }
}

void LinkFormLabels(QFormLayout* form)
{
    if (!form)
        return;
    for (int row = 0; row < form->rowCount(); ++row) {
        QLayoutItem* label = form->itemAt(row, QFormLayout::LabelRole);
        QLayoutItem* field = form->itemAt(row, QFormLayout::FieldRole);
        // A label cell that holds no QLabel, or a field that is a layout, arrives as null, which
        // LinkLabel ignores.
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
        control->setAccessibleName(Spoken(text));
}

void NameFramesByTitle(QWidget* window)
{
    if (!window)
        return;
    for (QGroupBox* frame : window->findChildren<QGroupBox*>()) {
        // An untitled frame keeps the name it has instead of getting an empty one.
        if (!frame->title().isEmpty())
            SetName(frame, frame->title());
    }
}

void ActAsButton(QWidget* control, std::function<void()> press)
{
    if (!control)
        return;
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(pressableFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    // The old action goes first: with two children of the same name PressAction::of could find the
    // replaced one, and both would report a changed tool tip.
    delete PressAction::of(control);
    new PressAction(*control, std::move(press));
}

} // namespace AccessibleNames

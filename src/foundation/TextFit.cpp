#include "foundation/TextFit.h"

#include <algorithm>
#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>

namespace TextFit {

namespace {

// Frames drawn around hand-placed controls keep at least this much room inside their border.
constexpr int kFrameMargin = 4;

QSize textSize(const QWidget& control, const QString& text)
{
    return QFontMetrics(control.font()).size(Qt::TextShowMnemonic, text);
}

// A push button's room as the style builds its size from the contents, without the minimum
// width some styles give every button with a caption (a short caption fits a narrower one).
QSize pushButtonRoom(const QPushButton& button)
{
    QSize contents = textSize(button, button.text());
    if (!button.icon().isNull()) {
        contents.rwidth() += button.iconSize().width() + 4;
        contents.setHeight(std::max(contents.height(), button.iconSize().height()));
    }
    const QStyle* style = button.style();
    QStyleOptionButton option;
    option.initFrom(&button);
    const int margin = style->pixelMetric(QStyle::PM_ButtonMargin, &option, &button);
    const int frame = 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &button);
    int indicator = 0;
    if (button.autoDefault() || button.isDefault())
        indicator = 2 * style->pixelMetric(QStyle::PM_ButtonDefaultIndicator, &option, &button);
    return contents + QSize(margin + frame + indicator, margin + frame + indicator);
}

QSize labelRoom(const QLabel& label)
{
    if (label.text().isEmpty())
        return QSize();
    if (label.wordWrap())
        return QSize(std::min(label.width(), label.sizeHint().width()),
                     label.heightForWidth(label.width()));
    return label.sizeHint();
}

bool isPlacedContainer(const QWidget& widget)
{
    if (widget.layout())
        return false;
    const bool frame = qobject_cast<const QGroupBox*>(&widget) != nullptr ||
                       widget.metaObject() == &QWidget::staticMetaObject;
    if (!frame)
        return false;
    for (const QObject* child : widget.children())
        if (child->isWidgetType() && !static_cast<const QWidget*>(child)->isWindow())
            return true;
    return false;
}

bool rowsOverlap(const QRect& a, const QRect& b)
{
    return a.top() <= b.bottom() && b.top() <= a.bottom();
}

bool columnsOverlap(const QRect& a, const QRect& b)
{
    return a.left() <= b.right() && b.left() <= a.right();
}

// Moves the siblings that stand after `grown` in its row right, and those under it in its
// column down, by the growth of its old rectangle `before`.
void pushSiblings(const QList<QWidget*>& siblings, const QWidget* grown, const QRect& before,
                  const QSize& growth)
{
    for (QWidget* sibling : siblings) {
        if (sibling == grown)
            continue;
        const QRect place = sibling->geometry();
        QPoint shift;
        if (growth.width() > 0 && place.left() > before.right() - 1 && rowsOverlap(place, before))
            shift.rx() = growth.width();
        if (growth.height() > 0 && place.top() > before.bottom() - 1 &&
            columnsOverlap(place, before))
            shift.ry() = growth.height();
        if (!shift.isNull())
            sibling->move(place.topLeft() + shift);
    }
}

QRect contentsBounds(const QList<QWidget*>& children)
{
    QRect bounds;
    for (const QWidget* child : children)
        bounds = bounds.united(child->geometry());
    return bounds;
}

// A box scrolls to keep its cursor in view: with the cursor at the start, a text longer than
// the box shows its beginning. A text that fits keeps its cursor where it was.
void showStart(QLineEdit& box)
{
    const int textWidth = QFontMetrics(box.font()).horizontalAdvance(box.displayText());
    if (!box.hasFocus() && textWidth > box.contentsRect().width() - 2 * kFrameMargin)
        box.setCursorPosition(0);
}

// Measures again when the box gets its final width (a text set before its window was laid
// out was measured at a width the box never keeps).
class StartKeeper : public QObject
{
public:
    explicit StartKeeper(QLineEdit& box) : QObject(&box), m_box(box)
    {
        box.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_box && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
            showStart(m_box);
        return false;
    }

private:
    QLineEdit& m_box;
};

} // namespace

QSize TextRoom(const QWidget& control)
{
    if (const auto* label = qobject_cast<const QLabel*>(&control))
        return labelRoom(*label);
    if (const auto* button = qobject_cast<const QPushButton*>(&control))
        return button->text().isEmpty() ? QSize() : pushButtonRoom(*button);
    if (qobject_cast<const QCheckBox*>(&control) || qobject_cast<const QRadioButton*>(&control) ||
        qobject_cast<const QToolButton*>(&control)) {
        const auto* button = static_cast<const QAbstractButton*>(&control);
        return button->text().isEmpty() ? QSize() : button->sizeHint();
    }
    if (const auto* frame = qobject_cast<const QGroupBox*>(&control)) {
        if (frame->title().isEmpty())
            return QSize();
        const QSize title = frame->minimumSizeHint();
        return frame->layout() ? title
                               : QSize(title.width(), textSize(*frame, frame->title()).height());
    }
    return QSize();
}

int TextHeight(const QWidget& control)
{
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(&control)) {
        if (label->wordWrap())
            return label->text().isEmpty() ? 0 : label->heightForWidth(label->width());
        text = label->text();
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(&control)) {
        text = button->text();
    } else if (const auto* frame = qobject_cast<const QGroupBox*>(&control)) {
        text = frame->title();
    }
    return text.isEmpty() ? 0 : textSize(control, text).height();
}

QSize GrowToText(QWidget& control)
{
    const QSize room = TextRoom(control);
    if (!room.isValid())
        return QSize(0, 0);
    const QSize now = control.size();
    QSize wanted = now;
    wanted.setWidth(std::max(now.width(), room.width()));
    // Grown taller only where the text's own lines would be cut: a design height that
    // leaves the control's margins short still shows every line.
    if (now.height() < TextHeight(control))
        wanted.setHeight(room.height());
    if (wanted == now)
        return QSize(0, 0);
    control.resize(wanted);
    return wanted - now;
}

QSize FitPlacedChildren(QWidget& container, const QSize& designSize)
{
    QList<QWidget*> children;
    for (QObject* object : container.children()) {
        // Controls hidden for good (labels only screen readers read) take no room.
        auto* child = qobject_cast<QWidget*>(object);
        if (child && !child->isWindow() && !child->isHidden())
            children.append(child);
    }
    if (children.isEmpty() || container.layout())
        return designSize.expandedTo(container.layout() ? container.minimumSizeHint() : QSize());

    // The contents' extent as designed, kept from the first fitting, so that fitting again
    // measures the growth from the design as well.
    const char* const designProperty = "textFitDesignBounds";
    if (!container.property(designProperty).isValid())
        container.setProperty(designProperty, contentsBounds(children));
    const QRect designBounds = container.property(designProperty).toRect();
    // Left to right, top to bottom: a control pushed by one before it may grow in turn.
    std::sort(children.begin(), children.end(), [](const QWidget* a, const QWidget* b) {
        return a->x() != b->x() ? a->x() < b->x() : a->y() < b->y();
    });
    for (QWidget* child : children) {
        const QRect before = child->geometry();
        QSize growth(0, 0);
        if (isPlacedContainer(*child)) {
            const QSize fitted = FitPlacedChildren(*child, child->size());
            growth = fitted - child->size();
            child->resize(fitted);
        }
        const QSize textGrowth = GrowToText(*child);
        growth += textGrowth;
        if (growth.width() > 0 || growth.height() > 0)
            pushSiblings(children, child, before, growth);
    }

    const QRect bounds = contentsBounds(children);
    const int minimumMargin = qobject_cast<QGroupBox*>(&container) ? kFrameMargin : 0;
    const int rightMargin = std::max(designSize.width() - designBounds.right() - 1, minimumMargin);
    const int bottomMargin =
        std::max(designSize.height() - designBounds.bottom() - 1, minimumMargin);
    QSize fitted = designSize;
    if (bounds.right() > designBounds.right())
        fitted.setWidth(std::max(designSize.width(), bounds.right() + 1 + rightMargin));
    if (bounds.bottom() > designBounds.bottom())
        fitted.setHeight(std::max(designSize.height(), bounds.bottom() + 1 + bottomMargin));
    if (const QSize title = TextRoom(container); title.isValid())
        fitted.setWidth(std::max(fitted.width(), title.width()));
    return fitted;
}

void ShowStartOfBoxes(QWidget& window)
{
    for (QLineEdit* box : window.findChildren<QLineEdit*>()) {
        if (box->property("showsStart").toBool())
            continue;
        box->setProperty("showsStart", true);
        QObject::connect(box, &QLineEdit::textChanged, box, [box] { showStart(*box); });
        new StartKeeper(*box);
        showStart(*box);
    }
}

} // namespace TextFit

#include "windowKeys.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QChildEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>

namespace {

const char ownEnterProperty[] = "brakmoorOwnEnter";
const char installedProperty[] = "brakmoorWindowKeys";

// Watches the window and every widget inside it (to see buttons that arrive
// later, however deep), and takes the Enter that no control accepted before
// QDialog could hand it to a default button.
class WindowKeys : public QObject {
public:
    explicit WindowKeys(QWidget* window) : QObject(window), window_(window)
    {
        setObjectName(QLatin1String(installedProperty));
        window->installEventFilter(this);
        watchTree(window);
    }

    // The window's digits (setDigitKeys); empty when it has none.
    std::function<bool(int)> digitKeys;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::ChildAdded:
            // The child may still be under construction: only its events
            // are watched now; it is looked at once it is polished.
            if (QObject* child = static_cast<QChildEvent*>(event)->child(); child->isWidgetType())
                watchTree(static_cast<QWidget*>(child));
            break;
        case QEvent::ChildPolished:
            if (QObject* child = static_cast<QChildEvent*>(event)->child(); child->isWidgetType())
                noDefault(static_cast<QWidget*>(child));
            break;
        case QEvent::Show:
            if (watched == window_)
                for (QPushButton* b : window_->findChildren<QPushButton*>())
                    noDefault(b);
            break;
        case QEvent::KeyPress:
            if (watched == window_)
                return enter(static_cast<QKeyEvent*>(event));
            // Seen on the focus widget, before the widget itself acts on it.
            if (watched->isWidgetType() && watched == QApplication::focusWidget())
                return digit(static_cast<QWidget*>(watched), static_cast<QKeyEvent*>(event));
            break;
        default:
            break;
        }
        return false;
    }

private:
    // Another window inside this one (a dialog it owns, a popup) keeps its
    // own keys.
    bool ours(const QWidget* w) const { return w->window() == window_; }

    void watchTree(QWidget* top)
    {
        if (top != window_ && top->isWindow())
            return;
        top->installEventFilter(this);
        for (QWidget* w : top->findChildren<QWidget*>()) {
            if (!ours(w))
                continue;
            w->installEventFilter(this);
            noDefault(w);
        }
    }

    void noDefault(QWidget* w)
    {
        if (auto* b = qobject_cast<QPushButton*>(w); b && ours(b)) {
            b->setAutoDefault(false);
            b->setDefault(false);
        }
    }

    // An Enter that reached the window: nothing inside took it.
    bool enter(QKeyEvent* event)
    {
        const int key = event->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
        if (mods != Qt::NoModifier)
            return false;
        QWidget* focus = QApplication::focusWidget();
        if (!focus || !ours(focus))
            return true;
        // The line edit inside a spin box or an editable list stands for it.
        QWidget* field = focus;
        while (field->parentWidget() && field->parentWidget()->focusProxy() == field && !field->isWindow())
            field = field->parentWidget();
        for (QWidget* w = field; w && ours(w); w = w->parentWidget()) {
            if (hasOwnEnter(w))
                return true;
            if (w == window_)
                break;
        }
        if (auto* button = qobject_cast<QPushButton*>(field)) {
            if (button->isEnabled())
                button->click();
            return true;
        }
        if (auto* tool = qobject_cast<QToolButton*>(field)) {
            if (tool->isEnabled())
                tool->click();
            return true;
        }
        if (qobject_cast<QAbstractItemView*>(field) || qobject_cast<QPlainTextEdit*>(field) ||
            qobject_cast<QTextEdit*>(field))
            return true;
        // As Tab does: the focus chain of the window, proxies and all.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(focus, &tab);
        return true;
    }

    bool digit(QWidget* focus, QKeyEvent* event)
    {
        if (!digitKeys || !ours(focus))
            return false;
        const int key = event->key();
        if (key < Qt::Key_0 || key > Qt::Key_9)
            return false;
        if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        if (takesText(focus))
            return false;
        return digitKeys(key - Qt::Key_0);
    }

    QWidget* window_;
};

WindowKeys* keysOf(QWidget* window)
{
    QObject* keys = window->findChild<QObject*>(QLatin1String(installedProperty), Qt::FindDirectChildrenOnly);
    return static_cast<WindowKeys*>(keys);
}

}  // namespace

void installWindowKeys(QWidget* window)
{
    if (window->property(installedProperty).toBool())
        return;
    window->setProperty(installedProperty, true);
    new WindowKeys(window);
}

void setOwnEnter(QWidget* control, bool own)
{
    control->setProperty(ownEnterProperty, own);
}

void setDigitKeys(QWidget* window, std::function<bool(int digit)> handler)
{
    if (WindowKeys* keys = keysOf(window))
        keys->digitKeys = std::move(handler);
}

bool takesText(const QWidget* w)
{
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return !e->isReadOnly();
    if (auto* s = qobject_cast<const QAbstractSpinBox*>(w))
        return !s->isReadOnly();
    if (auto* c = qobject_cast<const QComboBox*>(w))
        return c->isEditable();
    if (auto* t = qobject_cast<const QPlainTextEdit*>(w))
        return !t->isReadOnly();
    if (auto* t = qobject_cast<const QTextEdit*>(w))
        return !t->isReadOnly();
    return false;
}

bool hasOwnEnter(const QWidget* control)
{
    return control->property(ownEnterProperty).toBool();
}

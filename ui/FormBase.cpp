/*
 * Builds fixed-size dialogs that are centred each time they are shown and get the shared window
 * keys. Each action's shortcut works anywhere in its own window. Each button reflects one action
 * and forwards clicks to it, so a click and a key press run the same handler. The save, cancel and
 * help actions bind F4, Escape and F1, and the free functions restyle line edits.
 */
#include "FormBase.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QValidator>

#include "TDatePicker.h"
#include "windowKeys.h"

namespace {

// Upper-cases the text as it is typed or pasted; never refuses anything.
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    // The input is rewritten in place and always accepted, so typing or pasting is never blocked,
    // only upper-cased.
    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

}  // namespace

FormBase::FormBase(QWidget* owner, const QString& caption, int width, int height) : QDialog(owner)
{
    setWindowTitle(caption);
    setFixedSize(width, height);
    // No "?" button: F1 is the window's own help action.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    installWindowKeys(this);
}

FormBase::~FormBase() = default;

QAction* FormBase::action(const char* name, const QString& caption, const QKeySequence& key,
                          std::function<void()> handler)
{
    // The form owns the action. Adding it to the widget with a window-wide context makes its key
    // fire from any child of this dialog, with no menu needed.
    auto* a = new QAction(caption, this);
    a->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty())
        a->setShortcut(key);
    a->setShortcutContext(Qt::WindowShortcut);
    QWidget::addAction(a);
    connect(a, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
    return a;
}

QAction* FormBase::saveAction(const char* name, const QString& caption, std::function<bool()> save)
{
    return action(name, caption, Qt::Key_F4, [this, save = std::move(save)] {
        // F4 straight after typing a date saves that date, or nothing.
        if (!commitTypedDates(this))
            return;
        // A save that returns false keeps the form open, for example after a refused entry, so the
        // clerk can correct it.
        if (save())
            closeWith(mrOK);
    });
}

QAction* FormBase::cancelAction(const char* name, const QString& caption)
{
    return action(name, caption, Qt::Key_Escape, [this] { closeWith(mrCancel); });
}

QAction* FormBase::helpAction(const char* name, std::function<void()> help)
{
    return action(name, QStringLiteral("說明 F1"), Qt::Key_F1, std::move(help));
}

void FormBase::place(QWidget* w, const char* name, const QRect& at)
{
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(at);
}

QLabel* FormBase::label(const char* name, const QString& text, const QRect& at, Qt::Alignment align, bool wordWrap)
{
    auto* l = new QLabel(text, this);
    l->setAlignment(align);
    l->setWordWrap(wordWrap);
    place(l, name, at);
    return l;
}

QLineEdit* FormBase::edit(const char* name, const QRect& at)
{
    auto* e = new QLineEdit(this);
    place(e, name, at);
    return e;
}

QPushButton* FormBase::button(const char* name, QAction* bound, const QRect& at)
{
    auto* b = new QPushButton(bound->text(), this);
    b->setEnabled(bound->isEnabled());
    // The button stays enabled or disabled in step with the action, so disabling the action also
    // greys the button.
    connect(b, &QPushButton::clicked, bound, &QAction::trigger);
    connect(bound, &QAction::enabledChanged, b, &QPushButton::setEnabled);
    place(b, name, at);
    return b;
}

void FormBase::showEvent(QShowEvent* event)
{
    // The window is centred on every show, not only the first, and this runs before the base class
    // shows it.
    centreOnScreen(this);
    QDialog::showEvent(event);
}

void centreOnScreen(QWidget* window)
{
    QScreen* screen = window->screen();
    // A window not yet on any screen falls back to the primary one. With neither, the position is
    // left unchanged.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frame geometry includes the title bar, so the whole window is centred within the
    // screen's available area.
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

void makeUpperCase(QLineEdit* edit)
{
    edit->setValidator(new UpperCaseValidator(edit));
    // The validator only acts on later edits, so text already present is upper-cased here.
    edit->setText(edit->text().toUpper());
}

void makePassword(QLineEdit* edit)
{
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
}

void makeGreyed(QLineEdit* edit)
{
    edit->setReadOnly(true);
    // Without focus, Tab skips the field, and read-only keeps it from being changed.
    edit->setFocusPolicy(Qt::NoFocus);
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, QColor(0xD4, 0xD0, 0xC8));
    edit->setPalette(p);
}

// FormBase: the shared conventions of the system's dialog windows.
//
// Every window of the system is a fixed-size dialog with a caption, centred
// on the screen, whose controls sit at fixed pixel positions (the window
// never resizes, so nothing needs a layout) and whose commands are actions
// with a key (F4 saves or confirms, Esc cancels or closes, F1 opens help),
// active only while that window has the focus. A window deriving from
// FormBase builds itself in its constructor with one call per row of its
// table of controls:
//
//   msg = label("msg", QString(), {32, 24, 489, 113}, Qt::AlignCenter);
//   YesAction = action("YesAction", "是 F4 (&Y)", Qt::Key_F4, [this] { YesActionExecute(); });
//   YesButton = button("YesButton", YesAction, {130, 160, 120, 36});
//
// Enter follows the keys of windowKeys.h: it moves to the next field and
// never presses a default button.
//
// A modal window ends with closeWith(ModalResult); its opener reads the
// result of exec() and decides from it whether to commit or roll back.
// GUI thread only.
#pragma once

#include <functional>

#include <QDialog>
#include <QKeySequence>
#include <QRect>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;

// The results a modal window closes with. Cancel is also what the window's
// close box gives.
enum ModalResult : int {
    mrCancel = QDialog::Rejected,
    mrOK = QDialog::Accepted,
    mrNo = 2,
};

class FormBase : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY(FormBase)

public:
    // A window of `width` × `height` pixels of client area, not resizable.
    FormBase(QWidget* owner, const QString& caption, int width, int height);
    ~FormBase() override;

    // Closes a modal window with `result`.
    void closeWith(ModalResult result) { done(result); }

    // An action named `name` with `key`, scoped to this window; `handler`
    // runs when the key is pressed or a bound button is clicked.
    QAction* action(const char* name, const QString& caption, const QKeySequence& key,
                    std::function<void()> handler);

    // The three standard actions of a data window. `save` runs on F4, once
    // every date box has taken what was typed in it, and closes the window
    // with mrOK only when it returns true; Esc closes with
    // mrCancel; F1 calls `help`.
    QAction* saveAction(const char* name, const QString& caption, std::function<bool()> save);
    QAction* cancelAction(const char* name, const QString& caption);
    QAction* helpAction(const char* name, std::function<void()> help);

    // Controls at fixed positions, each with an object name by which tests
    // find it.
    QLabel* label(const char* name, const QString& text, const QRect& at,
                  Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter, bool wordWrap = false);
    QLineEdit* edit(const char* name, const QRect& at);
    // A button showing `bound`'s caption that triggers it when clicked and
    // follows its enabled state. Hiding the button leaves the action's key
    // working: a message shown in the question window hides 否 and still
    // closes on Esc.
    QPushButton* button(const char* name, QAction* bound, const QRect& at);
    template <class W>
    W* control(const char* name, const QRect& at)
    {
        W* w = new W(this);
        place(w, name, at);
        return w;
    }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void place(QWidget* w, const char* name, const QRect& at);
};

// Centres a window on the screen it is on (or the primary screen).
void centreOnScreen(QWidget* window);

// An edit "in upper case": what is typed or pasted becomes upper case.
void makeUpperCase(QLineEdit* edit);
// A box the window fills and the user only reads: read-only, out of the
// Tab order, on a grey ground.
void makeGreyed(QLineEdit* edit);
// A password edit: every character shows as "*".
void makePassword(QLineEdit* edit);

// The common dialogs through which every window talks to the user: the
// information box, the yes/no question, the warning box and the text input.
//
// Each shows its window modally over `owner` and returns when the user has
// answered. Questions default to No: the focus starts on the No button.
//
// Test seam: while a DialogSeam exists, these functions show no window. They
// record what they would have shown and take their answers from the seam's
// queues, so that a test of any window that asks or tells something never
// blocks on a modal box. GUI thread only.
#pragma once

#include <deque>
#include <QString>
#include <QStringList>

class QWidget;

// An information box with one button "確定"; F4, Y, Esc and N close it.
void showMessage(const QString& text, QWidget* owner = nullptr);

// A question. True exactly when the user answers yes (F4, Y or the Yes
// button); No, Esc, N, Enter on the No button and the close box give false.
// yesFirst puts the focus on Yes instead.
bool askYesNo(const QString& text, QWidget* owner = nullptr, bool yesFirst = false);

// A warning with a beep. With withConfirm the user may confirm ("是, 確認
// F4") and the result is true exactly then; without it the box only closes
// and the result is false.
bool showWarning(const QString& text, QWidget* owner, bool withConfirm);

// Asks for one line of text under `prompt`. `value` comes in as the edit's
// starting text, or as one of two modes:
//   "UpperCase": the edit starts empty and upper-cases what is typed;
//   "Password":  the edit starts empty and echoes "*"; `value` is cleared.
// On confirmation `value` becomes the text exactly as typed (not trimmed) and
// the result is true; on cancel `value` is left as it was (cleared for
// "Password") and the result is false. F4 confirms a blank text only with
// allowEmpty; Enter never confirms a blank text.
bool inputString(const QString& prompt, QString& value, QWidget* owner, bool allowEmpty);

// The number of bytes of `text` in Big5 (Big5-HKSCS); a character without a
// Big5 form counts 2 bytes, as a stored character would take.
int big5Length(const QString& text);

// Arms the test seam for its lifetime. Answers are used in the order they
// were queued, one queue per kind of dialog. A dialog that finds its queue
// empty takes the safe default (No, not confirmed, cancelled) and is counted
// in unanswered(), so a test can tell that it was asked something it did not
// expect.
// REQUIRES: at most one DialogSeam exists at a time; GUI thread only.
class DialogSeam {
public:
    DialogSeam();
    ~DialogSeam();
    DialogSeam(const DialogSeam&) = delete;
    DialogSeam& operator=(const DialogSeam&) = delete;

    void answerYesNo(bool yes) { yesNo_.push_back(yes); }
    void answerWarning(bool confirmed) { warning_.push_back(confirmed); }
    // The user types `text` and confirms with F4. The window's rules still
    // apply: upper-casing, and a blank text without allowEmpty cannot be
    // confirmed, so it ends as a cancel.
    void answerInput(const QString& text) { input_.push_back({true, text}); }
    void cancelInput() { input_.push_back({false, QString()}); }

    // What the dialogs showed, in order.
    const QStringList& messages() const { return messages_; }
    const QStringList& questions() const { return questions_; }
    const QStringList& warnings() const { return warnings_; }
    const QStringList& prompts() const { return prompts_; }

    int unanswered() const { return unanswered_; }
    // Queued answers not yet used.
    int pendingAnswers() const { return int(yesNo_.size() + warning_.size() + input_.size()); }

    // Forgets what was shown and what is queued.
    void clear();

private:
    friend void showMessage(const QString&, QWidget*);
    friend bool askYesNo(const QString&, QWidget*, bool);
    friend bool showWarning(const QString&, QWidget*, bool);
    friend bool inputString(const QString&, QString&, QWidget*, bool);

    std::deque<bool> yesNo_;
    std::deque<bool> warning_;
    struct InputAnswer {
        bool confirmed;
        QString text;
    };
    std::deque<InputAnswer> input_;
    QStringList messages_, questions_, warnings_, prompts_;
    int unanswered_ = 0;
};

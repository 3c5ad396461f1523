/*
 * Implements the four common dialogs and their test seam. Each function first checks the file-wide
 * seam pointer, which a DialogSeam sets in its constructor and clears in its destructor. When the
 * pointer is set, the function records the text and takes an answer from the matching queue;
 * otherwise it builds the real form, runs it modally and maps its result. big5Length measures a
 * text in Big5-HKSCS bytes through iconv, falling back to a per-character estimate, and askYesNo
 * uses it to place short questions.
 */
#include "commonDialogs.h"

#include <cerrno>
#include <optional>
#include <iconv.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "TInputForm.h"
#include "TWarningForm.h"
#include "TYesNoForm.h"

namespace {

// At most one seam is armed at a time; the DialogSeam constructor asserts this pointer is null.
DialogSeam* seam = nullptr;

const QString upperCaseMode = QStringLiteral("UpperCase");
const QString passwordMode = QStringLiteral("Password");

// Shorter texts sit lower in the box, nearer its buttons.
constexpr int shortQuestionBytes = 50;

// Pops the oldest answer; gives nullopt on an empty queue, which the callers count as unanswered.
template <class T>
std::optional<T> takeAnswer(std::deque<T>& queue)
{
    if (queue.empty())
        return std::nullopt;
    T answer = std::move(queue.front());
    queue.pop_front();
    return answer;
}

int roughBig5Length(const QString& text)
{
    int n = 0;
    for (const QChar c : text) {
        if (c.isLowSurrogate())
            continue;   // counted with its high surrogate
        // Example: "ab中" counts 1+1+2 = 4; a character outside the BMP counts 2, through its high
        // surrogate.
        n += c.unicode() < 0x80 ? 1 : 2;
    }
    return n;
}

}  // namespace

int big5Length(const QString& text)
{
    QByteArray utf8 = text.toUtf8();
    iconv_t cd = iconv_open("BIG5-HKSCS", "UTF-8");
    if (cd == iconv_t(-1))
        return roughBig5Length(text);
    char* in = utf8.data();
    size_t inLeft = size_t(utf8.size());
    int total = 0;
    char buffer[256];
    bool failed = false;
    // When the 256-byte buffer fills, iconv returns E2BIG after advancing `in`, so the loop adds
    // what was written and converts the rest; any other error, such as a character without a Big5
    // form, ends the loop.
    while (inLeft > 0) {
        char* out = buffer;
        size_t outLeft = sizeof buffer;
        const size_t rc = iconv(cd, &in, &inLeft, &out, &outLeft);
        total += int(sizeof buffer - outLeft);
        if (rc == size_t(-1) && errno != E2BIG) {
            failed = true;
            break;
        }
    }
    if (!failed) {
        // Flush any pending shift state (Big5-HKSCS may hold back a base
        // character waiting for a combining one).
        char* out = buffer;
        size_t outLeft = sizeof buffer;
        iconv(cd, nullptr, nullptr, &out, &outLeft);
        total += int(sizeof buffer - outLeft);
    }
    iconv_close(cd);
    // On failure the whole text is measured again by the estimate, rather than mixing a partial
    // count with estimated bytes.
    return failed ? roughBig5Length(text) : total;
}

DialogSeam::DialogSeam()
{
    Q_ASSERT(!seam);
    seam = this;
}

DialogSeam::~DialogSeam()
{
    seam = nullptr;
}

void DialogSeam::clear()
{
    yesNo_.clear();
    warning_.clear();
    input_.clear();
    messages_.clear();
    questions_.clear();
    warnings_.clear();
    prompts_.clear();
    unanswered_ = 0;
}

void showMessage(const QString& text, QWidget* owner)
{
    if (seam) {
        seam->messages_ << text;
        return;
    }
    TYesNoForm form(owner);
    form.msg->setText(text);
    form.NoButton->setVisible(false);
    // The first line of the hidden Memo1 becomes the only button's caption, and the button moves
    // to x 220.
    form.YesButton->setText(form.Memo1->toPlainText().section(QLatin1Char('\n'), 0, 0));
    form.YesButton->move(220, form.YesButton->y());
    form.YesButton->setFocus();
    form.exec();
}

bool askYesNo(const QString& text, QWidget* owner, bool yesFirst)
{
    if (seam) {
        seam->questions_ << text;
        const std::optional<bool> answer = takeAnswer(seam->yesNo_);
        if (!answer)
            ++seam->unanswered_;
        return answer.value_or(false);
    }
    TYesNoForm form(owner);
    form.msg->setText(text);
    // A question under 50 Big5 bytes moves the label from y 24 down to 40; for example, 20 Chinese
    // characters count 40 bytes and move down.
    if (big5Length(text) < shortQuestionBytes)
        form.msg->move(form.msg->x(), 40);
    form.fitMessage();
    if (yesFirst)
        form.putYesFirst();
    return form.exec() == mrOK;
}

bool showWarning(const QString& text, QWidget* owner, bool withConfirm)
{
    if (seam) {
        seam->warnings_ << text;
        const std::optional<bool> answer = takeAnswer(seam->warning_);
        if (!answer)
            ++seam->unanswered_;
        // The queued answer is used up even without withConfirm, but the result is then always
        // false, as in the real window.
        return withConfirm && answer.value_or(false);
    }
    TWarningForm form(owner);
    form.msg->setText(text);
    form.offerConfirm(withConfirm);
    return form.exec() == mrOK;
}

bool inputString(const QString& prompt, QString& value, QWidget* owner, bool allowEmpty)
{
    const bool upperCase = value == upperCaseMode;
    const bool password = value == passwordMode;
    // Cleared before the seam check, so even a cancelled or unanswered password prompt leaves
    // value empty.
    if (password)
        value.clear();

    if (seam) {
        seam->prompts_ << prompt;
        if (seam->input_.empty()) {
            ++seam->unanswered_;
            return false;
        }
        const DialogSeam::InputAnswer answer = seam->input_.front();
        seam->input_.pop_front();
        if (!answer.confirmed)
            return false;
        const QString typed = upperCase ? answer.text.toUpper() : answer.text;
        // Follows the window's rule: a blank text without allowEmpty ends as a cancel and value is
        // left unchanged.
        if (!allowEmpty && typed.trimmed().isEmpty())
            return false;
        value = typed;
        return true;
    }

    TInputForm form(owner);
    form.msg->setText(prompt);
    if (upperCase)
        form.setUpperCase();
    else if (password)
        form.setPassword();
    else
        form.inputText->setText(value);
    form.allowEmpty = allowEmpty;
    // Any result other than mrOK leaves value as it came in.
    if (form.exec() != mrOK)
        return false;
    value = form.inputText->text();
    return true;
}

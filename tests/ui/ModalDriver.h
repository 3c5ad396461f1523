// Driving real modal windows from a test, on the events that show them.
//
// whenModal(act) arms `act` for the next modal dialog that is shown. When
// that dialog's Show event passes, a call is posted; it runs inside the
// dialog's own exec(), activates the dialog (its keys are window-scoped) and
// hands it to `act`, which presses keys or clicks as a user would. Armed
// steps are used in the order they were armed, one per modal window shown,
// so a step may arm the next one for a window it is about to open.
//
// Nothing here waits on the clock, so a busy machine changes nothing:
//   - a step that leaves its window open fails the test at once and closes
//     the window (no test hangs on it);
//   - a step never used by the end of its test fails that test;
//   - while a NoModalWindows guard exists, a modal window shown with no step
//     armed for it fails the test and is closed.
// GUI thread only.
#pragma once

#include <deque>
#include <functional>
#include <string>

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace modal_driver {

using Step = std::function<void(QDialog*)>;

inline std::string titleOf(const QWidget* w)
{
    return w ? w->windowTitle().toStdString() : std::string("(gone)");
}

// Makes `window` the active window, so that its window-scoped keys work.
// Activation is a window-system event: processing the events already queued
// delivers it; no time passes in between.
inline bool activate(QWidget* window)
{
    if (window->isActiveWindow())
        return true;
    window->activateWindow();
    for (int i = 0; i < 20 && !window->isActiveWindow(); ++i)
        QCoreApplication::processEvents();
    return window->isActiveWindow();
}

class Driver : public QObject {
public:
    static Driver& instance()
    {
        static QPointer<Driver> driver;
        if (!driver) {
            driver = new Driver(qApp);
            qApp->installEventFilter(driver);
        }
        return *driver;
    }

    void arm(Step step) { armed_.push_back(std::move(step)); }
    std::size_t armedCount() const { return armed_.size(); }
    void disarm() { armed_.clear(); }
    int refusing = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || event->spontaneous() || !watched->isWidgetType())
            return false;
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (!dialog || !dialog->isWindow() || !dialog->isModal())
            return false;
        QPointer<QDialog> shown(dialog);
        if (armed_.empty()) {
            if (refusing > 0) {
                ADD_FAILURE() << "a modal window was shown that the test did not expect: " << titleOf(dialog);
                QMetaObject::invokeMethod(this, [shown] { if (shown) shown->reject(); }, Qt::QueuedConnection);
            }
            return false;
        }
        Step step = std::move(armed_.front());
        armed_.pop_front();
        // Posted: it runs once exec() has started its loop.
        QMetaObject::invokeMethod(this, [shown, step = std::move(step)] { run(shown, step); }, Qt::QueuedConnection);
        return false;
    }

private:
    explicit Driver(QObject* parent) : QObject(parent) {}

    static void run(const QPointer<QDialog>& dialog, const Step& step)
    {
        if (!dialog || !dialog->isVisible()) {
            ADD_FAILURE() << "whenModal: the window closed before the test could drive it";
            return;
        }
        EXPECT_TRUE(activate(dialog)) << "whenModal: the window did not become active: " << titleOf(dialog);
        step(dialog);
        if (dialog && dialog->isVisible()) {
            ADD_FAILURE() << "whenModal: the test's step left the window open: " << titleOf(dialog);
            dialog->reject();
        }
    }

    std::deque<Step> armed_;
};

// Fails the test whose armed steps were never used, before its result is
// printed, and forgets them so that they cannot act in a later test.
class UnusedStepCheck : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        if (!qApp)
            return;
        Driver& d = Driver::instance();
        if (d.armedCount() > 0) {
            ADD_FAILURE() << "whenModal: " << d.armedCount()
                          << " armed step(s) never used: the window they wait for was not shown";
            d.disarm();
        }
        d.refusing = 0;
    }
};

inline bool installUnusedStepCheck()
{
    auto& listeners = ::testing::UnitTest::GetInstance()->listeners();
    // Ahead of the result printer, so that the failure shows under the test.
    ::testing::TestEventListener* printer = listeners.Release(listeners.default_result_printer());
    listeners.Append(new UnusedStepCheck);
    if (printer)
        listeners.Append(printer);
    return true;
}

inline const bool unusedStepCheckInstalled = installUnusedStepCheck();

}  // namespace modal_driver

// Arms `act` for the next modal window shown (see above).
inline void whenModal(modal_driver::Step act)
{
    modal_driver::Driver::instance().arm(std::move(act));
}

// The former form with a time limit: there is no limit any more, since
// nothing waits on the clock; kept so that older tests still build.
inline void whenModal(modal_driver::Step act, int /*limitMs*/)
{
    whenModal(std::move(act));
}

// While it exists, a modal window shown with no step armed for it fails the
// test and is closed.
struct NoModalWindows {
    NoModalWindows() { ++modal_driver::Driver::instance().refusing; }
    ~NoModalWindows() { --modal_driver::Driver::instance().refusing; }
    NoModalWindows(const NoModalWindows&) = delete;
    NoModalWindows& operator=(const NoModalWindows&) = delete;
};

// Makes `window` active and presses `key` on its focused control, as a user
// at the keyboard does.
inline void pressKey(QWidget* window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* top = window->window();
    EXPECT_TRUE(modal_driver::activate(top)) << "not active: " << modal_driver::titleOf(top);
    QWidget* target = top->focusWidget() ? top->focusWidget() : top;
    QTest::keyClick(target, Qt::Key(key), modifiers);
}

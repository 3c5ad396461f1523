// Driving real modal windows from a test: whenModal(act) arranges for `act`
// to run on the next modal window once it is shown and active, from inside
// that window's exec(). `act` presses keys or clicks as a user would; if it
// leaves the window open, the driver closes it after the time limit and the
// test fails, so that no test hangs on a modal window.
#pragma once

#include <functional>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

inline void whenModal(std::function<void(QDialog*)> act, int limitMs = 5000)
{
    auto* timer = new QTimer;
    auto* clock = new QElapsedTimer;
    clock->start();
    auto* acted = new QPointer<QDialog>;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, acted, act = std::move(act), limitMs] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        const bool late = clock->elapsed() > limitMs;
        if (!*acted && dialog && dialog->isVisible()) {
            dialog->activateWindow();
            if (QTest::qWaitForWindowActive(dialog, 1000)) {
                *acted = dialog;
                act(dialog);
                if (!*acted || !(*acted)->isVisible()) {
                    timer->stop();
                    timer->deleteLater();
                    delete clock;
                    delete acted;
                    return;
                }
            }
        }
        if (late) {
            if (dialog)
                dialog->reject();
            ADD_FAILURE() << "whenModal: the modal window did not close in time";
            timer->stop();
            timer->deleteLater();
            delete clock;
            delete acted;
        }
    });
    timer->start();
}

// One QApplication for a GoogleTest program: widgets and fonts need it, and
// gtest_main owns main(). Include from every test file that makes widgets.
#pragma once

#include <QApplication>

#include <gtest/gtest.h>

class QtTestApp : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "brakmoor-test";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
    }
    void TearDown() override { delete app_; }

private:
    QApplication* app_ = nullptr;
};

inline ::testing::Environment* const qtTestApp = ::testing::AddGlobalTestEnvironment(new QtTestApp);

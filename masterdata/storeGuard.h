// Runs a window's store operation: a store error rolls the transaction back
// and is told to the user, so that no window is left with half its work
// written. GUI thread only.
#pragma once

#include <functional>

#include "exception.h"
#include "queltDatabase.h"

#include "commonDialogs.h"

inline void guardedStoreWork(queltDatabase& db, QWidget* owner, const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const dbException& e) {
        db.rollback();
        showMessage(QStringLiteral("資料庫錯誤: %1").arg(QString::fromUtf8(e.what())), owner);
    }
}

#include "fatalError.h"

// The store's headers before Qt's (their METHOD macro).
#include "database.h"
#include "exception.h"

#include <new>

namespace {

const QString restartAdvice = QStringLiteral("請重新開啟系統; 如果問題仍然出現, 請從最近的備份還原資料庫.");

QString damaged()
{
    return QStringLiteral("資料庫已損壞, 系統不能繼續, 現在關閉.\n"
                          "請先檢查資料庫 (在資料庫的資料夾執行: brakmoor-db check Brakmoor.mem); "
                          "如有錯誤, 請從最近的備份還原資料庫 (備份檔案 Brakmoor*.qlb).");
}

}  // namespace

QString fatalErrorMessage(const std::exception& e)
{
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return QStringLiteral("記憶體不足, 系統不能繼續, 現在關閉.\n請關閉其他程式後再開啟系統.");
    const auto* store = dynamic_cast<const dbException*>(&e);
    if (!store)
        return QStringLiteral("系統發生未預期的錯誤, 現在關閉.\n") + restartAdvice;
    switch (store->getErrCode()) {
    case dbDatabase::FileError:
        return QStringLiteral("資料庫檔案不能讀寫, 系統不能繼續, 現在關閉.\n"
                              "請檢查磁碟是否已滿及資料庫檔案 Brakmoor.mem 的權限, 然後重新開啟系統.");
    case dbDatabase::OutOfMemoryError:
        return QStringLiteral("記憶體不足, 系統不能繼續, 現在關閉.\n請關閉其他程式後再開啟系統.");
    case dbDatabase::Deadlock:
    case dbDatabase::LockRevoked:
    case dbDatabase::LockTimedOut:
        return QStringLiteral("資料庫正被另一個程式使用, 系統不能繼續, 現在關閉.\n"
                              "請關閉其他使用資料庫的程式, 然後重新開啟系統.");
    case dbDatabase::DatabaseReadOnly:
        return QStringLiteral("資料庫只可讀取, 不能寫入, 系統現在關閉.\n"
                              "請檢查資料庫檔案 Brakmoor.mem 及其資料夾的寫入權限, 然後重新開啟系統.");
    case dbDatabase::ArithmeticError:
        return QStringLiteral("計算時發生錯誤, 系統不能繼續, 現在關閉.\n") + restartAdvice;
    default:
        // A consistency failure (code 0), a reference to a missing record or
        // an index outside its object: the file is not what it should be.
        return damaged();
    }
}

QString fatalErrorMessage()
{
    return QStringLiteral("系統發生未預期的錯誤, 現在關閉.\n") + restartAdvice;
}

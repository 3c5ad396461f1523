/*
 * Turns failures into the messages the program shows before it closes. fatalErrorMessage(e) sorts
 * an exception first by type (std::bad_alloc, the store's dbException, anything else) and then,
 * for the store's exception, by its error code. openFailureMessage does the same for the problem
 * code a failed open reports. Each falls back to a general text for any case it does not name.
 */
#include "fatalError.h"

// The store's headers before Qt's (their METHOD macro).
#include "database.h"
#include "exception.h"

#include <cerrno>
#include <new>

namespace {

// Added to the messages whose cause the program cannot name: restart first, restore a backup only
// if the failure comes back.
const QString restartAdvice = QStringLiteral("請重新開啟系統; 如果問題仍然出現, 請從最近的備份還原資料庫.");

QString damaged()
{
    return QStringLiteral("資料庫已損壞, 系統不能繼續, 現在關閉.\n"
                          "請先檢查資料庫 (在資料庫的資料夾執行: brakmoor-db check Brakmoor.mem); "
                          "如有錯誤, 請從最近的備份還原資料庫 (備份檔案 Brakmoor*.qlb).");
}

QString diskFullMessage()
{
    return QStringLiteral("磁碟已滿, 資料庫檔案不能擴大, 系統不能繼續, 現在關閉.\n"
                          "剛才未儲存的修改已經取消, 之前已儲存的資料沒有損失. "
                          "請刪除磁碟上不需要的檔案騰出空間, 然後重新開啟系統.");
}

}  // namespace

QString fatalErrorMessage(const std::exception& e)
{
    // Out of memory is recognised before the cast to dbException. Any other exception that is not
    // the store's gets the general text.
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return QStringLiteral("記憶體不足, 系統不能繼續, 現在關閉.\n請關閉其他程式後再開啟系統.");
    const auto* store = dynamic_cast<const dbException*>(&e);
    if (!store)
        return QStringLiteral("系統發生未預期的錯誤, 現在關閉.\n") + restartAdvice;
    switch (store->getErrCode()) {
    case dbDatabase::DiskFull:
        return diskFullMessage();
    case dbDatabase::CommitOutcomeUnknown:
        return QStringLiteral("儲存資料時發生錯誤, 系統不能確定剛才的資料是否已經儲存, 現在關閉.\n"
                              "請先檢查磁碟 (是否已滿或有錯誤), 然後重新開啟系統, "
                              "查看剛才的資料 (例如出糧記錄) 是否已經存在, 才決定是否再輸入; "
                              "未查看之前切勿重做, 以免重複出糧.");
    case dbDatabase::FileError:
        // A file error that carries ENOSPC (no space left) or EDQUOT (quota exceeded) as its
        // argument gets the DiskFull text. The user is then told to free space rather than to
        // check the file's permissions.
        if (store->getArg() == ENOSPC || store->getArg() == EDQUOT)
            return diskFullMessage();
        return QStringLiteral("資料庫檔案不能讀寫, 系統不能繼續, 現在關閉.\n"
                              "請檢查磁碟是否已滿及資料庫檔案 Brakmoor.mem 的權限, 然後重新開啟系統.");
    case dbDatabase::OutOfMemoryError:
        return QStringLiteral("記憶體不足, 系統不能繼續, 現在關閉.\n請關閉其他程式後再開啟系統.");
    // Each of these three lock failures means another user of the file, so they share one message.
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

QString openFailureMessage(int problem)
{
    switch (problem) {
    case dbDatabase::dbOpenDiskFull:
        return QStringLiteral("磁碟已滿, 不能開啟資料庫, 系統現在關閉.\n"
                              "資料庫內已儲存的資料沒有損失. "
                              "請刪除磁碟上不需要的檔案騰出空間, 然後重新開啟系統.");
    case dbDatabase::dbOpenNotWritable:
        return QStringLiteral("資料庫檔案 Brakmoor.mem 不能寫入, 不能開啟資料庫.\n"
                              "請檢查資料庫檔案及其資料夾的寫入權限 (檔案不可設為唯讀), "
                              "以及磁碟是否只可讀取, 然後重新開啟系統.");
    case dbDatabase::dbOpenNewerVersion:
        // The same text TMainForm shows when the stored schema version is above
        // currentSchemaVersion.
        return newerDatabaseMessage();
    default:
        return QStringLiteral("資料庫開啟錯誤.");
    }
}

QString newerDatabaseMessage()
{
    return QStringLiteral("資料庫由較新版本的系統建立, 本系統不能開啟.\n"
                          "請使用較新版本的系統; 資料庫沒有任何改動.");
}

// For a failure with no exception to sort: the same wording as the non-store branch above.
QString fatalErrorMessage()
{
    return QStringLiteral("系統發生未預期的錯誤, 現在關閉.\n") + restartAdvice;
}

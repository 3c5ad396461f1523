// Qt's own texts in Traditional Chinese: the file, print and message dialogs
// of the toolkit and the context menus of edit boxes and date boxes speak the
// program's language instead of English.
//
// The translations are Qt's (Debian package qt6-translations-l10n,
// qtbase_zh_TW.qm in QLibraryInfo::path(TranslationsPath)). GUI thread, once
// the application object exists.
#pragma once

class QCoreApplication;

// Installs Qt's Traditional Chinese translation on `app` (once; later calls
// do nothing). False, with a line on standard error, when it is not
// installed: the program then runs with the toolkit's English texts.
bool loadQtChinese(QCoreApplication& app);

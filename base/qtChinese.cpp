#include "qtChinese.h"

#include <cstdio>

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool loadQtChinese(QCoreApplication& app)
{
    // Owned by the application, so it lives exactly as long as the texts it
    // translates can be asked for.
    static QTranslator* installed = nullptr;
    if (installed && installed->parent() == &app)
        return true;
    auto* translator = new QTranslator(&app);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QStringLiteral("qtbase_zh_TW"), folder) || !QCoreApplication::installTranslator(translator)) {
        std::fprintf(stderr, "brakmoor: Qt's Traditional Chinese texts (qtbase_zh_TW) are not installed in %s; "
                             "install the package qt6-translations-l10n\n",
                     folder.toLocal8Bit().constData());
        delete translator;
        return false;
    }
    installed = translator;
    return true;
}

#include "help.h"

#include <algorithm>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QScreen>
#include <QTextStream>

#include "THelpForm.h"

namespace {

QString databaseDirectory;

// The window a help page should stay usable beside: a help window that is
// a child of the modal window in front is not blocked by it.
QWidget* helpOwner()
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    // At start-up nothing is active yet: the main window shown, so that the
    // help stays in front of it rather than opening behind it.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !qobject_cast<THelpForm*>(w))
            return w;
    return nullptr;
}

// A new help window stands beside its owner where the screen has room, else
// over the owner's right side; as the owner's child it stays in front.
void placeBeside(QWidget* help, const QWidget* owner)
{
    if (!owner)
        return;
    const QRect o = owner->frameGeometry();
    const QScreen* screen = owner->screen();
    const QRect room = screen ? screen->availableGeometry() : QRect(o.topLeft(), o.size() * 2);
    const QSize size = help->size();
    int x = o.right() + 1;
    if (x + size.width() > room.right() + 1)
        x = o.left() - size.width() >= room.left() ? o.left() - size.width() : room.right() + 1 - size.width();
    const int y = std::clamp(o.top(), room.top(), std::max(room.top(), room.bottom() + 1 - size.height()));
    help->move(std::max(room.left(), x), y);
}

// The one help window: F1 again shows its page there instead of opening
// another window each time.
QPointer<THelpForm> helpWindow;

void showPage(const QString& path)
{
    QWidget* owner = helpOwner();
    if (helpWindow && helpWindow->parentWidget() != owner && owner != helpWindow) {
        // Asked from another window (a modal one in front): it moves there,
        // or that window's modality would block it.
        helpWindow->setParent(owner, helpWindow->windowFlags());
    }
    if (!helpWindow) {
        helpWindow = new THelpForm(owner);
        helpWindow->setAttribute(Qt::WA_DeleteOnClose);
        placeBeside(helpWindow, owner);
    }
    helpWindow->showPage(path);
    helpWindow->show();
    helpWindow->raise();
    helpWindow->activateWindow();
}

}  // namespace

void setHelpDirectory(const QString& dir)
{
    databaseDirectory = dir;
}

QString helpDirectory()
{
    return databaseDirectory;
}

QStringList helpFolders()
{
    QStringList candidates;
    if (!databaseDirectory.isEmpty())
        candidates << databaseDirectory + QStringLiteral("/help");
    if (QCoreApplication::instance())
        candidates << QCoreApplication::applicationDirPath() + QStringLiteral("/help");
    candidates << QStringLiteral(BRAKMOOR_SOURCE_HELP_DIR);
    QStringList folders;
    for (const QString& c : candidates) {
        const QString clean = QDir::cleanPath(QFileInfo(c).absoluteFilePath());
        if (QFileInfo(clean).isDir() && !folders.contains(clean))
            folders << clean;
    }
    return folders;
}

QString helpTopicPage(int n)
{
    for (const QString& folder : helpFolders()) {
        QFile index(folder + QStringLiteral("/topics.txt"));
        if (!index.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        QTextStream in(&index);
        while (!in.atEnd()) {
            const QString line = in.readLine().trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            const int eq = line.indexOf(QLatin1Char('='));
            bool ok = false;
            if (eq > 0 && line.left(eq).trimmed().toInt(&ok) == n && ok)
                return line.mid(eq + 1).trimmed();
        }
    }
    return QString();
}

QString helpPagePath(const QString& page)
{
    if (page.isEmpty())
        return QString();
    for (const QString& folder : helpFolders()) {
        const QString path = folder + QLatin1Char('/') + page;
        if (QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

void showHelpTopic(int n)
{
    const QString path = helpPagePath(helpTopicPage(n));
    if (path.isEmpty()) {
        qWarning("help topic %d is not installed", n);
        return;
    }
    showPage(path);
}

void openHelpPage(const QString& page)
{
    const QString path = helpPagePath(page);
    if (!path.isEmpty())
        showPage(path);
}

void closeHelpWindow()
{
    if (helpWindow)
        helpWindow->close();
}

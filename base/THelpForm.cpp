/*
 * A resizable help dialog whose whole area is a QTextBrowser. showPage loads a local file into it,
 * and pagePath gives back the file shown.
 */
#include "THelpForm.h"

#include <QAction>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

THelpForm::THelpForm(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("THelpForm"));
    setWindowTitle(QStringLiteral("說明"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
    resize(760, 600);

    browser = new QTextBrowser(this);
    browser->setObjectName(QStringLiteral("browser"));
    // Links to external addresses open outside this dialog.
    browser->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser);
}

void THelpForm::showPage(const QString& path)
{
    // The path is made absolute first, so a relative path does not stay relative in the URL.
    browser->setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
    if (!browser->documentTitle().isEmpty())
        setWindowTitle(QStringLiteral("說明 - ") + browser->documentTitle());
}

QString THelpForm::pagePath() const
{
    return browser->source().toLocalFile();
}

// THelpForm ("說明"): the program's help window, an HTML page viewer.
//
// Opened by showHelpTopic and openHelpPage (help.h), not modal, beside the
// window it explains. Links between pages of the same folder work; links to
// other sites are handed to the desktop's browser. Esc closes it.
// GUI thread only.
#pragma once

#include <QDialog>

class QTextBrowser;

class THelpForm : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY(THelpForm)

public:
    explicit THelpForm(QWidget* owner);

    // REQUIRES: `path` names an existing HTML file.
    void showPage(const QString& path);
    QString pagePath() const;

    QTextBrowser* browser;
};

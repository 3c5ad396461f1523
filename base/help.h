// The program's help: numbered topics (one per main window, listed in
// help/topics.txt) and named HTML pages, all HTML files under a help/
// folder, shown in the program's own help window (THelpForm).
//
// The help folder is looked up in the database directory first (so that an
// installation can ship its own pages beside its data), then beside the
// executable, then in the source tree for development runs. The main window
// calls setHelpDirectory once the database is open; until then only the
// installed pages are found. GUI thread only.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The database directory, whose help/ folder is searched first.
void setHelpDirectory(const QString& databaseDirectory);
QString helpDirectory();

// The help/ folders searched, in order; only existing ones are listed.
QStringList helpFolders();

// The file of topic n as listed in a topics.txt index ("n=file.htm" per
// line, "#" starts a comment line), or empty when no index lists it.
QString helpTopicPage(int n);

// The full path of `page` in the first help folder that holds it, or empty.
QString helpPagePath(const QString& page);

// There is one help window: a second topic or page is shown in it (brought
// to the front, and moved to the modal window in front, if any), not in a new
// window.

// Shows topic n in the help window; a topic that is not installed shows
// nothing and leaves a line on the standard error stream.
void showHelpTopic(int n);

// Shows `page` of the help folder (database directory + "/help/" + page
// first, then the installed pages) in the help window when it exists;
// otherwise nothing happens and nothing is reported.
void openHelpPage(const QString& page);

// Closes the help window if it is open (the main window does so when it
// closes, so that the program ends with it).
void closeHelpWindow();

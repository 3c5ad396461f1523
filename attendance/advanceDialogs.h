// The advance and charge of a worker (the work sheet's buttons) and of a
// subcontract worker (the outsourced jobs' buttons): each opens its dialog
// dated `at` (the work sheet's: a moment of the month it shows) or now, and,
// on OK, writes the open record into the caller's
// transaction. They return true when a record was written.
//
// The caller has checked that there is a current worker. Charges need
// charge types: without any, "請先在[設定]設定雜項." is said and no dialog
// opens. GUI thread only.
#pragma once

// The store's headers before Qt's (their METHOD macro).
#include "Schema.h"

#include <QDateTime>
#include <QString>

class QWidget;
class dbDatabase;

inline const QString noChargeTypesText = QStringLiteral("請先在[設定]設定雜項.");

bool addWorkerPrePayment(QWidget* owner, dbDatabase& db, dbReference<Worker> worker, dbReference<Place> place,
                         const QDateTime& at = QDateTime::currentDateTime());
bool addWorkerPunishment(QWidget* owner, dbDatabase& db, dbReference<Worker> worker,
                         const QDateTime& at = QDateTime::currentDateTime());
bool addSourcePrePayment(QWidget* owner, dbDatabase& db, dbReference<SourceWorker> worker,
                         dbReference<Place> jobPlace);
bool addSourcePunishment(QWidget* owner, dbDatabase& db, dbReference<SourceWorker> worker);

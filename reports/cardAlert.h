// The card and certificate expiry warning: which workers still employed
// hold a dated card or certificate (the green or silver safety card, the
// gondola licence) that has expired or expires within the warning days.
// A plain function over the Worker records, read only; the window that
// shows the list is TCardAlertForm.
// REQUIRES: the database is open; the calling thread opened it.
#pragma once

#include <vector>

// Store headers before Qt's (the METHOD macro).
#include "Schema.h"

#include <QDate>
#include <QString>
#include <QStringList>

class dbDatabase;

struct CardAlertRow {
    oid_t worker = 0;
    QString hkid, name;
    QString card;    // "安全綠咭", "安全銀咭", "吊船操作牌"
    QString number;  // the card's number; empty for the licence
    QDate expiry;
    int daysLeft = 0;  // negative once expired
};

// Every held card of an employed worker (leaveDate empty) whose expiry is
// at most `days` days after `today`, expired ones included; ordered by days
// left, then identity card. `days` of 0 or less turns the warning off:
// nothing is listed.
std::vector<CardAlertRow> cardAlerts(dbDatabase& db, const QDate& today, int days);

// The grid's columns: hidden worker id, "身份證號碼", "姓名", "證件",
// "證件號碼", "屆滿日期" (dd/MM/yyyy), "剩餘日數".
const QStringList& cardAlertTitles();
QStringList cardAlertCells(const CardAlertRow& row);

// The subcontract worker window's writes, apart from the window: a record
// inserted or changed, each one transaction (registerWrite.h), refused while
// the identity card is an own worker's.
// GUI thread only (the store's thread).
#pragma once

#include <functional>

#include "Schema.h"
#include "queltBuffer.h"
#include "registerWrite.h"

#include <QString>

class dbDatabase;

// Writes a window's fields into a subcontract worker record, its texts as
// Big5 copies in the buffer; false with the reason when one cannot be stored.
using SourceWorkerFields = std::function<bool(SourceWorker&, queltBuffer&, QString*)>;

// "身份證已存在.": the refusal of an identity card an own worker holds.
QString ownWorkerCardText();

// Inserts a subcontract worker filled by `fields`, whose identity card as
// typed is `hkid`. `added`, when given, receives the new record.
RegisterWrite insertSourceWorker(dbDatabase& db, const QString& hkid, const SourceWorkerFields& fields,
                                 dbReference<SourceWorker>* added = nullptr);

// Writes `fields` into the stored record `ref`; the identity card `hkid` is
// looked up only when it differs from the stored one. Missing when the
// record no longer exists.
RegisterWrite updateSourceWorker(dbDatabase& db, dbReference<SourceWorker> ref, const QString& hkid,
                                 const SourceWorkerFields& fields);

// What the attendance window tests share: a database with two workers, two
// sites and three charge types, and a way to read a worker's records back.
#pragma once

#include "WorkerTestSupport.h"

#include "../ui/ModalDriver.h"
#include "../ui/QtTestApp.h"
#include "commonDialogs.h"

class AttendanceDatabase : public WorkerDatabase {
protected:
    void SetUp() override
    {
        WorkerDatabase::SetUp();
        worker = texts.add({.hkid = "A123456(7)", .name = "陳大文"});
        other = texts.add({.hkid = "B765432(1)", .name = "李小明"});
        siteA = place("荃灣廣場");
        siteB = place("沙田第一城");
        setHoliday(0.5f);
        db.commit();
    }
    void TearDown() override
    {
        EXPECT_EQ(seam.unanswered(), 0);
        WorkerDatabase::TearDown();
    }
    dbReference<Place> place(const char* name) { return texts.place({.name = name}); }
    dbReference<Punishment> chargeType(const char* what, float amount) { return texts.chargeType(what, amount); }
    void setHoliday(float days)
    {
        queltCursor<Worker> workers(&db, dbCursorForUpdate);
        workers.find(worker);
        workers->holiday = days;
        workers.update();
    }
    float holiday()
    {
        queltCursor<Worker> workers(&db);
        return workers.find(worker)->holiday;
    }

    WorkerWriter texts{db};
    dbReference<Worker> worker, other;
    dbReference<Place> siteA, siteB;
    DialogSeam seam;
};

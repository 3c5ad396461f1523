// The contribution figures of the law in force, what a new database starts
// with, and the one-time offer of them to a database whose brackets differ.
//
// Monthly relevant income: below $7,100 the employee pays nothing, from
// $7,100 up to below $30,000 5 percent, from $30,000 on the fixed $1,500
// (5 percent of the maximum). The salary calculation reads the brackets of
// the Setting record, so an older database keeps its own figures until the
// user takes these: the start-up asks once, and a "no" is remembered with
// the figures it kept and the figures it declined, so that the question
// comes back only when either changes (the user edits the brackets, or a
// later program carries new figures of the law).
//
// The answer is kept in a one-record table of the frame's own,
// `MpfFiguresOffer`, registered by frameTables() beside the payroll tables;
// the 23 tables keep their layout. Nothing here commits.
// REQUIRES: the database is open with frameTables() registered; the calling
// thread is the one that opened it.
#pragma once

#include "Schema.h"
#include "class.h"

#include <QString>

class dbDatabase;

// The five figures the calculation reads (moreAmount only labels the top
// line and is not one of them).
struct MpfFigures {
    float belowAmount = 0, belowPercent = 0, betweenAmount = 0, betweenPercent = 0, moreValue = 0;
    bool operator==(const MpfFigures&) const = default;
};
MpfFigures todaysMpfFigures();
MpfFigures mpfFiguresOf(const Setting& s);
// `s` with today's figures, and moreAmount (the top line's label) the
// maximum level.
Setting withTodaysMpfFigures(Setting s);

// A "no" to the offer: the brackets the database kept and the figures it
// declined.
struct MpfFiguresOffer {
    float keptBelowAmount = 0, keptBelowPercent = 0, keptBetweenAmount = 0, keptBetweenPercent = 0,
          keptMoreValue = 0;
    float offeredBelowAmount = 0, offeredBelowPercent = 0, offeredBetweenAmount = 0, offeredBetweenPercent = 0,
          offeredMoreValue = 0;

    TYPE_DESCRIPTOR((FIELD(keptBelowAmount), FIELD(keptBelowPercent), FIELD(keptBetweenAmount),
                     FIELD(keptBetweenPercent), FIELD(keptMoreValue), FIELD(offeredBelowAmount),
                     FIELD(offeredBelowPercent), FIELD(offeredBetweenAmount), FIELD(offeredBetweenPercent),
                     FIELD(offeredMoreValue)));
};

// Should this start offer today's figures? True when the Setting record's
// figures differ from them and no earlier "no" was given to exactly these
// figures against exactly today's.
bool mpfFiguresOfferDue(dbDatabase& db);
// The question: the figures in use, today's, and whether to apply them.
QString mpfFiguresOfferQuestion(dbDatabase& db);
// Yes writes today's figures into the Setting record; no remembers the
// answer. Commits nothing.
void answerMpfFiguresOffer(dbDatabase& db, bool apply);

// One line saying which figures the salary calculation uses, and whether
// they are today's.
QString mpfFiguresInUseText(dbDatabase& db);

/*
 * Builds the worker list search and the texts shown for worker records. WorkerSearch::build checks
 * the expiry days, ranges and typed texts before adding any condition, then appends conditions
 * through Conditions so query text and bound parameters stay apart. The range ends are bound by
 * address to the search's own members, so a search must outlive its query. matches() repeats the
 * text criteria on decoded texts and applies the expiry test, which the query never carries. The
 * uniqueness test, row texts and card list decode fields through storedText.
 */
#include "workerQuery.h"

#include <cmath>
#include <optional>

#include "Big5Text.h"
#include "queltCursor.h"

#include <QDateTime>

#include "numberText.h"

const QStringList& workerCategoryNames()
{
    static const QStringList names = {
        QStringLiteral("自僱人士"), QStringLiteral("非自僱人士"), QStringLiteral("學徒1類"),
        QStringLiteral("學徒1A類"), QStringLiteral("學徒1B類"), QStringLiteral("學徒2類"),
    };
    return names;
}

QString storedText(const char* big5)
{
    // A null field reads as an empty text instead of reaching fromBig5.
    return big5 ? QString::fromStdString(fromBig5(big5)) : QString();
}

namespace {

// Appends to a query keeping text and parameters apart: the general append
// rule of the query would turn a second text piece into a parameter.
class Conditions {
public:
    explicit Conditions(dbQuery& q) : q_(q) {}

    // Starts the next condition, " and " between two.
    void next()
    {
        // any_ belongs to this Conditions object, so the first condition of the query gets no
        // leading " and ".
        if (any_)
            q_.addText(" and ");
        any_ = true;
    }
    void text(const char* t) { q_.addText(t); }
    void value(const std::string& v) { q_.addValue(v.c_str()); }
    // Bound by address: v must live as long as the query, which is why the search passes its own
    // members and not temporaries.
    void integer(const int32_t& v) { q_.addVariable(&v, dbQueryElement::qVarInt4); }

private:
    dbQuery& q_;
    bool any_ = false;
};

// An integer range end as the user typed it (surrounding spaces allowed).
std::optional<int32_t> integerText(const QString& text)
{
    bool ok = false;
    // Base 10 on the trimmed text: " 12 " gives 12, while "12.5" or "abc" fails and gives nullopt.
    const int v = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int32_t>(v) : std::nullopt;
}

bool filled(const QString& text) { return !text.trimmed().isEmpty(); }

// One range: its two typed ends, its field in the query, its refusal text, and the members its
// ends are copied into for binding.
struct RangeCheck {
    const QString& from;
    const QString& to;
    const char* field;
    const QString message;
    int32_t& fromVar;
    int32_t& toVar;
};

}  // namespace

QString WorkerSearch::build(const WorkerCriteria& c)
{
    query.reset();
    hkid_ = name_ = studentNo_ = QString();

    // The ranges first: a refused range searches nothing.
    RangeCheck ranges[] = {
        {c.salaryFrom, c.salaryTo, "salary", QStringLiteral("工資必須是數值."), salaryFrom_, salaryTo_},
        {c.enterFrom, c.enterTo, "enterDate.year", QStringLiteral("入職年份必須是數值."), enterFrom_, enterTo_},
        {c.ageFrom, c.ageTo, "birthTDate.year", QStringLiteral("年齡必須是數值."), ageFrom_, ageTo_},
    };
    // Reset on every build, so an expiry condition from an earlier search never lingers.
    expiringWithin_ = -1;
    if (filled(c.expiringWithin)) {
        const auto days = integerText(c.expiringWithin);
        // A negative count is refused, keeping -1 as the only "no condition" value.
        if (!days || *days < 0)
            return QStringLiteral("證件到期日數必須是數值.");
        expiringWithin_ = *days;
    }

    bool rangeUsed[3] = {};
    for (int i = 0; i < 3; ++i) {
        RangeCheck& r = ranges[i];
        // A box that cannot be read says so, even when the other is empty;
        // one end alone is no condition.
        const auto from = integerText(r.from);
        const auto to = integerText(r.to);
        // From "5" with to "x" is refused; from "5" with to "" passes here and is skipped below.
        if ((filled(r.from) && !from) || (filled(r.to) && !to))
            return r.message;
        if (!filled(r.from) || !filled(r.to))
            continue;
        // The ends are copied into the search's members, which the query binds below; a from above
        // its to (200 to 100) matches no record.
        r.fromVar = *from;
        r.toVar = *to;
        rangeUsed[i] = true;
    }

    // Typed texts become Big5 parameters; a character without a Big5 form
    // is named to the user rather than searched for.
    std::string big5[3];
    // Same order as likeFields below: identity card, name, contract number.
    const QString* typed[3] = {&c.hkid, &c.name, &c.studentNo};
    for (int i = 0; i < 3; ++i) {
        if (!filled(*typed[i]))
            continue;
        std::string bad;
        const auto b = toBig5(typed[i]->toStdString(), &bad);
        if (!b)
            return QString::fromStdString(big5RefusalMessage(bad));
        big5[i] = *b;
    }

    Conditions q(query);
    const char* likeFields[3] = {"hkid like ", "name like ", "studentNo like "};
    for (int i = 0; i < 3; ++i) {
        if (!filled(*typed[i]))
            continue;
        q.next();
        q.text(likeFields[i]);
        // The pattern is bound as a value, never spliced into the text; the escape clause names
        // the backslash the pattern escapes its wildcards with.
        q.value(dbLikeContains(big5[i]).value);
        q.text(" escape '\\'");
    }
    // Kept only when filled, so matches() checks exactly the criteria that produced conditions.
    hkid_ = filled(c.hkid) ? c.hkid : QString();
    name_ = filled(c.name) ? c.name : QString();
    studentNo_ = filled(c.studentNo) ? c.studentNo : QString();

    static const char* const categoryTexts[] = {"category=0", "category=1", "category=2",
                                                "category=3", "category=4", "category=5"};
    // Bar item i stands for category i - 1: item 3 adds "category=2"; item 0 or any value outside
    // 1 to 6 adds nothing.
    if (c.category >= 1 && c.category <= 6) {
        q.next();
        q.text(categoryTexts[c.category - 1]);
    }

    // Yes/no lists: item 1 is true, item 2 false.
    const std::pair<int, const char*> flags[] = {
        {c.bad, "bad="},         {c.married, "married="},   {c.artCert, "artCert="},
        {c.safeCert, "safeCert="}, {c.art2Cert, "art2Cert="}, {c.shipCert, "shipCert="},
    };
    for (const auto& [item, field] : flags) {
        if (item != 1 && item != 2)
            continue;
        q.next();
        // Item 1 appends "true" and item 2 "false": married at item 2 gives "married=false"; any
        // other item adds nothing.
        q.text((std::string(field) + (item == 1 ? "true" : "false")).c_str());
    }

    // Has / has not: a text that is not empty.
    const std::pair<int, const char*> texts[] = {{c.address, "address"}, {c.green, "green"}, {c.silver, "silver"}};
    for (const auto& [item, field] : texts) {
        if (item != 1 && item != 2)
            continue;
        q.next();
        // Item 1 asks for a non-empty text and item 2 for an empty one: address at item 1 gives
        // "address!=''".
        q.text((std::string(field) + (item == 1 ? "!=''" : "=''")).c_str());
    }

    for (int i = 0; i < 3; ++i) {
        if (!rangeUsed[i])
            continue;
        q.next();
        // Each used range becomes field<=? and field>=? with both ends bound: salary 100 to 200
        // binds toVar 200, then fromVar 100.
        q.text((std::string(ranges[i].field) + "<=").c_str());
        q.integer(ranges[i].toVar);
        q.text((std::string(" and ") + ranges[i].field + ">=").c_str());
        q.integer(ranges[i].fromVar);
    }

    // Sorting goes last, after every condition; any value other than 1 sorts by identity card.
    query.addText(c.sortBy == 1 ? " order by name" : " order by hkid");
    return QString();
}

bool WorkerSearch::matches(const Worker& w) const
{
    if (!hkid_.isEmpty() && !storedText(w.hkid).contains(hkid_))
        return false;
    if (!name_.isEmpty() && !storedText(w.name).contains(name_))
        return false;
    if (!studentNo_.isEmpty() && !storedText(w.studentNo).contains(studentNo_))
        return false;
    // The expiry test exists only here, so a caller that keeps every selected record without
    // calling matches() gets no expiry filtering.
    if (expiringWithin_ >= 0 && !holdsCardExpiringWithin(w, today, expiringWithin_))
        return false;
    return true;
}

std::vector<HeldCard> heldCards(const Worker& w)
{
    // An empty date becomes an invalid QDate, which holdsCardExpiringWithin skips.
    const auto date = [](const dbDateTime& d) { return d.isEmpty() ? QDate() : QDate(d.year(), d.month(), d.day()); };
    std::vector<HeldCard> cards;
    // A green or silver card counts only when its trimmed number is non-empty; the licence counts
    // when its flag is set.
    if (!storedText(w.green).trimmed().isEmpty())
        cards.push_back({QStringLiteral("安全綠咭"), storedText(w.green).trimmed(), date(w.greenDate)});
    if (!storedText(w.silver).trimmed().isEmpty())
        cards.push_back({QStringLiteral("安全銀咭"), storedText(w.silver).trimmed(), date(w.silverDate)});
    if (w.shipCert)
        cards.push_back({QStringLiteral("吊船操作牌"), QString(), date(w.shipDate)});
    return cards;
}

// Counts from today to expiry: an expiry one day before today gives -1.
int daysLeft(const QDate& expiry, const QDate& today) { return static_cast<int>(today.daysTo(expiry)); }

bool holdsCardExpiringWithin(const Worker& w, const QDate& today, int days)
{
    for (const HeldCard& c : heldCards(w))
        if (c.expiry.isValid() && daysLeft(c.expiry, today) <= days)
            return true;
    return false;
}

QString workerNumberTakenText(WorkerNumber which)
{
    switch (which) {
    case WorkerNumber::hkid:
        return QStringLiteral("身份證已存在.");
    case WorkerNumber::empNo:
        return QStringLiteral("員工編號已存在.");
    case WorkerNumber::studentNo:
        return QStringLiteral("學徒合約編號已存在.");
    }
    // Reached only for a value outside the three enumerators.
    return QString();
}

bool workerNumberTaken(dbDatabase& db, WorkerNumber which, const QString& typed, dbReference<Worker> except)
{
    // An identity card is looked up even when blank; only the employee and contract numbers treat
    // blank as free.
    if (which != WorkerNumber::hkid && typed.trimmed().isEmpty())
        return false;
    const auto big5 = toBig5(typed.toStdString());
    // A text Big5 cannot hold cannot be stored in any record, so it collides with none.
    if (!big5)
        return false;
    dbQuery q;
    q.addText(which == WorkerNumber::hkid ? "hkid=" : which == WorkerNumber::empNo ? "empNo=" : "studentNo=");
    q.addValue(big5->c_str());
    queltCursor<Worker> workers(&db);
    if (workers.select(q) == 0)
        return false;
    do {
        // The record being edited is skipped by id, so its own number never collides with itself;
        // any other selected worker is a collision.
        if (workers.getOid() != except.getOid())
            return true;
    } while (workers.next());
    return false;
}

queltTDateTime workerNow()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    return queltTDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
}

int workerAge(const queltTDateTime& birth, const queltTDateTime& now)
{
    // Stamps count days, so dividing by 365.25 gives years: a difference of 7304 days is 19.997,
    // truncated to 19.
    return static_cast<int>(std::trunc((now.stamp - birth.stamp) / 365.25));
}

QStringList workerRowTexts(const Worker& w, const queltTDateTime& now)
{
    const QStringList& categories = workerCategoryNames();
    // A category outside the list of names shows an empty cell.
    return {
        storedText(w.hkid),
        storedText(w.name),
        storedText(w.studentNo),
        w.category >= 0 && w.category < categories.size() ? categories[w.category] : QString(),
        storedText(w.address),
        storedText(w.green),
        storedText(w.silver),
        formatNumber(w.salary),
        QString::number(w.enterDate.year()),
        // A birth date not entered shows no age.
        w.birthTDate.stamp > 0 ? QString::number(workerAge(w.birthTDate, now)) : QString(),
    };
}

// Generated conditions and ORDER BY lists, each selected by the store and
// worked out independently here over the same records: the two must agree
// row for row. Arithmetic, comparisons of mixed integers and reals, BETWEEN,
// IN lists, LIKE, boolean connectives and ORDER BY keys of every written
// form. BRAKMOOR_QUERY_MODEL sets the number of queries for a long run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "query_fixture.h"

using namespace qtest;

namespace {

// The model's own copy of the fields that each generated record gets.
struct Row {
    std::string name;
    int64_t n;
    double x;
    bool flag;
};

// A value of the model: integer, real, boolean or string.
struct Value {
    // Only the member that matches kind holds meaning; the rest stay at their defaults.
    enum Kind { Int, Real, Bool, Str } kind = Int;
    int64_t i = 0;
    double r = 0;
    bool b = false;
    std::string s;
    // Promotes an Int to double, so mixed comparisons can use one scale.
    double real() const { return kind == Real ? r : static_cast<double>(i); }
};

// A generated expression: its text for the store and its meaning here.
struct Expr {
    std::string text;
    Value::Kind kind;
    // Computes the expression's value for one row, independently of the store.
    std::function<Value(const Row&)> eval;
};

// Matches recursively. % first tries matching nothing, then consumes one character and tries
// again; _ matches any single character; there is no escape. Example: "_b%" against "ab7": _ takes
// a, b takes b, and % takes 7.
bool likeMatch(const char* s, const char* p) {
    if (*p == '\0') return *s == '\0';
    if (*p == '%') return likeMatch(s, p + 1) || (*s && likeMatch(s + 1, p));
    if (*s == '\0') return false;
    return (*p == '_' || *p == *s) && likeMatch(s + 1, p + 1);
}

// The kind of a chooses the comparison. Strings compare in std::string byte order. If either side
// is Real, both go through real(), so Int 2 against Real 1.5 compares 2.0 with 1.5 and returns 1.
int compareValues(const Value& a, const Value& b) {
    if (a.kind == Value::Str) return a.s < b.s ? -1 : a.s > b.s ? 1 : 0;
    if (a.kind == Value::Bool) return int(a.b) - int(b.b);
    if (a.kind == Value::Real || b.kind == Value::Real) return a.real() < b.real() ? -1 : a.real() > b.real() ? 1 : 0;
    return a.i < b.i ? -1 : a.i > b.i ? 1 : 0;
}

// Each method returns query text paired with a lambda that evaluates the same expression, so the
// store and the model see one formula. depth limits the recursion.
class Generator {
public:
    explicit Generator(uint32_t seed) : rng(seed) {}

    Expr integer(int depth) {
        // At depth 0 or below only k = 0 (n) or k = 1 (a constant) can occur; 2 to 4 build a
        // binary operator and 5 a negation.
        int k = depth <= 0 ? int(pick(2)) : int(pick(6));
        if (k == 0) return {"n", Value::Int, [](const Row& r) { return intValue(r.n); }};
        if (k == 1) {
            // pick(19) - 6 gives constants from -6 to 12, the same range as the rows' n.
            int64_t c = int64_t(pick(19)) - 6;
            return {std::to_string(c), Value::Int, [c](const Row&) { return intValue(c); }};
        }
        if (k == 5) {
            Expr a = integer(depth - 1);
            // The operand is parenthesised so the minus applies to the whole subexpression.
            return {"-(" + a.text + ")", Value::Int, [a](const Row& r) { return intValue(-a.eval(r).i); }};
        }
        static const char* ops[] = {"+", "-", "*"};
        int op = int(pick(3));
        Expr a = integer(depth - 1), b = integer(depth - 1);
        auto f = [a, b, op](const Row& r) {
            int64_t x = a.eval(r).i, y = b.eval(r).i;
            return intValue(op == 0 ? x + y : op == 1 ? x - y : x * y);
        };
        return {"(" + a.text + " " + ops[op] + " " + b.text + ")", Value::Int, f};
    }

    Expr real(int depth) {
        // k = 2 hands over to integer(), so a "real" expression may still be integer-typed.
        int k = depth <= 0 ? int(pick(3)) : int(pick(5));
        if (k == 0) return {"x", Value::Real, [](const Row& r) { return realValue(r.x); }};
        if (k == 1) {
            static const char* texts[] = {"1.5", "-2.0", "0.25", "0.0", "3.75", "-0.5"};
            static const double values[] = {1.5, -2.0, 0.25, 0.0, 3.75, -0.5};
            int c = int(pick(6));
            double v = values[c];
            return {texts[c], Value::Real, [v](const Row&) { return realValue(v); }};
        }
        if (k == 2) return integer(depth);
        static const char* ops[] = {"+", "-", "*"};
        int op = int(pick(3));
        Expr a = real(depth - 1), b = real(depth - 1);
        auto f = [a, b, op](const Row& r) {
            Value x = a.eval(r), y = b.eval(r);
            // Two integer operands keep exact integer arithmetic. Otherwise both sides are
            // promoted, for example n = 3 times 0.25 gives the real 0.75.
            if (x.kind == Value::Int && y.kind == Value::Int)
                return intValue(op == 0 ? x.i + y.i : op == 1 ? x.i - y.i : x.i * y.i);
            double p = x.real(), q = y.real();
            return realValue(op == 0 ? p + q : op == 1 ? p - q : p * q);
        };
        // The static kind is Real as soon as either operand is Real.
        Value::Kind kind = (a.kind == Value::Real || b.kind == Value::Real) ? Value::Real : Value::Int;
        return {"(" + a.text + " " + ops[op] + " " + b.text + ")", kind, f};
    }

    Expr condition(int depth) {
        // At depth 0 only leaf cases 0 to 6 are chosen; 7 negates, 8 joins with and, and 9 joins
        // with or.
        int k = depth <= 0 ? int(pick(7)) : int(pick(10));
        switch (k) {
        case 0: {  // a relation of numbers
            static const char* rels[] = {"=", "<>", "<", "<=", ">", ">="};
            int rel = int(pick(6));
            Expr a = real(2), b = real(2);
            return {a.text + " " + rels[rel] + " " + b.text, Value::Bool, [a, b, rel](const Row& r) {
                        int c = compareValues(a.eval(r), b.eval(r));
                        bool v = rel == 0 ? c == 0 : rel == 1 ? c != 0 : rel == 2 ? c < 0 : rel == 3 ? c <= 0
                                                                          : rel == 4 ? c > 0 : c >= 0;
                        return boolValue(v);
                    }};
        }
        case 1: {  // between
            Expr a = real(1), lo = real(1), hi = real(1);
            bool neg = pick(3) == 0;
            return {a.text + (neg ? " not" : "") + " between " + lo.text + " and " + hi.text, Value::Bool,
                    [a, lo, hi, neg](const Row& r) {
                        Value v = a.eval(r);
                        // Both bounds are inclusive; when lo is above hi no value lies between
                        // them, so only the NOT form can hold.
                        bool in = compareValues(v, lo.eval(r)) >= 0 && compareValues(v, hi.eval(r)) <= 0;
                        return boolValue(in != neg);
                    }};
        }
        case 2: {  // an IN list mixing integers and reals, constants and fields
            // real(0) is x or a real constant, and integer(1) may be n, a constant, one operator
            // or a negation.
            Expr left = pick(2) ? real(0) : integer(1);
            int items = 2 + int(pick(3));  // one item in parentheses is no list
            std::vector<Expr> list;
            std::string text = left.text + " in (";
            for (int i = 0; i < items; i++) {
                list.push_back(pick(2) ? real(0) : integer(0));
                text += (i ? ", " : "") + list.back().text;
            }
            return {text + ")", Value::Bool, [left, list](const Row& r) {
                        Value v = left.eval(r);
                        for (const Expr& e : list)
                            if (compareValues(v, e.eval(r)) == 0) return boolValue(true);
                        return boolValue(false);
                    }};
        }
        case 3: {  // strings
            static const char* lits[] = {"'b'", "'ca'", "'d%'", "'%a%'", "'_b%'", "'c'"};
            int l = int(pick(6));
            // The surrounding quotes are stripped so the model works on the bare pattern; for <
            // and >=, 'd%' compares with a literal %.
            std::string lit = std::string(lits[l]).substr(1, strlen(lits[l]) - 2);
            int rel = int(pick(3));
            if (rel == 0)
                return {std::string("name like ") + lits[l], Value::Bool,
                        [lit](const Row& r) { return boolValue(likeMatch(r.name.c_str(), lit.c_str())); }};
            return {std::string("name ") + (rel == 1 ? "< " : ">= ") + lits[l], Value::Bool, [lit, rel](const Row& r) {
                        return boolValue(rel == 1 ? r.name < lit : r.name >= lit);
                    }};
        }
        case 4:
            return {"flag", Value::Bool, [](const Row& r) { return boolValue(r.flag); }};
        case 5: {
            bool t = pick(2);
            return {std::string("flag = ") + (t ? "true" : "false"), Value::Bool,
                    [t](const Row& r) { return boolValue(r.flag == t); }};
        }
        case 6: {  // precedence without parentheses: a + b * c
            Expr a = integer(0), b = integer(0), c = integer(0), d = integer(1);
            // The text has no parentheses, so the store must bind * tighter than +; the model
            // computes a + b * c with C++ precedence.
            return {a.text + " + " + b.text + " * " + c.text + " < " + d.text, Value::Bool, [a, b, c, d](const Row& r) {
                        return boolValue(a.eval(r).i + b.eval(r).i * c.eval(r).i < d.eval(r).i);
                    }};
        }
        case 7: {
            Expr a = condition(depth - 1);
            return {"not (" + a.text + ")", Value::Bool, [a](const Row& r) { return boolValue(!a.eval(r).b); }};
        }
        default: {
            bool isAnd = k == 8;
            Expr a = condition(depth - 1), b = condition(depth - 1);
            return {"(" + a.text + (isAnd ? " and " : " or ") + b.text + ")", Value::Bool,
                    [a, b, isAnd](const Row& r) {
                        return boolValue(isAnd ? a.eval(r).b && b.eval(r).b : a.eval(r).b || b.eval(r).b);
                    }};
        }
        }
    }

    // ORDER BY keys in every written form, ending with the unique name so
    // that the order is fully defined.
    struct Key {
        std::function<Value(const Row&)> eval;
        bool ascending;
    };
    // Adds between one and three keys, each either name (one time in three) or real(1). A final
    // ascending name key is always appended; each name ends in its unique row index, so no ties
    // are left.
    std::string orderBy(std::vector<Key>& keys) {
        int n = 1 + int(pick(3));
        std::string text = " order by ";
        for (int i = 0; i < n; i++) {
            Expr e = pick(3) == 0 ? Expr{"name", Value::Str, [](const Row& r) { return strValue(r.name); }}
                                  : real(1);
            int dir = int(pick(3));  // 0 none, 1 asc, 2 desc
            // A key with no direction sorts ascending.
            bool asc = dir != 2;
            std::string key = e.text + (dir == 1 ? " asc" : dir == 2 ? " desc" : "");
            int form = int(pick(4));
            // Form 0 wraps the whole key, direction included, as in "(x desc)". Form 1 wraps only
            // an undirected expression, as in "(x)". The other forms, and form 1 with a direction,
            // stay unwrapped.
            if (form == 0) key = "(" + key + ")";                   // the whole key in parentheses
            else if (form == 1 && dir == 0) key = "(" + e.text + ")";  // a parenthesised expression
            text += (i ? ", " : "") + key;
            keys.push_back({e.eval, asc});
        }
        keys.push_back({[](const Row& r) { return strValue(r.name); }, true});
        return text + ", name";
    }

    // Returns a value from 0 to n - 1.
    uint32_t pick(uint32_t n) { return rng() % n; }

private:
    static Value intValue(int64_t v) { Value x; x.kind = Value::Int; x.i = v; return x; }
    static Value realValue(double v) { Value x; x.kind = Value::Real; x.r = v; return x; }
    static Value boolValue(bool v) { Value x; x.kind = Value::Bool; x.b = v; return x; }
    static Value strValue(const std::string& v) { Value x; x.kind = Value::Str; x.s = v; return x; }
    std::mt19937 rng;
};

class QueryModel : public QueryDbTest {};

// Builds 36 rows. Each name is two letters followed by its index, n lies in -6..12, and x lies in
// -3..3 in steps of 0.25.
TEST_F(QueryModel, GeneratedQueriesSelectWhatTheModelSelects) {
    std::mt19937 rng(7);
    std::vector<Row> rows;
    std::vector<std::string> keep;  // names outlive the inserts
    for (int i = 0; i < 36; i++) {
        std::string name;
        name += "abcd"[rng() % 4];
        name += "abc"[rng() % 3];
        name += std::to_string(i);
        rows.push_back({name, int64_t(rng() % 19) - 6, (int(rng() % 25) - 12) * 0.25, rng() % 2 == 0});
    }
    for (const Row& r : rows) {
        Item it;
        // The pointer refers to a string in rows, which is not changed again while the records are
        // inserted.
        it.name = r.name.c_str();
        it.n = static_cast<int32_t>(r.n);
        it.x = r.x;
        it.flag = r.flag;
        db.insertRecord(items, &it);
    }
    db.commit();

    const char* env = getenv("BRAKMOOR_QUERY_MODEL");
    const long count = env ? atol(env) : 4000;
    Generator gen(20261212);
    long mismatches = 0;
    // The loop stops after five mismatches, so a systematic fault does not flood the output.
    for (long q = 0; q < count && mismatches < 5; q++) {
        std::string text;
        Expr cond{"", Value::Bool, nullptr};
        // One query in eight has no condition; cond.eval then stays empty and every row is
        // expected.
        if (gen.pick(8) != 0) {
            cond = gen.condition(2);
            text = cond.text;
        }
        std::vector<Generator::Key> keys;
        bool ordered = gen.pick(2) == 0;
        if (ordered) text += gen.orderBy(keys);

        std::vector<const Row*> expected;
        for (const Row& r : rows)
            if (!cond.eval || cond.eval(r).b) expected.push_back(&r);
        std::vector<std::string> want, got = names(text.c_str());
        if (ordered) {
            // A stable sort by the keys in turn; the final name key makes the order total, so the
            // model and the store must agree exactly.
            std::stable_sort(expected.begin(), expected.end(), [&](const Row* a, const Row* b) {
                for (const auto& k : keys) {
                    int c = compareValues(k.eval(*a), k.eval(*b));
                    if (c != 0) return k.ascending ? c < 0 : c > 0;
                }
                return false;
            });
        }
        for (const Row* r : expected) want.push_back(r->name);
        // Without ORDER BY only the set of names is compared, so both lists are sorted first.
        if (!ordered) {
            std::sort(want.begin(), want.end());
            std::sort(got.begin(), got.end());
        }
        if (got != want) {
            ++mismatches;
            ADD_FAILURE() << "query: " << text << "\n store selects " << got.size() << ", the model " << want.size();
        }
        db.commit();
    }
    // Across all generated queries, the handler must never have recorded an error.
    EXPECT_TRUE(db.errors.empty()) << db.errors[0].msg << " at " << db.errors[0].arg;
    printf("%ld generated queries compared\n", count);
}

}  // namespace

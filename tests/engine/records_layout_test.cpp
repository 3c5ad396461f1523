// Stored layout, packing and unpacking of records: every type code through
// insert, commit, reopen and fetch, with the stored bytes checked against
// the layout rules.
#include <gtest/gtest.h>

#include <cstring>

#include "records_fixture.h"

namespace {

// A structure of plain ints. The descriptor test shows it is one-to-one mapped, and its method
// gives to - from, so 25 - 10 = 15 below.
struct Period {
    int32_t from = 0;
    int32_t to = 0;
    int32_t length() const { return to - from; }
    TYPE_DESCRIPTOR((FIELD(from), FIELD(to), METHOD(length)));
};

// Its double makes its stored offset align to 8. day truncates, so 45000.5 gives 45000.
struct Stamp {
    double stamp = -1;
    int32_t day() const { return static_cast<int32_t>(stamp); }
    TYPE_DESCRIPTOR((FIELD(stamp), METHOD(day)));
};

// An array element with the text pair at 0 and code at 8, padded to 12 bytes per element.
struct Note {
    const char* text = nullptr;
    int16_t code = 0;
    TYPE_DESCRIPTOR((FIELD(text), FIELD(code)));
};

// Not one-to-one (it holds a string): its method unpacks it first.
struct Labelled {
    const char* label = nullptr;
    int32_t n = 0;
    int32_t doubled() const { return 2 * n; }
    TYPE_DESCRIPTOR((FIELD(label), FIELD(n), METHOD(doubled)));
};

// Fields in an order that makes the stored layout pad in several ways.
struct Sample {
    bool flag = false;
    int64_t big = 0;
    int8_t tiny = 0;
    int16_t small = 0;
    double precise = 0;
    int32_t medium = 0;
    const char* title = nullptr;
    float ratio = 0;
    dbReference<Sample> other;
    dbArray<dbReference<Sample>> others;
    dbArray<int8_t> bytes;
    Period period;
    Stamp when;
    char raw[3] = {0, 0, 0};
    dbArray<Note> notes;
    Labelled tag;
    // Stored layout after the 12-byte header: flag at 12, big at 16, tiny at 24, small at 26, and
    // precise rounded up from 28 to 32. Then medium 40, the title pair 44, ratio 52, other 56,
    // others 60, bytes 68 and period 76. when is rounded up from 84 to 88, raw takes 96 for 3
    // bytes, and notes is rounded up from 99 to 100. tag takes 108 for 12 bytes, ending the fixed
    // part at 120.
    TYPE_DESCRIPTOR((FIELD(flag), FIELD(big), FIELD(tiny), FIELD(small), FIELD(precise), FIELD(medium),
                     FIELD(title), FIELD(ratio), FIELD(other), FIELD(others), FIELD(bytes), FIELD(period),
                     FIELD(when), RAWFIELD(raw), FIELD(notes), FIELD(tag)));
};

// Copies the bytes out rather than casting, so offsets not aligned for T can still be read.
template <class T>
T at(const byte* p, size_t offs) {
    T v;
    std::memcpy(&v, p + offs, sizeof v);
    return v;
}

// Methods get no entry that findField returns, so this walks the structure's circular components
// list comparing names. It returns nullptr after one full turn, and expects the structure to exist
// and to have components.
dbFieldDescriptor* methodOf(dbTableDescriptor& t, const char* structure, const char* method) {
    dbFieldDescriptor* s = t.findField(structure);
    dbFieldDescriptor* c = s->components;
    do {
        if (std::strcmp(c->name, method) == 0) return c;
        c = c->next;
    } while (c != s->components);
    return nullptr;
}

// Every field gets a value, including target + 1000 in others and a note with null text, so each
// stored part can be checked.
Sample fullSample(oid_t target) {
    Sample s;
    s.flag = true;
    s.big = -1234567890123LL;
    s.tiny = -5;
    s.small = -300;
    s.precise = 2.25;
    s.medium = 123456;
    s.title = "Hello";
    s.ratio = 1.5f;
    s.other = target;
    s.others.append(dbReference<Sample>(target));
    s.others.append(dbReference<Sample>(target + 1000));
    int8_t b[] = {1, -2, 3};
    s.bytes = dbArray<int8_t>(b, 3);
    s.period = {10, 25};
    s.when.stamp = 45000.5;
    std::memcpy(s.raw, "xyz", 3);
    s.notes.append(Note{"ab", 7});
    s.notes.append(Note{nullptr, -1});
    s.tag.label = "lbl";
    s.tag.n = 21;
    return s;
}

// The null note text is expected back as an empty string.
void expectSampleEquals(const Sample& s, oid_t target) {
    EXPECT_TRUE(s.flag);
    EXPECT_EQ(s.big, -1234567890123LL);
    EXPECT_EQ(s.tiny, -5);
    EXPECT_EQ(s.small, -300);
    EXPECT_EQ(s.precise, 2.25);
    EXPECT_EQ(s.medium, 123456);
    EXPECT_STREQ(s.title, "Hello");
    EXPECT_EQ(s.ratio, 1.5f);
    EXPECT_EQ(s.other.getOid(), target);
    ASSERT_EQ(s.others.length(), 2u);
    EXPECT_EQ(s.others[0].getOid(), target);
    EXPECT_EQ(s.others[1].getOid(), target + 1000);
    ASSERT_EQ(s.bytes.length(), 3u);
    EXPECT_EQ(s.bytes[1], -2);
    EXPECT_EQ(s.period.from, 10);
    EXPECT_EQ(s.period.to, 25);
    EXPECT_EQ(s.when.stamp, 45000.5);
    EXPECT_EQ(std::memcmp(s.raw, "xyz", 3), 0);
    ASSERT_EQ(s.notes.length(), 2u);
    EXPECT_STREQ(s.notes[0].text, "ab");
    EXPECT_EQ(s.notes[0].code, 7);
    EXPECT_STREQ(s.notes[1].text, "");
    EXPECT_EQ(s.notes[1].code, -1);
    EXPECT_STREQ(s.tag.label, "lbl");
    EXPECT_EQ(s.tag.n, 21);
}

TEST(RecordsLayout, DescriptorFollowsTheAlignmentRules) {
    // No database: the descriptor is built only so its field entries can be inspected.
    dbTableDescriptor t("Sample", nullptr, sizeof(Sample), &dbDescribeTable<Sample>);
    struct Expect {
        const char* name;
        int type;
        size_t offset, size;
    } cases[] = {
        {"flag", dbTypeBool, 12, 1},       {"big", dbTypeInt8, 16, 8},
        {"tiny", dbTypeInt1, 24, 1},       {"small", dbTypeInt2, 26, 2},
        {"precise", dbTypeReal8, 32, 8},   {"medium", dbTypeInt4, 40, 4},
        {"title", dbTypeString, 44, 8},    {"ratio", dbTypeReal4, 52, 4},
        {"other", dbTypeReference, 56, 4}, {"others", dbTypeArray, 60, 8},
        {"others[]", dbTypeReference, 0, 4}, {"bytes", dbTypeArray, 68, 8},
        {"bytes[]", dbTypeInt1, 0, 1},     {"period", dbTypeStructure, 76, 8},
        {"period.from", dbTypeInt4, 76, 4}, {"period.to", dbTypeInt4, 80, 4},
        {"when", dbTypeStructure, 88, 8},  {"when.stamp", dbTypeReal8, 88, 8},
        {"raw", dbTypeRawBinary, 96, 3},   {"notes", dbTypeArray, 100, 8},
        {"notes[]", dbTypeStructure, 0, 12}, {"notes[].text", dbTypeString, 0, 8},
        {"notes[].code", dbTypeInt2, 8, 2}, {"tag", dbTypeStructure, 108, 12},
        {"tag.label", dbTypeString, 108, 8}, {"tag.n", dbTypeInt4, 116, 4},
    };
    // field entries come in this order: each field, then what it holds
    dbFieldDescriptor* fd = t.getFirstField();
    // Entries follow declaration order, each field followed by its element or components. Element
    // entries have offset 0 because they count from the element, while structure components count
    // from the record.
    for (const Expect& e : cases) {
        ASSERT_NE(fd, nullptr) << e.name;
        EXPECT_EQ(fd->longName, e.name);
        EXPECT_EQ(fd->type, e.type) << e.name;
        EXPECT_EQ(fd->dbsOffs, e.offset) << e.name;
        EXPECT_EQ(fd->dbsSize, e.size) << e.name;
        fd = fd->nextField;
    }
    EXPECT_EQ(fd, nullptr);
    // 26 entries in all, 16 of them top-level columns, with 120 bytes of fixed part.
    EXPECT_EQ(t.nFields, 26u);
    EXPECT_EQ(t.nColumns, 16u);
    EXPECT_EQ(t.fixedSize, 120u);
    // others and period are marked one-to-one mapped. notes and tag, which hold strings, are not.
    EXPECT_TRUE(t.findField("others")->attr & dbFieldDescriptor::oneToOneMapped);
    EXPECT_FALSE(t.findField("notes")->attr & dbFieldDescriptor::oneToOneMapped);
    EXPECT_TRUE(t.findField("period")->attr & dbFieldDescriptor::oneToOneMapped);
    EXPECT_FALSE(t.findField("tag")->attr & dbFieldDescriptor::oneToOneMapped);
    // methods are neither stored nor counted, and take their structure's offset
    EXPECT_EQ(t.findField("period.length"), nullptr);
    // The method's type is dbTypeMethodBool plus its int32_t result type.
    EXPECT_EQ(methodOf(t, "period", "length")->type, dbTypeMethodBool + dbTypeInt4);
    EXPECT_EQ(methodOf(t, "period", "length")->dbsOffs, 76u);
    EXPECT_EQ(methodOf(t, "period", "length")->longName, "period.length");
}

TEST(RecordsLayout, EveryTypeRoundTripsThroughTheFileByteForByte) {
    std::string path = testPath("layout.mem");
    oid_t a, b;
    {
        dbDatabase db;
        dbTableDescriptor t("Sample", &db, sizeof(Sample), &dbDescribeTable<Sample>);
        ASSERT_TRUE(db.open("records", path.c_str()));
        Sample first;
        first.title = "first";
        // a is inserted first so that b can reference it.
        a = db.insertRecord(&t, &first);
        Sample s = fullSample(a);
        b = db.insertRecord(&t, &s);
        db.commit();

        db.beginTransaction(dbDatabase::dbSharedLock);
        const byte* r = rowBytes(db, b);
        // 120 fixed bytes, then "Hello" to 126, aligned to 128 for others (2*4, to 136). bytes
        // runs to 139 and is aligned to 140 for notes (2*12, to 164). The note strings "ab" at 164
        // and the empty one at 167 follow, and "lbl" at 168 ends the row at 172.
        EXPECT_EQ(at<uint32_t>(r, 0), 172u);  // size: 120 fixed + varying parts
        EXPECT_EQ(r[12], 1);
        EXPECT_EQ(at<uint32_t>(r, 12) >> 8, 0u);  // padding stays zero
        EXPECT_EQ(at<int64_t>(r, 16), -1234567890123LL);
        EXPECT_EQ(static_cast<int8_t>(r[24]), -5);
        EXPECT_EQ(r[25], 0);
        EXPECT_EQ(at<int16_t>(r, 26), -300);
        EXPECT_EQ(at<double>(r, 32), 2.25);
        EXPECT_EQ(at<int32_t>(r, 40), 123456);
        EXPECT_EQ(at<uint32_t>(r, 44), 6u);  // "Hello" + zero
        EXPECT_EQ(at<uint32_t>(r, 48), 120u);
        EXPECT_STREQ(reinterpret_cast<const char*>(r + 120), "Hello");
        EXPECT_EQ(at<float>(r, 52), 1.5f);
        EXPECT_EQ(at<oid_t>(r, 56), a);
        EXPECT_EQ(at<uint32_t>(r, 60), 2u);  // others: aligned to 4 behind the title
        EXPECT_EQ(at<uint32_t>(r, 64), 128u);
        EXPECT_EQ(at<oid_t>(r, 128), a);
        EXPECT_EQ(at<oid_t>(r, 132), a + 1000);
        EXPECT_EQ(at<uint32_t>(r, 68), 3u);  // bytes: no alignment
        EXPECT_EQ(at<uint32_t>(r, 72), 136u);
        EXPECT_EQ(static_cast<int8_t>(r[137]), -2);
        EXPECT_EQ(at<int32_t>(r, 76), 10);
        EXPECT_EQ(at<int32_t>(r, 80), 25);
        EXPECT_EQ(at<double>(r, 88), 45000.5);
        EXPECT_EQ(std::memcmp(r + 96, "xyz", 3), 0);
        EXPECT_EQ(at<uint32_t>(r, 100), 2u);  // notes: block at 140, 12 bytes an element
        EXPECT_EQ(at<uint32_t>(r, 104), 140u);
        // element strings follow the element block, offsets count from the element
        EXPECT_EQ(at<uint32_t>(r, 140), 3u);
        // Element 0 starts at 140 and its string at 164, so the stored offset is 24.
        EXPECT_EQ(at<uint32_t>(r, 144), 24u);
        EXPECT_STREQ(reinterpret_cast<const char*>(r + 164), "ab");
        EXPECT_EQ(at<int16_t>(r, 148), 7);
        // The null text is stored as a single zero byte at 167, which is 15 bytes past element 1
        // at 152.
        EXPECT_EQ(at<uint32_t>(r, 152), 1u);
        EXPECT_EQ(at<uint32_t>(r, 156), 15u);
        EXPECT_EQ(r[167], 0);
        EXPECT_EQ(at<int16_t>(r, 160), -1);
        EXPECT_EQ(at<uint32_t>(r, 108), 4u);  // a structure's string counts from the record
        EXPECT_EQ(at<uint32_t>(r, 112), 168u);
        EXPECT_STREQ(reinterpret_cast<const char*>(r + 168), "lbl");
        EXPECT_EQ(at<int32_t>(r, 116), 21);

        // the table record describes the same layout
        const dbTable* tr = db.getTable(t.getId());
        EXPECT_STREQ(tr->nameText(), "Sample");
        EXPECT_EQ(tr->fixedSize, 120u);
        EXPECT_EQ(tr->nColumns, 16);
        EXPECT_EQ(tr->nRows, 2);
        ASSERT_EQ(tr->fields.size, 26u);
        // The table record's field entries start at 48, 44 bytes each, in the descriptor's chain
        // order. So f[8], f[10] and f[20] are other, others[] and notes[].
        EXPECT_EQ(tr->fields.offs, 48u);
        const dbField* f = tr->fieldEntries();
        EXPECT_STREQ(f[8].nameText(), "other");
        EXPECT_STREQ(f[8].tableNameText(), "Sample");
        EXPECT_STREQ(f[10].nameText(), "others[]");
        EXPECT_STREQ(f[10].tableNameText(), "Sample");
        EXPECT_EQ(f[20].type, dbTypeStructure);
        EXPECT_EQ(f[20].size, 12u);
        // name right behind the entries, then each entry's three strings
        EXPECT_EQ(tr->name.offs, 48u + 26 * 44);
        EXPECT_EQ(tr->size, t.tableRecordSize());
        db.commit();
        db.close();
    }
    // A new database and descriptor read the file back, so the values checked come from the file
    // rather than from the earlier objects.
    dbDatabase db;
    dbTableDescriptor t("Sample", &db, sizeof(Sample), &dbDescribeTable<Sample>);
    ASSERT_TRUE(db.open("records", path.c_str()));
    db.beginTransaction(dbDatabase::dbSharedLock);
    EXPECT_EQ(tableRows(db, t), (std::vector<oid_t>{a, b}));
    Sample s;
    const byte* r = rowBytes(db, b);
    t.fetchRecord(&s, r);
    expectSampleEquals(s, a);
    // strings and one-to-one arrays point into the mapping; others are copies
    const char* base = db.getBase();
    EXPECT_GE(s.title, base);
    EXPECT_LT(s.title, base + db.getMappedSize());
    // others is one-to-one and is left in the mapping. notes holds strings, so it is unpacked into
    // an owned copy.
    EXPECT_FALSE(s.others.isOwned());
    EXPECT_TRUE(s.notes.isOwned());

    int32_t result = 0;
    // invoke runs on the stored row bytes and writes through the result pointer: 25 - 10 = 15,
    // 45000.5 truncates to 45000, and tag is unpacked before 2 * 21 = 42.
    methodOf(t, "period", "length")->method->invoke(const_cast<byte*>(r), &result);
    EXPECT_EQ(result, 15);
    methodOf(t, "when", "day")->method->invoke(const_cast<byte*>(r), &result);
    EXPECT_EQ(result, 45000);
    methodOf(t, "tag", "doubled")->method->invoke(const_cast<byte*>(r), &result);
    EXPECT_EQ(result, 42);
    db.commit();
    db.close();
}

// A null string and an empty one are the same stored record.
TEST(RecordsLayout, NullAndEmptyStringsPackAlike) {
    dbTableDescriptor t("Sample", nullptr, sizeof(Sample), &dbDescribeTable<Sample>);
    Sample withNull, withEmpty;
    withNull.notes.append(Note{nullptr, 1});
    withEmpty.title = "";
    withEmpty.tag.label = "";
    withEmpty.notes.append(Note{"", 1});
    size_t size = t.storedSize(&withNull);
    ASSERT_EQ(size, t.storedSize(&withEmpty));
    // The buffers start with different fill bytes, so any byte storeRecord left untouched would
    // differ. Equality from byte 12 on shows that padding is written as zero and that null and
    // empty strings store the same bytes.
    std::vector<byte> a(size, 0xAA), b(size, 0x55);
    t.storeRecord(a.data(), &withNull, true);
    t.storeRecord(b.data(), &withEmpty, true);
    EXPECT_EQ(std::memcmp(a.data() + 12, b.data() + 12, size - 12), 0);
    EXPECT_EQ(a[0], 0xAA) << "the object header is not written";
}

// The table record layout described as an ordinary record class: the
// descriptor must reproduce, byte for byte, the metatable record that a new
// file starts with.
struct FieldEntry {
    const char* name = nullptr;
    const char* tableName = nullptr;
    const char* inverse = nullptr;
    int32_t type = 0, offset = 0, size = 0;
    dbReference<FieldEntry> hashTable, tTree;
    // Entry layout: three string pairs over 0..23, then type 24, offset 28, size 32, hashTable 36
    // and tTree 40, making 44 bytes per entry, the size used for the table record above.
    TYPE_DESCRIPTOR((FIELD(name), FIELD(tableName), FIELD(inverse), FIELD(type), FIELD(offset), FIELD(size),
                     FIELD(hashTable), FIELD(tTree)));
};
struct MetaTable {
    const char* name = nullptr;
    dbArray<FieldEntry> fields;
    int32_t fixedSize = 0, nRows = 0, nColumns = 0;
    dbReference<MetaTable> firstRow, lastRow;
    // Fixed layout: name 12, fields 20, fixedSize 28, nRows 32, nColumns 36, firstRow 40, lastRow
    // 44, making 48 bytes in all.
    TYPE_DESCRIPTOR((FIELD(name), FIELD(fields), FIELD(fixedSize), FIELD(nRows), FIELD(nColumns), FIELD(firstRow),
                     FIELD(lastRow)));
};

TEST(RecordsLayout, TableRecordWriterReproducesTheMetatable) {
    std::string path = testPath("meta.mem");
    dbDatabase db, neverOpened;
    // meta belongs to neverOpened, not db. The test uses it only to compute the table record size,
    // write that record into a buffer and fetch the stored one.
    dbTableDescriptor meta("Metatable", &neverOpened, sizeof(MetaTable), &dbDescribeTable<MetaTable>);
    ASSERT_TRUE(db.open("records", path.c_str()));
    db.beginTransaction(dbDatabase::dbSharedLock);
    const dbRecord* stored = db.getRow(dbMetaTableId);
    ASSERT_EQ(stored->size, meta.tableRecordSize());
    std::vector<byte> written(stored->size);
    meta.storeTableRecord(reinterpret_cast<dbTable*>(written.data()));
    // The metatable's "nColumns" is fixed at 5 by the file format; a
    // description counts its 7 top-level fields. Every other byte agrees.
    EXPECT_EQ(meta.nColumns, 7u);
    EXPECT_EQ(db.getTable(dbMetaTableId)->nColumns, 5);
    // Bytes below 12 are the object header, which the writer does not fill, and bytes 36 to 39
    // hold nColumns.
    for (size_t i = 12; i < stored->size; ++i)
        if (i < 36 || i >= 40) EXPECT_EQ(written[i], reinterpret_cast<const byte*>(stored)[i]) << "byte " << i;

    MetaTable m;
    meta.fetchRecord(&m, reinterpret_cast<const byte*>(stored));
    EXPECT_STREQ(m.name, "Metatable");
    // 16 entries: name, fields and fields[], then fields[]'s 8 components, then the 5 remaining
    // columns. fields[9] is fields[].hashTable, at 36 within an entry.
    ASSERT_EQ(m.fields.length(), 16u);
    EXPECT_STREQ(m.fields[3].name, "fields[].name");
    EXPECT_EQ(m.fields[9].type, dbTypeReference);
    EXPECT_EQ(m.fields[9].offset, 36);
    EXPECT_EQ(m.fixedSize, 48);
    db.commit();
    db.close();
}

struct HalfDescribed {
    int32_t a = 0;
    double b = 0;
    TYPE_DESCRIPTOR((FIELD(a)));
};

TEST(RecordsLayout, UndescribedMembersAreWarnedAbout) {
    testing::internal::CaptureStderr();
    // HalfDescribed leaves b undescribed, so building its descriptor prints the warning. Sample is
    // fully described and prints nothing.
    dbTableDescriptor t("HalfDescribed", nullptr, sizeof(HalfDescribed), &dbDescribeTable<HalfDescribed>);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Warning: may be not all fields of the class 'HalfDescribed' were described\n");
    testing::internal::CaptureStderr();
    dbTableDescriptor s("Sample", nullptr, sizeof(Sample), &dbDescribeTable<Sample>);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

}  // namespace

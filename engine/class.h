// Table and field descriptors: how an application record class is stored.
//
// A record class describes its members once, inside the class:
//
//   struct Place {
//       const char* name;
//       dbDateTime startDate;
//       dbArray<dbReference<Income1>> income1s;
//       TYPE_DESCRIPTOR((FIELD(name), FIELD(startDate),
//                        OWNER(income1s, place)));
//   };
//   REGISTER(Place);   // a descriptor for every database, or:
//   dbTableDescriptor placeTable("Place", &db, sizeof(Place), &dbDescribeTable<Place>);
//
// The describe function yields a list of dbFieldDescriptor objects; the
// dbTableDescriptor built from it computes the stored layout, which is the
// file format: each scalar aligned to its own size, string and array pairs
// and references to 4, structures to their widest component, the first
// field at offset 12 behind the object header. Packing (storedSize,
// storeRecord), unpacking (fetchRecord) and the shift of unpacked pointers
// after the mapping moves (fixupAddresses) work from that layout.
//
// Descriptors are built while static objects are constructed (or by tests
// at run time) and are read-only afterwards except while a database binds
// them in loadSchema; the process-wide list is guarded by a dbMutex.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "array.h"
#include "file_format.h"
#include "reference.h"
#include "sync.h"

class dbDatabase;
class dbTableDescriptor;
class dbFieldDescriptor;

// Type codes, stored in the "type" of a field entry.
enum dbFieldTypeCode {
    dbTypeBool = 0,
    dbTypeInt1 = 1,
    dbTypeInt2 = 2,
    dbTypeInt4 = 3,
    dbTypeInt8 = 4,
    dbTypeReal4 = 5,
    dbTypeReal8 = 6,
    dbTypeString = 7,
    dbTypeReference = 8,
    dbTypeArray = 9,
    dbTypeMethodBool = 10,  // 10..18: a method returning type code - 10
    dbTypeMethodReference = 18,
    dbTypeStructure = 19,
    dbTypeRawBinary = 20,
    dbTypeUnknown = 22,  // only during conversion: absent from the stored table
};

inline bool dbIsMethodType(int type) { return type >= dbTypeMethodBool && type <= dbTypeMethodReference; }
inline bool dbIsNumericType(int type) { return type >= dbTypeBool && type <= dbTypeReal8; }

// indexType bits of a field. On a structure field they index its stored
// components (a date by its stamp), not the structure itself.
enum dbIndexBits {
    HASHED = 1,
    INDEXED = 2,
    DB_CASCADE_DELETE = 8,
};

// The method of a structure field that queries may call (year of a date).
// invoke() reads the structure from a stored record and writes the method's
// result, of the method field's type, to `result`.
class dbAnyMethodTrampoline {
public:
    explicit dbAnyMethodTrampoline(dbFieldDescriptor* structure) : cls(structure) {}
    virtual void invoke(byte* record, void* result) = 0;
    // A fast trampoline made from this one, which is deleted. Only valid when
    // the structure's stored layout equals its application layout.
    virtual dbAnyMethodTrampoline* optimize() = 0;
    virtual ~dbAnyMethodTrampoline() = default;

    dbFieldDescriptor* cls;  // the structure field; set by the layout
};

using dbDescribeFunc = dbFieldDescriptor* (*)();
using dbComparator = int (*)(const void* a, const void* b, size_t size);

class dbFieldDescriptor {
public:
    enum Attributes {
        hasVaryingComponents = 2,  // contains strings or arrays
        oneToOneMapped = 4,        // stored layout equals application layout
        fieldUpdated = 8,          // set while an update is in progress
    };

    // A member at application offset `appOffs` of `size` bytes; its kind is
    // then set by dbDescribeField.
    dbFieldDescriptor(const char* name, size_t appOffs, size_t size, int indexType,
                      const char* inverseName = nullptr, dbFieldDescriptor* components = nullptr);
    ~dbFieldDescriptor();
    dbFieldDescriptor(const dbFieldDescriptor&) = delete;
    dbFieldDescriptor& operator=(const dbFieldDescriptor&) = delete;

    // Appends `f` (and its siblings) to this field's sibling list; lets a
    // describe function read as a comma-separated list of fields.
    dbFieldDescriptor& operator,(dbFieldDescriptor& f);

    bool isStored() const { return !dbIsMethodType(type); }
    dbFieldDescriptor* getNext() const { return next; }
    // Looks a stored field of this list (and nested lists) up by long name.
    dbFieldDescriptor* findByLongName(const char* longName);

    dbFieldDescriptor* next;  // siblings: circular list
    dbFieldDescriptor* prev;
    dbFieldDescriptor* nextField = nullptr;  // all stored fields of the table, in order
    dbFieldDescriptor* nextHashedField = nullptr;
    dbFieldDescriptor* nextIndexedField = nullptr;
    dbFieldDescriptor* nextInverseField = nullptr;

    const char* name;      // interned
    std::string longName;  // dotted path from the table; elements end in "[]"
    const char* refTableName = nullptr;      // references and arrays of references
    dbTableDescriptor* refTable = nullptr;   // resolved when a database binds the table
    dbDescribeFunc refDescribe = nullptr;    // identifies the referenced record class
    dbTableDescriptor* defTable = nullptr;   // owning table
    dbFieldDescriptor* inverseRef = nullptr; // resolved by the inverse-reference check
    const char* inverseRefName;

    int type = dbTypeRawBinary;
    int appType = dbTypeRawBinary;
    int indexType;
    size_t dbsOffs = 0;
    size_t appOffs;
    dbFieldDescriptor* components;  // structure members, or array/string element
    oid_t hashTable = 0;
    oid_t tTree = 0;
    size_t dbsSize;
    size_t appSize;
    size_t alignment;
    dbComparator comparator;
    int attr = 0;
    int fieldNo = 0;

    int oldDbsType = dbTypeUnknown;  // during conversion
    size_t oldDbsOffs = 0;
    size_t oldDbsSize = 0;

    dbAnyMethodTrampoline* method = nullptr;
    dbArrayAllocator arrayAllocator = nullptr;
};

class dbTableDescriptor {
public:
    // `database` null: usable by any database; cloneForEachDatabase: each
    // database that opens it binds a clone of its own; otherwise declared
    // for that database only. `prototype` is set only for clones, which are
    // not linked into the process-wide list.
    // (A function, not a constant: descriptors of other translation units
    // use it while static objects are still being constructed.)
    static dbDatabase* cloneForEachDatabase() { return reinterpret_cast<dbDatabase*>(static_cast<intptr_t>(-1)); }

    dbTableDescriptor(const char* name, dbDatabase* database, size_t appSize, dbDescribeFunc describe,
                      dbTableDescriptor* prototype = nullptr);
    ~dbTableDescriptor();
    dbTableDescriptor(const dbTableDescriptor&) = delete;
    dbTableDescriptor& operator=(const dbTableDescriptor&) = delete;

    const char* getName() const { return name; }
    oid_t getId() const { return tableId; }
    dbDatabase* getDatabase() const { return db; }
    dbFieldDescriptor* getFirstField() const { return firstField; }
    dbFieldDescriptor* getColumns() const { return columns; }
    dbFieldDescriptor* findField(const char* longName) const;

    // Packing and unpacking of one record of this table.
    // Bytes of the stored record of `record` (fixed part and varying parts).
    size_t storedSize(const void* record) const;
    // Writes the record body (everything after the 12-byte object header)
    // into `dst`, which has storedSize(record) bytes; padding is zeroed.
    void storeRecord(byte* dst, const void* record, bool insert) const;
    // Copies the stored record into `record`. Strings and one-to-one arrays
    // of `record` then point into `src` (the mapping); other arrays own
    // copies.
    void fetchRecord(void* record, const byte* src) const;
    // Shifts every pointer of `record` that points into the old mapping.
    void fixupAddresses(void* record, const char* oldBase, size_t oldSize, char* newBase) const;

    // The size and bytes of this table's table record (the metatable row).
    size_t tableRecordSize() const;
    // REQUIRES: `dst` holds tableRecordSize() bytes; its header is kept.
    void storeTableRecord(dbTable* dst) const;
    // Does the stored table record describe exactly this layout?
    bool equal(const dbTable* table) const;

    dbTableDescriptor* clone(dbDatabase* database);

    // The process-wide list, newest first.
    static dbTableDescriptor* chain;
    static dbMutex& chainMutex();

    dbTableDescriptor* next = nullptr;        // process-wide list
    dbTableDescriptor* nextDbTable = nullptr; // database's bound tables
    const char* name;                         // interned
    oid_t tableId = 0;
    dbFieldDescriptor* columns = nullptr;     // top-level fields (sibling list)
    dbFieldDescriptor* hashedFields = nullptr;
    dbFieldDescriptor* indexedFields = nullptr;
    dbFieldDescriptor* inverseFields = nullptr;
    dbFieldDescriptor* firstField = nullptr;  // all stored fields, in field-entry order
    size_t nFields = 0;
    size_t nColumns = 0;
    size_t fixedSize = 0;
    size_t appSize;
    int attr = 0;  // hasVaryingComponents
    dbDatabase* db;
    bool fixedDatabase;
    dbDescribeFunc describe;
    dbTableDescriptor* cloneOf;

    // A table of scalars only (no strings or arrays) packs by a list of
    // plain copies worked out once: the hot path of bulk inserts.
    struct dbPackOp {
        uint32_t appOffs;
        uint32_t dbsOffs;
        uint32_t size;
        bool isBool;
    };
    std::vector<dbPackOp> flatPlan;
    bool hasFlatPlan = false;

    // Fetching a record follows a list worked out once: neighbouring
    // scalars become one copy, strings point into the row, anything else
    // (arrays) goes field by field.
    struct dbFetchOp {
        enum Kind : uint8_t { Copy, String, Field };
        Kind kind;
        uint32_t appOffs;  // Copy, String: where the value goes; Field: the enclosing structure
        uint32_t dbsOffs;
        uint32_t size;
        const dbFieldDescriptor* field;
    };
    std::vector<dbFetchOp> fetchPlan;

private:
    void buildFlatPlan(const dbFieldDescriptor* list, size_t appBase);
    void buildFetchPlan(const dbFieldDescriptor* list, size_t appBase);
    size_t layoutFields(dbFieldDescriptor* list, const std::string& prefix, size_t offs, int indexMask,
                        dbFieldDescriptor* enclosing, bool inArray, dbFieldDescriptor**& tail, size_t& appEnd,
                        size_t& appAlign);
    void addToLists(dbFieldDescriptor* fd);
    dbFieldDescriptor** hashedTail = &hashedFields;
    dbFieldDescriptor** indexedTail = &indexedFields;
    dbFieldDescriptor** inverseTail = &inverseFields;
};

// ---- Packing and unpacking of stored parts (used by records and schema) ----
//
// Positions are byte offsets within the stored record (row); `holder` is the
// position of the structure that holds the fields' pairs: 0 for the record,
// the element's position for fields inside array elements.

// Lays the varying parts of `list` (from the application object `app`)
// out behind `end` and returns the new end; with `row` writes them too.
size_t dbPackFields(const dbFieldDescriptor* list, byte* row, size_t holder, const byte* app, size_t end);
void dbFetchFields(const dbFieldDescriptor* list, byte* app, const byte* row, size_t holder);

// Copies stored parts of `list` from `src` (laid out as the fields' old
// layout when `converting`, else as the current one) into `dst` in the
// current layout, placing varying parts behind `end`; returns the new end.
// Without `dst` only computes the end. A field equal to `skip` is left out.
size_t dbCopyStoredFields(const dbFieldDescriptor* list, byte* dst, size_t dstHolder, const byte* src,
                          size_t srcHolder, size_t end, bool converting, const dbFieldDescriptor* skip = nullptr);
// The highest end of any varying part of `list` in a stored record, except
// those of `skip`.
size_t dbStoredPartsEnd(const dbFieldDescriptor* list, const byte* row, size_t holder,
                        const dbFieldDescriptor* skip);
// Does the stored value of `fd` differ from the application value?
bool dbFieldDiffers(const dbFieldDescriptor* fd, const byte* row, const byte* app);

// ---- Describers: one per kind of member ----

template <class T>
dbFieldDescriptor* dbDescribeTable() {
    T object{};
    return object.dbDescribeComponents(nullptr);
}

void dbDescribeScalar(dbFieldDescriptor* fd, int type);

inline dbFieldDescriptor* dbDescribeField(dbFieldDescriptor* fd, bool&) { return dbDescribeScalar(fd, dbTypeBool), fd; }
inline dbFieldDescriptor* dbDescribeField(dbFieldDescriptor* fd, char&) { return dbDescribeScalar(fd, dbTypeInt1), fd; }
inline dbFieldDescriptor* dbDescribeField(dbFieldDescriptor* fd, signed char&) {
    return dbDescribeScalar(fd, dbTypeInt1), fd;
}
inline dbFieldDescriptor* dbDescribeField(dbFieldDescriptor* fd, short&) { return dbDescribeScalar(fd, dbTypeInt2), fd; }
inline dbFieldDescriptor* dbDescribeField(dbFieldDescriptor* fd, int&) { return dbDescribeScalar(fd, dbTypeInt4), fd; }
inline dbFieldDescriptor* dbDescribeField(dbFieldDescriptor* fd, long&) {
    return dbDescribeScalar(fd, sizeof(long) == 8 ? dbTypeInt8 : dbTypeInt4), fd;
}
inline dbFieldDescriptor* dbDescribeField(dbFieldDescriptor* fd, long long&) {
    return dbDescribeScalar(fd, dbTypeInt8), fd;
}
inline dbFieldDescriptor* dbDescribeField(dbFieldDescriptor* fd, float&) { return dbDescribeScalar(fd, dbTypeReal4), fd; }
inline dbFieldDescriptor* dbDescribeField(dbFieldDescriptor* fd, double&) {
    return dbDescribeScalar(fd, dbTypeReal8), fd;
}
dbFieldDescriptor* dbDescribeString(dbFieldDescriptor* fd);
inline dbFieldDescriptor* dbDescribeField(dbFieldDescriptor* fd, const char*&) { return dbDescribeString(fd); }
inline dbFieldDescriptor* dbDescribeField(dbFieldDescriptor* fd, char*&) { return dbDescribeString(fd); }

template <class T>
dbFieldDescriptor* dbDescribeField(dbFieldDescriptor* fd, dbReference<T>&) {
    fd->type = fd->appType = dbTypeReference;
    fd->dbsSize = fd->appSize = fd->alignment = sizeof(oid_t);
    fd->refDescribe = &dbDescribeTable<T>;
    return fd;
}

template <class T>
dbFieldDescriptor* dbDescribeField(dbFieldDescriptor* fd, dbArray<T>&) {
    fd->type = fd->appType = dbTypeArray;
    fd->dbsSize = 8;
    fd->alignment = 4;
    fd->appSize = sizeof(dbArray<T>);
    fd->arrayAllocator = &dbArray<T>::arrayAllocator;
    T element{};
    dbFieldDescriptor* elem = new dbFieldDescriptor("[]", 0, sizeof(T), 0);
    dbDescribeField(elem, element);
    fd->components = elem;
    fd->refDescribe = elem->refDescribe;
    return fd;
}

template <class T>
    requires requires(T& t) { t.dbDescribeComponents(nullptr); }
dbFieldDescriptor* dbDescribeField(dbFieldDescriptor* fd, T& x) {
    fd->type = fd->appType = dbTypeStructure;
    fd->components = x.dbDescribeComponents(fd);
    return fd;
}

inline dbFieldDescriptor* dbDescribeRawField(dbFieldDescriptor* fd) {
    fd->type = fd->appType = dbTypeRawBinary;
    fd->alignment = 1;
    return fd;
}

template <class R>
constexpr int dbMethodResultType() {
    if constexpr (std::is_same_v<R, bool>) return dbTypeMethodBool + dbTypeBool;
    else if constexpr (std::is_integral_v<R> && sizeof(R) == 1) return dbTypeMethodBool + dbTypeInt1;
    else if constexpr (std::is_integral_v<R> && sizeof(R) == 2) return dbTypeMethodBool + dbTypeInt2;
    else if constexpr (std::is_integral_v<R> && sizeof(R) == 4) return dbTypeMethodBool + dbTypeInt4;
    else if constexpr (std::is_integral_v<R> && sizeof(R) == 8) return dbTypeMethodBool + dbTypeInt8;
    else if constexpr (std::is_same_v<R, float>) return dbTypeMethodBool + dbTypeReal4;
    else if constexpr (std::is_same_v<R, double>) return dbTypeMethodBool + dbTypeReal8;
    else if constexpr (std::is_convertible_v<R, const char*>) return dbTypeMethodBool + dbTypeString;
    else if constexpr (std::is_base_of_v<dbAnyReference, R>) return dbTypeMethodBool + dbTypeReference;
    else static_assert(sizeof(R) == 0, "unsupported method result type");
}

// Calls the method on a structure unpacked from the stored record.
template <class T, class R>
class dbMethodTrampoline : public dbAnyMethodTrampoline {
public:
    using Method = R (T::*)() const;
    dbMethodTrampoline(dbFieldDescriptor* structure, Method m) : dbAnyMethodTrampoline(structure), method(m) {}
    void invoke(byte* record, void* result) override;
    dbAnyMethodTrampoline* optimize() override;
    Method method;
};

// Calls the method directly on the stored bytes of a one-to-one structure.
template <class T, class R>
class dbMethodFastTrampoline : public dbAnyMethodTrampoline {
public:
    using Method = R (T::*)() const;
    dbMethodFastTrampoline(dbFieldDescriptor* structure, Method m) : dbAnyMethodTrampoline(structure), method(m) {}
    void invoke(byte* record, void* result) override;
    dbAnyMethodTrampoline* optimize() override { return this; }
    Method method;
};

size_t dbStructureStoredOffset(const dbFieldDescriptor* structure);
const dbFieldDescriptor* dbStructureComponents(const dbFieldDescriptor* structure);

template <class T, class R>
void dbMethodTrampoline<T, R>::invoke(byte* record, void* result) {
    T object{};
    dbFetchFields(dbStructureComponents(cls), reinterpret_cast<byte*>(&object), record, 0);
    *static_cast<R*>(result) = (object.*method)();
}

template <class T, class R>
dbAnyMethodTrampoline* dbMethodTrampoline<T, R>::optimize() {
    dbAnyMethodTrampoline* fast = new dbMethodFastTrampoline<T, R>(cls, method);
    delete this;
    return fast;
}

template <class T, class R>
void dbMethodFastTrampoline<T, R>::invoke(byte* record, void* result) {
    const T* object = reinterpret_cast<const T*>(record + dbStructureStoredOffset(cls));
    *static_cast<R*>(result) = (object->*method)();
}

template <class T, class R>
dbFieldDescriptor* dbDescribeMethod(dbFieldDescriptor* fd, R (T::*method)() const) {
    fd->type = fd->appType = dbMethodResultType<R>();
    fd->dbsSize = fd->appSize = 0;
    fd->alignment = 1;
    fd->method = new dbMethodTrampoline<T, R>(nullptr, method);
    return fd;
}

// ---- Describe macros, used inside the record class ----

#define DB_MEMBER_OFFSET(x) \
    static_cast<size_t>(reinterpret_cast<const char*>(&(x)) - reinterpret_cast<const char*>(this))
#define KEY(x, index) \
    (*::dbDescribeField(new dbFieldDescriptor(#x, DB_MEMBER_OFFSET(x), sizeof(x), index), x))
#define FIELD(x) KEY(x, 0)
// A reference or array of references whose other side is the field `inverse`.
#define RELATION(x, inverse) \
    (*::dbDescribeField(new dbFieldDescriptor(#x, DB_MEMBER_OFFSET(x), sizeof(x), 0, #inverse), x))
// An array of references that owns the records it lists: removing the owner
// removes them.
#define OWNER(x, inverse)                                                                                   \
    (*::dbDescribeField(new dbFieldDescriptor(#x, DB_MEMBER_OFFSET(x), sizeof(x), DB_CASCADE_DELETE, #inverse), \
                        x))
#define RAWFIELD(x) (*::dbDescribeRawField(new dbFieldDescriptor(#x, DB_MEMBER_OFFSET(x), sizeof(x), 0)))
#define METHOD(x)                                                                                 \
    (*::dbDescribeMethod(new dbFieldDescriptor(#x, 0, 0, 0),                                      \
                         &std::remove_cv_t<std::remove_reference_t<decltype(*this)>>::x))
#define TYPE_DESCRIPTOR(fields) \
    dbFieldDescriptor* dbDescribeComponents(dbFieldDescriptor*) { return &fields; }
// One descriptor for the class, usable by every database.
#define REGISTER(table) \
    static dbTableDescriptor table##_dbDescriptor(#table, nullptr, sizeof(table), &dbDescribeTable<table>)

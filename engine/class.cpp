// Field and table descriptors: layout, packing and unpacking of records.
//
// The stored layout computed here is the file format. Packing and the
// stored-to-stored copy used by conversion and by inverse-reference appends
// walk the fields in the same order and lay varying parts out the same way,
// so a size computed by a dry run (no destination) is exactly the size the
// real run writes.
#include "class.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "symtab.h"

namespace {

// The comparator every field descriptor starts with: plain byte order over `size` bytes, so for
// example {0x01, 0xFF} sorts before {0x02, 0x00}.
int defaultCompare(const void* a, const void* b, size_t size) { return std::memcmp(a, b, size); }

// Copies the (size, offs) pair out with memcpy, so a pair at any byte position of a row can be
// read without alignment assumptions.
dbVarying readPair(const byte* p) {
    dbVarying v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Builds a stored pair, narrowing both values to offs_t. Callers pass `offs` relative to the
// holder (end - holder), never as an absolute row position.
void writePair(byte* p, size_t size, size_t offs) {
    dbVarying v{static_cast<offs_t>(size), static_cast<offs_t>(offs)};
    std::memcpy(p, &v, sizeof v);
}

// Numeric values travel through these two during conversion.
struct dbNumber {
    bool isReal;
    int64_t i;
    double r;
};

// Widens any boolean, integer or real stored value to int64 or double. A bool reads any non-zero
// byte as 1. A type not in the switch leaves {false, 0, 0}, so it converts as zero.
dbNumber readNumber(int type, const byte* p) {
    dbNumber n{false, 0, 0};
    switch (type) {
    case dbTypeBool: n.i = *p != 0; break;
    case dbTypeInt1: n.i = static_cast<int8_t>(*p); break;
    case dbTypeInt2: { int16_t v; std::memcpy(&v, p, 2); n.i = v; break; }
    case dbTypeInt4: { int32_t v; std::memcpy(&v, p, 4); n.i = v; break; }
    case dbTypeInt8: { int64_t v; std::memcpy(&v, p, 8); n.i = v; break; }
    case dbTypeReal4: { float v; std::memcpy(&v, p, 4); n.isReal = true; n.r = v; break; }
    case dbTypeReal8: { double v; std::memcpy(&v, p, 8); n.isReal = true; n.r = v; break; }
    }
    return n;
}

// Reals become integers by truncation towards zero; anything non-zero
// becomes a true bool.
void writeNumber(int type, byte* p, const dbNumber& n) {
    // Clamps before casting: NaN gives 0, and values at or beyond ±9.2e18 (just inside the int64
    // range) saturate to INT64_MAX or INT64_MIN. Other reals truncate, so -2.7 gives -2 and 2.7
    // gives 2.
    auto asInt = [&]() -> int64_t {
        if (!n.isReal) return n.i;
        if (std::isnan(n.r)) return 0;
        if (n.r >= 9.2e18) return INT64_MAX;
        if (n.r <= -9.2e18) return INT64_MIN;
        return static_cast<int64_t>(n.r);
    };
    switch (type) {
    // For a real source, any value other than zero, NaN included, stores as 1; 0.0 and -0.0 store
    // as 0.
    case dbTypeBool: *p = n.isReal ? n.r != 0 : n.i != 0; break;
    // Narrow integer targets keep only the low bytes of the 64-bit value, so 300 written as Int1
    // becomes 44 and 70000 written as Int2 becomes 4464.
    case dbTypeInt1: *p = static_cast<byte>(static_cast<int8_t>(asInt())); break;
    case dbTypeInt2: { int16_t v = static_cast<int16_t>(asInt()); std::memcpy(p, &v, 2); break; }
    case dbTypeInt4: { int32_t v = static_cast<int32_t>(asInt()); std::memcpy(p, &v, 4); break; }
    case dbTypeInt8: { int64_t v = asInt(); std::memcpy(p, &v, 8); break; }
    // Integers become floats by the usual conversion, so large Int8 values may lose low digits.
    case dbTypeReal4: { float v = n.isReal ? static_cast<float>(n.r) : static_cast<float>(n.i); std::memcpy(p, &v, 4); break; }
    case dbTypeReal8: { double v = n.isReal ? n.r : static_cast<double>(n.i); std::memcpy(p, &v, 8); break; }
    }
}

// Visits every descriptor of a circular `next` ring once, starting at `list`. A null list visits
// nothing. `f` must not unlink the current node, because the walk reads `fd->next` after calling
// it.
template <class F>
void forEach(const dbFieldDescriptor* list, F f) {
    if (!list) return;
    const dbFieldDescriptor* fd = list;
    do {
        f(fd);
        fd = fd->next;
    } while (fd != list);
}

}  // namespace

// ---------------------------------------------------------------------------
// Field descriptors

dbFieldDescriptor::dbFieldDescriptor(const char* fieldName, size_t offs, size_t size, int index,
                                     const char* inverse, dbFieldDescriptor* comps)
    : next(this),
      prev(this),
      name(fieldName),
      inverseRefName(inverse),
      indexType(index),
      appOffs(offs),
      components(comps),
      dbsSize(size),
      appSize(size),
      alignment(size),
      comparator(&defaultCompare) {
    // A new descriptor is a ring of one (next and prev point to itself), with stored size,
    // application size and alignment all equal to `size` until a describe helper changes them.
    // Both names are registered in the symbol table.
    dbSymbolTable::add(name, 0);
    if (inverseRefName) dbSymbolTable::add(inverseRefName, 0);
}

// Deletes the method object and then every descriptor in the components ring. Each successor is
// saved before its node is cut down to a ring of one and deleted, and `this` is skipped if it
// appears in the ring. Each deleted component's own destructor frees its nested components in
// turn.
dbFieldDescriptor::~dbFieldDescriptor() {
    delete method;
    if (components) {
        dbFieldDescriptor* fd = components;
        do {
            dbFieldDescriptor* nxt = fd->next;
            fd->next = fd->prev = fd;
            if (fd != this) delete fd;
            fd = nxt;
        } while (fd != components);
    }
}

// Splices the whole ring of `f` in before `this`, that is, at the tail of this list, and returns
// *this so chains keep appending to the same list. Trace for (a, b, c): a,b links a→b→a; then c
// goes after b, giving a→b→c→a.
dbFieldDescriptor& dbFieldDescriptor::operator,(dbFieldDescriptor& f) {
    // splice f's ring in before this one: this list's tail is prev
    dbFieldDescriptor* tail = prev;
    dbFieldDescriptor* fTail = f.prev;
    tail->next = &f;
    f.prev = tail;
    fTail->next = this;
    prev = fTail;
    return *this;
}

// Depth-first search through this ring and into structure and array components. Only stored
// descriptors match, so a method never matches; the first match in ring order wins, and nullptr
// means none.
dbFieldDescriptor* dbFieldDescriptor::findByLongName(const char* ln) {
    dbFieldDescriptor* fd = this;
    do {
        if (fd->isStored() && fd->longName == ln) return fd;
        if (fd->components && (fd->type == dbTypeStructure || fd->type == dbTypeArray)) {
            if (dbFieldDescriptor* c = fd->components->findByLongName(ln)) return c;
        }
        fd = fd->next;
    } while (fd != this);
    return nullptr;
}

// Scalars have equal stored size, application size and alignment, taken from the table by type:
// for example Int2 gives 2 and Real8 gives 8. `type` indexes the table directly, with no range
// check.
void dbDescribeScalar(dbFieldDescriptor* fd, int type) {
    static const size_t sizes[] = {1, 1, 2, 4, 8, 4, 8};
    fd->type = fd->appType = type;
    fd->dbsSize = fd->appSize = fd->alignment = sizes[type];
}

// A string is stored as an 8-byte (size, offs) pair aligned at 4, while the application holds a
// char pointer. Its single component "[]" describes the characters as Int1.
dbFieldDescriptor* dbDescribeString(dbFieldDescriptor* fd) {
    fd->type = fd->appType = dbTypeString;
    fd->dbsSize = 8;
    fd->alignment = 4;
    fd->appSize = sizeof(char*);
    dbFieldDescriptor* elem = new dbFieldDescriptor("[]", 0, 1, 0);
    dbDescribeScalar(elem, dbTypeInt1);
    fd->components = elem;
    return fd;
}

// Gives code that cannot see the descriptor's members the structure's stored offset and its
// component ring.
size_t dbStructureStoredOffset(const dbFieldDescriptor* structure) { return structure->dbsOffs; }
const dbFieldDescriptor* dbStructureComponents(const dbFieldDescriptor* structure) { return structure->components; }

// ---------------------------------------------------------------------------
// Table descriptors and layout

dbTableDescriptor* dbTableDescriptor::chain = nullptr;

// A function-local static, so the mutex is built on first use even when descriptors of static
// objects register before other globals are initialised.
dbMutex& dbTableDescriptor::chainMutex() {
    static dbMutex m;
    return m;
}

// Runs `describe` to obtain the column ring, then lays it out with stored offsets starting right
// after the dbRecord header. `fixedDatabase` is set when the descriptor is bound to a real
// database rather than the clone-for-each marker.
dbTableDescriptor::dbTableDescriptor(const char* tableName, dbDatabase* database, size_t size,
                                     dbDescribeFunc describeFn, dbTableDescriptor* prototype)
    : name(tableName),
      appSize(size),
      db(database),
      fixedDatabase(database != nullptr && database != cloneForEachDatabase()),
      describe(describeFn),
      cloneOf(prototype) {
    dbSymbolTable::add(name, 0);
    columns = describe();
    dbFieldDescriptor** tail = &firstField;
    size_t appEnd = 0, appAlign = 1;
    // `tail` threads every stored descriptor, nested ones included, into the nextField list in
    // layout order; the statement after the call terminates that list.
    fixedSize = layoutFields(columns, "", sizeof(dbRecord), 3, nullptr, false, tail, appEnd, appAlign);
    *tail = nullptr;
    // The rounded end of the described application fields should reach the class size. For
    // example, fields ending at 12 with alignment 8 round to 16; a 24-byte class then gets the
    // warning.
    size_t computed = dbAlign(appEnd, appAlign);
    if (computed < appSize)
        std::fprintf(stderr, "Warning: may be not all fields of the class '%s' were described\n", name);
    // With no strings or arrays anywhere, the stored size is always fixedSize and a flat copy plan
    // can be used for storing.
    if (!(attr & dbFieldDescriptor::hasVaryingComponents)) {
        buildFlatPlan(columns, 0);
        hasFlatPlan = true;
    }
    buildFetchPlan(columns, 0);
    // Only descriptors built without a prototype join the global chain, and this happens under its
    // mutex; clones stay off the chain.
    if (!prototype) {
        dbCriticalSection cs(chainMutex());
        next = chain;
        chain = this;
    }
}

// The destructor mirrors the constructor: non-clones leave the global chain under the mutex, then
// each column descriptor is cut to a ring of one and deleted. Deleting a column also frees its
// nested components.
dbTableDescriptor::~dbTableDescriptor() {
    if (!cloneOf) {
        dbCriticalSection cs(chainMutex());
        for (dbTableDescriptor** tp = &chain; *tp; tp = &(*tp)->next) {
            if (*tp == this) {
                *tp = next;
                break;
            }
        }
    }
    if (columns) {
        dbFieldDescriptor* fd = columns;
        do {
            dbFieldDescriptor* nxt = fd->next;
            fd->next = fd->prev = fd;
            delete fd;
            fd = nxt;
        } while (fd != columns);
    }
}

// The clone re-runs `describe` and the whole layout, so it owns fresh field descriptors and shares
// none with the prototype. It always counts as bound to one database.
dbTableDescriptor* dbTableDescriptor::clone(dbDatabase* database) {
    dbTableDescriptor* copy = new dbTableDescriptor(name, database, appSize, describe, this);
    copy->fixedDatabase = true;
    return copy;
}

// A linear search over the nextField list. That list includes nested names such as "s.x" and array
// element names such as "arr[]", so both can be found here.
dbFieldDescriptor* dbTableDescriptor::findField(const char* longName) const {
    for (dbFieldDescriptor* fd = firstField; fd; fd = fd->nextField)
        if (fd->longName == longName) return fd;
    return nullptr;
}

// Appends to the hashed and indexed lists through their tail pointers, so both lists keep layout
// order. Structure descriptors are skipped in both lists.
void dbTableDescriptor::addToLists(dbFieldDescriptor* fd) {
    if ((fd->indexType & HASHED) && fd->type != dbTypeStructure) {
        *hashedTail = fd;
        hashedTail = &fd->nextHashedField;
    }
    // A structure is indexed by its components (a date by its stamp).
    if ((fd->indexType & INDEXED) && fd->type != dbTypeStructure) {
        *indexedTail = fd;
        indexedTail = &fd->nextIndexedField;
    }
}

// Tells whether the application bytes of a field equal its stored bytes, so they can be copied
// without conversion. Strings and arrays never are; a scalar is when both sizes agree.
static bool isOneToOne(const dbFieldDescriptor* fd) {
    switch (fd->type) {
    case dbTypeString:
    case dbTypeArray: return false;  // pairs here, pointers in the application
    case dbTypeStructure: return (fd->attr & dbFieldDescriptor::oneToOneMapped) != 0;
    default: return fd->dbsSize == fd->appSize;
    }
}

// Lays out one sibling list. `offs` is the running stored offset, relative
// to the record (top level and structures) or to the element (inside
// arrays). Returns the running offset after the list.
size_t dbTableDescriptor::layoutFields(dbFieldDescriptor* list, const std::string& prefix, size_t offs,
                                       int indexMask, dbFieldDescriptor* enclosing, bool inArray,
                                       dbFieldDescriptor**& tail, size_t& appEnd, size_t& appAlign) {
    // An empty list leaves the running offset unchanged.
    if (!list) return offs;
    dbFieldDescriptor* fd = list;
    do {
        // Methods get no offset in this pass; the structure case gives them its offset after the
        // stored components are placed.
        if (dbIsMethodType(fd->type)) {
            fd = fd->next;
            continue;  // placed after the structure's stored components
        }
        // The prefix makes names like "s.x" for structure components and "arr[]" for array
        // elements. Only fields with an empty prefix count as columns, while nFields and fieldNo
        // count every stored descriptor.
        fd->longName = prefix + fd->name;
        fd->defTable = this;
        fd->fieldNo = static_cast<int>(nFields);
        if (prefix.empty()) nColumns += 1;
        nFields += 1;
        // The enclosing field limits which index bits survive, while the cascade-delete bit always
        // stays. Array elements are laid out with mask 0, so they lose every index bit except
        // cascade delete.
        fd->indexType &= indexMask | DB_CASCADE_DELETE;
        if (fd->inverseRefName) {
            bool refs = fd->type == dbTypeReference ||
                        (fd->type == dbTypeArray && fd->components->type == dbTypeReference);
            // An inverse reference is kept only on a reference or array of references that is not
            // itself inside an array; otherwise a warning is printed and the name is dropped.
            if (!refs || inArray) {
                std::fprintf(stderr,
                             "Field %s.%s has an inverse reference but is not a reference or array of "
                             "references outside arrays; the inverse reference is ignored\n",
                             name, fd->longName.c_str());
                fd->inverseRefName = nullptr;
            } else {
                *inverseTail = fd;
                inverseTail = &fd->nextInverseField;
            }
        }
        *tail = fd;
        tail = &fd->nextField;

        // The application alignment is estimated from the field's size, capped at 8, with size 0
        // counted as 1; the type cases below override it.
        size_t fieldAppAlign = std::min<size_t>(fd->appSize ? fd->appSize : 1, 8);
        switch (fd->type) {
        // A string makes the whole table, and any directly enclosing structure, varying, which
        // rules out the flat plan.
        case dbTypeString:
            attr |= dbFieldDescriptor::hasVaryingComponents;
            if (enclosing) enclosing->attr |= dbFieldDescriptor::hasVaryingComponents;
            fieldAppAlign = alignof(char*);
            break;
        case dbTypeArray: {
            attr |= dbFieldDescriptor::hasVaryingComponents;
            if (enclosing) enclosing->attr |= dbFieldDescriptor::hasVaryingComponents;
            fd->attr |= dbFieldDescriptor::hasVaryingComponents;
            dbFieldDescriptor* elem = fd->components;
            size_t eAppEnd = 0, eAppAlign = 1;
            // element descriptors follow the array in the field list
            layoutFields(elem, fd->longName, 0, 0, nullptr, true, tail, eAppEnd, eAppAlign);
            // Arrays whose elements have matching sizes and no varying parts are marked
            // one-to-one, so they can be packed and fetched as a single block.
            if (elem->dbsSize == elem->appSize && isOneToOne(elem) &&
                !(elem->attr & dbFieldDescriptor::hasVaryingComponents))
                fd->attr |= dbFieldDescriptor::oneToOneMapped;
            fd->refTableName = elem->refTableName;
            fieldAppAlign = alignof(void*);
            break;
        }
        case dbTypeStructure: {
            size_t sAppEnd = 0, sAppAlign = 1;
            dbFieldDescriptor* first = nullptr;
            size_t align = 1;
            // The structure's stored offset is taken from its first stored component, found before
            // layout because layout assigns that component's offset.
            forEach(fd->components, [&](const dbFieldDescriptor* c) {
                if (!first && c->isStored()) first = const_cast<dbFieldDescriptor*>(c);
            });
            size_t end = layoutFields(fd->components, fd->longName + ".", offs, fd->indexType, fd, inArray, tail,
                                      sAppEnd, sAppAlign);
            // The structure maps one-to-one only if every stored component is one-to-one and sits
            // at the same distance from the first component as its application offset. For
            // example, stored 16 and 20 with application offsets 0 and 4 qualifies.
            bool same = true;
            forEach(fd->components, [&](const dbFieldDescriptor* c) {
                if (!c->isStored()) return;
                align = std::max(align, c->alignment);
                if (!isOneToOne(c) || c->dbsOffs - first->dbsOffs != c->appOffs) same = false;
            });
            // A structure holding varying parts is aligned to at least 4, and the varying mark is
            // passed to its own enclosing structure.
            if (fd->attr & dbFieldDescriptor::hasVaryingComponents) {
                align = std::max<size_t>(align, 4);
                if (enclosing) enclosing->attr |= dbFieldDescriptor::hasVaryingComponents;
            }
            fd->alignment = align;
            fd->dbsOffs = first ? first->dbsOffs : dbAlign(offs, align);
            // The size is rounded to the alignment. For example, components from 16 up to 29 with
            // alignment 4 give 13, rounded to 16, so the next field starts at 32.
            fd->dbsSize = dbAlign(end - fd->dbsOffs, align);
            if (same && fd->dbsSize == fd->appSize && !(fd->attr & dbFieldDescriptor::hasVaryingComponents))
                fd->attr |= dbFieldDescriptor::oneToOneMapped;
            offs = fd->dbsOffs + fd->dbsSize;
            fieldAppAlign = sAppAlign;
            // methods take the structure's offset and call through it
            forEach(fd->components, [&](const dbFieldDescriptor* cc) {
                dbFieldDescriptor* c = const_cast<dbFieldDescriptor*>(cc);
                if (!dbIsMethodType(c->type)) return;
                c->dbsOffs = fd->dbsOffs;
                c->defTable = this;
                c->longName = fd->longName + "." + c->name;
                if (c->method) {
                    c->method->cls = fd;
                    if (fd->attr & dbFieldDescriptor::oneToOneMapped) c->method = c->method->optimize();
                }
            });
            break;
        }
        case dbTypeRawBinary:
            fieldAppAlign = 1;
            break;
        default:
            break;
        }
        // Non-structure fields are aligned here. For example, running offset 13 with an Int4 field
        // gives offset 16 and continues at 20.
        if (fd->type != dbTypeStructure) {
            offs = dbAlign(offs, fd->alignment);
            fd->dbsOffs = offs;
            offs += fd->dbsSize;
        }
        // The furthest application byte and the widest alignment feed the constructor's check
        // against the class size.
        appEnd = std::max(appEnd, fd->appOffs + fd->appSize);
        appAlign = std::max(appAlign, fieldAppAlign);
        addToLists(fd);
        fd = fd->next;
    } while (fd != list);
    return offs;
}

// ---------------------------------------------------------------------------
// Packing

static size_t packField(const dbFieldDescriptor* fd, byte* row, size_t holder, const byte* app, size_t end) {
    // With a null `row` this is a dry run that only advances `end`. `holder` is the offset of the
    // containing element (0 for the record), and `end` is where the next varying part goes.
    const byte* src = app + fd->appOffs;
    byte* dst = row ? row + holder + fd->dbsOffs : nullptr;
    switch (fd->type) {
    case dbTypeStructure:
        return dbPackFields(fd->components, row, holder, src, end);
    case dbTypeString: {
        const char* s;
        std::memcpy(&s, src, sizeof s);
        // a null string is stored as an empty one
        if (!s) s = "";
        size_t len = std::strlen(s) + 1;
        if (row) {
            writePair(dst, len, end - holder);
            std::memcpy(row + end, s, len);
        }
        return end + len;
    }
    case dbTypeArray: {
        const dbAnyArray* a = reinterpret_cast<const dbAnyArray*>(src);
        const dbFieldDescriptor* elem = fd->components;
        size_t n = a->length();
        // The element block is aligned and reserved first. Non-one-to-one elements are packed with
        // their own slot as holder, so their strings land after the block. For example, end 43,
        // three Int4 elements: block at 44, end 56.
        end = dbAlign(end, elem->alignment);
        size_t block = end;
        if (row) writePair(dst, n, block - holder);
        end += n * elem->dbsSize;
        const byte* elems = static_cast<const byte*>(a->base());
        if (fd->attr & dbFieldDescriptor::oneToOneMapped) {
            if (row && n) std::memcpy(row + block, elems, n * elem->dbsSize);
        } else {
            for (size_t i = 0; i < n; ++i)
                end = packField(elem, row, block + i * elem->dbsSize, elems + i * elem->appSize, end);
        }
        return end;
    }
    case dbTypeBool:
        // Booleans are normalised to 0 or 1 in storage.
        if (row) *dst = *src != 0;
        return end;
    default:
        if (dbIsMethodType(fd->type)) return end;
        if (row) std::memcpy(dst, src, fd->dbsSize);  // scalars, references, raw bytes
        return end;
    }
}

// Threads `end` through every field of the ring and returns the end of all varying data; the
// dry-run and real modes return the same value.
size_t dbPackFields(const dbFieldDescriptor* list, byte* row, size_t holder, const byte* app, size_t end) {
    forEach(list, [&](const dbFieldDescriptor* fd) { end = packField(fd, row, holder, app, end); });
    return end;
}

// Builds one copy operation per scalar. Nested structures add their application offset so each
// operation uses record-absolute offsets, while stored offsets are already absolute.
void dbTableDescriptor::buildFlatPlan(const dbFieldDescriptor* list, size_t appBase) {
    forEach(list, [&](const dbFieldDescriptor* fd) {
        if (dbIsMethodType(fd->type)) return;
        if (fd->type == dbTypeStructure) {
            buildFlatPlan(fd->components, appBase + fd->appOffs);
            return;
        }
        flatPlan.push_back({static_cast<uint32_t>(appBase + fd->appOffs), static_cast<uint32_t>(fd->dbsOffs),
                            static_cast<uint32_t>(fd->dbsSize), fd->type == dbTypeBool});
    });
}

// The walk stops at the first method, because methods come after the stored components in a ring.
// Adjacent scalar copies merge when they are contiguous on both sides: Int4 at app 0/stored 8 plus
// Int4 at app 4/stored 12 become one 8-byte copy.
void dbTableDescriptor::buildFetchPlan(const dbFieldDescriptor* list, size_t appBase) {
    if (!list) return;
    const dbFieldDescriptor* fd = list;
    do {
        if (dbIsMethodType(fd->type)) return;  // methods follow the stored components
        uint32_t app = static_cast<uint32_t>(appBase + fd->appOffs);
        uint32_t dbs = static_cast<uint32_t>(fd->dbsOffs);
        switch (fd->type) {
        case dbTypeStructure:
            buildFetchPlan(fd->components, app);
            break;
        case dbTypeString:
            fetchPlan.push_back({dbFetchOp::String, app, dbs, 0, fd});
            break;
        case dbTypeArray:
            // Arrays record appBase rather than their own offset, because fetchField adds the
            // field's application offset itself.
            fetchPlan.push_back({dbFetchOp::Field, static_cast<uint32_t>(appBase), dbs, 0, fd});
            break;
        default: {
            uint32_t size = static_cast<uint32_t>(fd->dbsSize);
            if (!fetchPlan.empty()) {
                dbFetchOp& last = fetchPlan.back();
                if (last.kind == dbFetchOp::Copy && last.appOffs + last.size == app && last.dbsOffs + last.size == dbs) {
                    last.size += size;
                    break;
                }
            }
            fetchPlan.push_back({dbFetchOp::Copy, app, dbs, size, fd});
            break;
        }
        }
        fd = fd->next;
    } while (fd != list);
}

// Without varying parts the size is constant; otherwise a dry-run pack measures it.
size_t dbTableDescriptor::storedSize(const void* record) const {
    if (hasFlatPlan) return fixedSize;
    return dbPackFields(columns, nullptr, 0, static_cast<const byte*>(record), fixedSize);
}

// `dst` must hold storedSize(record) bytes. Everything after the dbRecord header is zeroed first,
// so padding and gaps are always zero, and the header itself is left untouched.
void dbTableDescriptor::storeRecord(byte* dst, const void* record, bool insert) const {
    size_t size = storedSize(record);
    std::memset(dst + sizeof(dbRecord), 0, size - sizeof(dbRecord));
    if (hasFlatPlan) {
        const byte* src = static_cast<const byte*>(record);
        for (const dbPackOp& op : flatPlan) {
            if (op.isBool)
                dst[op.dbsOffs] = src[op.appOffs] != 0;
            else
                std::memcpy(dst + op.dbsOffs, src + op.appOffs, op.size);
        }
        return;
    }
    dbPackFields(columns, dst, 0, static_cast<const byte*>(record), fixedSize);
}

// ---------------------------------------------------------------------------
// Unpacking

// A varying part must lie inside its row: a damaged file is refused with
// the store's consistency exception instead of reading past the row.
static void checkInRow(const byte* row, uint64_t pos, uint64_t len) {
    // Bounds come from the row's own size in its dbRecord header. The sum is computed in 64 bits,
    // so a huge offset plus size cannot wrap around.
    if (pos + len > reinterpret_cast<const dbRecord*>(row)->size) throw dbException(0);
}

static void fetchList(const dbFieldDescriptor* list, byte* app, const byte* row, size_t holder);

// A string field's value is a pointer to its terminated text in the row.
static void fetchString(byte* dst, const byte* row, size_t holder, const byte* pair) {
    // The text must be non-empty, zero-terminated and inside the row. The application pointer then
    // points into the row buffer itself, so fixupAddresses must run if that buffer moves.
    dbVarying v = readPair(pair);
    checkInRow(row, uint64_t(holder) + v.offs, v.size);
    if (v.size == 0 || row[holder + v.offs + v.size - 1] != 0) throw dbException(0);
    const char* s = reinterpret_cast<const char*>(row + holder + v.offs);
    std::memcpy(dst, &s, sizeof s);
}

static void fetchField(const dbFieldDescriptor* fd, byte* app, const byte* row, size_t holder) {
    byte* dst = app + fd->appOffs;
    const byte* src = row + holder + fd->dbsOffs;
    switch (fd->type) {
    case dbTypeStructure:
        fetchList(fd->components, dst, row, holder);
        return;
    case dbTypeString:
        fetchString(dst, row, holder, src);
        return;
    // The whole element block is bounds-checked up front. One-to-one arrays are handed the row
    // memory itself; others get storage from the allocator, and each element is fetched with its
    // own slot as holder.
    case dbTypeArray: {
        dbVarying v = readPair(src);
        dbAnyArray* a = reinterpret_cast<dbAnyArray*>(dst);
        const dbFieldDescriptor* elem = fd->components;
        size_t block = holder + v.offs;
        checkInRow(row, uint64_t(holder) + v.offs, uint64_t(v.size) * elem->dbsSize);
        if (fd->attr & dbFieldDescriptor::oneToOneMapped) {
            fd->arrayAllocator(a, const_cast<byte*>(row + block), v.size);
        } else {
            fd->arrayAllocator(a, nullptr, v.size);
            byte* elems = static_cast<byte*>(a->base());
            for (size_t i = 0; i < v.size; ++i)
                fetchField(elem, elems + i * elem->appSize, row, block + i * elem->dbsSize);
        }
        return;
    }
    default:
        // Scalars, references and raw bytes are copied as stored, so a bool arrives as its stored
        // 0 or 1 byte.
        std::memcpy(dst, src, fd->dbsSize);
        return;
    }
}

// Fetching stops at the first method for the same reason as the fetch plan.
static void fetchList(const dbFieldDescriptor* list, byte* app, const byte* row, size_t holder) {
    if (!list) return;
    const dbFieldDescriptor* fd = list;
    do {
        if (dbIsMethodType(fd->type)) return;  // methods follow the stored components
        fetchField(fd, app, row, holder);
        fd = fd->next;
    } while (fd != list);
}

void dbFetchFields(const dbFieldDescriptor* list, byte* app, const byte* row, size_t holder) {
    fetchList(list, app, row, holder);
}

void dbTableDescriptor::fetchRecord(void* record, const byte* src) const {
    // The fixed part is checked once here, so the merged copy operations can read without further
    // checks; each varying part is checked when it is reached.
    checkInRow(src, 0, fixedSize);
    byte* app = static_cast<byte*>(record);
    for (const dbFetchOp& op : fetchPlan) {
        switch (op.kind) {
        case dbFetchOp::Copy:
            std::memcpy(app + op.appOffs, src + op.dbsOffs, op.size);
            break;
        case dbFetchOp::String:
            fetchString(app + op.appOffs, src, 0, src + op.dbsOffs);
            break;
        case dbFetchOp::Field:
            fetchField(op.field, app + op.appOffs, src, 0);
            break;
        }
    }
}

// When a row buffer moves, every string pointer and unowned array base that lies inside the old
// range is shifted by the same distance, so a pointer at oldBase+24 becomes newBase+24. Owned
// arrays are entered only if their elements hold strings or varying parts.
static void fixupFields(const dbFieldDescriptor* list, byte* app, const char* oldBase, size_t oldSize,
                        char* newBase) {
    auto inOld = [&](const void* p) {
        const char* c = static_cast<const char*>(p);
        return c >= oldBase && c < oldBase + oldSize;
    };
    ptrdiff_t delta = newBase - oldBase;
    forEach(list, [&](const dbFieldDescriptor* fd) {
        byte* p = app + fd->appOffs;
        switch (fd->type) {
        case dbTypeStructure:
            fixupFields(fd->components, p, oldBase, oldSize, newBase);
            break;
        case dbTypeString: {
            const char* s;
            std::memcpy(&s, p, sizeof s);
            if (s && inOld(s)) {
                s += delta;
                std::memcpy(p, &s, sizeof s);
            }
            break;
        }
        case dbTypeArray: {
            dbAnyArray* a = reinterpret_cast<dbAnyArray*>(p);
            if (!a->isOwned()) {
                if (a->base() && inOld(a->base())) a->shiftUnowned(delta);
            } else if (fd->components->attr & dbFieldDescriptor::hasVaryingComponents ||
                       fd->components->type == dbTypeString) {
                byte* elems = static_cast<byte*>(a->base());
                const dbFieldDescriptor* elem = fd->components;
                for (size_t i = 0; i < a->length(); ++i) {
                    // the element descriptor is alone in its list
                    fixupFields(elem, elems + i * elem->appSize, oldBase, oldSize, newBase);
                }
            }
            break;
        }
        default:
            break;
        }
    });
}

void dbTableDescriptor::fixupAddresses(void* record, const char* oldBase, size_t oldSize, char* newBase) const {
    fixupFields(columns, static_cast<byte*>(record), oldBase, oldSize, newBase);
}

// ---------------------------------------------------------------------------
// Stored-to-stored copies: conversion and repacking

static size_t copyStoredField(const dbFieldDescriptor* fd, byte* dst, size_t dstHolder, const byte* src,
                              size_t srcHolder, size_t end, bool converting, const dbFieldDescriptor* skip) {
    // In converting mode the source is read with the old stored type, offset and size, while the
    // destination uses the new layout. `skip` drops one field, and a null `dst` is a dry run that
    // returns the same `end`.
    if (fd == skip || dbIsMethodType(fd->type)) return end;
    int oldType = converting ? fd->oldDbsType : fd->type;
    size_t oldOffs = converting ? fd->oldDbsOffs : fd->dbsOffs;
    size_t oldSize = converting ? fd->oldDbsSize : fd->dbsSize;
    byte* d = dst ? dst + dstHolder + fd->dbsOffs : nullptr;
    const byte* s = src + srcHolder + oldOffs;

    // Component offsets are absolute within the holder, so a structure simply recurses with the
    // same holders.
    if (fd->type == dbTypeStructure)
        return dbCopyStoredFields(fd->components, dst, dstHolder, src, srcHolder, end, converting, skip);
    // A field absent from the old layout gets a 1-byte empty string, an empty array at an aligned
    // position, or zero bytes.
    if (oldType == dbTypeUnknown) {
        // a new field: 0, an empty string or an empty array
        if (fd->type == dbTypeString) {
            if (dst) {
                writePair(d, 1, end - dstHolder);
                dst[end] = 0;
            }
            return end + 1;
        }
        if (fd->type == dbTypeArray) {
            end = dbAlign(end, fd->components->alignment);
            if (dst) writePair(d, 0, end - dstHolder);
            return end;
        }
        if (dst) std::memset(d, 0, fd->dbsSize);
        return end;
    }
    switch (fd->type) {
    case dbTypeString: {
        // The string is copied verbatim, terminator included, after its source range is checked
        // against the source row's size.
        dbVarying v = readPair(s);
        checkInRow(src, uint64_t(srcHolder) + v.offs, v.size);
        if (dst) {
            writePair(d, v.size, end - dstHolder);
            std::memcpy(dst + end, src + srcHolder + v.offs, v.size);
        }
        return end + v.size;
    }
    case dbTypeArray: {
        dbVarying v = readPair(s);
        const dbFieldDescriptor* elem = fd->components;
        size_t oldElemSize = converting ? elem->oldDbsSize : elem->dbsSize;
        checkInRow(src, uint64_t(srcHolder) + v.offs, uint64_t(v.size) * oldElemSize);
        // Source and destination element sizes may differ. For example, three Int4 elements
        // converted to Int8 read 12 bytes from the source but reserve 24 bytes at the destination.
        end = dbAlign(end, elem->alignment);
        size_t block = end;
        if (dst) writePair(d, v.size, block - dstHolder);
        end += v.size * elem->dbsSize;
        size_t srcBlock = srcHolder + v.offs;
        for (size_t i = 0; i < v.size; ++i)
            end = copyStoredField(elem, dst, block + i * elem->dbsSize, src, srcBlock + i * oldElemSize, end,
                                  converting, skip);
        return end;
    }
    case dbTypeRawBinary:
        if (dst) {
            // Raw bytes are truncated or zero-padded: 6 old bytes into an 8-byte field copy 6 and
            // zero 2.
            size_t n = std::min(oldSize, fd->dbsSize);
            std::memcpy(d, s, n);
            std::memset(d + n, 0, fd->dbsSize - n);
        }
        return end;
    case dbTypeReference:
        if (dst) std::memcpy(d, s, sizeof(oid_t));
        return end;
    default:
        if (dst) {
            // A scalar whose type changed goes through readNumber and writeNumber, with their
            // truncation and clamping rules.
            if (oldType == fd->type)
                std::memcpy(d, s, fd->dbsSize);
            else
                writeNumber(fd->type, d, readNumber(oldType, s));
        }
        return end;
    }
}

size_t dbCopyStoredFields(const dbFieldDescriptor* list, byte* dst, size_t dstHolder, const byte* src,
                          size_t srcHolder, size_t end, bool converting, const dbFieldDescriptor* skip) {
    forEach(list, [&](const dbFieldDescriptor* fd) {
        end = copyStoredField(fd, dst, dstHolder, src, srcHolder, end, converting, skip);
    });
    return end;
}

// Returns the highest end offset of any string text or array block, including those nested in
// array elements, leaving out `skip`. The fixed part is not counted, so a row with no varying
// fields gives 0. No bounds checks are made here.
size_t dbStoredPartsEnd(const dbFieldDescriptor* list, const byte* row, size_t holder,
                        const dbFieldDescriptor* skip) {
    size_t result = 0;
    forEach(list, [&](const dbFieldDescriptor* fd) {
        if (fd == skip) return;
        const byte* s = row + holder + fd->dbsOffs;
        switch (fd->type) {
        case dbTypeStructure:
            result = std::max(result, dbStoredPartsEnd(fd->components, row, holder, skip));
            break;
        case dbTypeString: {
            dbVarying v = readPair(s);
            result = std::max<size_t>(result, holder + v.offs + v.size);
            break;
        }
        case dbTypeArray: {
            dbVarying v = readPair(s);
            const dbFieldDescriptor* elem = fd->components;
            size_t block = holder + v.offs;
            result = std::max<size_t>(result, block + v.size * elem->dbsSize);
            if (elem->attr & dbFieldDescriptor::hasVaryingComponents || elem->type == dbTypeString)
                for (size_t i = 0; i < v.size; ++i)
                    result = std::max(result, dbStoredPartsEnd(elem, row, block + i * elem->dbsSize, skip));
            break;
        }
        default:
            break;
        }
    });
    return result;
}

// Compares a stored value with the application value. Stored offsets are record-absolute, so
// structures pass `row` unchanged and move only the application base. Reals compare as numbers:
// 0.0 equals -0.0, and NaN always differs.
bool dbFieldDiffers(const dbFieldDescriptor* fd, const byte* row, const byte* app) {
    const byte* s = row + fd->dbsOffs;
    const byte* a = app + fd->appOffs;
    switch (fd->type) {
    case dbTypeStructure: {
        bool differs = false;
        forEach(fd->components, [&](const dbFieldDescriptor* c) {
            if (c->isStored() && dbFieldDiffers(c, row, a)) differs = true;
        });
        return differs;
    }
    case dbTypeString: {
        dbVarying v = readPair(s);
        const char* str;
        std::memcpy(&str, a, sizeof str);
        // A null application string compares equal to the stored empty string.
        return std::strcmp(reinterpret_cast<const char*>(row + v.offs), str ? str : "") != 0;
    }
    case dbTypeArray: {
        // arrays are not indexed; compare count and bytes of one-to-one elements
        dbVarying v = readPair(s);
        const dbAnyArray* arr = reinterpret_cast<const dbAnyArray*>(a);
        // A different length always differs; only one-to-one arrays are compared byte by byte, and
        // any other array is reported as different.
        if (v.size != arr->length()) return true;
        if (fd->attr & dbFieldDescriptor::oneToOneMapped)
            return std::memcmp(row + v.offs, arr->base(), v.size * fd->components->dbsSize) != 0;
        return true;
    }
    case dbTypeReal4: {
        float x, y;
        std::memcpy(&x, s, 4);
        std::memcpy(&y, a, 4);
        return x != y;
    }
    case dbTypeReal8: {
        double x, y;
        std::memcpy(&x, s, 8);
        std::memcpy(&y, a, 8);
        return x != y;
    }
    case dbTypeBool:
        return (*s != 0) != (*a != 0);
    default:
        return std::memcmp(s, a, fd->dbsSize) != 0;
    }
}

// ---------------------------------------------------------------------------
// Table records

static size_t textSize(const char* s) { return s ? std::strlen(s) : 0; }

// The size is the header, plus one entry per stored field, plus the table name with its
// terminator, plus each field's texts with three terminators. For a table "t" with one plain field
// "x", that is sizeof(dbTable) + sizeof(dbField) + 2 + 4.
size_t dbTableDescriptor::tableRecordSize() const {
    size_t size = sizeof(dbTable) + sizeof(dbField) * nFields + std::strlen(name) + 1;
    for (const dbFieldDescriptor* fd = firstField; fd; fd = fd->nextField)
        size += fd->longName.size() + 3 + textSize(fd->refTableName) + textSize(fd->inverseRefName);
    return size;
}

// `t` must have tableRecordSize() bytes. The texts follow the entries, and each pair's offset is
// relative to its holder: 0 for the table name, the entry's position for field texts. A missing
// text becomes a single zero byte left by the memset.
void dbTableDescriptor::storeTableRecord(dbTable* t) const {
    byte* base = reinterpret_cast<byte*>(t);
    size_t size = tableRecordSize();
    std::memset(base + sizeof(dbRecord), 0, size - sizeof(dbRecord));
    size_t entries = sizeof(dbTable);
    size_t pos = entries + sizeof(dbField) * nFields;
    auto putText = [&](size_t holder, dbVarying& pair, const char* text) {
        size_t n = textSize(text) + 1;
        pair.size = static_cast<offs_t>(n);
        pair.offs = static_cast<offs_t>(pos - holder);
        if (n > 1) std::memcpy(base + pos, text, n);
        pos += n;
    };
    putText(0, t->name, name);
    t->fields.size = static_cast<offs_t>(nFields);
    t->fields.offs = static_cast<offs_t>(entries);
    t->fixedSize = static_cast<offs_t>(fixedSize);
    t->nRows = 0;
    t->nColumns = static_cast<int32_t>(nColumns);
    t->firstRow = 0;
    t->lastRow = 0;
    size_t i = 0;
    for (const dbFieldDescriptor* fd = firstField; fd; fd = fd->nextField, ++i) {
        size_t holder = entries + i * sizeof(dbField);
        dbField* f = reinterpret_cast<dbField*>(base + holder);
        putText(holder, f->name, fd->longName.c_str());
        putText(holder, f->tableName, fd->refTableName);
        putText(holder, f->inverse, fd->inverseRefName);
        f->type = fd->type;
        f->offset = static_cast<offs_t>(fd->dbsOffs);
        f->size = static_cast<offs_t>(fd->dbsSize);
        f->hashTable = fd->hashTable;
        f->tTree = fd->tTree;
    }
}

// The counts and fixed size must match first, which keeps the entry walk within `fields.size`.
// Each entry is then matched in nextField order by long name, referenced table, inverse name,
// stored offset and type.
bool dbTableDescriptor::equal(const dbTable* t) const {
    if (static_cast<size_t>(t->nColumns) != nColumns || t->fields.size != nFields || t->fixedSize != fixedSize)
        return false;
    const dbField* f = t->fieldEntries();
    for (const dbFieldDescriptor* fd = firstField; fd; fd = fd->nextField, ++f) {
        if (fd->longName != f->nameText() || std::strcmp(fd->refTableName ? fd->refTableName : "", f->tableNameText()) ||
            std::strcmp(fd->inverseRefName ? fd->inverseRefName : "", f->inverseText()) ||
            fd->dbsOffs != f->offset || fd->type != f->type)
            return false;
    }
    return true;
}

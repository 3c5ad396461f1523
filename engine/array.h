// dbArray<T>: a variable-length array field of a record class.
//
// An array either owns its elements (heap storage, `allocated` > 0) or
// points at elements that lie in the mapped database file (capacity 0): a
// fetched array of elements whose stored and application layouts agree is
// not copied. Reading is the same either way; the first change of an array
// that does not own its elements copies them to owned storage first, so the
// mapping is never written through an array. A new array is empty and owns
// nothing. dbAnyArray is the untyped view the store packs and unpacks.
//
// The elements of an unowned array are valid only while the record they
// were fetched from is current (the store shifts them when the mapping
// moves, through the cursor that holds the record).
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "exception.h"

class dbAnyArray {
public:
    size_t length() const { return nElems; }
    const void* base() const { return data; }
    void* base() { return data; }
    bool isOwned() const { return allocated != 0; }
    size_t capacity() const { return allocated; }

    // Store-side: point the array at `n` elements in the mapping (unowned).
    // Shifts an unowned pointer when the mapping moves.
    void shiftUnowned(ptrdiff_t delta) { data = static_cast<char*>(data) + delta; }

protected:
    uint32_t nElems = 0;
    void* data = nullptr;
    uint32_t allocated = 0;
};

// Allocator kept by an array field's descriptor: with `data`, releases any
// owned storage and points the array at `n` unowned elements there; without,
// gives the array owned storage for `n` default elements.
using dbArrayAllocator = void (*)(dbAnyArray* array, void* data, size_t n);

template <class T>
class dbArray : public dbAnyArray {
public:
    dbArray() = default;
    dbArray(const T* elems, size_t n) { assign(elems, n); }
    dbArray(std::initializer_list<T> list) { assign(list.begin(), list.size()); }
    dbArray(const dbArray& a) { assign(a.get(), a.length()); }
    dbArray& operator=(const dbArray& a) {
        if (this != &a) {
            // a may point into our own storage; copy before releasing
            dbArray tmp(a);
            swap(tmp);
        }
        return *this;
    }
    ~dbArray() { release(); }

    const T* get() const { return static_cast<const T*>(data); }
    const T& operator[](size_t i) const { return get()[i]; }
    // Checked read; an index past the end throws code 3.
    const T& at(size_t i) const {
        if (i >= nElems) throw dbException(3, nullptr, static_cast<int>(i));
        return get()[i];
    }
    // A writable element; copies unowned elements to owned storage first.
    T& putat(size_t i) {
        own(nElems);
        if (i >= nElems) throw dbException(3, nullptr, static_cast<int>(i));
        return static_cast<T*>(data)[i];
    }

    void append(const T& value) {
        T copy = value;  // value may be one of our own elements
        own(nElems + 1);
        static_cast<T*>(data)[nElems++] = copy;
    }
    void insert(const T& value, size_t pos) {
        T copy = value;
        own(nElems + 1);
        T* p = static_cast<T*>(data);
        if (pos > nElems) pos = nElems;
        for (size_t i = nElems; i > pos; --i) p[i] = p[i - 1];
        p[pos] = copy;
        ++nElems;
    }
    void remove(size_t pos) {
        if (pos >= nElems) throw dbException(3, nullptr, static_cast<int>(pos));
        own(nElems);
        T* p = static_cast<T*>(data);
        for (size_t i = pos + 1; i < nElems; ++i) p[i - 1] = p[i];
        p[--nElems] = T();
    }
    void resize(size_t n) {
        own(n);
        T* p = static_cast<T*>(data);
        for (size_t i = n; i < nElems; ++i) p[i] = T();
        nElems = static_cast<uint32_t>(n);
    }
    void clear() {
        release();
        nElems = 0;
        data = nullptr;
        allocated = 0;
    }
    void swap(dbArray& a) {
        std::swap(nElems, a.nElems);
        std::swap(data, a.data);
        std::swap(allocated, a.allocated);
    }

    static void arrayAllocator(dbAnyArray* any, void* elems, size_t n) {
        dbArray* a = static_cast<dbArray*>(any);
        a->clear();
        if (elems) {
            a->data = elems;
            a->nElems = static_cast<uint32_t>(n);
        } else if (n > 0) {
            a->data = new T[n]();
            a->allocated = static_cast<uint32_t>(n);
            a->nElems = static_cast<uint32_t>(n);
        }
    }

private:
    void assign(const T* elems, size_t n) {
        if (n == 0) return;
        T* p = new T[n]();
        for (size_t i = 0; i < n; ++i) p[i] = elems[i];
        data = p;
        nElems = static_cast<uint32_t>(n);
        allocated = static_cast<uint32_t>(n);
    }
    void release() {
        if (allocated) delete[] static_cast<T*>(data);
    }
    // Makes the elements owned with room for at least `need`.
    void own(size_t need) {
        if (allocated && need <= allocated) return;
        size_t cap = allocated ? allocated : 4;
        while (cap < need) cap *= 2;
        if (cap < nElems) cap = nElems;
        T* p = new T[cap]();
        for (size_t i = 0; i < nElems; ++i) p[i] = static_cast<const T*>(data)[i];
        release();
        data = p;
        allocated = static_cast<uint32_t>(cap);
    }
};

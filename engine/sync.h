// Small in-process synchronisation helpers of the store.
//
// dbMutex: a recursive lock that knows whether it is initialised; once
// destroyed, lock and unlock do nothing (static objects may outlive it).
// dbCriticalSection: locks a dbMutex for the lifetime of the guard.
// dbThreadContext<T>: a per-thread slot holding a T*.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_map>

class dbMutex {
public:
    dbMutex() : initialized_(true) {}
    ~dbMutex() { initialized_ = false; }
    dbMutex(const dbMutex&) = delete;
    dbMutex& operator=(const dbMutex&) = delete;

    void lock() {
        if (initialized_) mutex_.lock();
    }
    void unlock() {
        if (initialized_) mutex_.unlock();
    }
    bool isInitialized() const { return initialized_; }

private:
    std::recursive_mutex mutex_;
    bool initialized_;
};

class dbCriticalSection {
public:
    explicit dbCriticalSection(dbMutex& m) : mutex_(m) { mutex_.lock(); }
    ~dbCriticalSection() { mutex_.unlock(); }
    dbCriticalSection(const dbCriticalSection&) = delete;
    dbCriticalSection& operator=(const dbCriticalSection&) = delete;

private:
    dbMutex& mutex_;
};

// One slot per thread and per dbThreadContext object: a database keeps its
// thread contexts here, the sort keeps its comparison context.
template <class T>
class dbThreadContext {
public:
    dbThreadContext() : key_(nextKey()) {}
    dbThreadContext(const dbThreadContext&) = delete;
    dbThreadContext& operator=(const dbThreadContext&) = delete;

    T* get() const {
        Cache& c = cache();
        if (c.key == key_) return c.value;
        auto& m = slotMap();
        auto it = m.find(key_);
        T* v = it == m.end() ? nullptr : it->second;
        c = {key_, v};
        return v;
    }
    void set(T* value) {
        if (value)
            slotMap()[key_] = value;
        else
            slotMap().erase(key_);
        cache() = {key_, value};
    }

private:
    // Keys are never reused, so a slot left behind by a destroyed owner can
    // never be mistaken for a live one.
    static uint64_t nextKey() {
        static std::atomic<uint64_t> counter{0};
        return ++counter;
    }
    // The last slot used by this thread: the common case of one database.
    struct Cache {
        uint64_t key;
        T* value;
    };
    static Cache& cache() {
        thread_local Cache c{0, nullptr};
        return c;
    }
    static std::unordered_map<uint64_t, T*>& slotMap() {
        thread_local std::unordered_map<uint64_t, T*> m;
        return m;
    }
    uint64_t key_;
};

// dbCursorLink: what a cursor shows the store. Every open cursor of a
// thread is linked into that thread's context so that the end of a
// transaction can reset it and a moved mapping can fix its record buffer.
// REQUIRES: used only by the thread that owns the cursor.
#pragma once

#include <cstddef>

#include "file_format.h"

class dbCursorLink {
public:
    dbCursorLink() = default;
    dbCursorLink(const dbCursorLink&) = delete;
    dbCursorLink& operator=(const dbCursorLink&) = delete;
    virtual ~dbCursorLink() { unlinkCursor(); }

    // Called when the owning thread's transaction ends. Must leave the
    // cursor unlinked (unlinkCursor) and without a current record.
    virtual void reset() = 0;
    // The mapping moved from oldBase (oldSize bytes) to newBase: pointers of
    // the current record that point into the old mapping must be shifted.
    virtual void fixupAddresses(const char* oldBase, size_t oldSize, char* newBase) {}
    // The record `id` was changed or removed by another cursor or by the store.
    virtual void recordChanged(oid_t id, bool removed) {}

    bool isLinked() const { return next_ != nullptr; }
    void linkCursor(dbCursorLink* head) {
        next_ = head->next_;
        prev_ = head;
        head->next_->prev_ = this;
        head->next_ = this;
    }
    void unlinkCursor() {
        if (next_) {
            next_->prev_ = prev_;
            prev_->next_ = next_;
            next_ = prev_ = nullptr;
        }
    }
    dbCursorLink* nextCursor() const { return next_; }

protected:
    dbCursorLink* next_ = nullptr;
    dbCursorLink* prev_ = nullptr;
};

// The list head kept in a thread context.
class dbCursorList : public dbCursorLink {
public:
    dbCursorList() { next_ = prev_ = this; }
    ~dbCursorList() override { next_ = prev_ = nullptr; }
    void reset() override {}
    bool empty() const { return next_ == this; }
    dbCursorLink* first() const { return next_; }
    bool isEnd(const dbCursorLink* c) const { return c == this; }
};

// queltBuffer: an arena that keeps the texts of a record being written
// alive until the record is stored. Windows copy edited texts in with
// store(), assign the copies to the record's string members, write the
// record and then clear() the buffer. One window owns each buffer.
#pragma once

#include <cstddef>

class queltBuffer {
public:
    queltBuffer();
    ~queltBuffer();
    queltBuffer(const queltBuffer&) = delete;
    queltBuffer& operator=(const queltBuffer&) = delete;

    // A stable copy of `text`; null or empty gives one shared empty string.
    const char* store(const char* text);
    // Back to the first block; the blocks are kept for reuse.
    void clear();

    // For tests: the capacity of the block in use.
    size_t currentCapacity() const { return current->capacity; }

private:
    struct Block {
        char* data;
        size_t capacity;
        Block* next;
    };
    Block* first;
    Block* current;
    size_t used;
};

/*
 * Copies texts into a chain of char blocks, moving on when the current block lacks room; clear()
 * reuses the chain, so later texts overwrite earlier copies.
 */
#include "queltBuffer.h"

#include <cstring>

namespace {
const char kEmpty[1] = "";
}

queltBuffer::queltBuffer() : first(new Block{new char[512], 512, nullptr}), current(first), used(0) {}

queltBuffer::~queltBuffer() {
    for (Block* b = first; b;) {
        Block* next = b->next;
        delete[] b->data;
        delete b;
        b = next;
    }
}

const char* queltBuffer::store(const char* text) {
    if (!text || !*text) return kEmpty;
    size_t n = strlen(text);
    // Blocks without room are skipped; a new one holds n + 1026 bytes, e.g. 1626 for a
    // 600-character text.
    while (n + used + 1 >= current->capacity) {
        if (!current->next) current->next = new Block{new char[n + 1026], n + 1026, nullptr};
        current = current->next;
        used = 0;
    }
    char* copy = current->data + used;
    memcpy(copy, text, n + 1);
    used += n + 1;
    return copy;
}

void queltBuffer::clear() {
    current = first;
    used = 0;
}

#pragma once
// Every key's tables for the key search, many keys drawn side by side: the
// same tables as build_encoder_tables gives each key alone, but the keys'
// generators step together in the lanes of vectors, which also mark the
// few draws that can be taken, and each key's draw looks at those alone.
#include <cstddef>
#include <functional>

#include "core/code/tables.hpp"

// Draws the tables of the keys first to first + count - 1 (within -32768 to
// 32767) and hands each to each, in no fixed order; the tables are valid
// only during the call.
void draw_key_tables(int first, size_t count, const std::function<void(int key, const EncoderTables&)>& each);

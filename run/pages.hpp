#pragma once
#include "core/base/random.hpp"

// The information page; returns after one key.
void show_notice_page();
// Times the first key, seeds the generator with that idle count, then draws
// random coloured characters until '*'.
void show_start_page(RandomGenerator& rng);

#pragma once
// Heap allocations counted across the whole benchmark program: Allocations.cpp replaces the global
// operator new, so every allocation made anywhere (game, engine, renderer, standard library) adds
// one to the count.

namespace bench {

long long Allocations();

// The allocations made while `body` runs.
template <class Body>
long long AllocationsDuring(Body&& body) {
    const long long before = Allocations();
    body();
    return Allocations() - before;
}

}  // namespace bench

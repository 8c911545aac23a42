#pragma once
// Counts every heap allocation of the benchmark program, so that a benchmark can report how many it
// made per call (the per-event paths must make none). Include it in exactly one file of a program:
// it replaces the global operator new and delete.

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <new>

namespace bench {
inline std::atomic<long long> allocations{0};

// Reports heap allocations per iteration of the timed loop as the counter "allocs/call".
class AllocationCount {
public:
    explicit AllocationCount(benchmark::State& state) : state_(state), start_(allocations.load()) {}
    ~AllocationCount() {
        state_.counters["allocs/call"] = benchmark::Counter(static_cast<double>(allocations.load() - start_),
                                                            benchmark::Counter::kAvgIterations);
    }
    AllocationCount(const AllocationCount&) = delete;
    AllocationCount& operator=(const AllocationCount&) = delete;

private:
    benchmark::State& state_;
    long long start_;
};
} // namespace bench

void* operator new(std::size_t size) {
    bench::allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
// GCC cannot tell that these pair with the replacement operator new above.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#pragma GCC diagnostic pop

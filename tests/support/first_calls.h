// The first calls of a fresh process from many threads at once: `threads`
// threads wait at a barrier, the last to arrive releases them all, and each
// runs `calls(t)`, which returns how many of its results were wrong.  Nothing
// before the barrier may call into the library, so whichever thread gets there
// first makes the process's first call while the others race it.
#ifndef VEKTEST_FIRST_CALLS_H
#define VEKTEST_FIRST_CALLS_H

#include <atomic>
#include <thread>
#include <vector>

namespace vektest {

template <class Calls>
int first_calls_at_once(int threads, Calls calls) {
    std::atomic<int> waiting{threads};
    std::atomic<bool> go{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            if (waiting.fetch_sub(1) == 1) go.store(true, std::memory_order_release);
            while (!go.load(std::memory_order_acquire)) std::this_thread::yield();
            wrong.fetch_add(calls(t));
        });
    for (std::thread& th : pool) th.join();
    return wrong.load();
}

}  // namespace vektest

#endif

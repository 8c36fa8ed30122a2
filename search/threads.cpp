// The pool of helper threads: started when the thread count is set, woken
// for each search, parked between searches, joined at exit.
#include "search/threads.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <chrono>
#include <thread>
#include <vector>

#include "board/position.h"
#include "eval/counters.h"
#include "eval/pawncache.h"
#include "platform/threadlimit.h"
#include "search/think.h"
#include "search/timecontrol.h"

std::atomic<bool> helpersStop{false};

namespace {

thread_local bool mainSearchThread = true;
thread_local std::atomic<uint32_t>* publishedNodes = nullptr;   // a helper's slot below

struct Helper {
    std::thread thread;
    std::atomic<uint32_t> nodes{0};
    Position* position = nullptr;   // the helper's own record, which the main thread fills while it waits
};

// The one owner of the helpers. The mutex guards everything but the node
// slots; a helper waits on `wake` for the next search number.
struct HelperPool {
    std::vector<std::unique_ptr<Helper>> helpers;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable settled;
    uint32_t searchNumber = 0;
    int started = 0;    // helpers that have told where their position record is
    int running = 0;    // helpers still searching
    int active = 0;     // helpers taking part in the search under way: 1..active
    bool closing = false;
    int side = White;

    ~HelperPool() { resize(0); }
    void resize(int count);
};

HelperPool pool;

// `seen`: the search number when the helper was made; it waits for the next.
void helperMain(Helper* self, int index, uint32_t seen) {
    mainSearchThread = false;
    publishedNodes = &self->nodes;
    std::unique_lock<std::mutex> lock(pool.mutex);
    self->position = &position;
    pool.started++;
    pool.settled.notify_all();
    for (;;) {
        pool.wake.wait(lock, [&] { return pool.closing || pool.searchNumber != seen; });
        if (pool.closing) return;
        seen = pool.searchNumber;
        if (index > pool.active) continue;
        int side = pool.side;
        lock.unlock();

        // The weights may have changed since this thread's last search.
        clearPawnCache();
        self->nodes.store(0, std::memory_order_relaxed);
        helperSearch(side, index);
        publishHelperNodes();

        lock.lock();
        if (--pool.running == 0) pool.settled.notify_all();
    }
}

void HelperPool::resize(int count) {
    if ((int)helpers.size() == count) return;
    {
        std::lock_guard<std::mutex> guard(mutex);
        closing = true;
    }
    wake.notify_all();
    for (auto& h : helpers) h->thread.join();
    // Under the lock: a new helper waits for it before it reads the pool.
    std::unique_lock<std::mutex> lock(mutex);
    helpers.clear();
    closing = false;
    started = 0;
    for (int i = 1; i <= count; i++) {
        helpers.push_back(std::make_unique<Helper>());
        try {
            helpers.back()->thread = std::thread(helperMain, helpers.back().get(), i, searchNumber);
        } catch (const std::system_error&) {
            helpers.pop_back();   // the system starts no more: search with those there are
            break;
        }
    }
    // Each helper tells where its position record is before it is woken.
    settled.wait(lock, [this] { return started >= (int)helpers.size(); });
}

}  // namespace

int setSearchThreads(int threadCount) {
    threadCount = std::min({threadCount, largestThreadCount, platformThreadLimit()});
    if (threadCount < 1) threadCount = 1;
    pool.resize(threadCount - 1);
    return searchThreadCount();
}

int searchThreadCount() { return (int)pool.helpers.size() + 1; }

bool isMainSearchThread() { return mainSearchThread; }

void startHelpers(int side, int count) {
    for (auto& h : pool.helpers) h->nodes.store(0, std::memory_order_relaxed);
    count = std::min(count, (int)pool.helpers.size());
    if (count <= 0) return;
    // The helpers are parked: their records are the main thread's to fill,
    // and the search starts without waiting for them to wake.
    for (int i = 0; i < count; i++) *pool.helpers[i]->position = position;
    std::lock_guard<std::mutex> lock(pool.mutex);
    pool.active = count;
    pool.side = side;
    pool.running = pool.active;
    pool.searchNumber++;
    pool.wake.notify_all();
}

void stopHelpers() {
    if (pool.active == 0) return;
    helpersStop.store(true);
    {
        std::unique_lock<std::mutex> lock(pool.mutex);
        pool.settled.wait(lock, [] { return pool.running == 0; });
        pool.active = 0;
    }
    // Parked again: a search the main thread runs alone now (a level's
    // second look at its moves) must not see the flag.
    helpersStop.store(false);
}

namespace {

// Which iterations helper `index` skips, so that the threads spread over
// neighbouring depths rather than all search the same one: helper i searches
// depth d unless ((d + skipPhase) / skipSize) is odd, for the i-th entries
// taken round (the widely used Lazy SMP pattern).
const int skipSize[] = {1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4};
const int skipPhase[] = {0, 1, 0, 1, 2, 3, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 6, 7};
const int skipEntries = sizeof skipSize / sizeof skipSize[0];

}  // namespace

bool helperSkipsDepth(int index, int d) {
    int i = (index - 1) % skipEntries;
    return ((d + skipPhase[i]) / skipSize[i]) % 2 != 0;
}

void waitOutStatusRequest() {
    while (stopRequested && !helpersStop.load(std::memory_order_relaxed))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void publishHelperNodes() {
    if (publishedNodes) publishedNodes->store((uint32_t)searchStats.nodeCount, std::memory_order_relaxed);
}

int32_t totalNodes() {
    uint32_t sum = (uint32_t)searchStats.nodeCount;
    for (auto& h : pool.helpers) sum += h->nodes.load(std::memory_order_relaxed);
    return (int32_t)sum;
}

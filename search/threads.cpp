// The pool of helper threads: started when the thread count is set, woken
// for each search, parked between searches, joined at exit.
#include "search/threads.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "board/position.h"
#include "eval/counters.h"
#include "eval/pawncache.h"
#include "search/think.h"

std::atomic<bool> helpersStop{false};

namespace {

thread_local bool mainSearchThread = true;
thread_local std::atomic<uint32_t>* publishedNodes = nullptr;   // a helper's slot below

struct Helper {
    std::thread thread;
    std::atomic<uint32_t> nodes{0};
};

// The one owner of the helpers. The mutex guards everything but the node
// slots; a helper waits on `wake` for the next search number.
struct HelperPool {
    std::vector<std::unique_ptr<Helper>> helpers;
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable settled;
    uint32_t searchNumber = 0;
    int copying = 0;    // helpers still copying the main thread's position
    int running = 0;    // helpers still searching
    int active = 0;     // helpers taking part in the search under way: 1..active
    bool closing = false;
    const Position* mainPosition = nullptr;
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
    for (;;) {
        pool.wake.wait(lock, [&] { return pool.closing || pool.searchNumber != seen; });
        if (pool.closing) return;
        seen = pool.searchNumber;
        if (index > pool.active) continue;
        position = *pool.mainPosition;
        int side = pool.side;
        if (--pool.copying == 0) pool.settled.notify_all();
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
    helpers.clear();
    closing = false;
    for (int i = 1; i <= count; i++) {
        auto helper = std::make_unique<Helper>();
        try {
            helper->thread = std::thread(helperMain, helper.get(), i, searchNumber);
        } catch (const std::system_error&) {
            break;   // the system starts no more: search with those there are
        }
        helpers.push_back(std::move(helper));
    }
}

}  // namespace

int setSearchThreads(int threadCount) {
    if (threadCount < 1) threadCount = 1;
    if (threadCount > largestThreadCount) threadCount = largestThreadCount;
    pool.resize(threadCount - 1);
    return searchThreadCount();
}

int searchThreadCount() { return (int)pool.helpers.size() + 1; }

bool isMainSearchThread() { return mainSearchThread; }

void startHelpers(int side, int count) {
    helpersStop.store(false);
    for (auto& h : pool.helpers) h->nodes.store(0, std::memory_order_relaxed);
    count = std::min(count, (int)pool.helpers.size());
    pool.active = count > 0 ? count : 0;
    if (pool.active == 0) return;
    std::unique_lock<std::mutex> lock(pool.mutex);
    pool.mainPosition = &position;
    pool.side = side;
    pool.copying = pool.running = pool.active;
    pool.searchNumber++;
    pool.wake.notify_all();
    pool.settled.wait(lock, [] { return pool.copying == 0; });
}

void stopHelpers() {
    helpersStop.store(true);
    if (pool.active == 0) return;
    std::unique_lock<std::mutex> lock(pool.mutex);
    pool.settled.wait(lock, [] { return pool.running == 0; });
}

void publishHelperNodes() {
    if (publishedNodes) publishedNodes->store((uint32_t)searchStats.nodeCount, std::memory_order_relaxed);
}

int32_t totalNodes() {
    uint32_t sum = (uint32_t)searchStats.nodeCount;
    for (auto& h : pool.helpers) sum += h->nodes.load(std::memory_order_relaxed);
    return (int32_t)sum;
}

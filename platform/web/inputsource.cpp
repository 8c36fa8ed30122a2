// The input's bytes in the browser build: the page posts UCI lines to the
// engine's worker, whose script (web/engine/pre.js) queues them as bytes.
// The engine runs on the worker's only thread, so waiting for a line, and
// letting a posted "stop" arrive during a search, both hand the thread back
// to the worker's event loop; Asyncify saves and restores the engine's stack
// around it. The descriptor is not used: there is only the page.
#include <emscripten.h>

#include "platform/inputsource.h"

namespace {

// Resolves once bytes or the end of the input are queued; then copies them.
EM_ASYNC_JS(int, waitForPageBytes, (unsigned char* buffer, int size), {
    return await Module.orvekInput.waitAndTake(buffer, size);
});

EM_JS(int, takePageBytes, (unsigned char* buffer, int size), {
    return Module.orvekInput.take(buffer, size);
});

// Lets the event loop deliver the messages already posted to the worker.
// A message-channel round trip, not a timer: timers in a busy worker are
// clamped to several milliseconds.
EM_ASYNC_JS(void, yieldToPage, (), {
    await Module.orvekInput.yieldOnce();
});

// How often a search hands the thread back when no input is queued: often
// enough that "stop" is answered at once, seldom enough to cost the search
// next to nothing.
const double yieldEveryMs = 20;
double lastYieldMs = 0;

}  // namespace

int waitForInputBytes(int, unsigned char* buffer, int size) {
    int n = waitForPageBytes(buffer, size);
    lastYieldMs = emscripten_get_now();
    return n < 0 ? 0 : n;
}

int takeWaitingInputBytes(int, unsigned char* buffer, int size) {
    int n = takePageBytes(buffer, size);
    if (n != 0) return n;
    double now = emscripten_get_now();
    if (now - lastYieldMs < yieldEveryMs) return 0;
    yieldToPage();
    lastYieldMs = emscripten_get_now();
    return takePageBytes(buffer, size);
}

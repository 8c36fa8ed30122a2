// The input's bytes from a file descriptor: read(2) to wait, poll(2) to look
// without waiting.
#include "platform/inputsource.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

// An interrupted read (a signal arrived while we waited) is repeated.
int waitForInputBytes(int fd, unsigned char* buffer, int size) {
    for (;;) {
        ssize_t n = read(fd, buffer, (size_t)size);
        if (n >= 0) return (int)n;
        if (errno != EINTR) return 0;
    }
}

int takeWaitingInputBytes(int fd, unsigned char* buffer, int size) {
    for (;;) {
        pollfd request = {fd, POLLIN, 0};
        int ready = poll(&request, 1, 0);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return -1;
        if (ready == 0) return 0;
        // Readable: this read does not block.
        ssize_t n = read(fd, buffer, (size_t)size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
        return n > 0 ? (int)n : -1;
    }
}

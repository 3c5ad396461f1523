// A forked child process for the store's multi-process tests: it runs a
// body that reports numbers through a pipe, and every wait on it is
// bounded, so a child that hangs fails the test instead of freezing it.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <thread>

class ChildProcess {
public:
    // `body(reportFd)` runs in the child; its result is the exit code.
    template <class F>
    explicit ChildProcess(F body) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            _exit(body(fds[1]));
        }
        close(fds[1]);
        fd_ = fds[0];
    }
    ~ChildProcess() {
        if (pid_ > 0 && !reaped_) kill();
        if (fd_ >= 0) close(fd_);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The next number the child reported; false at its end or after
    // `timeoutMs` without one.
    bool next(uint32_t& v, int timeoutMs = 20000) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) != 1) return false;
        return read(fd_, &v, sizeof v) == sizeof v;
    }
    // Waits for the child to end by itself; -1 (and the child killed) if it
    // has not within `timeoutMs`. Otherwise the wait status.
    int wait(int timeoutMs = 20000) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        int status = 0;
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                kill();
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        reaped_ = true;
        return status;
    }
    void kill() {
        if (reaped_ || pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        reaped_ = true;
    }
    pid_t pid() const { return pid_; }

    static void report(int fd, uint32_t v) {
        if (write(fd, &v, sizeof v) != sizeof v) _exit(100);
    }

private:
    pid_t pid_ = -1;
    int fd_ = -1;
    bool reaped_ = false;
};

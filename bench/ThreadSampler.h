#pragma once
// What one thread of this process was doing, sampled from a thread of its own every half
// millisecond through /proc: on a processor or waiting for one (running), or asleep, and
// then in which system call and where in the kernel it sleeps (its wait channel). The
// benches name with it the part of an event-loop gap that is neither processor time nor a
// wait for a processor.
#include <pthread.h>
#include <time.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class ThreadSampler
{
public:
    using Clock = std::chrono::steady_clock;

    // Samples the calling thread until destroyed.
    ThreadSampler() : m_folder("/proc/self/task/" + std::to_string(::syscall(SYS_gettid)) + "/")
    {
        m_sampler = std::thread([this] {
            // Ahead of every ordinary thread where allowed (as root), so that the samples keep
            // their pace beside a busy machine; each sample stands for the time up to the next.
            sched_param priority{};
            priority.sched_priority = 1;
            m_priority = pthread_setschedparam(pthread_self(), SCHED_FIFO, &priority) == 0 ? 1 : 0;
            while (!m_stop.load()) {
                Sample sample{Clock::now(), {}};
                sample.doing = activity(sample.pollTimeoutMs);
                {
                    const std::lock_guard<std::mutex> lock(m_mutex);
                    m_samples.push_back(std::move(sample));
                }
                std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
        });
    }
    ~ThreadSampler()
    {
        m_stop = true;
        m_sampler.join();
    }
    ThreadSampler(const ThreadSampler &) = delete;
    ThreadSampler &operator=(const ThreadSampler &) = delete;

    // The time from from to to, in ms, by what the thread was doing (each sample stands for
    // the time up to the next), the longest first; samples: how many were taken in it.
    std::vector<std::pair<std::string, double>> between(Clock::time_point from, Clock::time_point to,
                                                        int *samples = nullptr) const
    {
        std::map<std::string, double> spent;
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (samples)
            *samples = 0;
        for (size_t i = firstFor(from); i + 1 < m_samples.size() && m_samples[i].at < to; ++i) {
            // A sample stands for what the sampler could have seen: up to SampleSpan after it.
            // Beyond that the sampler itself was not running, and nobody saw the thread.
            const Clock::time_point seenUntil = std::min(m_samples[i + 1].at, m_samples[i].at + SampleSpan);
            const Clock::time_point begin = std::max(from, m_samples[i].at), end = std::min(to, seenUntil);
            if (end > begin)
                spent[m_samples[i].doing] += std::chrono::duration<double, std::milli>(end - begin).count();
            // Unseen time is the machine's only where the thread was seen runnable on both sides
            // of the hole: a thread that went to sleep (a lock, a sleep, the disk) or woke from
            // one there may have slept through it, and the sampler, though ahead of every
            // ordinary thread, is not ahead of every thread of the machine.
            const Clock::time_point unseenFrom = std::max(from, seenUntil),
                                    unseenTo = std::min(to, m_samples[i + 1].at);
            const bool runnableAround = m_samples[i].doing == "running" && m_samples[i + 1].doing == "running";
            if (unseenTo > unseenFrom)
                spent[runnableAround ? Unseen : UnseenAsleep] +=
                    std::chrono::duration<double, std::milli>(unseenTo - unseenFrom).count();
            if (samples && m_samples[i].at >= from && m_samples[i].at < to)
                ++*samples;
        }
        std::vector<std::pair<std::string, double>> out(spent.begin(), spent.end());
        std::sort(out.begin(), out.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
        return out;
    }

    // Of the time from from to to, how long the thread slept in a poll beyond that poll's own
    // time-out (a stretch of samples in a poll with a time-out, less the time-out): a
    // wake-up that came late, which is the machine's doing (the processor it slept on was
    // not running), not the program's.
    double lateWakeMs(Clock::time_point from, Clock::time_point to) const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        double late = 0;
        for (size_t i = firstFor(from); i + 1 < m_samples.size() && m_samples[i].at < to;) {
            if (m_samples[i].pollTimeoutMs < 0 || m_samples[i + 1].at <= from || m_samples[i].at >= to) {
                ++i;
                continue;
            }
            size_t end = i + 1;
            while (end + 1 < m_samples.size() && m_samples[end].pollTimeoutMs == m_samples[i].pollTimeoutMs)
                ++end;
            const Clock::time_point begin = std::max(from, m_samples[i].at), last = std::min(to, m_samples[end].at);
            const double stretch = std::chrono::duration<double, std::milli>(last - begin).count();
            late += std::max(0.0, stretch - double(m_samples[i].pollTimeoutMs));
            i = end;
        }
        return late;
    }
    // The longest the sampler itself went between two samples from from to to, where it
    // asked to sleep half a millisecond: how long a thread ahead of every ordinary one in
    // this machine could not run.
    double samplerHeldMs(Clock::time_point from, Clock::time_point to) const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        double held = 0;
        for (size_t i = 0; i + 1 < m_samples.size(); ++i)
            if (m_samples[i + 1].at > from && m_samples[i].at < to)
                held = std::max(held, std::chrono::duration<double, std::milli>(m_samples[i + 1].at -
                                                                                 m_samples[i].at).count());
        return held;
    }

    // The sampler's own processor time so far, in ms (it is a thread of this process).
    double cpuMs() const
    {
        clockid_t clock{};
        timespec now{};
        if (pthread_getcpuclockid(const_cast<std::thread &>(m_sampler).native_handle(), &clock) != 0 ||
            clock_gettime(clock, &now) != 0)
            return 0;
        return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    }

    // The time from from to to that the machine took from the thread, in two parts: asleep
    // in a poll beyond that poll's own time-out (late), and held: seen running beyond its
    // processor time and its wait for a processor (both given, ms), or not seen at all
    // because the sampler, ahead of every ordinary thread, could not run either. Together
    // at most what neither the processor time nor the wait for a processor covers.
    struct MachineTime
    {
        double lateMs = 0, heldMs = 0;
        double total() const { return lateMs + heldMs; }
    };
    MachineTime machineTime(Clock::time_point from, Clock::time_point to, double processorMs, double queuedMs) const
    {
        const double elapsed = std::chrono::duration<double, std::milli>(to - from).count();
        const double unaccounted = std::max(0.0, elapsed - processorMs - queuedMs);
        MachineTime machine;
        machine.lateMs = std::min(unaccounted, lateWakeMs(from, to));
        double running = 0, unseen = 0;
        for (const auto &[doing, ms] : between(from, to)) {
            if (doing == "running")
                running += ms;
            else if (doing == Unseen)
                unseen += ms;
        }
        machine.heldMs =
            std::min(unaccounted - machine.lateMs, std::max(0.0, running - processorMs - queuedMs) + unseen);
        return machine;
    }
    double machineMs(Clock::time_point from, Clock::time_point to, double processorMs, double queuedMs) const
    {
        return machineTime(from, to, processorMs, queuedMs).total();
    }

    // What between() calls the time no sample saw: the machine's where the thread was seen
    // runnable on both sides of it, the program's otherwise.
    static constexpr const char *Unseen = "unseen: the sampler itself was not running";
    static constexpr const char *UnseenAsleep =
        "unseen, asleep on one side of it (the program's): the sampler itself was not running";

    // Whether the sampler runs ahead of every ordinary thread (SCHED_FIFO), as root can have
    // it; without it a busy machine leaves holes in its samples that tell nothing. Waits for
    // the sampler's first try.
    bool gotPriority() const
    {
        while (m_priority.load() < 0)
            std::this_thread::yield();
        return m_priority.load() == 1;
    }
    const char *priorityText() const
    {
        return gotPriority() ? "the sampler ran ahead of every ordinary thread (SCHED_FIFO 1)"
                             : "the sampler did NOT get its priority (SCHED_FIFO refused): it ran as an ordinary "
                               "thread";
    }

private:
    // The first sample that may bear on a time from at on (the one before it).
    size_t firstFor(Clock::time_point at) const
    {
        const auto after = std::upper_bound(m_samples.begin(), m_samples.end(), at,
                                            [](Clock::time_point t, const Sample &sample) { return t < sample.at; });
        return after == m_samples.begin() ? 0 : size_t(after - m_samples.begin()) - 1;
    }

    // Four times the sampler's pace: a sample seen later than that stands for no more.
    static constexpr std::chrono::microseconds SampleSpan{2000};

    struct Sample
    {
        Clock::time_point at;
        std::string doing;
        long pollTimeoutMs = -1;  // asleep in a poll with this time-out; -1: not in a poll
    };

    std::string read(const char *file) const
    {
        std::string text;
        if (FILE *f = std::fopen((m_folder + file).c_str(), "r")) {
            char buffer[512];
            const size_t got = std::fread(buffer, 1, sizeof buffer - 1, f);
            text.assign(buffer, got);
            std::fclose(f);
        }
        return text;
    }

    static std::string callName(const std::string &syscallFile, long &pollTimeoutMs)
    {
        if (syscallFile.rfind("running", 0) == 0)
            return "running";
        const long number = std::strtol(syscallFile.c_str(), nullptr, 10);
        static const std::map<long, const char *> names = {
            {-1, "no system call (a page fault)"}, {0, "read"}, {1, "write"}, {3, "close"}, {7, "poll"},
            {8, "lseek"}, {9, "mmap"}, {10, "mprotect"}, {11, "munmap"}, {12, "brk"}, {17, "pread64"},
            {18, "pwrite64"}, {23, "select"}, {24, "sched_yield"}, {28, "madvise"}, {35, "nanosleep"},
            {44, "sendto"}, {45, "recvfrom"}, {46, "sendmsg"}, {47, "recvmsg"}, {72, "fcntl"}, {74, "fsync"},
            {75, "fdatasync"}, {76, "truncate"}, {77, "ftruncate"}, {82, "rename"}, {87, "unlink"},
            {202, "futex"}, {230, "clock_nanosleep"}, {232, "epoll_wait"}, {257, "openat"}, {262, "newfstatat"},
            {270, "pselect6"}, {271, "ppoll"}, {281, "epoll_pwait"}, {285, "fallocate"},
        };
        const auto name = names.find(number);
        std::string call = name != names.end() ? name->second : "system call " + std::to_string(number);
        // A poll's time-out tells whose wait it is (an event loop's waits until its next timer).
        if (number == 7) {
            char *at = nullptr;
            std::strtoull(syscallFile.c_str(), &at, 10);
            std::strtoull(at, &at, 16);
            const unsigned long long fds = std::strtoull(at, &at, 16);
            const long long timeout = static_cast<int>(std::strtoull(at, &at, 16));
            call += " (" + std::to_string(fds) + " fds, time-out " + std::to_string(timeout) + " ms)";
            pollTimeoutMs = long(timeout);
        }
        return call;
    }

    // "running", or the system call and the wait channel of a sleeping thread ("D": one that
    // no signal wakes, as the disk's waits are).
    std::string activity(long &pollTimeoutMs) const
    {
        const std::string stat = read("stat");
        const size_t close = stat.rfind(')');
        const char state = close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : '?';
        if (state == 'R')
            return "running";
        std::string channel = read("wchan");
        if (channel.empty() || channel == "0")
            channel = "?";
        const std::string call = callName(read("syscall"), pollTimeoutMs);
        // Woken between the reads of its state and of its system call.
        if (call == "running")
            return call;
        return call + " in " + channel + (state == 'D' ? " (D)" : "");
    }

    std::string m_folder;
    mutable std::mutex m_mutex;
    std::vector<Sample> m_samples;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_priority{-1};  // -1 not tried yet, 1 granted, 0 refused
    std::thread m_sampler;
};

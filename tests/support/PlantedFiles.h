#pragma once
// Files that someone else can leave in a shared folder to hang the program or take its
// memory: a link to /dev/zero, a FIFO that nobody writes to, and a regular file one byte
// over the size that is read.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

struct PlantedFile
{
    const char *kind;
    std::string name;
};

// Names made from the pattern with "%s" replaced by "zero", "fifo" and "large". The large
// file holds the content given, padded with blanks where the marker "%pad" stands.
inline std::vector<PlantedFile> plantFiles(const std::string &folder, const std::string &pattern, size_t largerThan,
                                           std::string content = "%pad")
{
    const auto name = [&](const char *kind) {
        std::string n = pattern;
        n.replace(n.find("%s"), 2, kind);
        return n;
    };
    const std::vector<PlantedFile> files{{"link to /dev/zero", name("zero")},
                                         {"FIFO", name("fifo")},
                                         {"oversized file", name("large")}};
    EXPECT_EQ(::symlink("/dev/zero", (folder + "/" + files[0].name).c_str()), 0);
    EXPECT_EQ(::mkfifo((folder + "/" + files[1].name).c_str(), 0600), 0);
    const size_t pad = content.find("%pad");
    content.replace(pad, 4, std::string(largerThan + 1 + 4 - content.size(), ' '));
    std::ofstream(folder + "/" + files[2].name, std::ios::binary) << content;
    return files;
}

// Runs the action on another thread; when it has not ended within the time, the test
// program stops at once (a thread stuck in a read cannot be taken back).
template <class Action> void endsAtOnce(const char *what, Action action, std::chrono::seconds within = std::chrono::seconds(10))
{
    auto done = std::async(std::launch::async, action);
    if (done.wait_for(within) != std::future_status::ready) {
        std::fprintf(stderr, "%s did not end within %lld s\n", what, static_cast<long long>(within.count()));
        std::_Exit(1);
    }
    done.get();
}

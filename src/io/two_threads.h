#pragma once

#include <future>
#include <system_error>

// Splitting one large piece of work in two, for the reader and the importer on a machine with
// cores to spare.
namespace orva::io {

// Runs work(0) and work(1) at once, the first on another thread; both on this one, in turn, when
// no thread can be had. The work must not throw.
template <typename Work> void onTwoThreads(const Work& work) {
    std::future<void> other;
    try {
        other = std::async(std::launch::async, work, 0);
    } catch (const std::system_error&) {
        work(0);
        work(1);
        return;
    }
    work(1);
    other.wait();
}

} // namespace orva::io

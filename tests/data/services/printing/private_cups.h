#pragma once

#include <cstddef>
#include <string>

#include <sys/types.h>

#include "support/temp_dir.h"

namespace kavro::test {

// A CUPS scheduler of this test process's own: its configuration, spool, cache and logs in a
// temporary folder, listening only on a socket file there, run in the foreground as a child of
// the test and stopped by its pid when the test program ends. Its queues are raw queues whose
// device writes each job's bytes to a file, so a test holds exactly what CUPS received.
// libcups and the toolkit are pointed at it through CUPS_SERVER.
class PrivateCups {
public:
    // The scheduler, started at first use; nullptr when cupsd cannot run here, with the reason.
    static PrivateCups* instance(std::string& whyNot);
    // Stops the scheduler if one was started.
    static void shutdown();

    ~PrivateCups();
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;

    // A new queue, enabled and accepting jobs; returns its name.
    std::string addQueue(const std::string& description);
    // Makes the queue the print system's default.
    void makeDefault(const std::string& queue);
    // Stops the queue: it reports itself stopped and holds jobs.
    void stopQueue(const std::string& queue);
    // The queue refuses new jobs but still reports itself idle.
    void refuseJobs(const std::string& queue);
    // Deletes every queue made so far: the print system has no printer at all.
    void removeQueues();
    // How many jobs reached the queue's device so far.
    std::size_t jobCount(const std::string& queue) const;
    // The bytes of the queue's job number `index` (from 0), waiting a few seconds for it.
    std::string job(const std::string& queue, std::size_t index) const;
    // The job options the device received with that job.
    std::string jobOptions(const std::string& queue, std::size_t index) const;
    // The name the job was given, as the print system lists it.
    std::string jobName(const std::string& queue, std::size_t index) const;

private:
    PrivateCups() = default;
    std::string start();
    std::string jobFile(const std::string& queue, std::size_t index, const std::string& extension) const;

    TempDir dir_;
    std::string socket_;
    pid_t pid_ = -1;
    int queues_ = 0;
    // Queues 1 to removed_ are deleted.
    int removed_ = 0;
};

}  // namespace kavro::test

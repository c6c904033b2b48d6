/*
 * Sets a scheduling class by walking the process's threads and applying policy and nice value to
 * each. The thread list is read anew on each call, so a class reaches the threads that exist at
 * that moment. Normal uses the nice value noted in the constructor, so the object must be made
 * before anything changes it.
 */
#include "platform/system/processpriority.h"

#include <dirent.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace {

// The ids of the process's threads: the helper library reads devices on threads of
// its own, and on this system priorities belong to threads.
std::vector<int> threadIds()
{
    std::vector<int> ids;
    if (DIR* dir = ::opendir("/proc/self/task")) {
        while (const dirent* entry = ::readdir(dir)) {
            // atoi() gives 0 for "." and "..", which the test below drops.
            const int id = std::atoi(entry->d_name);
            if (id > 0)
                ids.push_back(id);
        }
        ::closedir(dir);
    }
    // Without /proc the process id stands in, which is also the id of the main thread.
    if (ids.empty())
        ids.push_back(static_cast<int>(::getpid()));
    return ids;
}

bool setNice(int tid, int nice)
{
    return ::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice) == 0;
}

bool setOther(int tid)
{
    sched_param param{};
    // SCHED_OTHER accepts no other static priority than 0.
    param.sched_priority = 0;
    return ::sched_setscheduler(tid, SCHED_OTHER, &param) == 0;
}

} // namespace

SystemPriorityControl::SystemPriorityControl()
{
    // Cleared first because -1 is also a valid nice value.
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, 0);
    m_normalNice = errno == 0 ? nice : 0;
}

bool SystemPriorityControl::setPriorityClass(PriorityClass priorityClass)
{
    bool ok = true;
    // The call stands left of &&, so a failure on one thread does not keep the later ones from
    // being set.
    for (int tid : threadIds())
        ok = applyToThread(tid, priorityClass) && ok;
    return ok;
}

bool SystemPriorityControl::applyToThread(int tid, PriorityClass priorityClass)
{
    switch (priorityClass) {
    case PriorityClass::Realtime: {
        sched_param param{};
        param.sched_priority = kRealtimePriority;
        if (::sched_setscheduler(tid, SCHED_FIFO, &param) == 0)
            return true;
        return setNice(tid, kRealtimeFallbackNice);
    }
    case PriorityClass::High:
        // The policy goes first: nice values have no effect under SCHED_FIFO, which an earlier
        // Realtime may have left.
        return setOther(tid) && setNice(tid, kHighNice);
    case PriorityClass::Idle:
        return setOther(tid) && setNice(tid, kIdleNice);
    case PriorityClass::Normal:
        break;
    }
    return setOther(tid) && setNice(tid, m_normalNice);
}

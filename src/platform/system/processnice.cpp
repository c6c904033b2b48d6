/*
 * Changes the nice value in raiseTo() and puts the noted one back in restore(), with m_raised
 * keeping a second raise from overwriting it.
 */
#include "platform/system/processnice.h"

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>

void ProcessNice::raiseTo(int nice)
{
    if (m_raised)
        return;
    // -1 is a valid nice value, so only errno tells a failure.
    errno = 0;
    const int present = ::getpriority(PRIO_PROCESS, 0);
    // Lower means higher priority: from 0, a wish of -10 gives -10, while a present -15 stays.
    m_normal = errno == 0 ? present : 0;
    // A refusal leaves the priority as it is (see above).
    (void)::setpriority(PRIO_PROCESS, 0, std::min(m_normal, nice));
    m_raised = true;
}

void ProcessNice::restore()
{
    if (!m_raised)
        return;
    (void)::setpriority(PRIO_PROCESS, 0, m_normal);
    m_raised = false;
}

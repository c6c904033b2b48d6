#include "channelhost/cllibwrapper.h"

#include "comm/helperlibrarybinding.h"
#include "platform/helperlib/helperlibrary.h"

static_assert(channelhost::ClLibWrapper::kReceiveBufferWords >= kRxRecordMaxWords,
              "every record of the helper library fits the receive buffer");

namespace channelhost {

ClLibWrapper::ClLibWrapper(HelperLibraryBinding& binding, PriorityControl& priority,
                           ChannelEnvironment& channelEnvironment)
    : m_binding(binding), m_priority(priority), m_channelEnvironment(channelEnvironment)
{
}

// The timer resolution asked for with the real-time class needs no giving back here:
// the system's timers are not coarsened per process.
ClLibWrapper::~ClLibWrapper() = default;

std::int32_t ClLibWrapper::srvInit(const QString& mode)
{
    (void)mode;
    m_initialised = true;
    try {
        return m_binding.checkHelperLibrary() ? 0 : -2;
    } catch (...) {
        return -1;
    }
}

bool ClLibWrapper::srvCreateCommChannel(std::unique_ptr<ClCommChannelSrv>& myChannelRef)
{
    if (!m_initialised)
        return false;
    try {
        myChannelRef = std::make_unique<ClCommChannelSrv>(m_channelEnvironment);
        return true;
    } catch (...) {
        return false;
    }
}

std::int32_t ClLibWrapper::srvSetPriority(std::int32_t priorityLevel)
{
    PriorityClass wanted = PriorityClass::Normal;
    switch (priorityLevel) {
    case 1:
        wanted = PriorityClass::Idle;
        break;
    case 2:
        wanted = PriorityClass::High;
        break;
    case 3:
        wanted = PriorityClass::Realtime;
        break;
    default:
        break;
    }
    m_priorityClass = wanted;
    try {
        return m_priority.setPriorityClass(wanted) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

std::int32_t ClLibWrapper::srvRXQueueStatus()
{
    try {
        return m_binding.library().libRXQueueStatus();
    } catch (...) {
        return 0;
    }
}

std::int32_t ClLibWrapper::srvRXQueueBytes()
{
    try {
        return m_binding.library().libRXQueueBytes();
    } catch (...) {
        return 0;
    }
}

std::int32_t ClLibWrapper::srvRXQueueErase()
{
    if (!m_initialised)
        return 0;
    try {
        return m_binding.library().libRXQueueErase();
    } catch (...) {
        return 0;
    }
}

std::int32_t ClLibWrapper::srvRXQueueEraseSource(std::int16_t queueId)
{
    if (!m_initialised)
        return 0;
    try {
        return m_binding.library().libRXQueueEraseSource(queueId);
    } catch (...) {
        return 0;
    }
}

std::int32_t ClLibWrapper::srvRXQueueRead(QList<qint16>& dataArray)
{
    if (!m_initialised)
        return 0;
    std::int32_t n = 0;
    try {
        n = m_binding.library().libRXQueueRead(m_receiveBuffer.data());
    } catch (...) {
        n = 0;
    }
    if (n == -1)
        return -1;
    if (n < 0 || n + 10 > kReceiveBufferWords)
        n = 0;
    dataArray = QList<qint16>(m_receiveBuffer.begin(), m_receiveBuffer.begin() + n + 10);
    return n;
}

std::int32_t ClLibWrapper::srvRXQueueWriteWordsAndTime(const QList<qint16>& dataArray, std::int32_t lSize,
                                                       std::int16_t queueID)
{
    // The library reads 8 words and lSize data words from the array: a shorter array
    // is refused instead of being read past its end.
    constexpr qsizetype kLeadingWords = 8;
    if (!m_initialised || lSize < 0 || dataArray.size() < kLeadingWords + lSize)
        return 0;
    try {
        return m_binding.library().libRXQueueWriteWordsAndTime(dataArray.constData(), lSize, queueID);
    } catch (...) {
        return 0;
    }
}

// One clock reading for the whole host: the channels refresh it when they hand data
// over, so the last value is the moment of the last hand-over.
bool ClLibWrapper::srvGetHiresTime(LibSystemTime& hiresSystemtime, bool useLastValue)
{
    const bool result = useLastValue || m_binding.readHiresTime();
    hiresSystemtime = m_binding.currentTimeBlock();
    return result;
}

} // namespace channelhost

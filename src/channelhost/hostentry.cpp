#include "channelhost/hostentry.h"

#include "comm/helperlibrarybinding.h"
#include "core/travinelerror.h"
#include "platform/helperlib/helperlibrary.h"

static_assert(channelhost::HostEntry::kReceiveBufferWords >= kRxRecordMaxWords,
              "every record of the helper library fits the receive buffer");

namespace channelhost {

HostEntry::HostEntry(HelperLibraryBinding& binding, PriorityControl& priority,
                     ChannelEnvironment& channelEnvironment)
    : m_binding(binding), m_priority(priority), m_channelEnvironment(channelEnvironment)
{
}

// The timer resolution asked for with the real-time class needs no giving back here:
// the system's timers are not coarsened per process.
HostEntry::~HostEntry() = default;

std::int32_t HostEntry::srvInit(const QString& mode)
{
    (void)mode;
    m_initialised = true;
    return m_binding.checkHelperLibrary() ? 0 : -2;
}

bool HostEntry::srvCreateCommChannel(std::unique_ptr<HostChannel>& myChannelRef)
{
    if (!m_initialised)
        return false;
    myChannelRef = std::make_unique<HostChannel>(m_channelEnvironment);
    return true;
}

std::int32_t HostEntry::srvSetPriority(std::int32_t priorityLevel)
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
    return m_priority.setPriorityClass(wanted) ? 1 : 0;
}

std::int32_t HostEntry::srvRXQueueStatus()
{
    return m_binding.library().libRXQueueStatus();
}

std::int32_t HostEntry::srvRXQueueBytes()
{
    return m_binding.library().libRXQueueBytes();
}

std::int32_t HostEntry::srvRXQueueErase()
{
    if (!m_initialised)
        return 0;
    return m_binding.library().libRXQueueErase();
}

std::int32_t HostEntry::srvRXQueueEraseSource(std::int16_t queueId)
{
    if (!m_initialised)
        return 0;
    return m_binding.library().libRXQueueEraseSource(queueId);
}

std::int32_t HostEntry::srvRXQueueRead(QList<qint16>& dataArray)
{
    if (!m_initialised)
        return 0;
    const std::int32_t n = m_binding.library().libRXQueueRead(m_receiveBuffer.data());
    if (n == -1)
        return -1;
    // The buffer holds every record (see the static_assert above): any other count
    // would be a broken library, which must not pass for an empty record.
    if (n < 0 || n + 10 > kReceiveBufferWords)
        throw TravinelError(TravinelError::ProcessingError, QStringLiteral("TravinelChannelHost"),
                            QStringLiteral("The helper library returned a receive record of %1 codes.").arg(n));
    dataArray = QList<qint16>(m_receiveBuffer.begin(), m_receiveBuffer.begin() + n + 10);
    return n;
}

std::int32_t HostEntry::srvRXQueueWriteWordsAndTime(const QList<qint16>& dataArray, std::int32_t lSize,
                                                    std::int16_t queueID)
{
    // The library reads 8 words and lSize data words from the array: a shorter array
    // is refused instead of being read past its end.
    constexpr qsizetype kLeadingWords = 8;
    if (!m_initialised || lSize < 0 || dataArray.size() < kLeadingWords + lSize)
        return 0;
    return m_binding.library().libRXQueueWriteWordsAndTime(dataArray.constData(), lSize, queueID);
}

// One clock reading for the whole host: the channels refresh it when they hand data
// over, so the last value is the moment of the last hand-over.
bool HostEntry::srvGetHiresTime(LibSystemTime& hiresSystemtime, bool useLastValue)
{
    const bool result = useLastValue || m_binding.readHiresTime();
    hiresSystemtime = m_binding.currentTimeBlock();
    return result;
}

} // namespace channelhost

/*
 * Drains the helper library's receive queue into a growing list while events are pumped, and asks
 * the caller's predicate after each drain whether to stop.
 */
#include "queuedata.h"

#include "platform/helperlib/libtestsupport.h"

namespace netpeers {

std::vector<Record> collectRecords(const std::function<bool(const std::vector<Record>&)>& done, Ms timeout)
{
    std::vector<Record> records;
    pumpUntil(
        [&] {
            while (std::optional<QueuedRecord> r = takeRecord()) {
                Record record;
                record.source = r->source;
                record.data = QByteArray(reinterpret_cast<const char*>(r->data.data()), qsizetype(r->data.size()));
                records.push_back(std::move(record));
            }
            return done(records);
        },
        timeout);
    return records;
}

QByteArray receiveFromQueue(int source, std::size_t count, Ms timeout)
{
    QByteArray got;
    // Records of other sources are taken off the queue as well and vanish with the discarded
    // result.
    collectRecords(
        [&](const std::vector<Record>& records) {
            // The predicate gets the whole list on each poll, so the bytes are joined afresh;
            // without the clear, earlier records would count twice.
            got.clear();
            for (const Record& r : records)
                if (r.source == source)
                    got += r.data;
            return std::size_t(got.size()) >= count;
        },
        timeout);
    return got;
}

} // namespace netpeers

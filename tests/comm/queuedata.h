#pragma once
// What network channels put into the helper library's receive queue, read while the
// Qt events are pumped (the channels' sockets work on the test's thread).
#include "support/netpeers.h"

#include <QByteArray>

#include <functional>
#include <vector>

namespace netpeers {

struct Record {
    int source = 0;
    QByteArray data;
};
// Takes records (pumping meanwhile) until `done` says so; what arrived on time-out.
std::vector<Record> collectRecords(const std::function<bool(const std::vector<Record>&)>& done, Ms timeout);
// The data of records of one source until `count` bytes arrived.
QByteArray receiveFromQueue(int source, std::size_t count, Ms timeout);

} // namespace netpeers

#pragma once
// The channel host's side of the wire: the objects its client made, the calls on them,
// and the socket. Everything runs on the host's one thread: a call is served when its
// message is complete, and between calls the event loop runs the network channels'
// socket events (which write received data into the receive queue).
//
// When the client closes its end, every object is dropped (open channels close) and
// `onClosed` runs; the program then ends.
#include "channelhost/hostentry.h"
#include "channelhost/hostchannel.h"
#include "comm/channelenvironment.h"
#include "comm/channelhostwire.h"
#include "comm/helperlibrarybinding.h"


#include <functional>
#include <map>
#include <memory>
#include <optional>

class QSocketNotifier;

namespace channelhost {

class ChannelHostServer {
public:
    // library, priority: the helper library and priority control the objects use;
    // standIn (tests), when given, answers the library's version, clock and error calls.
    // All must outlive the server.
    ChannelHostServer(HelperLibrary& library, PriorityControl& priority, HelperLibraryFunctions* standIn = nullptr);
    ~ChannelHostServer();
    ChannelHostServer(const ChannelHostServer&) = delete;
    ChannelHostServer& operator=(const ChannelHostServer&) = delete;

    // Serves messages from a connected SOCK_SEQPACKET descriptor (taken over) while the
    // event loop runs.
    void listen(int fd);
    std::function<void()> onClosed;

    // One request; the answer (none for a release).
    std::optional<hostwire::Frame> serve(const hostwire::Frame& request);

    // Refuses new TCP peers while set; the host never sets it itself.
    bool hostTerminating = false;

    int objectCount() const { return static_cast<int>(m_entries.size() + m_channels.size()); }
    // Drops every object (open channels close).
    void releaseAll();

private:
    void onReadable();
    void closeConnection();
    QByteArray callEntry(HostEntry& entry, qint32 member, QDataStream& in);
    QByteArray callChannel(HostChannel& channel, qint32 member, hostwire::FrameKind kind, QDataStream& in);

    PriorityControl& m_priority;
    HelperLibraryBinding m_binding;
    ChannelEnvironment m_environment;
    std::map<qint32, std::unique_ptr<HostEntry>> m_entries;
    std::map<qint32, std::unique_ptr<HostChannel>> m_channels;
    qint32 m_nextObjectId = 1;

    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    hostwire::MessageReader m_reader;
};

} // namespace channelhost

#pragma once
// A connected pair of SOCK_SEQPACKET sockets and the packet calls on one end: packets
// go and come whole, never blocking. The wire between the program and its channel host
// is built on them. Failures give the errno of the system call (errno is set too).
#include <cstddef>
#include <span>

enum class PacketResult {
    Done,
    WouldBlock, // nothing to read now, or the peer has not taken the earlier packets
    Closed,     // the peer closed its end
    Failed,
};

struct PacketPair {
    int mine = -1;   // close-on-exec
    int theirs = -1; // at a number of at least theirsAtLeast, close-on-exec
};

// A new connected pair; false (errno set) when the system refuses.
bool openPacketPair(PacketPair& pair, int theirsAtLeast);

// Sends one packet without blocking; never raises SIGPIPE.
PacketResult sendPacket(int fd, std::span<const char> packet);
// Receives one packet without blocking into buffer; `size` is the packet's whole size
// (more than the buffer when it was cut).
PacketResult receivePacket(int fd, std::span<char> buffer, std::size_t& size);

// Waits until the socket can be written (forWrite) or read, at most timeoutMs (-1: no
// limit): 1 ready, 0 time-out, -1 failure (errno set). An interrupted wait counts as
// ready: the caller simply tries again.
int waitForPacketSocket(int fd, bool forWrite, int timeoutMs);

// The descriptor is a packet socket (the host's end of the wire).
bool isPacketSocket(int fd);
void closeDescriptor(int fd);

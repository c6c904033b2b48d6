#pragma once
// What a channel object reads of the program around it: the helper-library binding
// (the library object, its clock and its error texts), a few options, and whether the
// program is shutting down. The engine owns one over its library and gives it to every
// channel it makes; so does the channel host over its own.
#include <QString>

#include <cstdint>
#include <functional>

class HelperLibrary;
class HelperLibraryBinding;

struct ChannelEnvironment {
    // binding: the helper library, its clock and error texts; it outlives the environment.
    explicit ChannelEnvironment(HelperLibraryBinding& binding) : m_binding(binding) {}

    // Tuning and expert options the device kinds read at opening.
    std::int32_t comWaitTimeout = 20;
    std::int32_t kavrinTimeMode = 1;
    bool disableComHotplug = false;

    // Inside the channel host a few inputs are fixed instead of read from options:
    // serial queueing without hot-plug detection and a wait time of 20, time mode 1
    // for professional taps, no options on UDP sockets.
    bool hostProcess = false;

    // True while the program (or the host) shuts down: no new TCP peers are accepted.
    std::function<bool()> quitRequested;

    HelperLibraryBinding& libraryBinding() const { return m_binding; }
    HelperLibrary& library() const;
    bool quitting() const { return quitRequested && quitRequested(); }

private:
    HelperLibraryBinding& m_binding;
};

// Host name of the product's web site, named in the message for missing tap drivers.
QString productWebHostName();

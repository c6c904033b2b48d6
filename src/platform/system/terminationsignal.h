#pragma once
// SIGTERM and SIGINT as an event of the program. The handler only notes the signal and
// makes a descriptor readable, so the program can react inside whatever event loop
// runs at that moment (a modal box's, a script's steps), not only in its main loop.
class TerminationSignal {
public:
    // Installs the handler for both signals (once per process).
    static void install();
    // A signal has come.
    static bool requested();
    // Readable once a signal has come; -1 before install.
    static int wakeDescriptor();
    // Empties the descriptor (it stays readable otherwise).
    static void acknowledge();
};

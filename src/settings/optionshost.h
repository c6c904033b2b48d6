#pragma once
// What the options need of the main window and the channels. Every member
// does nothing by default, which is the headless behaviour; the main window
// overrides what it shows.
#include "settings/recentlists.h"

class SettingsStore;
struct CommSettings;

class OptionsHost : public RecentMenuView {
public:
    // The window restores its placement; the first step of loading all options
    // from the store (see windowplacement.h for the values).
    virtual void loadWindowLayout(const SettingsStore& store) { (void)store; }
    // The caption shows the current project and script names.
    virtual void setWindowCaption() {}
    // Busy mouse pointer while an options file is written or read.
    virtual void setBusyPointer(bool busy) { (void)busy; }
    // The cleaned communication settings are handed to channel 1 and channel 2,
    // each as the settings text built for its index; the channels check the
    // texts and keep their canonical form.
    virtual void applyChannelSettings(const CommSettings& settings) { (void)settings; }
    // Whether the channel object of channel 1 or 2 (index 0 or 1) is a network
    // channel, and the settings text it holds.
    virtual bool isNetworkSocket(int channelIndex) const
    {
        (void)channelIndex;
        return false;
    }
    virtual QString channelSettings(int channelIndex) const
    {
        (void)channelIndex;
        return {};
    }

    void showRecentSeparator(RecentListKind kind) override { (void)kind; }
    void showRecentItem(RecentListKind kind, int index, const QString& caption) override
    {
        (void)kind;
        (void)index;
        (void)caption;
    }
};

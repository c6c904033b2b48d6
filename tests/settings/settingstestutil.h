#pragma once
#include "settings/optiongroups.h"
#include "settings/optionshost.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Every user option set away from its default, so a round trip that drops or
// mixes up a key shows.
UserOptions sampleUserOptions();

QByteArray readFileBytes(const QString& path);

// While it lives, no file of this process can grow beyond `bytes` (writes
// beyond fail instead of raising a signal), so a save fails half-way even for
// a user whom no folder permission stops.
class FileSizeLimit {
public:
    explicit FileSizeLimit(long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    unsigned long m_previous[2];
    void (*m_previousHandler)(int);
};
void writeFileBytes(const QString& path, const QByteArray& bytes);

// Records what the options ask of the window and the channels.
class RecordingHost : public OptionsHost {
public:
    void loadWindowLayout(const SettingsStore&) override { calls << QStringLiteral("layout"); }
    void setWindowCaption() override { calls << QStringLiteral("caption"); }
    void setBusyPointer(bool busy) override { calls << (busy ? QStringLiteral("busy") : QStringLiteral("normal")); }
    void applyChannelSettings(const CommSettings& s) override
    {
        calls << QStringLiteral("channels %1 %2").arg(s.CommChannelA, s.CommChannelB);
    }
    void showRecentSeparator(RecentListKind kind) override { calls << QStringLiteral("separator %1").arg(int(kind)); }
    void showRecentItem(RecentListKind kind, int index, const QString& caption) override
    {
        calls << QStringLiteral("item %1 %2 %3").arg(int(kind)).arg(index).arg(caption);
    }

    QStringList calls;
};

#pragma once
// Where the list controls keep their column splitter positions: texts by section and
// key of the user's Travinel settings. A control reads them when it is created and
// writes them when it is destroyed. The process installs one store for every control;
// without one the controls use the user's settings file.
#include <QString>

class SeqListSettings {
public:
    virtual ~SeqListSettings() = default;
    virtual QString read(const QString& section, const QString& key, const QString& defaultValue) const = 0;
    virtual void write(const QString& section, const QString& key, const QString& value) = 0;
};

// The user's settings file (QSettings, INI format, organisation and application Travinel).
class UserSeqListSettings : public SeqListSettings {
public:
    QString read(const QString& section, const QString& key, const QString& defaultValue) const override;
    void write(const QString& section, const QString& key, const QString& value) override;
};

// Installs the store (the caller keeps ownership); nullptr restores the user's file.
void setSeqListSettings(SeqListSettings* settings);
SeqListSettings& seqListSettings();

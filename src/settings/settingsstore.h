#pragma once
// The per-user options store: text values addressed by section and key (the
// application is always Travinel). Reads never fail: an absent key gives the
// default the caller supplies. A store that cannot be made durable (a full disk,
// a file-size limit) keeps its previous file and says so on standard error.
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>

class QSettings;

using SettingsPair = QPair<QString, QString>;

class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    virtual QString read(const QString& section, const QString& key, const QString& defaultValue) const = 0;
    virtual void write(const QString& section, const QString& key, const QString& value) = 0;
    virtual void remove(const QString& section, const QString& key) = 0;
    // All (key, value) pairs of a section in the store's own order.
    virtual QList<SettingsPair> list(const QString& section) const = 0;
    // Makes written values durable; false when they could not be (they stay in the
    // store, and the next flush tries again). Stores in memory have nothing to do.
    virtual bool flush() { return true; }
};

// In-memory store with the registry's rules: section and key names compare
// without regard to letter case, and a section lists its values in the order
// they were created.
class MemorySettingsStore : public SettingsStore {
public:
    QString read(const QString& section, const QString& key, const QString& defaultValue) const override;
    void write(const QString& section, const QString& key, const QString& value) override;
    void remove(const QString& section, const QString& key) override;
    QList<SettingsPair> list(const QString& section) const override;

    bool contains(const QString& section, const QString& key) const;
    void clear() { m_sections.clear(); }

private:
    struct Section {
        QString name;
        QList<SettingsPair> values;
    };
    const Section* findSection(const QString& name) const;
    Section* findSection(const QString& name);

    QList<Section> m_sections;
};

// INI file through QSettings, one group per section. QSettings keys are
// case-sensitive on Linux: a read that finds no key of the exact name takes
// one that differs only in letter case (files edited by hand), and a write
// replaces such a key, so no name exists twice. Values are written as texts
// and read back exactly (QSettings quotes commas and outer blanks); an
// unquoted value with commas, as typed by hand, is joined again.
class IniSettingsStore : public SettingsStore {
public:
    // The user's store: organisation and application "Travinel".
    IniSettingsStore();
    // A store in the given INI file (tests, portable set-ups).
    explicit IniSettingsStore(const QString& filePath);
    ~IniSettingsStore() override;

    QString read(const QString& section, const QString& key, const QString& defaultValue) const override;
    void write(const QString& section, const QString& key, const QString& value) override;
    void remove(const QString& section, const QString& key) override;
    QList<SettingsPair> list(const QString& section) const override;
    bool flush() override;

    QString fileName() const;

private:
    QString resolveGroup(const QString& section) const;
    QString resolveKey(const QString& key) const;

    std::function<std::unique_ptr<QSettings>()> m_open;
    std::unique_ptr<QSettings> m_settings;
    bool m_failed = false;
};

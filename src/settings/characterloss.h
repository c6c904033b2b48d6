#pragma once
// Characters that a Windows-1252 file (project, script) cannot hold, and where they
// stand, gathered before a save: such a character is saved as "?", so the user is told
// which and where first.
#include <QList>
#include <QString>

class CharacterLoss {
public:
    // Notes the characters of text that Windows-1252 has no byte for, as standing in
    // `where` ("the name of Send Sequence Index 0", "line 12").
    void check(const QString& text, const QString& where);
    bool isEmpty() const { return m_placeCount == 0; }
    // The message before the save: which characters of the file kind ("project file")
    // are lost, the first few places, and how many more there are.
    QString message(const QString& fileKind) const;

    static constexpr int kPlacesShown = 5;

private:
    struct Place {
        QStringList characters; // distinct, in order of appearance
        QString where;
    };
    QList<Place> m_places; // the first kPlacesShown
    int m_placeCount = 0;
};

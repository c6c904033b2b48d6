/*
 * Keeps a project's documentation in a small text file for the tests and moves it between that
 * file and the same sequence lists the project code works on. Loading and saving log the call and
 * the file name before they can fail, so a test can check the order of calls even for a refused
 * attempt. Saving without any text leaves no file, and loading treats an absent file as success,
 * so the two fit together. The rest wires up the objects of a test and builds sequence records
 * from character codes.
 */
#include "projecttestutil.h"

#include "core/ansi.h"

#include <QFile>
#include <QSaveFile>

// The offsets shift the indexes stored in the file: with a sendOffset of 3, the line "S0:text"
// goes to send sequence 3. The sequences must already be in the lists, as this only fills in their
// texts.
bool FakeProjectHost::LoadDocumentation(const QString& file, bool add, int sendOffset, int receiveOffset)
{
    calls << QStringLiteral("LoadDoc %1 %2 %3").arg(add).arg(sendOffset).arg(receiveOffset);
    loadedDocumentationFiles << file;
    if (failDocumentationLoad)
        return false;
    // Happens before the file is looked for, so a project without a documentation file still loses
    // the previous general text. When adding, the text present is kept.
    if (!add)
        generalDocumentation.clear();
    QFile f(file);
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QStringList lines = ansi::toUnicode(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        // Only the first colon separates, so a text may hold colons itself: "S2:a:b" gives key
        // "S2" and text "a:b".
        const qsizetype colon = line.indexOf(u':');
        const QString key = line.left(colon);
        const QString text = line.mid(colon + 1);
        if (key == u"G") {
            if (!add)
                generalDocumentation = text;
        } else if (key.startsWith(u'S')) {
            const int index = key.mid(1).toInt() + sendOffset;
            // A text whose index lies past the end of the list is dropped.
            if (index < m_lists.sendSeqCount())
                m_lists.sendSequence(index).documentation = text;
        } else if (key.startsWith(u'R')) {
            const int index = key.mid(1).toInt() + receiveOffset;
            if (index < m_lists.receiveSeqCount())
                m_lists.receiveSequence(index).documentation = text;
        }
    }
    return true;
}

bool FakeProjectHost::SaveDocumentation(const QString& file)
{
    calls << QStringLiteral("SaveDoc");
    savedDocumentationFiles << file;
    if (failDocumentationSave)
        return false;
    // The general line is written even when empty, which gives the check for no documentation a
    // fixed string to compare with.
    QString text = QStringLiteral("G:") + generalDocumentation + QStringLiteral("\r\n");
    for (int i = 0; i < m_lists.sendSeqCount(); ++i)
        if (!m_lists.sendSequence(i).documentation.isEmpty())
            text += QStringLiteral("S%1:%2\r\n").arg(i).arg(m_lists.sendSequence(i).documentation);
    for (int i = 0; i < m_lists.receiveSeqCount(); ++i)
        if (!m_lists.receiveSequence(i).documentation.isEmpty())
            text += QStringLiteral("R%1:%2\r\n").arg(i).arg(m_lists.receiveSequence(i).documentation);
    // The text is already composed here, so what the callback changes in the lists does not reach
    // this file.
    if (whileSavingDocumentation)
        whileSavingDocumentation();
    // As the documentation manager does: no documentation at all removes the file.
    if (text == QStringLiteral("G:\r\n"))
        return !QFile::exists(file) || QFile::remove(file);
    // QSaveFile replaces the target only in commit(), so a failed open or a short write leaves the
    // previous file in place.
    QSaveFile f(file);
    const QByteArray bytes = ansi::fromUnicode(text);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
}

void FakeProjectHost::clearDocumentation()
{
    calls << QStringLiteral("clearDoc");
    generalDocumentation.clear();
    for (int i = 0; i < m_lists.sendSeqCount(); ++i)
        m_lists.sendSequence(i).documentation.clear();
    for (int i = 0; i < m_lists.receiveSeqCount(); ++i)
        m_lists.receiveSequence(i).documentation.clear();
}

// Members are built in the order of their declaration, which matters here: folder needs dir,
// options needs the store and its host, and life needs options, lists and host.
ProjectWorld::ProjectWorld(int maximumSequenceListSize)
    : folder(dir.path() + u'/'), options(store, &optionsHost), lists(maximumSequenceListSize), host(lists),
      life(options, lists, host)
{
    // The host takes the lists in its constructor, so the way back can only be set once both
    // exist.
    lists.setHost(&host);
}

SendSequenceRecord sendRecord(const QString& name, std::initializer_list<int> codes)
{
    SendSequenceRecord r;
    r.name = name;
    r.sequence = ClSequence::fromCodes(codes);
    return r;
}

ReceiveSequenceRecord receiveRecord(const QString& name, std::initializer_list<int> codes, int answer)
{
    ReceiveSequenceRecord r;
    r.name = name;
    r.sequence = ClSequence::fromCodes(codes);
    r.answerIndex = qint16(answer);
    return r;
}

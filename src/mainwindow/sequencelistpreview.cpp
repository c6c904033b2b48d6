/*
 * Fills a read-only tree with send or receive sequences, one top-level row each; the kind given at
 * construction fixes the columns. A full refill clears the tree and rebuilds it from the lists.
 * Send rows go through the same row writer that updates a single row later, so both paths give the
 * same cell texts. Receive rows are written directly, and the row writer ignores a receive list.
 */
#include "mainwindow/sequencelistpreview.h"

#include "core/sequencelists.h"

#include <QHeaderView>

SequenceListPreview::SequenceListPreview(Kind kind, QWidget* parent) : QTreeWidget(parent), m_kind(kind)
{
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAlternatingRowColors(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (kind == Kind::Send)
        setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Sequence"), QStringLiteral("Periodic")});
    else
        setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Sequence"), QStringLiteral("Answer"),
                         QStringLiteral("Active")});
    // The sequence text in column 1 takes the spare width, so the last column must not stretch as
    // well.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(1, QHeaderView::Stretch);
}

void SequenceListPreview::refill(const SequenceLists& lists, int representation)
{
    clear();
    if (m_kind == Kind::Send) {
        int index = 0;
        for (const SendSequenceRecord& record : lists.sendSequences()) {
            QString attribute = record.repeat > 0 ? QStringLiteral("R") : QString();
            // The periodic state counts only with a repeat above 0: repeat 5 with periodicActive 1
            // gives "RA", while repeat 0 gives an empty attribute whatever periodicActive holds.
            if (record.repeat > 0 && record.periodicActive != 0)
                attribute += QLatin1Char('A');
            modifyRow(index++, record.name, record.sequence.getSeqRepresentation(representation, true), attribute);
        }
        return;
    }
    for (int i = 0; i < lists.receiveSeqCount(); ++i) {
        const ReceiveSequenceRecord& record = lists.receiveSequence(i);
        // A negative index means that no send sequence answers this one, and the Answer cell stays
        // empty.
        const int answer = lists.answerIndexOf(i);
        auto* item = new QTreeWidgetItem(this);
        item->setText(0, record.name);
        item->setText(1, record.sequence.getSeqRepresentation(representation, true));
        item->setText(2, answer >= 0 ? lists.sendSequence(answer).name : QString());
        item->setText(3, record.active ? QStringLiteral("on") : QStringLiteral("off"));
    }
}

void SequenceListPreview::modifyRow(int index, const QString& name, const QString& sequenceText,
                                    const QString& attribute)
{
    if (m_kind != Kind::Send || index < 0)
        return;
    // Appends rows until index exists: with 2 rows and index 4 it adds three, and rows 2 and 3
    // stay blank until they are written.
    while (topLevelItemCount() <= index)
        new QTreeWidgetItem(this);
    QTreeWidgetItem* item = topLevelItem(index);
    item->setText(0, name);
    item->setText(1, sequenceText);
    // "A" is looked at only together with "R"; alone it leaves the cell empty.
    item->setText(2, attribute.contains(QLatin1Char('R'))
                         ? (attribute.contains(QLatin1Char('A')) ? QStringLiteral("sending") : QStringLiteral("ready"))
                         : QString());
}

void SequenceListPreview::setAllowKeyboardControl(bool allow)
{
    setFocusPolicy(allow ? Qt::StrongFocus : Qt::NoFocus);
}

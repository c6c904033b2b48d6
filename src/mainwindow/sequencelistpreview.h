#pragma once
// Stands in for the Send and Receive Sequence list controls until they are built: a
// read-only list of the project's sequences in the lists' representation, refilled
// as a whole after every structural change and row by row for periodic sends.
#include <QTreeWidget>

class SequenceLists;

class SequenceListPreview : public QTreeWidget {
    Q_OBJECT
public:
    enum class Kind { Send, Receive };
    SequenceListPreview(Kind kind, QWidget* parent = nullptr);

    void refill(const SequenceLists& lists, int representation);
    // One Send row: name, sequence text and attribute ("R", "A", "RA" or "").
    void modifyRow(int index, const QString& name, const QString& sequenceText, const QString& attribute);
    // The keyboard console is on: the list takes no keys.
    void setAllowKeyboardControl(bool allow);

private:
    Kind m_kind;
};

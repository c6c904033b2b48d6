#pragma once
// A Send and a Receive list control in a window of their own, every event they raise
// written down as text ("SendAction(1,0)"), keys that pass through the control caught
// by the window, the column positions kept in memory, the clipboard in memory.
#include "controls/common/seqlistsettings.h"
#include "controls/receivelist/receiveseqlist.h"
#include "controls/sendlist/sendseqlist.h"

#include "core/desktopservices.h"

#include <QMap>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

class MemoryListSettings : public SeqListSettings {
public:
    QString read(const QString& section, const QString& key, const QString& defaultValue) const override
    {
        return values.value(section + QLatin1Char('/') + key, defaultValue);
    }
    void write(const QString& section, const QString& key, const QString& value) override
    {
        values[section + QLatin1Char('/') + key] = value;
    }
    QMap<QString, QString> values;
};

// The window the control sits in: keys the control lets pass arrive here.
class KeyCatcher : public QWidget {
public:
    QStringList keys;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

class ListRig : public ::testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    // A shown control in its window; rows "Seq0".. with sequences "00 01".. and the
    // given attributes (Send) or Active values 1 (Receive). Heights in pixels: 251 shows
    // 11 rows (10 below the first).
    SendSeqList& makeSend(int rows, int heightPx = 251, int widthPx = 459);
    ReceiveSeqList& makeReceive(int rows, int heightPx = 251, int widthPx = 546);
    SeqListControl& control() { return *m_control; }
    QWidget* viewport();

    // Mouse on a cell of the current control (its centre, or the first-column control's).
    QPoint at(int row, int column) const;
    void press(const QPoint& pos, Qt::MouseButton button = Qt::LeftButton);
    void moveTo(const QPoint& pos);
    void release(const QPoint& pos, Qt::MouseButton button = Qt::LeftButton);
    void click(int row, int column, Qt::MouseButton button = Qt::LeftButton);
    void doubleClick(int row, int column);
    // Left press on row from, moves in steps down to row to, no release.
    void dragTo(int from, int to);
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void wheel(int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void unlock();

    // The first row wholly in view (at the end of the range the table puts the last
    // row at the bottom, with part of the row above the first one showing).
    int firstShownRow() const;
    // The names of the rows in order.
    QStringList names() const;

    MemoryListSettings settings;
    HeadlessDesktopServices& desktop = headlessDesktopServices();
    QStringList events;
    std::unique_ptr<KeyCatcher> window;
    SendSeqList* send = nullptr;
    ReceiveSeqList* receive = nullptr;

private:
    void attach(SeqListControl* control, int heightPx, int widthPx);
    SeqListControl* m_control = nullptr;
    Qt::MouseButtons m_held;
};

#pragma once
// The table of a sequence list control. It draws the rows and hands every mouse, key,
// wheel and drop event of its rows to the control, which decides what they mean; the
// item view's own selection, editing, keyboard search and drag machinery stay unused.
#include <QTableView>

class SeqListControl;

class SeqListView : public QTableView {
    Q_OBJECT
public:
    explicit SeqListView(SeqListControl& control);

    // Shows row v as the first row (the table's ranges are brought up to date first,
    // so a value is not cut at a range of rows the table has not laid out yet).
    void setFirstVisibleRow(int v);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    SeqListControl& m_control;
};

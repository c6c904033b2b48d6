#pragma once
// The surface that holds the cells: paints them and hands its keyboard, mouse and
// focus events to the editor, which decides what they mean for the cells.
#include <QWidget>

class EditSequence;

class EditSequencePicture : public QWidget {
public:
    explicit EditSequencePicture(EditSequence& owner);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    EditSequence& m_owner;
};

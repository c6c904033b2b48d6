#pragma once
// Files dropped onto the main window: which file of a drop the window opens, and the
// event filter that brings the drag and drop events of the window's drop targets to
// the window's handlers.
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QMimeData;
class QWidget;

// The first dropped local file that is a project (kind 0), script (1) or
// documentation file (3), by the end of its name in any case; files of other kinds
// are skipped. False when there is none or the data carries no file list.
bool getDroppedFile(const QMimeData* data, QString& file, int& kind);

class FileDropFilter : public QObject {
    Q_OBJECT
public:
    // effect comes in as none (drag over) or copy (drop); the handler sets it.
    using Handler = std::function<void(const QMimeData* data, Qt::DropAction& effect)>;
    FileDropFilter(Handler dragOver, Handler dragDrop, QObject* parent = nullptr);

    // The target takes drops; its drags and drops go to the handlers. A text box
    // (alwaysCopy) keeps the drops that carry no files for itself and shows the copy
    // effect for any file drag.
    void addTarget(QWidget* target, bool alwaysCopy = false);
    // Drags over these widgets (and their children) are refused, although a parent
    // takes drops. The widgets themselves must not accept drops.
    void refuseOver(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool refused(QWidget* target, const QPoint& pos) const;

    Handler m_dragOver;
    Handler m_dragDrop;
    QList<QObject*> m_alwaysCopy;
    QList<QWidget*> m_refused;
};

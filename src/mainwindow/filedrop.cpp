/*
 * Decides what a drag or drop over a registered widget does and passes it to two callbacks.
 * addTarget and refuseOver fill the lists that eventFilter consults; eventFilter then turns a drag
 * event into a handler call and answers Qt with the effect the handler chose. getDroppedFile
 * stands apart: it reduces the file list of a drop to the first file of a wanted kind.
 */
#include "mainwindow/filedrop.h"

#include "model/commandline.h"

#include <QAbstractScrollArea>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

bool getDroppedFile(const QMimeData* data, QString& file, int& kind)
{
    if (!data || !data->hasUrls())
        return false;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        const QString path = url.toLocalFile();
        const int k = classifyCommandLineArg(path);
        if (k == CMDARG_PROJECT || k == CMDARG_SCRIPT || k == CMDARG_DOCUMENTATION) {
            file = path;
            kind = k;
            return true;
        }
    }
    return false;
}

FileDropFilter::FileDropFilter(Handler dragOver, Handler dragDrop, QObject* parent)
    : QObject(parent), m_dragOver(std::move(dragOver)), m_dragDrop(std::move(dragDrop))
{
}

void FileDropFilter::addTarget(QWidget* target, bool alwaysCopy)
{
    target->setAcceptDrops(true);
    target->installEventFilter(this);
    if (alwaysCopy)
        m_alwaysCopy << target;
    // A text box gets its drags through its viewport.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(target)) {
        area->viewport()->setAcceptDrops(true);
        area->viewport()->installEventFilter(this);
        if (alwaysCopy)
            m_alwaysCopy << area->viewport();
    }
}

void FileDropFilter::refuseOver(QWidget* widget) { m_refused << widget; }

bool FileDropFilter::refused(QWidget* target, const QPoint& pos) const
{
    // The walk climbs from the innermost child under the pointer, so a widget inside a refused one
    // is refused too.
    for (const QWidget* under = target->childAt(pos); under && under != target; under = under->parentWidget())
        if (m_refused.contains(under))
            return true;
    return false;
}

bool FileDropFilter::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    auto* target = static_cast<QWidget*>(watched);
    auto* drop = static_cast<QDropEvent*>(event);
    const bool alwaysCopy = m_alwaysCopy.contains(watched);
    // Dragged text goes on to the text box, which inserts it itself.
    if (alwaysCopy && !drop->mimeData()->hasUrls())
        return false;
    const QPoint pos = drop->position().toPoint();
    Qt::DropAction effect = Qt::IgnoreAction;
    if (alwaysCopy || !refused(target, pos)) {
        // A drag over starts from IgnoreAction, so a handler that leaves effect alone refuses it;
        // a drop starts from CopyAction and has to be refused explicitly.
        if (type == QEvent::Drop) {
            effect = Qt::CopyAction;
            m_dragDrop(drop->mimeData(), effect);
        } else {
            m_dragOver(drop->mimeData(), effect);
        }
    }
    if (alwaysCopy)
        effect = Qt::CopyAction;
    // A drag is asked again at every move: one target may hold parts that refuse.
    const QRect here(pos, QSize(1, 1));
    if (effect == Qt::CopyAction) {
        drop->setDropAction(Qt::CopyAction);
        if (type == QEvent::Drop)
            drop->accept();
        else
            static_cast<QDragMoveEvent*>(drop)->accept(here);
    } else if (type == QEvent::Drop) {
        drop->ignore();
    } else {
        static_cast<QDragMoveEvent*>(drop)->ignore(here);
    }
    // Returning true keeps the event from the widget, whose own drag handling would otherwise act
    // on it as well.
    return true;
}

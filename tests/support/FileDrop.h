#pragma once

#include <QApplication>
#include <QDropEvent>
#include <QList>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace testsupport {

// Drops the addresses on the widget as a file manager would: the drag
// enters, then drops in the middle. The list takes the dropped items from the
// event loop once the drop has been answered; this returns once it has taken
// them, as a test of what the items do expects.
inline void Drop(QWidget* target, const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    const QPoint at(target->width() / 2, target->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &dropped);
    // The list's scroll area, whose viewport takes drops, holds the call.
    for (QObject* holder : {static_cast<QObject*>(target), static_cast<QObject*>(target->parentWidget())}) {
        if (holder != nullptr) QCoreApplication::sendPostedEvents(holder, QEvent::MetaCall);
    }
}

}  // namespace testsupport

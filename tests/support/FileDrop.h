#pragma once

#include <QApplication>
#include <QDropEvent>
#include <QList>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace testsupport {

// What a drop was answered: accepted or not, and with which action.
struct DropAnswer {
    Qt::DropAction proposed = Qt::IgnoreAction;  // what the source proposed
    bool accepted = false;
    Qt::DropAction action = Qt::IgnoreAction;
};

// Drops the addresses on the widget as a file manager would, offering the
// actions given, with the keys held (Shift proposes a move): the drag
// enters, then drops in the middle. Returns the drop's answer, before the
// items have gone anywhere: the list takes them from the event loop.
inline DropAnswer AnswerDrop(QWidget* target, const QList<QUrl>& urls, Qt::DropActions offered = Qt::CopyAction,
                             Qt::KeyboardModifiers keys = Qt::NoModifier) {
    QMimeData data;
    data.setUrls(urls);
    const QPoint at(target->width() / 2, target->height() / 2);
    QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, keys);
    QApplication::sendEvent(target, &enter);
    QDropEvent dropped(QPointF(at), offered, &data, Qt::LeftButton, keys);
    const Qt::DropAction proposed = dropped.proposedAction();
    QApplication::sendEvent(target, &dropped);
    return {proposed, dropped.isAccepted(), dropped.dropAction()};
}

// Drops the addresses on the widget and returns once the list has taken
// the dropped items, as a test of what the items do expects. It delivers
// only the calls posted to the widget and its parent (the list's viewport
// and scroll area, where the drop's call waits), not a whole turn of the
// event loop: nothing else posted meanwhile runs.
inline void Drop(QWidget* target, const QList<QUrl>& urls) {
    AnswerDrop(target, urls);
    // The list's scroll area, whose viewport takes drops, holds the call.
    for (QObject* holder : {static_cast<QObject*>(target), static_cast<QObject*>(target->parentWidget())}) {
        if (holder != nullptr) QCoreApplication::sendPostedEvents(holder, QEvent::MetaCall);
    }
}

}  // namespace testsupport

#include "framework/core/ReleaseLater.h"

#include <QCoreApplication>
#include <QTimer>

#include <vector>

namespace fw {

namespace {

struct Queue {
    std::vector<std::shared_ptr<const void>> objects;
    bool turnPosted = false;
};

Queue& Pending() {
    static Queue queue;
    return queue;
}

}  // namespace

void ReleaseLater(std::shared_ptr<const void> object) {
    if (!object) return;
    Queue& queue = Pending();
    queue.objects.push_back(std::move(object));
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) {
        // No event loop will turn: nothing can be inside an event either.
        ReleasePending();
        return;
    }
    if (queue.turnPosted) return;
    queue.turnPosted = true;
    // The posted call holds nothing, so Qt may drop it unrun at its teardown.
    QTimer::singleShot(0, app, [] { ReleasePending(); });
}

void ReleasePending() {
    Queue& queue = Pending();
    queue.turnPosted = false;
    while (!queue.objects.empty()) {
        // A destructor may queue more; those go in the next round.
        std::vector<std::shared_ptr<const void>> round;
        round.swap(queue.objects);
        round.clear();
    }
}

}  // namespace fw

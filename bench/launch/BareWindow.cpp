// The anchor of LaunchBench: a Qt widget program that shows one empty window
// and, once it has been drawn, prints the time (CLOCK_MONOTONIC, ns) and its
// peak resident size (KiB), and ends.
#include "Report.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

namespace {

class Window : public QWidget {
protected:
    void paintEvent(QPaintEvent* event) override {
        QWidget::paintEvent(event);
        if (mPainted) return;
        mPainted = true;
        QTimer::singleShot(0, [] {
            const QByteArray line = launchbench::ReportLine();
            std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
            std::fflush(stdout);
            ::_exit(0);
        });
    }

private:
    bool mPainted = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Window window;
    window.resize(640, 480);
    window.show();
    return app.exec();
}

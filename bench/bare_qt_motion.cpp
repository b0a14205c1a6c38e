// The reference for the engine's motion figures: a bare Qt Widgets program that moves 10 frameless
// 40x40 windows one pixel per 20 ms tick with one QTimer, turning them back at the screen's edges,
// for SECONDS seconds (default 20), then ends.
#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdlib>
#include <memory>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 20;
    constexpr int kWindows = 10;
    constexpr int kSize = 40;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    std::array<std::unique_ptr<QWidget>, kWindows> windows;
    std::array<int, kWindows> step_x{};
    std::array<int, kWindows> step_y{};
    for (int i = 0; i < kWindows; ++i) {
        windows[i] = std::make_unique<QWidget>();
        windows[i]->setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
        windows[i]->setGeometry(20 + i * 60, 20 + i * 40, kSize, kSize);
        windows[i]->show();
        step_x[i] = i % 2 == 0 ? 1 : -1;
        step_y[i] = i % 3 == 0 ? 1 : -1;
    }
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        for (int i = 0; i < kWindows; ++i) {
            QWidget& w = *windows[i];
            int x = w.x() + step_x[i];
            int y = w.y() + step_y[i];
            if (x <= 0 || x >= screen.width() - kSize) step_x[i] = -step_x[i];
            if (y <= 0 || y >= screen.height() - kSize) step_y[i] = -step_y[i];
            w.move(x, y);
        }
    });
    tick.start(20);
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    return app.exec();
}

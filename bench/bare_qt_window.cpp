// The reference for the engine's start-up and idle figures: a bare Qt Widgets program that shows one
// 200x200 frameless window. With "--quit-when-shown" it ends as soon as the window is on screen; with
// "--idle SECONDS" it idles that long (no timers of its own) and ends.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowFlags(Qt::FramelessWindowHint | Qt::Tool);
    window.resize(200, 200);
    window.show();
    if (argc > 1 && std::strcmp(argv[1], "--quit-when-shown") == 0) {
        QTimer::singleShot(0, &app, &QApplication::quit); // after the show has been processed
    } else if (argc > 2 && std::strcmp(argv[1], "--idle") == 0) {
        QTimer::singleShot(std::atoi(argv[2]) * 1000, &app, &QApplication::quit);
    }
    return app.exec();
}

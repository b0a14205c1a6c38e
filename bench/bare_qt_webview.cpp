// The peer of bench/browser.sh: a bare QWebEngineView in a frameless window that loads one local page
// and quits once it has loaded, or with --rounds N asks the page N times for its title (one
// runJavaScript round trip each) and prints the mean time per round trip in microseconds.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QUrl>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: bare_qt_webview PAGE [--rounds N]\n");
        return 2;
    }
    const int rounds = arguments.size() >= 4 && arguments[2] == "--rounds" ? arguments[3].toInt() : 0;
    QWebEngineView view;
    view.setWindowFlags(Qt::FramelessWindowHint);
    view.resize(320, 200);
    view.show();
    QObject::connect(&view, &QWebEngineView::loadFinished, [&](bool) {
        if (rounds > 0) {
            QElapsedTimer clock;
            clock.start();
            for (int i = 0; i < rounds; ++i) {
                QEventLoop wait;
                view.page()->runJavaScript(QStringLiteral("document.title"),
                                           QWebEngineScript::ApplicationWorld,
                                           [&wait](const QVariant&) { wait.quit(); });
                wait.exec();
            }
            std::printf("%.1f\n", double(clock.nsecsElapsed()) / 1000.0 / rounds);
        }
        app.quit();
    });
    view.load(QUrl::fromLocalFile(QFileInfo(arguments[1]).absoluteFilePath()));
    return app.exec();
}

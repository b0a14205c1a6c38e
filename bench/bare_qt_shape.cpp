// The bare Qt program bench/shape.sh measures `shape.from` against: a 300 x 300 picture (a disc on a
// magenta background) turned into a window outline the way a Qt program does it, the mask of the key
// colour made a QRegion and set on a frameless window, N times. Prints the milliseconds of all N.
#include <QApplication>
#include <QBitmap>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 200;
    QImage picture(300, 300, QImage::Format_RGB888);
    picture.fill(QColor(255, 0, 255));
    {
        QPainter painter(&picture);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(0, 0, 300, 300);
    }
    QWidget window(nullptr, Qt::FramelessWindowHint | Qt::Tool);
    window.setGeometry(0, 0, 300, 300);
    window.show();
    QApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    int rects = 0;
    for (int i = 0; i < rounds; ++i) {
        const QColor key = picture.pixelColor(0, 0);
        const QRegion outline(QBitmap::fromImage(picture.createMaskFromColor(key.rgb(), Qt::MaskInColor)));
        window.setMask(outline);
        rects = outline.rectCount();
    }
    const qint64 ms = timer.elapsed();
    QApplication::processEvents();
    std::printf("%lld %d\n", static_cast<long long>(ms), rects);
    return 0;
}

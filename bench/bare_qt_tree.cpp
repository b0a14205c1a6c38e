// The reference for the engine's tree view figures: a bare Qt Widgets program with one visible
// QTreeWidget (one column, no header). Each phase prints its wall time in milliseconds on one line.
//   --new N FILE: N items, each inserted after the current one (its row kept in a counter), as the
//                 engine's new item does; the current item is set once at the end (a QTreeWidget that changes
//                 its current item after each insert lays out all rows each time), then the loop draws once.
//                 Then saves the tree to FILE (one line per item, tab indentation).
//   --load FILE:  reads FILE into the tree (building the items apart, handing them over at once).
// With --idle SECONDS after the phases the program idles that long with its filled tree.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void save(QTreeWidget& tree, const char* path) {
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::WriteOnly)) return;
    QByteArray bytes;
    std::vector<std::pair<QTreeWidgetItem*, int>> next;
    for (int i = tree.topLevelItemCount() - 1; i >= 0; --i)
        next.emplace_back(tree.topLevelItem(i), 0);
    while (!next.empty()) {
        auto [item, level] = next.back();
        next.pop_back();
        bytes.append(QByteArray(level, '\t'));
        bytes.append(item->text(0).toUtf8());
        bytes.append('\n');
        for (int i = item->childCount() - 1; i >= 0; --i)
            next.emplace_back(item->child(i), level + 1);
    }
    file.write(bytes);
}

void load(QTreeWidget& tree, const char* path) {
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly)) return;
    const QByteArray bytes = file.readAll();
    tree.clear();
    QList<QTreeWidgetItem*> top;
    std::vector<QTreeWidgetItem*> last;
    for (const QByteArray& line : bytes.split('\n')) {
        if (line.isEmpty()) continue;
        int level = 0;
        while (level < line.size() && line[level] == '\t')
            ++level;
        if (level > static_cast<int>(last.size())) return;
        auto* item = new QTreeWidgetItem(QStringList(QString::fromUtf8(line.mid(level))));
        if (level == 0)
            top.append(item);
        else
            last[static_cast<std::size_t>(level - 1)]->addChild(item);
        last.resize(static_cast<std::size_t>(level));
        last.push_back(item);
    }
    tree.addTopLevelItems(top);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTreeWidget tree;
    tree.setColumnCount(1);
    tree.setHeaderHidden(true);
    tree.setUniformRowHeights(true); // as the engine's tree: rows of one height
    tree.resize(300, 300);
    tree.show();
    QApplication::processEvents();
    QElapsedTimer clock;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--new") == 0 && i + 2 < argc) {
            const int count = std::atoi(argv[i + 1]);
            clock.start();
            QTreeWidgetItem* current = nullptr;
            int row = -1; // the current item's row, known here without a search
            for (int n = 1; n <= count; ++n) {
                auto* item = new QTreeWidgetItem(QStringList(QStringLiteral("item %1").arg(n)));
                tree.insertTopLevelItem(++row, item);
                current = item;
            }
            tree.setCurrentItem(current);
            QApplication::processEvents();
            std::printf("new %lld\n", static_cast<long long>(clock.elapsed()));
            std::fflush(stdout);
            clock.start();
            save(tree, argv[i + 2]);
            std::printf("save %lld\n", static_cast<long long>(clock.elapsed()));
            std::fflush(stdout);
            i += 2;
        } else if (std::strcmp(argv[i], "--load") == 0 && i + 1 < argc) {
            clock.start();
            load(tree, argv[i + 1]);
            QApplication::processEvents();
            std::printf("load %lld\n", static_cast<long long>(clock.elapsed()));
            std::fflush(stdout);
            ++i;
        } else if (std::strcmp(argv[i], "--idle") == 0 && i + 1 < argc) {
            std::fflush(stdout);
            QTimer::singleShot(std::atoi(argv[i + 1]) * 1000, &app, &QApplication::quit);
            return app.exec();
        }
    }
    return 0;
}

// The bare Qt program bench/editor.sh measures the editor against: one QsciScintillaBase, filled from a
// file in chunks of 2 MiB and read back in pieces of 2 MiB through the target range, as an object does
// (a statement holds about 2.5 MB).
// usage: bare_qsci_text FILE CHUNKS (0 chunks: start, show and end only)
#include <Qsci/qsciscintillabase.h>

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) return 2;
    const int chunks = std::atoi(argv[2]);
    std::ifstream file(argv[1], std::ios::binary);
    const std::string chunk((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    QsciScintillaBase editor;
    editor.resize(300, 200);
    editor.show();
    QTimer::singleShot(0, [&] {
        for (int i = 0; i < chunks; ++i)
            editor.SendScintilla(QsciScintillaBase::SCI_APPENDTEXT, chunk.size(), chunk.data());
        const long length = editor.SendScintilla(QsciScintillaBase::SCI_GETTEXTLENGTH);
        long read = 0;
        for (int i = 0; i < chunks; ++i) {
            const unsigned long from = static_cast<unsigned long>(i) * chunk.size();
            editor.SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, from, static_cast<long>(from + chunk.size()));
            std::string back(chunk.size() + 1, '\0');
            read += editor.SendScintilla(QsciScintillaBase::SCI_GETTARGETTEXT, 0UL, back.data());
        }
        std::printf("%ld %ld\n", length, read);
        app.quit();
    });
    return app.exec();
}

// The bare Qt program bench/editor.sh measures the editor against: one QsciScintillaBase, filled from a
// file in chunks of 2 MiB (as an object must, a statement holding less) and read back whole.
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
        std::string back(static_cast<std::size_t>(length) + 1, '\0');
        editor.SendScintilla(QsciScintillaBase::SCI_GETTEXT, static_cast<unsigned long>(length + 1),
                             back.data());
        back.resize(static_cast<std::size_t>(length));
        std::printf("%ld\n", length);
        app.quit();
    });
    return app.exec();
}

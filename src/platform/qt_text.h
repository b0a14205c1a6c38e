// Script texts are bytes: where one reaches a person, valid UTF-8 reads as UTF-8 and anything else
// byte for byte as Latin-1 (the printable half of Windows-1252), so old and new scripts both read right.
#pragma once

#include <QByteArray>
#include <QString>
#include <string_view>

namespace rova::platform {

inline QString shown_text(std::string_view text) {
    QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
    QString decoded = QString::fromUtf8(bytes);
    if (decoded.toUtf8() == bytes) return decoded;
    return QString::fromLatin1(bytes);
}

} // namespace rova::platform

/*
 * Decodes bytes as strict UTF-8, giving no text when any sequence is invalid.
 */
#include "output/CodePage.h"

#include <QStringDecoder>

std::optional<QString> fromValidUtf8(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) return std::nullopt;
    return text;
}

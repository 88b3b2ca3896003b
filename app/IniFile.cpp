/*
 * Loads an INI file into a list of lines, each keeping its original bytes, its own line break and
 * its decoded text. Lookups scan that list in order, and writes edit it in place, so save() writes
 * back every untouched byte unchanged. The constructor strips a UTF-8 BOM and chooses UTF-8 or
 * Cp932 for decoding and encoding. writeString sets the dirty flag only on a real change, and
 * save() writes only when that flag is set, replacing the file through QSaveFile.
 */
#include "IniFile.h"

#include "output/CodePage.h"

#include <QFile>
#include <QSaveFile>

namespace {
bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

// Only spaces and tabs count as blanks here; other whitespace stays part of a name or value.
QString trimBlanks(const QString& s) {
    qsizetype b = 0, e = s.size();
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && isBlank(s[e - 1])) --e;
    return s.mid(b, e - b);
}

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// A value is stored so that reading gives it back unchanged: values that the
// reader would trim or unquote get one extra pair of quotes, and line breaks,
// which would split the line into foreign keys, become blanks.
QString storedValue(QString value) {
    value.replace(u'\r', u' ').replace(u'\n', u' ');
    const bool trimmable = !value.isEmpty() && (isBlank(value.front()) || isBlank(value.back()));
    const bool quoted = value.size() >= 2 && value.front() == u'"' && value.back() == u'"';
    // Example: " a" is stored as "\" a\"" and "\"x\"" as "\"\"x\"\"", and keyLine strips exactly
    // that one added pair.
    return (trimmable || quoted) ? u'"' + value + u'"' : value;
}
}

IniFile::IniFile(const QString& path) : m_path(path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return;
    QByteArray bytes = f.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        m_bom = bytes.left(3);
        bytes.remove(0, 3);
    }
    // A BOM always means UTF-8. Without one, bytes that are not valid UTF-8 fall back to Cp932. A
    // missing file has already returned above with the UTF-8 default.
    m_encoding = (m_bom.isEmpty() && !fromValidUtf8(bytes)) ? Encoding::Cp932 : Encoding::Utf8;

    bool sawCrLf = false, sawLf = false;
    qsizetype pos = 0;
    while (pos < bytes.size()) {
        qsizetype nl = bytes.indexOf('\n', pos);
        Line line;
        if (nl < 0) {
            line.raw = bytes.mid(pos);
            pos = bytes.size();
            // A CR at the very end closes the last line: once a line follows it
            // and the CR becomes a CRLF, the line must still read the same.
            if (line.raw.endsWith('\r')) {
                line.raw.chop(1);
                line.eol = "\r";
            }
        } else {
            qsizetype end = nl;
            // The end > pos test keeps the CR check inside this line; for an empty first line it
            // would otherwise index before the buffer.
            if (end > pos && bytes[end - 1] == '\r') {
                --end;
                line.eol = "\r\n";
                sawCrLf = true;
            } else {
                line.eol = "\n";
                sawLf = true;
            }
            line.raw = bytes.mid(pos, end - pos);
            pos = nl + 1;
        }
        line.text = m_encoding == Encoding::Utf8 ? QString::fromUtf8(line.raw) : fromCp932(line.raw);
        m_lines.push_back(std::move(line));
    }
    // New lines get CRLF only when every break in the file was CRLF; LF-only, mixed or break-less
    // files use "\n".
    if (sawCrLf && !sawLf) m_newline = "\r\n";
}

bool IniFile::sectionName(const QString& text, QString* name) {
    const QString t = trimBlanks(text);
    if (!t.startsWith(u'[')) return false;
    const qsizetype close = t.indexOf(u']');
    *name = trimBlanks(t.mid(1, close < 0 ? -1 : close - 1));
    return true;
}

bool IniFile::keyLine(const QString& text, KeyLine* out) {
    // Only the first '=' splits, so "a=b=c" gives key "a" and value "b=c".
    const qsizetype eq = text.indexOf(u'=');
    if (eq < 0) return false;
    const QString key = trimBlanks(text.left(eq));
    if (key.startsWith(u';')) return false;  // comment
    // A lone CR reads as the blank storedValue writes for it.
    QString value = trimBlanks(text.mid(eq + 1).replace(u'\r', u' '));
    if (value.size() >= 2 && value.front() == u'"' && value.back() == u'"')
        value = value.mid(1, value.size() - 2);
    out->key = key;
    out->value = value;
    return true;
}

int IniFile::findSection(const QString& section) const {
    const QString wanted = trimBlanks(section);
    QString name;
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (sectionName(m_lines[i].text, &name) && sameName(name, wanted)) return int(i);
    return -1;
}

int IniFile::findKey(int sectionLine, const QString& key) const {
    const QString wanted = trimBlanks(key);
    QString name;
    KeyLine kl;
    for (size_t i = size_t(sectionLine) + 1; i < m_lines.size(); ++i) {
        // The search stops at the next header, so a key belonging to another section is never
        // matched.
        if (sectionName(m_lines[i].text, &name)) break;
        if (keyLine(m_lines[i].text, &kl) && sameName(kl.key, wanted)) return int(i);
    }
    return -1;
}

int IniFile::sectionEnd(int sectionLine) const {
    int end = sectionLine + 1;
    QString name;
    for (size_t i = size_t(sectionLine) + 1; i < m_lines.size(); ++i) {
        if (sectionName(m_lines[i].text, &name)) break;
        // Trailing blank lines stay after an added key. Example: header at 0, keys at 1 and 2, a
        // blank at 3 gives 3, so the new key goes before the blank.
        if (!trimBlanks(m_lines[i].text).isEmpty()) end = int(i) + 1;
    }
    return end;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const {
    const int s = findSection(section);
    if (s < 0) return def;
    const int k = findKey(s, key);
    if (k < 0) return def;
    KeyLine kl;
    // The result is ignored because findKey has already matched this line as a key line.
    keyLine(m_lines[size_t(k)].text, &kl);
    return kl.value;
}

QByteArray IniFile::encode(const QString& text) const {
    return m_encoding == Encoding::Utf8 ? text.toUtf8() : toCp932(text);
}

IniFile::Line IniFile::makeLine(const QString& text) const {
    Line line;
    line.raw = encode(text);
    line.eol = m_newline;
    // For Cp932 the text is decoded back from the encoded bytes, so it matches what rereading the
    // saved file would give.
    line.text = m_encoding == Encoding::Utf8 ? text : fromCp932(line.raw);
    return line;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    const QString text = trimBlanks(key) + u'=' + storedValue(value);
    const int s = findSection(section);
    if (s >= 0) {
        const int k = findKey(s, key);
        if (k >= 0) {
            Line& line = m_lines[size_t(k)];
            // A value that reads back unchanged keeps its line as it is: its bytes
            // may hold characters the file's encoding could not write again.
            KeyLine stored;
            if (keyLine(line.text, &stored) && stored.value == value) return;
            m_dirty = true;
            // The replaced line keeps its original break, so mixed-break files stay as they were.
            const QByteArray eol = line.eol;
            line = makeLine(text);
            line.eol = eol;
            return;
        }
        m_dirty = true;
        const int at = sectionEnd(s);
        // The line before the new one may be the file's last, without a break.
        endLine(m_lines[size_t(at - 1)]);
        m_lines.insert(m_lines.begin() + at, makeLine(text));
        return;
    }
    m_dirty = true;
    // A section that is missing is appended at the end of the file, followed by its one key.
    if (!m_lines.empty()) endLine(m_lines.back());
    m_lines.push_back(makeLine(u'[' + trimBlanks(section) + u']'));
    m_lines.push_back(makeLine(text));
}

void IniFile::endLine(Line& line) const {
    if (line.eol.isEmpty())
        line.eol = m_newline;
    else if (line.eol == "\r")
        line.eol = "\r\n";
}

bool IniFile::save() const {
    // Nothing changed means nothing is written; a file that did not exist is not created.
    if (!m_dirty) return true;
    QByteArray bytes = m_bom;
    for (const Line& line : m_lines) bytes += line.raw + line.eol;
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    if (f.write(bytes) != bytes.size()) {
        // After a short write the temporary file is dropped, so the existing file stays intact.
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

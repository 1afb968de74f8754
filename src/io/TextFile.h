#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// An 8-bit text file, read and written line by line with the bytes taken as they are.
// Every operation checks for failure and raises EInOutError with a numeric code.
//
// Reading: a line ends at LF or CR LF; a CR not followed by LF is dropped; a byte 26 ends
// the line's text (the rest of the physical line is skipped by readln), and a byte 26
// where the next line would start counts as the end of the file. Lines have no length limit.
//
// Writing replaces the file as a whole: rewrite() writes to a new file beside the target
// and close() renames it over the target, so a failure leaves the old file as it was and
// a planted link named like the target is replaced, not followed.
class TextFile
{
public:
    TextFile() = default;
    ~TextFile();
    TextFile(const TextFile &) = delete;
    TextFile &operator=(const TextFile &) = delete;

    void assign(const QString &fileName);
    void reset();   // open for reading; the file must exist
    void rewrite(); // create or empty for writing
    void close();

    void read(QByteArray &line); // the rest of the current line, without its end
    void readln();               // skip past the end of the current line
    bool eof();

    void write(const QByteArray &bytes);
    void writeln();

    bool isOpen() const { return m_mode != Mode::Closed; }
    bool isOpenForReading() const { return m_mode == Mode::Input; }

private:
    enum class Mode { Closed, Input, Output };

    bool fill(); // false at the end of the data
    int peek();  // the next byte, or -1 at the end of the data
    void requireInput() const;
    void requireOutput() const;
    void flush();
    void discardOutput();

    QString m_name;
    bool m_assigned = false;
    Mode m_mode = Mode::Closed;
    int m_fd = -1;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    bool m_atEnd = false;
    qint64 m_unread = 0;   // bytes of a regular file not yet in the buffer
    QByteArray m_tempPath; // output goes here until close() renames it over the target
};

} // namespace platform

#pragma once
// A plain INI file as Windows programs write them: "[section]" lines and
// "key=value" lines, in ANSI (Windows-1252), lines ended by CR LF. Section
// and key names compare case-insensitively; sections and keys keep their
// file order; the first of repeated keys counts. Keys before the first
// section are ignored.
//
// Saving gives back every line that was not written to exactly as it was
// read, byte for byte: comments, blank lines, lines the reader does not
// understand (a blank key before "=" among them), the original line ends and
// spacing. A file read as UTF-8 (it starts with the UTF-8 byte-order mark) is
// saved as UTF-8 with the mark; every other file, and a new one, in
// Windows-1252. Lines written by the program end as the file's first line
// does (CR LF for a new file).
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace vela {

class TIniFile {
 public:
  enum class TEncoding { Ansi, Utf8WithBom };

  explicit TIniFile(QString fileName);

  const QString& FileName() const { return fFileName; }
  TEncoding Encoding() const { return fEncoding; }
  // Reads the file; a missing file reads as empty. False when it exists but
  // cannot be read, with the reason in Error.
  bool Load(QString* Error = nullptr);
  // Writes the file. False when it cannot be written, with the reason in Error.
  bool Save(QString* Error = nullptr) const;

  QStringList Sections() const;
  bool SectionExists(const QString& section) const;
  // The keys of a section in file order (repeated keys once).
  QStringList Keys(const QString& section) const;
  bool ValueExists(const QString& section, const QString& key) const;
  QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
  // The value as a decimal number (surrounding blanks allowed); the default
  // when missing or not a number.
  int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
  // Replaces the first value of key, or appends it (and the section).
  void WriteString(const QString& section, const QString& key, const QString& value);
  void WriteInteger(const QString& section, const QString& key, int value);
  // Removes the section. Written again afterwards, it comes back at its old
  // place in the file, so rewriting a section leaves the others where they are.
  void EraseSection(const QString& section);

 private:
  // One line of a section. Raw holds the bytes as read, line end included;
  // it is empty for a line the program wrote, which is generated on save.
  struct TLine {
    QByteArray Raw;
    bool IsEntry = false;
    QString Key;
    QString Value;
  };
  struct TSection {
    QString Name;
    QByteArray HeaderRaw;  // the header line as read; empty for a new section
    std::vector<TLine> Lines;
    // Erased sections are left out of everything and not saved; a section of
    // the same name written afterwards takes the first one's place in the file.
    bool Erased = false;
  };
  const TSection* FindSection(const QString& section) const;
  TSection* FindSection(const QString& section);
  static const TLine* FindEntry(const TSection& section, const QString& key);
  QString Decode(const QByteArray& bytes) const;
  QByteArray Encode(const QString& text) const;

  QString fFileName;
  TEncoding fEncoding = TEncoding::Ansi;
  QByteArray fLineEnd = "\r\n";           // for the lines the program writes
  std::vector<QByteArray> fLeadingLines;  // before the first section, kept as read
  std::vector<TSection> fSections;
};

}  // namespace vela

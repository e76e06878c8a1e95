#include "platform/IniFile.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>

#include "platform/CodePages.h"

namespace vela {

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");
const QByteArray kCrLf("\r\n");

bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

template <class Section>
bool Named(const Section& s, const QString& name) {
  return !s.Erased && SameName(s.Name, name);
}

// The file cut into lines, each with its own line end (the last one may have none).
std::vector<QByteArray> SplitLines(const QByteArray& bytes) {
  std::vector<QByteArray> lines;
  qsizetype start = 0;
  while (start < bytes.size()) {
    const qsizetype newline = bytes.indexOf('\n', start);
    const qsizetype end = newline < 0 ? bytes.size() : newline + 1;
    lines.push_back(bytes.mid(start, end - start));
    start = end;
  }
  return lines;
}

// A line without its line end.
QByteArray LineContent(const QByteArray& raw) {
  QByteArray content = raw;
  if (content.endsWith('\n')) content.chop(1);
  if (content.endsWith('\r')) content.chop(1);
  return content;
}

// The line end of a line as read: CR LF, LF or none.
QByteArray LineEnd(const QByteArray& raw) {
  if (raw.endsWith(kCrLf)) return kCrLf;
  return raw.endsWith('\n') ? QByteArray("\n") : QByteArray();
}

}  // namespace

TIniFile::TIniFile(QString fileName) : fFileName(std::move(fileName)) {}

QString TIniFile::Decode(const QByteArray& bytes) const {
  return fEncoding == TEncoding::Utf8WithBom ? QString::fromUtf8(bytes) : AnsiToString(bytes);
}

QByteArray TIniFile::Encode(const QString& text) const {
  return fEncoding == TEncoding::Utf8WithBom ? text.toUtf8() : StringToAnsi(text);
}

bool TIniFile::Load(QString* Error) {
  fLeadingLines.clear();
  fSections.clear();
  fEncoding = TEncoding::Ansi;
  fLineEnd = kCrLf;
  QFile file(fFileName);
  if (!file.exists()) return true;
  if (!file.open(QIODevice::ReadOnly)) {
    if (Error) *Error = file.errorString();
    return false;
  }
  QByteArray bytes = file.readAll();
  if (bytes.startsWith(kUtf8Bom)) {
    fEncoding = TEncoding::Utf8WithBom;
    bytes.remove(0, kUtf8Bom.size());
  }

  const std::vector<QByteArray> lines = SplitLines(bytes);
  if (!lines.empty() && !LineEnd(lines.front()).isEmpty()) fLineEnd = LineEnd(lines.front());
  for (const QByteArray& raw : lines) {
    const QString line = Decode(LineContent(raw));
    const QString trimmed = line.trimmed();
    if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
      fSections.push_back({trimmed.mid(1, trimmed.size() - 2).trimmed(), raw, {}});
      continue;
    }
    if (fSections.empty()) {
      // Lines before the first section belong to no section; they are kept, not read.
      fLeadingLines.push_back(raw);
      continue;
    }
    TLine entry{raw, false, {}, {}};
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    const QString key = equals < 0 ? QString() : line.left(equals).trimmed();
    // A comment, or a line with no key before "=", is no entry: it is kept as it stands.
    if (!key.isEmpty() && !trimmed.startsWith(QLatin1Char(';'))) {
      entry.IsEntry = true;
      entry.Key = key;
      entry.Value = line.mid(equals + 1).trimmed();
    }
    fSections.back().Lines.push_back(std::move(entry));
  }
  return true;
}

bool TIniFile::Save(QString* Error) const {
  QByteArray out;
  if (fEncoding == TEncoding::Utf8WithBom) out += kUtf8Bom;
  const qsizetype start = out.size();
  auto append = [&](const QByteArray& line) {
    // A line before this one that had no line end of its own (the old last
    // line) gets one, so the two never run together.
    if (out.size() > start && !out.endsWith('\n')) out += fLineEnd;
    out += line;
  };
  for (const QByteArray& line : fLeadingLines) append(line);
  for (const TSection& section : fSections) {
    if (section.Erased) continue;
    append(section.HeaderRaw.isEmpty() ? Encode(QLatin1Char('[') + section.Name + QLatin1Char(']')) + fLineEnd
                                       : section.HeaderRaw);
    for (const TLine& line : section.Lines)
      append(line.Raw.isEmpty() ? Encode(line.Key + QLatin1Char('=') + line.Value) + fLineEnd : line.Raw);
  }

  QSaveFile file(fFileName);
  if (file.open(QIODevice::WriteOnly) && file.write(out) == out.size() && file.commit()) return true;
  if (Error) *Error = file.errorString();
  file.cancelWriting();
  return false;
}

const TIniFile::TSection* TIniFile::FindSection(const QString& section) const {
  for (const TSection& s : fSections)
    if (Named(s, section)) return &s;
  return nullptr;
}

TIniFile::TSection* TIniFile::FindSection(const QString& section) {
  return const_cast<TSection*>(static_cast<const TIniFile*>(this)->FindSection(section));
}

const TIniFile::TLine* TIniFile::FindEntry(const TSection& section, const QString& key) {
  for (const TLine& e : section.Lines)
    if (e.IsEntry && SameName(e.Key, key)) return &e;
  return nullptr;
}

QStringList TIniFile::Sections() const {
  QStringList names;
  for (const TSection& s : fSections)
    if (!s.Erased && !names.contains(s.Name, Qt::CaseInsensitive)) names << s.Name;
  return names;
}

bool TIniFile::SectionExists(const QString& section) const { return FindSection(section) != nullptr; }

QStringList TIniFile::Keys(const QString& section) const {
  QStringList keys;
  // A section that appears twice reads as one.
  for (const TSection& s : fSections) {
    if (!Named(s, section)) continue;
    for (const TLine& e : s.Lines)
      if (e.IsEntry && !keys.contains(e.Key, Qt::CaseInsensitive)) keys << e.Key;
  }
  return keys;
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const {
  for (const TSection& s : fSections)
    if (Named(s, section) && FindEntry(s, key)) return true;
  return false;
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const {
  for (const TSection& s : fSections) {
    if (!Named(s, section)) continue;
    if (const TLine* e = FindEntry(s, key)) return e->Value;
  }
  return defaultValue;
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const {
  bool ok = false;
  const int value = ReadString(section, key, QString()).trimmed().toInt(&ok, 10);
  return ok ? value : defaultValue;
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value) {
  // The first section of that name that has the key, as ReadString finds it.
  for (TSection& s : fSections) {
    if (!Named(s, section)) continue;
    for (TLine& e : s.Lines) {
      if (e.IsEntry && SameName(e.Key, key)) {
        if (e.Value == value) return;  // unchanged: the line stays as it was read
        e.Value = value;
        e.Raw.clear();
        return;
      }
    }
  }
  TSection* s = FindSection(section);
  if (!s) {
    const auto erased = std::find_if(fSections.begin(), fSections.end(),
                                     [&](const TSection& e) { return e.Erased && SameName(e.Name, section); });
    if (erased != fSections.end()) {
      // Back at its old place; the old header line stays when it names the section alike.
      if (erased->Name != section) erased->HeaderRaw.clear();
      *erased = {section, erased->HeaderRaw, {}, false};
      s = &*erased;
    } else {
      fSections.push_back({section, {}, {}, false});
      s = &fSections.back();
    }
  }
  s->Lines.push_back({{}, true, key, value});
}

void TIniFile::WriteInteger(const QString& section, const QString& key, int value) {
  WriteString(section, key, QString::number(value));
}

void TIniFile::EraseSection(const QString& section) {
  bool first = true;
  for (TSection& s : fSections) {
    if (s.Erased || !SameName(s.Name, section)) continue;
    // Only the first keeps a place to come back to; later repeats are gone for good.
    s.Erased = true;
    s.Lines.clear();
    if (!first) s.Name.clear();
    first = false;
  }
}

}  // namespace vela

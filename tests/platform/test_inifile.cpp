/*
 * Checks that TIniFile edits a file while keeping its bytes. Each test writes raw bytes into a
 * temporary directory, then calls Load, reads or changes keys, calls Save, and compares the file's
 * bytes exactly. Section and key names are expected to match regardless of case. Lines that hold
 * no key, such as blank-key or comment lines, are expected to survive unchanged, and only a line
 * whose value really changes is rewritten, in the form key=value. The encoding follows the file: a
 * UTF-8 byte-order mark keeps UTF-8, and a new file gets Windows-1252 with CRLF line ends.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "common/QtPrinters.h"
#include "platform/IniFile.h"

using namespace vela;

namespace {

class IniFileTest : public ::testing::Test {
 protected:
  // Both the helpers and TIniFile use this one path. QTemporaryDir removes the directory and its
  // contents when the fixture is destroyed, so no test sees another's file.
  QString Path() const { return fDir.filePath(QStringLiteral("test.ini")); }
  void Write(const QByteArray& bytes) {
    QFile f(Path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // An unreadable or missing file gives an empty array, so the byte comparison fails instead of
  // the test crashing.
  QByteArray Read() const {
    QFile f(Path());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  QTemporaryDir fDir;
};

// "  =x" and "=y" have keys that are blank once trimmed, so they are not keys. Only "k" is listed,
// and Save writes both odd lines back byte for byte.
TEST_F(IniFileTest, ABlankKeyIsNoKeyAndItsLineStaysAsItWas) {
  Write("[S]\r\n  =x\r\n=y\r\nk = v\r\n");
  TIniFile ini(Path());
  ASSERT_TRUE(ini.Load());
  EXPECT_EQ(ini.Keys(QStringLiteral("S")), QStringList{QStringLiteral("k")});
  EXPECT_FALSE(ini.ValueExists(QStringLiteral("S"), QString()));
  EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("k"), {}), QStringLiteral("v"));
  ASSERT_TRUE(ini.Save());
  EXPECT_EQ(Read(), QByteArray("[S]\r\n  =x\r\n=y\r\nk = v\r\n"));
}

TEST_F(IniFileTest, OnlyTheWrittenLineChanges) {
  Write("[S]\r\na = 1\r\nb = 2\r\n;c=3\r\n");
  TIniFile ini(Path());
  ASSERT_TRUE(ini.Load());
  // "s" and "A" match "S" and "a" despite the case. Because the value is unchanged, "a = 1" keeps
  // its spaces.
  ini.WriteString(QStringLiteral("s"), QStringLiteral("A"), QStringLiteral("1"));  // same value: untouched
  ini.WriteInteger(QStringLiteral("S"), QStringLiteral("b"), 7);
  ini.WriteString(QStringLiteral("S"), QStringLiteral("c"), QStringLiteral("new"));
  ASSERT_TRUE(ini.Save());
  // b is rewritten without spaces. ";c=3" is a comment and does not count as key c, so the new c
  // is appended after it at the section's end.
  EXPECT_EQ(Read(), QByteArray("[S]\r\na = 1\r\nb=7\r\n;c=3\r\nc=new\r\n"));
}

TEST_F(IniFileTest, ANewFileIsWindows1252WithCrLf) {
  TIniFile ini(Path());
  ASSERT_TRUE(ini.Load());
  // U+00FC and the euro sign become the single Windows-1252 bytes 0xFC and 0x80.
  ini.WriteString(QStringLiteral("B\u00FChne"), QStringLiteral("Name"), QStringLiteral("\u20AC \u2603"));
  ASSERT_TRUE(ini.Save());
  // U+2603 has no place in Windows-1252.
  EXPECT_EQ(Read(), QByteArray("[B\xFChne]\r\nName=\x80 ?\r\n"));
  EXPECT_EQ(ini.Encoding(), TIniFile::TEncoding::Ansi);
}

TEST_F(IniFileTest, AUtf8FileWithItsMarkIsReadAndWrittenAsUtf8) {
  Write("\xEF\xBB\xBF[S]\r\nName=\xE2\x98\x83\r\n");
  TIniFile ini(Path());
  ASSERT_TRUE(ini.Load());
  EXPECT_EQ(ini.Encoding(), TIniFile::TEncoding::Utf8WithBom);
  EXPECT_EQ(ini.ReadString(QStringLiteral("S"), QStringLiteral("Name"), {}), QStringLiteral("\u2603"));
  ini.WriteString(QStringLiteral("S"), QStringLiteral("Other"), QStringLiteral("\u20AC"));
  ASSERT_TRUE(ini.Save());
  EXPECT_EQ(Read(), QByteArray("\xEF\xBB\xBF[S]\r\nName=\xE2\x98\x83\r\nOther=\xE2\x82\xAC\r\n"));
}

TEST_F(IniFileTest, AnErasedSectionWrittenAgainTakesItsOldPlace) {
  // "[w]" names the same section as "[W]", so erasing W drops both blocks and Sections lists only
  // A and B.
  Write("[A]\r\nx=1\r\n[W]\r\nold=1\r\n[B]\r\ny=2\r\n[w]\r\nrepeat=1\r\n");
  TIniFile ini(Path());
  ASSERT_TRUE(ini.Load());
  ini.EraseSection(QStringLiteral("W"));
  EXPECT_FALSE(ini.SectionExists(QStringLiteral("W")));
  EXPECT_EQ(ini.Sections(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
  ini.WriteString(QStringLiteral("W"), QStringLiteral("new"), QStringLiteral("2"));
  ASSERT_TRUE(ini.Save());
  // The rewritten W lands where the first W stood, between A and B. Only the new key is in it; the
  // keys of the erased [w] block are gone.
  EXPECT_EQ(Read(), QByteArray("[A]\r\nx=1\r\n[W]\r\nnew=2\r\n[B]\r\ny=2\r\n"));
}

}  // namespace

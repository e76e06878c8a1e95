// The shown rows as text: tab-separated for the clipboard, CSV for files,
// written out byte for byte; and the theme colours' contrast.
#include <gtest/gtest.h>

#include "browser/BrowserTable.h"
#include "browser/ThemeColours.h"

using namespace vela;

namespace {

TBrowserTable TwoRows() {
  TBrowserTable table;
  table.Lines.push_back({{"Name", "IP", "Note"}, true});
  table.Lines.push_back({{"Stage, left", "127.0.0.10", "says \"hi\""}, false});
  table.Lines.push_back({{"B\u00fchne", "127.0.0.11", "two\nlines\tand a tab"}, false});
  return table;
}

TEST(TableExport, CsvQuotesFieldsWithCommasQuotesAndLineBreaksInUtf8) {
  const QByteArray expected =
      "\xEF\xBB\xBF"                    // UTF-8 byte order mark
      "Name,IP,Note\r\n"                // the title line
      "\"Stage, left\",127.0.0.10,"     // a comma: quoted
      "\"says \"\"hi\"\"\"\r\n"         // quotes: doubled inside quotes
      "B\xC3\xBChne,127.0.0.11,"        // u-umlaut as two UTF-8 bytes, unquoted
      "\"two\nlines\tand a tab\"\r\n";  // a line break: quoted; a tab needs nothing
  EXPECT_EQ(TwoRows().ToCsv(), expected);
  EXPECT_EQ(TwoRows().RowCount(), 2);
}

TEST(TableExport, TabSeparatedTextKeepsEveryCellOnItsLine) {
  const QString expected = QStringLiteral(
      "Name\tIP\tNote\n"                                 // the title line
      "Stage, left\t127.0.0.10\tsays \"hi\"\n"           // commas and quotes as they are
      "B\u00fchne\t127.0.0.11\ttwo lines and a tab\n");  // line break and tab become blanks
  EXPECT_EQ(TwoRows().ToTabSeparated(), expected);
  EXPECT_EQ(TBrowserTable().ToCsv(), QByteArray("\xEF\xBB\xBF"));
}

TEST(ThemeContrast, EveryTextColourReadsAtLeastFourAndAHalfToOne) {
  EXPECT_NEAR(ContrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
  EXPECT_NEAR(ContrastRatio(QColor(119, 119, 119), Qt::white), 4.48, 0.01);  // WCAG's own example
  const QPalette dark = DarkPalette();
  const QPalette light = LightPalette();
  struct Pair {
    const char* what;
    QColor text;
    QColor background;
  };
  auto pairs = [](const QPalette& p, const TThemeColours& c) {
    return std::vector<Pair>{
        {"text on base", p.color(QPalette::Text), p.color(QPalette::Base)},
        {"text on alternate base", p.color(QPalette::Text), p.color(QPalette::AlternateBase)},
        {"window text", p.color(QPalette::WindowText), p.color(QPalette::Window)},
        {"button text", p.color(QPalette::ButtonText), p.color(QPalette::Button)},
        {"selected text", p.color(QPalette::HighlightedText), p.color(QPalette::Highlight)},
        {"tool tip", p.color(QPalette::ToolTipText), p.color(QPalette::ToolTipBase)},
        {"\"Save Changes\" on base", c.Alert, p.color(QPalette::Base)},
        {"problem cell text", p.color(QPalette::Text), c.ProblemBackground},
        {"problem count on window", c.ProblemText, p.color(QPalette::Window)},
    };
  };
  double lowest = 21;
  std::string lowestWhat;
  for (const auto& [theme, list] :
       {std::pair{"dark", pairs(dark, DarkThemeColours())}, std::pair{"light", pairs(light, LightThemeColours())}}) {
    for (const Pair& pair : list) {
      const double ratio = ContrastRatio(pair.text, pair.background);
      EXPECT_GE(ratio, 4.5) << theme << ": " << pair.what << " " << pair.text.name().toStdString() << " on "
                            << pair.background.name().toStdString();
      if (ratio < lowest) {
        lowest = ratio;
        lowestWhat = std::string(theme) + ": " + pair.what;
      }
    }
  }
  RecordProperty("lowest_contrast", QString::number(lowest, 'f', 2).toStdString() + " (" + lowestWhat + ")");
  std::cout << "lowest contrast " << lowest << " (" << lowestWhat << ")\n";
}

TEST(ThemeContrast, StatusColoursStayApartFromTheTextAroundThem) {
  // Red "Save Changes" and orange problems must not read as ordinary text.
  for (const auto& [palette, colours] :
       {std::pair{DarkPalette(), DarkThemeColours()}, std::pair{LightPalette(), LightThemeColours()}}) {
    const QColor text = palette.color(QPalette::Text);
    EXPECT_GT(std::abs(colours.Alert.hueF() - colours.ProblemText.hueF()), 0.03);
    EXPECT_NE(colours.Alert, text);
    EXPECT_GT(colours.Alert.hsvSaturationF(), 0.4);
    EXPECT_GT(colours.ProblemFrame.hsvSaturationF(), 0.4);
  }
}

}  // namespace

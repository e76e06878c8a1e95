// The command line of the Device Browser.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include "app/MainOptions.h"
#include "common/QtPrinters.h"

namespace vela {
namespace {

TEST(MainOptions, TheTestSwitchCountsInAnyCaseButOnlyAsAWholeParameter) {
  const std::pair<const char*, bool> cases[] = {{"/TEST", true},  {"/test", true}, {"/TeSt", true}, {"/TESTX", false},
                                                {"-TEST", false}, {"TEST", false}, {"/TES", false}, {" /TEST", false}};
  for (const auto& [arg, expected] : cases) {
    EXPECT_EQ(IsTestSwitch(arg), expected) << arg;
    QString error;
    const auto options = ParseMainOptions({QStringLiteral("--interface=lo"), QString::fromLatin1(arg)}, &error);
    if (arg[0] == '-') {
      // Written as an option, it is an unknown one.
      EXPECT_FALSE(options.has_value()) << arg;
      EXPECT_EQ(error, QStringLiteral("unknown option %1").arg(QLatin1String(arg)));
      continue;
    }
    ASSERT_TRUE(options.has_value());
    EXPECT_EQ(options->CreateDummy, expected) << arg;
  }
}

TEST(MainOptions, AnUnknownOptionIsRefusedByName) {
  // A mistyped --interface must not start the program on another network card.
  const std::pair<QStringList, const char*> cases[] = {{{"--interfce", "127.0.0.1"}, "unknown option --interfce"},
                                                       {{"/TEST", "--interfce=lo"}, "unknown option --interfce=lo"},
                                                       {{"-interface", "lo"}, "unknown option -interface"}};
  for (const auto& [line, says] : cases) {
    QString error;
    EXPECT_FALSE(ParseMainOptions(line, &error).has_value()) << line.join(' ').toStdString();
    EXPECT_EQ(error, QLatin1String(says));
  }
}

// The program itself: refused before any window or socket opens; "/TEST"
// brings the two dummy boxes into the list (the picture differs from that
// of a run without it). Both runs name an interface that does not exist, so
// nothing is sent anywhere.
TEST(MainOptions, TheProgramExitsWithTwoOnAnUnknownOptionAndHonoursTest) {
  QProcess refused;
  refused.start(QStringLiteral(VELA_BROWSER_PATH), {"--interfce", "127.0.0.1"});
  ASSERT_TRUE(refused.waitForFinished(20000));
  EXPECT_EQ(refused.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(refused.exitCode(), 2);
  EXPECT_TRUE(refused.readAllStandardError().contains("unknown option --interfce\n"));

  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  auto start = [&](QProcess& Process, const QString& Name, const QStringList& More) {
    Process.start(QStringLiteral(VELA_BROWSER_PATH),
                  QStringList{"--interface", "no-such-if0", "--boxes-file", dir.filePath("none.def"), "--settings",
                              dir.filePath(Name + ".ini"), "--screenshot", dir.filePath(Name + ".png")} +
                      More);
  };
  QProcess withTest, without;
  start(withTest, "test", {"/test"});
  start(without, "plain", {});
  for (QProcess* process : {&withTest, &without}) {
    ASSERT_TRUE(process->waitForFinished(30000));
    EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
  }
  const QImage test(dir.filePath("test.png")), plain(dir.filePath("plain.png"));
  ASSERT_FALSE(test.isNull());
  ASSERT_FALSE(plain.isNull());
  EXPECT_NE(test, plain);
}

TEST(MainOptions, InterfaceAndFilesTakeTheirValueInBothForms) {
  auto options = ParseMainOptions({"--interface", "127.0.0.1", "--boxes-file=/tmp/x.def", "--screenshot", "a.png"});
  ASSERT_TRUE(options.has_value());
  EXPECT_EQ(options->Net.Interface, "127.0.0.1");
  EXPECT_EQ(options->PredefinedFile, "/tmp/x.def");
  EXPECT_EQ(options->ScreenshotFile, "a.png");
  EXPECT_EQ(options->Net.StatusPort, kTyxStatusPort);
  options = ParseMainOptions({"--interface=lo"});
  ASSERT_TRUE(options.has_value());
  EXPECT_EQ(options->Net.Interface, "lo");
  // Without them the system's defaults hold.
  options = ParseMainOptions({});
  ASSERT_TRUE(options.has_value());
  EXPECT_TRUE(options->Net.Interface.isEmpty());
  EXPECT_TRUE(options->PredefinedFile.isEmpty());
  EXPECT_EQ(options->PredefinedSection, "WanBoxes");

  // Tool windows to open (repeatable) and the settings file of their layouts.
  options = ParseMainOptions({"--open", "ObjectExplorer", "--open=Probe:key", "--settings", "/tmp/s.ini"});
  ASSERT_TRUE(options.has_value());
  EXPECT_EQ(options->OpenWindows, (QStringList{"ObjectExplorer", "Probe:key"}));
  EXPECT_EQ(options->SettingsFile, "/tmp/s.ini");

  for (const QStringList& bad : {QStringList{"--interface"}, QStringList{"--interface="}, QStringList{"--boxes-file"},
                                 QStringList{"--open"}, QStringList{"--settings="}}) {
    QString error;
    EXPECT_FALSE(ParseMainOptions(bad, &error).has_value()) << bad.join(' ').toStdString();
    EXPECT_TRUE(error.startsWith(bad[0].section('=', 0, 0))) << error.toStdString();
  }
}

}  // namespace
}  // namespace vela

// The command-line reader the three programs share.
#include <gtest/gtest.h>

#include "common/QtPrinters.h"
#include "platform/CommandLine.h"

using namespace vela;

namespace {

// A line with an option "--file"/"-f" (value), a switch "--quiet" and the
// parameters collected; what it read, as text.
struct TReader {
  QString File;
  bool Quiet = false;
  QStringList Parameters;
  QStringList Given;
  TCommandLine Line;

  TReader() {
    Line.AddOption({QStringLiteral("--file"), QStringLiteral("-f")}, [this](const QString& Value) {
      if (Value == QLatin1String("bad")) return QStringLiteral("--file refuses \"bad\"");
      File = Value;
      return QString();
    });
    Line.AddSwitch({QStringLiteral("--quiet")}, [this] { Quiet = true; });
    Line.SetParameterReader([this](const QString& Parameter) {
      Parameters << Parameter;
      return Parameter == QLatin1String("stop") ? QStringLiteral("stop here") : QString();
    });
    Line.SetGivenListener([this](const QString& Name) { Given << Name; });
  }
};

TEST(CommandLine, ReadsOptionsInBothFormsSwitchesAndParametersInOrder) {
  TReader r;
  QString error;
  ASSERT_TRUE(r.Line.Read({"list", "-f", "a b", "--quiet", "-", "--file=x=y", "/TEST"}, &error)) << error.toStdString();
  EXPECT_EQ(r.File, "x=y");  // the last one given
  EXPECT_TRUE(r.Quiet);
  // "-" alone is a parameter; a value that begins with '-' is the option's.
  EXPECT_EQ(r.Parameters, (QStringList{"list", "-", "/TEST"}));
  EXPECT_EQ(r.Given, (QStringList{"--file", "--quiet", "--file"}));
  TReader dashValue;
  ASSERT_TRUE(dashValue.Line.Read({"--file", "--quiet"}));
  EXPECT_EQ(dashValue.File, "--quiet");
  EXPECT_FALSE(dashValue.Quiet);
}

TEST(CommandLine, RefusesTheFirstProblemByTheArgumentsOwnText) {
  const std::pair<QStringList, const char*> cases[] = {
      {{"--interfce", "127.0.0.1"}, "unknown option --interfce"},
      {{"-x"}, "unknown option -x"},
      {{"--quiet=yes"}, "unknown option --quiet=yes"},
      {{"--file"}, "--file needs a value"},
      {{"-f", " "}, "-f needs a value"},
      {{"--file="}, "--file needs a value"},
      {{"--file", "bad", "--nope"}, "--file refuses \"bad\""},
      {{"stop", "--nope"}, "stop here"},
      {{"--nope", "stop"}, "unknown option --nope"},
  };
  for (const auto& [arguments, says] : cases) {
    TReader r;
    QString error;
    EXPECT_FALSE(r.Line.Read(arguments, &error)) << arguments.join(' ').toStdString();
    EXPECT_EQ(error, QLatin1String(says)) << arguments.join(' ').toStdString();
  }
  // Without a parameter reader a parameter is unexpected.
  TCommandLine bare;
  QString error;
  EXPECT_FALSE(bare.Read({"extra"}, &error));
  EXPECT_EQ(error, "unexpected argument \"extra\"");
}

}  // namespace

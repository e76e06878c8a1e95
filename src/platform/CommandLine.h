#pragma once
// The command-line reader of every program of the project (the Device
// Browser, velactl, boxsim). A program declares what it takes: options with
// a value ("--name value" or "--name=value"; a blank value counts as
// missing), switches ("--json") and what to do with the parameters that are
// not options ("list", "/TEST", and "-" alone). Read() goes through the
// arguments once, in order, and stops at the first refusal: an argument that
// begins with '-' and names nothing declared is refused by its own text,
// so a mistyped option never passes unnoticed.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace vela {

class TCommandLine {
 public:
  // Each returns the refusal text, or an empty string when it took the value.
  using TTakeValue = std::function<QString(const QString& Value)>;
  using TTakeParameter = std::function<QString(const QString& Parameter)>;

  // An option with a value under one or more names, written with their
  // dashes ("--output", "-o"). MissingText is the refusal when the value is
  // missing or blank; empty: "NAME needs a value", NAME as the user wrote it.
  void AddOption(const QStringList& Names, TTakeValue Take, const QString& MissingText = QString());
  // An option without a value; "--name=value" of it is refused as unknown.
  void AddSwitch(const QStringList& Names, std::function<void()> Take);
  // The parameters that are not options. Without a reader they are refused
  // as unexpected.
  void SetParameterReader(TTakeParameter Take) { fTakeParameter = std::move(Take); }
  // Told the first name of every option and switch met, before it is read
  // (for rules such as "this option goes with that command only").
  void SetGivenListener(std::function<void(const QString& Name)> Given) { fGiven = std::move(Given); }

  // Reads Arguments (without the program's name); false with the first
  // refusal in Error.
  bool Read(const QStringList& Arguments, QString* Error = nullptr) const;

  // Whether Argument is written as an option rather than a parameter.
  static bool LooksLikeOption(const QString& Argument);

 private:
  struct TDeclared {
    QStringList Names;
    TTakeValue TakeValue;              // null for a switch
    std::function<void()> TakeSwitch;  // null for an option with a value
    QString MissingText;
  };
  // The declaration Argument names, with the name it used; null when none does.
  const TDeclared* Find(const QString& Argument, QString& Name, bool& Joined) const;

  std::vector<TDeclared> fDeclared;
  TTakeParameter fTakeParameter;
  std::function<void(const QString&)> fGiven;
};

}  // namespace vela

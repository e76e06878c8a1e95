/*
 * Declarations are kept in the order they are added. Read walks the arguments left to right, hands
 * the ones that are not options to the parameter reader and matches the rest with Find, which also
 * reports the name used and whether the value was joined with '='.
 */
#include "platform/CommandLine.h"

namespace vela {

void TCommandLine::AddOption(const QStringList& Names, TTakeValue Take, const QString& MissingText) {
  fDeclared.push_back(TDeclared{Names, std::move(Take), nullptr, MissingText});
}

void TCommandLine::AddSwitch(const QStringList& Names, std::function<void()> Take) {
  fDeclared.push_back(TDeclared{Names, nullptr, std::move(Take), QString()});
}

bool TCommandLine::LooksLikeOption(const QString& Argument) {
  // "-" alone counts as a parameter; "--" is an option and is refused unless declared.
  return Argument.startsWith(QLatin1Char('-')) && Argument != QLatin1String("-");
}

const TCommandLine::TDeclared* TCommandLine::Find(const QString& Argument, QString& Name, bool& Joined) const {
  for (const TDeclared& declared : fDeclared) {
    for (const QString& name : declared.Names) {
      // Only options with a value accept the joined form, so "--json=1" of a switch finds no
      // match. Joined is rewritten for each name tried and holds the match's result on return.
      Joined = declared.TakeValue && Argument.startsWith(name + QLatin1Char('='));
      if (Argument == name || Joined) {
        Name = name;
        return &declared;
      }
    }
  }
  return nullptr;
}

bool TCommandLine::Read(const QStringList& Arguments, QString* Error) const {
  auto refuse = [Error](const QString& Reason) {
    if (Error) *Error = Reason;
    return false;
  };
  for (qsizetype i = 0; i < Arguments.size(); ++i) {
    const QString& argument = Arguments[i];
    if (!LooksLikeOption(argument)) {
      if (!fTakeParameter) return refuse(QStringLiteral("unexpected argument \"%1\"").arg(argument));
      if (const QString reason = fTakeParameter(argument); !reason.isEmpty()) return refuse(reason);
      continue;
    }
    QString name;
    bool joined = false;
    const TDeclared* declared = Find(argument, name, joined);
    if (!declared) return refuse(QStringLiteral("unknown option %1").arg(argument));
    if (fGiven) fGiven(declared->Names.first());
    if (!declared->TakeValue) {
      declared->TakeSwitch();
      continue;
    }
    QString value;
    if (joined) {
      // For "--output=a.txt" the name has 8 characters, so the value starts at index 9.
      value = argument.mid(name.size() + 1);
    } else if (i + 1 < Arguments.size()) {
      // The next argument is taken even when it looks like an option: "--output --json" gives the
      // value "--json".
      value = Arguments[i + 1];
      // A blank next argument is not taken: the refusal below names the option.
      if (!value.trimmed().isEmpty()) ++i;
    }
    if (value.trimmed().isEmpty())
      return refuse(declared->MissingText.isEmpty() ? QStringLiteral("%1 needs a value").arg(name)
                                                    : declared->MissingText);
    if (const QString reason = declared->TakeValue(value); !reason.isEmpty()) return refuse(reason);
  }
  return true;
}

}  // namespace vela

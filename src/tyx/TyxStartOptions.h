#pragma once
// The command-line options every program that runs a box manager shares:
// where it listens (--interface) and which file of hand-entered WAN boxes it
// reads (--boxes-file), with the "--name value" / "--name=value" reading
// they use.
#include <QString>
#include <QStringList>

#include "tyx/TyxBoxes.h"

namespace vela {

// Whether Arguments[Index] is the option Name, as "--name value" or
// "--name=value". When it is: Value holds the value, Missing tells a missing
// or blank one, and Index has moved past a separate value.
bool TakeOptionValue(const QStringList& Arguments, qsizetype& Index, const QString& Name, QString& Value,
                     bool& Missing);

enum class TOptionTake { NotMine, Taken, Refused };

// Reads "--interface ADDR|NAME" into Net.Interface or "--boxes-file FILE"
// into BoxesFile when Arguments[Index] is one of them; Refused, with the
// reason in Error, when its value is missing.
TOptionTake TakeBoxManagerOption(const QStringList& Arguments, qsizetype& Index, TTyxNetOptions& Net,
                                 QString& BoxesFile, QString* Error);

// The usage lines of these two options, each starting with two blanks.
QString BoxManagerOptionsUsage();

}  // namespace vela

#pragma once
// The order and the choice of the rows a browser shows, which belong to the
// view alone: the objects' own order stays as it is. Rows are sorted by the
// text of one field (the column the user clicked, found in every row's own
// column set by its field, else by its title) and filtered by a text that
// any of a row's cells contains.
#include <QString>
#include <cstdint>

#include "framework/VelaTypes.h"

namespace vela {

// Natural order of two texts, case-insensitive: runs of digits compare as
// numbers, so "Box 2" comes before "Box 10", "127.0.0.9" before "127.0.0.10"
// and "1.5.4.0" before "1.10.0.0". Negative, zero or positive.
int NaturalCompare(const QString& A, const QString& B);

// The field the rows are sorted by; none while Active is off (the objects' own order).
struct TRowSort {
  bool Active = false;
  QString Head;  // the clicked column's title
  TSFieldKind FK = FK_Undefined;
  uint32_t ID = 0;
  bool Descending = false;

  // "title<TAB>kind<TAB>id<TAB>a|d" for the settings; empty when not active.
  QString ToText() const;
  static TRowSort FromText(const QString& Text);
  bool operator==(const TRowSort&) const = default;
};

}  // namespace vela

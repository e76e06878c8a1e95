/*
 * Builds the parameter filter strip: a row of checkable group buttons that choose which parameter
 * groups are shown, and a row of exclusive display buttons that choose how values are shown. Group
 * clicks, the All button and console notices all end in SetPFilter, and display clicks end in
 * SetDisplayValue; both report a real change through OnFilterChanged. The display buttons and
 * their tool bar actions are kept in two arrays indexed by display value, so the constructor must
 * fill all seven before DisplayButton, SetDisplayValue or SetValidDisplay runs.
 */
#include "browser/ParamFilter.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>

#include "browser/BrowserIcons.h"

namespace vela {

namespace {
// A tool button with the picture of the shared image list, or its text when
// the list has no such picture.
void Decorate(QToolButton* button, const QString& text, int image) {
  const QIcon icon = ListIcon(IL_Network, image);
  button->setText(text);
  if (icon.isNull()) {
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  } else {
    button->setIcon(icon);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
  }
}
}  // namespace

TParameterFilter::TParameterFilter(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("ParameterFilter"));
  setFixedHeight(26);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);

  FollowConsoleButton = new QToolButton(this);
  FollowConsoleButton->setObjectName(QStringLiteral("FollowConsoleButton"));
  FollowConsoleButton->setToolTip(QStringLiteral("Follow console"));
  FollowConsoleButton->setCheckable(true);
  FollowConsoleButton->setFixedSize(32, 26);
  // Hidden from the start; Dispatch acts on console notices only while this button is shown and
  // checked.
  Decorate(FollowConsoleButton, QStringLiteral("Follow"), 209);
  FollowConsoleButton->hide();
  layout->addWidget(FollowConsoleButton);

  FilterBar1 = new QToolBar(this);
  FilterBar1->setObjectName(QStringLiteral("FilterBar1"));
  FilterBar1->setIconSize(QSize(16, 16));
  FilterBar1->setMinimumSize(200, 22);
  layout->addWidget(FilterBar1);
  // The Tag given here is cast to a filter group by GroupClick, so it must equal that group's
  // value.
  FocusButton = AddGroupButton(QStringLiteral("FocusButton"), 1, 22);
  ColorButton = AddGroupButton(QStringLiteral("ColorButton"), 2, 79);
  BeamButton = AddGroupButton(QStringLiteral("BeamButton"), 3, 5);
  PatternButton = AddGroupButton(QStringLiteral("PatternButton"), 4, 37);
  ExtraButton = AddGroupButton(QStringLiteral("ExtraButton"), 5, 20);
  ToolButton2 = new QToolButton(FilterBar1);
  ToolButton2->setObjectName(QStringLiteral("ToolButton2"));
  ToolButton2->setProperty("Tag", 6);
  // Shown pressed and staying so; it has no handler.
  ToolButton2->setCheckable(true);
  ToolButton2->setChecked(true);
  connect(ToolButton2, &QToolButton::toggled, ToolButton2, [b = ToolButton2](bool on) {
    if (!on) b->setChecked(true);
  });
  Decorate(ToolButton2, QStringLiteral("DynamicButton"), 17);
  FilterBar1->addWidget(ToolButton2);
  ToolButton1 = new QToolButton(FilterBar1);
  ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
  ToolButton1->setProperty("Tag", 0);
  Decorate(ToolButton1, QStringLiteral("All"), 2);
  // All skips GroupClick and selects every group whatever the Shift key says.
  connect(ToolButton1, &QToolButton::clicked, this, [this] { SetPFilter(kAllFilterGroups); });
  FilterBar1->addWidget(ToolButton1);

  auto* display = new QLabel(QStringLiteral("Display"), this);
  layout->addWidget(display);
  ParamsBar = new QToolBar(this);
  ParamsBar->setObjectName(QStringLiteral("ParamsBar"));
  ParamsBar->setIconSize(QSize(16, 16));
  ParamsBar->setMinimumSize(94, 22);
  layout->addWidget(ParamsBar, 1);
  AutoButton = AddDisplayButton(QStringLiteral("AutoButton"), QStringLiteral("Auto"), DS_Auto, 263);
  CompressedButton =
      AddDisplayButton(QStringLiteral("CompressedButton"), QStringLiteral("Compress Palettes"), DS_PackedPalettes, 60);
  ValueButton = AddDisplayButton(QStringLiteral("ValueButton"), QString(), DS_Value, 105);
  PaletteButton = AddDisplayButton(QStringLiteral("PaletteButton"), QString(), DS_Palette, 36);
  DynamicButton = AddDisplayButton(QStringLiteral("DynamicButton"), QString(), DS_Dynamic, 85);
  DelayButton = AddDisplayButton(QStringLiteral("DelayButton"), QString(), DS_Delay, 14);
  TimeButton = AddDisplayButton(QStringLiteral("TimeButton"), QString(), DS_Time, 54);

  // Loading the frame: all groups, every display value valid, Auto pressed.
  fPFilter = kAllFilterGroups;
  // fPFilter is set directly and the buttons are pressed by hand, so OnFilterChanged is not raised
  // while loading.
  PressGroupButtons();
  fValidDisplay = kAllDisplayValues;
  fDisplayValue = DS_Auto;
  AutoButton->setChecked(true);
}

QToolButton* TParameterFilter::AddGroupButton(const QString& Name, int Tag, int Image) {
  auto* button = new QToolButton(FilterBar1);
  button->setObjectName(Name);
  button->setProperty("Tag", Tag);
  button->setCheckable(true);
  QString text = Name;
  text.chop(6);  // "FocusButton" shows "Focus" when there is no picture
  Decorate(button, text, Image);
  connect(button, &QToolButton::clicked, this, [this, button] { GroupClick(button); });
  FilterBar1->addWidget(button);
  return button;
}

QToolButton* TParameterFilter::AddDisplayButton(const QString& Name, const QString& Hint, TPDisplayValue Value,
                                                int Image) {
  auto* button = new QToolButton(ParamsBar);
  button->setObjectName(Name);
  button->setProperty("Tag", static_cast<int>(Value));
  button->setCheckable(true);
  if (!Hint.isEmpty()) button->setToolTip(Hint);
  QString text = Name;
  text.chop(6);
  Decorate(button, text, Image);
  // SetDisplayValue returns early for the current value, and by then the click has already
  // unchecked this checkable button, which is why it is pressed again below.
  connect(button, &QToolButton::clicked, this, [this, button] {
    SetDisplayValue(static_cast<TPDisplayValue>(button->property("Tag").toInt()));
    // A click on the pressed button must leave it pressed.
    if (DisplayButton(fDisplayValue)) DisplayButton(fDisplayValue)->setChecked(true);
  });
  // A widget in a tool bar is shown and hidden through its action.
  fDisplayActions[Value] = ParamsBar->addWidget(button);
  fDisplayButtons[Value] = button;
  return button;
}

QToolButton* TParameterFilter::DisplayButton(int Value) const {
  // Only values from 0 to 6, after taking the remainder by 128, have a button; for example 130
  // gives button 2 and 7 gives null.
  const int v = Value % 128;
  return v >= 0 && v <= 6 ? fDisplayButtons[v] : nullptr;
}

QAction* TParameterFilter::DisplayAction(int Value) const {
  const int v = Value % 128;
  return v >= 0 && v <= 6 ? fDisplayActions[v] : nullptr;
}

void TParameterFilter::GroupClick(QToolButton* Button) {
  const int tag = Button->property("Tag").toInt();
  // Tags outside 0 to 5 are ignored, so a button without a group tag does nothing here.
  if (tag < 0 || tag > 5) return;
  const auto group = static_cast<TPFilter>(tag);
  TPFilters value;
  // With Shift the clicked group is toggled in the current set, so {Focus, Color} with Color
  // shift-clicked becomes {Focus}; without Shift the set becomes that group alone. Shift-clicking
  // the only selected group leaves an empty set.
  if (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) {
    value = fPFilter;
    if (value.Has(group))
      value.Exclude(group);
    else
      value.Include(group);
  } else {
    value = TPFilters{group};
  }
  SetPFilter(value);
}

void TParameterFilter::PressGroupButtons() {
  FocusButton->setChecked(fPFilter.Has(FL_Focus));
  ColorButton->setChecked(fPFilter.Has(FL_Color));
  BeamButton->setChecked(fPFilter.Has(FL_Beam));
  PatternButton->setChecked(fPFilter.Has(FL_Pattern));
  ExtraButton->setChecked(fPFilter.Has(FL_Extra));
}

void TParameterFilter::SetPFilter(TPFilters Value) {
  const bool changed = Value != fPFilter;
  fPFilter = Value;
  // The buttons are pressed again even when nothing changed: a click on the lone selected group
  // unchecks its button, and passing the same one-group set here checks it again.
  PressGroupButtons();
  if (changed && OnFilterChanged) OnFilterChanged(this);
}

void TParameterFilter::SetDisplayValue(TPDisplayValue Value) {
  if (Value == fDisplayValue) return;
  fDisplayValue = Value;
  QToolButton* pressed = DisplayButton(Value);
  // Only the button of the new value stays checked; a value that has no button unchecks them all.
  for (QToolButton* button : fDisplayButtons) button->setChecked(button == pressed);
  if (OnFilterChanged) OnFilterChanged(this);
}

void TParameterFilter::SetValidDisplay(TValidDisplay Value) {
  fValidDisplay = Value;
  // Only visibility changes; the current display value is kept even when it is no longer valid.
  for (int v = 0; v < 7; ++v) fDisplayActions[v]->setVisible(Value.Has(static_cast<TPDisplayValue>(v)));
}

void TParameterFilter::Dispatch(TMessage& Message) {
  if (Message.Msg != WM_ToolNotice || (Message.WParam & 0xFFFF) != 11) return;
  if (FollowConsoleButton->isHidden() || !FollowConsoleButton->isChecked() || !Message.LParam) return;
  // LParam points at a record of 32-bit words, and the low byte of its fifth word names the group.
  // Values 0 to 6 select that one group; anything else selects all groups.
  const auto* record = reinterpret_cast<const uint32_t*>(Message.LParam);
  const uint32_t group = record[4] & 0xFF;
  SetPFilter(group < 7 ? TPFilters{static_cast<TPFilter>(group)} : kAllFilterGroups);
}

}  // namespace vela

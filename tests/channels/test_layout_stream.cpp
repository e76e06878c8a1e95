// Stream form of layouts: byte-exact, read back, re-sorted from files,
// inside other objects, and refused when malformed.
#include <gtest/gtest.h>

#include "ChannelFixtures.h"
#include "channels/ChannelTypes.h"

namespace vela::testing {
namespace {

QByteArray Rect(int32_t l, int32_t t, int32_t r, int32_t b) { return LE32(l) + LE32(t) + LE32(r) + LE32(b); }

// A user layout with channel 7 at (2, 3) and a graphics layout holding one
// single frame at (5, 6), written by hand. GrUser: the graphics layout's own
// user-layout flag.
QByteArray SmallLayoutBytes(bool GrUser) {
  QByteArray b;
  b += LE32(kVChannelcollType);                                // the layout
  b += LE32(1);                                                // Count
  b += LE32(16);                                               // Limit
  b += LE32(16);                                               // Delta
  b += LE32(kVChannelType);                                    // item 0: a channel cell
  b += Rect(32, 48, 0, 0);                                     //   unscaled bounds: (2, 3) x 16
  b += LE16(7);                                                //   channel
  b += QByteArray(1, 1);                                       // Duplicates
  b += QByteArray(1, 1);                                       // user layout
  b += LE32(kVChannelcollType);                                // the graphics layout
  b += LE32(1);                                                //   Count
  b += LE32(4);                                                //   Limit
  b += LE32(4);                                                //   Delta
  b += LE32(kVGraphicType);                                    //   item 0: a graphic
  b += Rect(80, 96, 0, 0);                                     //     unscaled bounds: (5, 6) x 16
  b += LE32(320);                                              //     GSize x
  b += LE32(160);                                              //     GSize y
  b += QByteArray::fromHex("8002") + QByteArray("H\0i\0", 4);  // text "Hi"
  b += QByteArray(1, GK_Single);                               //     kind
  b += LE32(0xFFFFFFFF);                                       //     front colour
  b += LE32(0);                                                //     back colour
  b += QByteArray(1, 'A');                                     //     user character
  b += LE32(static_cast<uint32_t>(-12));                       //     font size
  b += LE32(3);                                                //     flags
  b += QByteArray(1, 1);                                       //   Duplicates
  b += QByteArray(1, GrUser ? 1 : 0);                          //   user layout
  b += LE32(0);                                                //   no graphics layout of its own
  return b;
}

Owned<TVChannelcoll> SmallLayout() {
  Owned<TVChannelcoll> layout(SNew<TVChannelcoll>(16, 16, true, true));
  layout->InsertChannel(7, QPoint(2, 3));
  auto* graphics = SNew<TVChannelcoll>(4, 4, false, false);
  layout->SetGRObjects(graphics);
  TVGraphic* g = layout->InsertGraphic(GK_Single, QPoint(5, 6));
  g->GSize = QPoint(320, 160);
  g->SetText(QStringLiteral("Hi"));
  g->UserChar = QChar(u'A');
  g->Flags = 3;
  return layout;
}

TEST(LayoutStream, ASmallLayoutIsWrittenByteForByte) {
  Owned<TVChannelcoll> layout = SmallLayout();
  EXPECT_EQ(PutBytes(layout.get()), SmallLayoutBytes(false));
}

TEST(LayoutStream, ReadingLinksTheObjectsAndBuildsTheNumberIndex) {
  Owned<TSobject> read(GetObject(SmallLayoutBytes(false)));
  ASSERT_TRUE(read && read->InheritsFrom(TVChannelcoll::StaticClass()));
  auto* layout = static_cast<TVChannelcoll*>(read.get());
  EXPECT_TRUE(layout->IsUserLayout());
  ASSERT_EQ(layout->Count(), 1);
  auto* cell = static_cast<TVChannel*>(layout->Object(0));
  EXPECT_EQ(cell->Channel(), 7);
  EXPECT_EQ(cell->OwnerColl, layout);
  ASSERT_NE(layout->NumSort(), nullptr);
  // From a file the bounds are the unscaled ones until the scale is applied.
  EXPECT_EQ(layout->YposOfChannel(7), 48);
  layout->SetZoomSizes(1.0);
  EXPECT_EQ(layout->YposOfChannel(7), 3);

  TVChannelcoll* graphics = layout->GRObjects();
  ASSERT_NE(graphics, nullptr);
  EXPECT_TRUE(graphics->IsUserLayout());  // takes the layout's flag
  ASSERT_EQ(graphics->Count(), 1);
  auto* g = static_cast<TVGraphic*>(graphics->Object(0));
  EXPECT_EQ(g->OwnerColl, graphics);
  EXPECT_EQ(g->Kind(), GK_Single);
  EXPECT_EQ(g->Text(), QStringLiteral("Hi"));
  EXPECT_EQ(g->GSize, QPoint(320, 160));
  EXPECT_EQ(g->UserChar, QChar(u'A'));
  EXPECT_EQ(g->FontSize(), -12);
  EXPECT_EQ(g->Flags, 3);
  EXPECT_EQ(g->Bounds1(), (TLayRect{5, 6, 25, 16}));

  // The view that shows the layout shows its graphics too.
  TTestView v;
  layout->SetOwnerview(&v);
  EXPECT_EQ(graphics->Ownerview(), &v);
  layout->SetOwnerview(nullptr);
  // Written again, only the graphics layout's flag differs.
  EXPECT_EQ(PutBytes(layout), SmallLayoutBytes(true));
}

TEST(LayoutStream, OnlyAFileIsReSortedByTheUnscaledBounds) {
  // Two cells stored in the wrong order: (10, 10) before (1, 1).
  QByteArray b = LE32(kVChannelcollType) + LE32(2) + LE32(16) + LE32(16);
  b += LE32(kVChannelType) + Rect(160, 160, 0, 0) + LE16(1);
  b += LE32(kVChannelType) + Rect(16, 16, 0, 0) + LE16(2);
  b += QByteArray(1, 1) + QByteArray(1, 1) + LE32(0);
  struct Case {
    TRWMode mode;
    uint16_t first;
  };
  for (const Case& k : {Case{R_FromFile, 2}, Case{R_ObjCopy, 1}}) {
    Owned<TSobject> read(GetObject(b, k.mode));
    ASSERT_TRUE(read);
    EXPECT_EQ(static_cast<TVChannelcoll*>(read.get())->ChannelAt(0), k.first) << int(k.mode);
  }
}

TEST(LayoutStream, AnEmptyTextIsStoredAsTEXT) {
  Owned<TVChannelcoll> layout(SNew<TVChannelcoll>(16, 16, true, false));
  layout->InsertGraphic(GK_Text, QPoint(0, 0));
  const QByteArray bytes = PutBytes(layout.get());
  EXPECT_TRUE(bytes.contains(QByteArray::fromHex("800454004500580054")));
}

TEST(LayoutStream, LayoutsAndSelectionsTravelInsideOtherObjects) {
  Owned<TSCollection> outer(SNew<TSCollection>(4, 4));
  Owned<TVChannelcoll> layout = SmallLayout();
  auto* selection = SNew<TActiveColl>(64);
  selection->AddChannelName(12, true);
  outer->Insert(selection);
  outer->Insert(layout.release());
  Owned<TSobject> copy(CopyThroughStream(outer.get()));
  ASSERT_TRUE(copy && copy->InheritsFrom(TSCollection::StaticClass()));
  auto* items = static_cast<TSCollection*>(copy.get());
  ASSERT_EQ(items->Count(), 2);
  ASSERT_TRUE(items->AtObj(0)->InheritsFrom(TActiveColl::StaticClass()));
  EXPECT_TRUE(static_cast<TActiveColl*>(items->AtObj(0))->IsSelected(12));
  ASSERT_TRUE(items->AtObj(1)->InheritsFrom(TVChannelcoll::StaticClass()));
  auto* copied = static_cast<TVChannelcoll*>(items->AtObj(1));
  EXPECT_EQ(copied->ChannelAt(0), 7);
  ASSERT_NE(copied->GRObjects(), nullptr);
  EXPECT_EQ(copied->GRObjects()->Count(), 1);
}

TEST(LayoutStream, MalformedLayoutsAreRefused) {
  const QByteArray tail = QByteArray(1, 1) + QByteArray(1, 1) + LE32(0);
  const QByteArray head1 = LE32(kVChannelcollType) + LE32(1) + LE32(16) + LE32(16);
  QByteArray badKind = SmallLayoutBytes(false);
  badKind[badKind.indexOf(QByteArray("H\0i\0", 4)) + 4] = 7;  // kind 7
  struct Case {
    const char* what;
    QByteArray bytes;
  };
  const Case cases[] = {
      {"an item that is no layout object", head1 + LE32(101) + QByteArray(1, 0) + LE32(0) + tail},
      {"a null item", head1 + LE32(0) + tail},
      {"a graphics layout of another class",
       head1 + LE32(kVChannelType) + Rect(0, 0, 0, 0) + LE16(1) + QByteArray(1, 1) + QByteArray(1, 1) +
           LE32(kChanCollType) + QByteArray(1, 0) + LE32(0) + LE32(0) + LE16(0) + LE16(0) + LE32(0) + LE32(0)},
      {"an unknown graphic kind", badKind},
      {"cut short", SmallLayoutBytes(false).left(60)},
  };
  for (const Case& k : cases) EXPECT_THROW(Owned<TSobject>(GetObject(k.bytes)), EStreamReadError) << k.what;
}

}  // namespace
}  // namespace vela::testing

/*
 * Tests for the object tree: construction state, naming, inserting and removing subs, dirty
 * marking, level-set scans, destruction, equality, word ids, owner and sub searches, swapping
 * collections, commands, settings storage and network passes. Each test builds its tree through
 * SNew and checks the notifications collected by the TreeTest fixture, read as the raw log or as
 * the message list from Messages(). TSOwned holds the roots. Objects created with SNew and left
 * unowned are released with FreeObj.
 */
#include <QTemporaryDir>

#include "TreeFixtures.h"
#include "platform/Assertion.h"
#include "platform/Storage.h"

using namespace vela;
using namespace vela::testing;

TEST_F(TreeTest, NewObjectState) {
  TSOwned<TVelaObject> plain(SNew<TVelaObject>());
  EXPECT_EQ(plain->DataFlags(), TD_FLAGS{S_NotSaved});
  EXPECT_EQ(plain->StatusFlags(), TSD_FLAGS{});
  // A plain object has no sub collection, so Subcount reports -1 rather than 0.
  EXPECT_EQ(plain->Subcount(), -1);
  EXPECT_EQ(plain->Objtype(), 101u);
  EXPECT_TRUE(log.empty());  // construction raises nothing
}

// A class with a class record but no object type.
class TUnregistered : public TVelaObject {
  VELA_CLASS(TUnregistered, TVelaObject)
};
// TUnregistered has a class record but no object type, so Objtype is 0 and its name falls back to
// the bracketed class name.
VELA_CLASS_IMPL(TUnregistered, TVelaObject)

TEST_F(TreeTest, NamingRules) {
  TSOwned<TVelaObject> unregistered(SNew<TUnregistered>());
  EXPECT_EQ(unregistered->Objtype(), 0u);
  EXPECT_EQ(unregistered->GetName(), "[TUnregistered]");
  TSOwned<TVelaObject> plain(SNew<TVelaObject>());
  TSOwned<TVelaObject> named(SNew<TSortedNode>());
  EXPECT_EQ(plain->GetName(), "[TVelaObject]");
  EXPECT_EQ(named->GetName(), "Sorted node");  // the type's display name
  TSOwned<TVelaObject> bad(SNew<TVelaObject>());
  bad->ConvertToType(9999);
  EXPECT_EQ(bad->GetName(), "??");
  plain->SetName("Desk");
  EXPECT_EQ(plain->GetName(), "Desk");
  // The text field of an object reads its assigned name.
  EXPECT_EQ(plain->FF(FK_Text, 0), "Desk");
}

TEST_F(TreeTest, SetNameNotifiesOnceAndMarks) {
  TSOwned<TNode> n(SNew<TNode>("A"));
  // Flags are cleared first so the check below proves that SetName itself set S_NameDirty and
  // S_NotSaved.
  n->SetDataFlagsRaw({});
  // Setting the same name again raises nothing and marks nothing.
  n->SetName("A");
  EXPECT_TRUE(log.empty());
  n->SetName("B");
  EXPECT_EQ(Messages(), std::vector<uint32_t>{SOM_NameChanged});
  EXPECT_TRUE(n->DataFlags().HasAll({S_NameDirty, S_NotSaved}));
}

TEST_F(TreeTest, InsertFreeDeleteNotificationsInOrder) {
  TSOwned<TNode> root(SNew<TNode>("root"));
  TNode* a = SNew<TNode>("a");
  root->SInsert(a);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].Msg, SOM_Inserted);
  EXPECT_EQ(log[0].Obj, a);
  EXPECT_EQ(log[0].Second, 0);  // the owner of the inserting object: none
  EXPECT_EQ(a->SOwner(), root.get());

  TNode* b = SNew<TNode>("b");
  root->SInsert(b);
  log.clear();
  root->SFree(a);
  // Freeing a sub raises SOM_ToBeDeleted and then SOM_Deleted. SOM_Deleted is reported on the
  // owner, with the freed pointer in Second.
  ASSERT_EQ(Messages(), (std::vector<uint32_t>{SOM_ToBeDeleted, SOM_Deleted}));
  EXPECT_EQ(log[1].Obj, root.get());
  EXPECT_EQ(log[1].Second, reinterpret_cast<intptr_t>(a));
  EXPECT_EQ(root->Subcount(), 1);

  log.clear();
  // SDelete_ only detaches b. SOM_ToBeDeleted carries the former owner in Second, and b survives
  // until FreeObj.
  root->SDelete_(b);
  ASSERT_EQ(Messages(), (std::vector<uint32_t>{SOM_ToBeDeleted, SOM_Deleted}));
  EXPECT_EQ(log[0].Second, reinterpret_cast<intptr_t>(root.get()));
  EXPECT_EQ(b->SOwner(), nullptr);
  FreeObj(b);
  // A free-standing root raises SOM_ToBeDeleted when it goes.
  ASSERT_EQ(log.back().Msg, SOM_ToBeDeleted);
  EXPECT_EQ(log.back().Obj, b);
}

TEST_F(TreeTest, InsertAndRemoveEdgeCases) {
  TSOwned<TNode> root(SNew<TNode>());
  TSOwned<TNode> other(SNew<TNode>());
  TSOwned<TVelaObject> leaf(SNew<TVelaObject>());  // no sub collection
  EXPECT_EQ(root->SInsert(nullptr), nullptr);
  EXPECT_EQ(root->SAtInsert(nullptr, 0), nullptr);
  root->SAtInsert(SNew<TNode>("x"), 0);
  TNode* y = SNew<TNode>("y");
  // An index past Subcount is refused with nullptr, and y stays unowned.
  EXPECT_EQ(root->SAtInsert(y, root->Subcount() + 1), nullptr);
  EXPECT_EQ(root->Subcount(), 1);
  EXPECT_EQ(root->SAtInsert(y, root->Subcount()), y);  // Subcount appends
  EXPECT_EQ(root->Sub(1), y);
  TNode* z = SNew<TNode>("z");
  EXPECT_EQ(leaf->SAtInsert(z, 0), z);  // no subs: returned, not inserted
  EXPECT_EQ(z->SOwner(), nullptr);
  FreeObj(z);
  log.clear();
  // SFree checks ownership first, so y keeps its owner and its index 1 in root.
  other->SFree(y);  // not other's sub: nothing happens, nothing is destroyed
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(y->SOwner(), root.get());
  EXPECT_EQ(root->SIndexof(y), 1);
  EXPECT_EQ(y->OwnerIndex(), 1);
  // The integer field is OwnerIndex + 1. For y that is 1 + 1 = "2".
  EXPECT_EQ(root->FF(FK_Integer, 0), "0");  // a root has no index: -1 + 1
  EXPECT_EQ(y->FF(FK_Integer, 0), "2");
}

TEST_F(TreeTest, DataChangeMarksEveryOwner) {
  TSOwned<TNode> top(SNew<TNode>());
  TNode* mid = static_cast<TNode*>(top->SInsert(SNew<TNode>()));
  TNode* low = static_cast<TNode*>(mid->SInsert(SNew<TNode>()));
  TNode* leaf = static_cast<TNode*>(low->SInsert(SNew<TNode>()));
  // The change marks VS_ChildrenDataDirty on every owner above the leaf. The leaf itself gets
  // S_SomethingDirty instead.
  leaf->SetDataChanged(FK_Text, 0, true);
  for (TVelaObject* o :
       {static_cast<TVelaObject*>(top.get()), static_cast<TVelaObject*>(mid), static_cast<TVelaObject*>(low)})
    EXPECT_TRUE(o->StatusFlags().Has(VS_ChildrenDataDirty));
  EXPECT_FALSE(leaf->StatusFlags().Has(VS_ChildrenDataDirty));
  EXPECT_TRUE(leaf->DataFlags().Has(S_SomethingDirty));
  EXPECT_TRUE(top->NotSaved());
  // ResetNotSaved on the top clears S_NotSaved down the whole tree, including the leaf three
  // levels below.
  top->ResetNotSaved();
  EXPECT_FALSE(leaf->DataFlags().Has(S_NotSaved));
}

TEST_F(TreeTest, ScanSubsLevelSets) {
  TSOwned<TNode> root(SNew<TNode>("r"));
  TNode* a = static_cast<TNode*>(root->SInsert(SNew<TNode>("a")));
  a->SInsert(SNew<TNode>("a1"));
  root->SInsert(SNew<TNode>("b"));
  struct Case {
    TSlSet lev;
    QString visited;
  };
  // SLev_0 visits the object itself and SLev_1 visits its direct subs. Adding Slev_all descends
  // into each sub right after visiting it, so a1 follows a and comes before b.
  for (const Case& c : {Case{{SLev_0}, "r"}, Case{{SLev_1}, "ab"}, Case{{SLev_0, SLev_1}, "rab"},
                        Case{{SLev_1, Slev_all}, "aa1b"}, Case{{SLev_0, SLev_1, Slev_all}, "raa1b"}}) {
    QString seen;
    // The comma expression appends the name and returns false, so no visit stops the walk.
    root->ScanSubs([&](TVelaObject* o) { return seen += o->GetName(), false; }, c.lev);
    EXPECT_EQ(seen, c.visited);
  }
  // A throwing visitor counts as not found; the walk goes on with the next sub.
  QString seen;
  // The trailing true turns a throw into "not found". The walk never enters a's own subs, which is
  // why a1 is missing from "ab". It stops at b, where the visitor returns true.
  const bool found = root->ScanSubs(
      [&](TVelaObject* o) {
        seen += o->GetName();
        if (o->GetName() == "a") throw std::runtime_error("x");
        return o->GetName() == "b";
      },
      {SLev_1, Slev_all}, true);
  EXPECT_TRUE(found);
  EXPECT_EQ(seen, "ab");
}

TEST_F(TreeTest, TemporaryRootRaisesNothingWhenFreed) {
  TNode* t = SNew<TNode>();
  // A temporary root is freed without raising SOM_ToBeDeleted.
  t->SetTemporary(true);
  FreeObj(t);
  EXPECT_TRUE(log.empty());
}

TEST_F(TreeTest, DestructionMarksSubtreeBeforeRelease) {
  TNode* root = SNew<TNode>();
  TNode* sub = static_cast<TNode*>(root->SInsert(SNew<TNode>()));
  bool subWasDestroying = false;
  // The hook runs while root's SOM_ToBeDeleted is raised. It records whether the sub already
  // carried VS_Destroying at that moment.
  FrameworkHooks().Notify = [&](uint32_t m, TVelaObject* o, intptr_t, int32_t) {
    if (m == SOM_ToBeDeleted && o == root) subWasDestroying = sub->StatusFlags().Has(VS_Destroying);
  };
  FreeObj(root);
  EXPECT_TRUE(subWasDestroying);
}

TEST_F(TreeTest, EqComparesTypeNamesAndSubs) {
  TSOwned<TNode> a(SNew<TNode>("same"));
  TSOwned<TNode> b(SNew<TNode>("same"));
  b->SInsert(SNew<TNode>());
  // Comparing with EQ_CheckName alone ignores the differing subs. Adding EQ_CheckSubs makes b's
  // extra sub count.
  EXPECT_TRUE(a->EQ(b.get(), {EQ_CheckName}));
  EXPECT_FALSE(a->EQ(b.get(), {EQ_CheckName, EQ_CheckSubs}));
  EXPECT_FALSE(a->EQ(nullptr, {}));
  TSOwned<TVelaObject> other(SNew<TVelaObject>());
  // Objects of different classes compare unequal even with no flags.
  EXPECT_FALSE(a->EQ(other.get(), {}));
}

TEST_F(TreeTest, UniqueSubIdsAreAssignedOnInsert) {
  // Insertion into a TUniqueNode gives a and b, which start at 0, the ids 10 and 11. c comes
  // preset with 10, which a already holds, so it ends up with 12.
  TSOwned<TUniqueNode> owner(SNew<TUniqueNode>());
  auto* a = static_cast<TNode*>(owner->SInsert(SNew<TNode>()));
  auto* b = static_cast<TNode*>(owner->SInsert(SNew<TNode>()));
  auto* c = SNew<TNode>();
  c->fWordId = 10;
  owner->SInsert(c);
  EXPECT_EQ(a->WordId(), 10);
  EXPECT_EQ(b->WordId(), 11);
  EXPECT_EQ(c->WordId(), 12);
  // Validation refuses a taken id; without validation it is written.
  uint16_t taken = 10;
  EXPECT_FALSE(b->DoSetField(true, FK_Word, 0, &taken));
  EXPECT_EQ(b->WordId(), 11);
  // With the first argument false, the duplicate is written, and a and b then both hold 10.
  EXPECT_TRUE(b->DoSetField(false, FK_Word, 0, &taken));
  EXPECT_EQ(b->WordId(), 10);
}

TEST_F(TreeTest, SearchingUpAndDown) {
  TSOwned<TSortedNode> root(SNew<TSortedNode>());
  auto* mid = SNew<TNode>("mid");
  mid->fWordId = 4;
  root->SInsert(mid);
  auto* leaf = static_cast<TNode*>(mid->SInsert(SNew<TUniqueNode>()));
  EXPECT_EQ(leaf->FindOwnerType(60103), root.get());
  // With a depth limit of 2, the search covers only leaf and mid and never reaches root.
  EXPECT_EQ(leaf->FindOwnerType(60103, 2), nullptr);  // two levels: leaf and mid
  EXPECT_TRUE(leaf->HasOwner(root.get()));
  EXPECT_FALSE(leaf->HasOwner(nullptr));
  EXPECT_TRUE(leaf->HasOwnerType(60101));
  EXPECT_FALSE(leaf->HasOwnerType(-1));
  // The inheriting search starts at the object itself, so leaf matches first.
  EXPECT_EQ(leaf->FindOwnerTypeInherit(60101), leaf);  // TUniqueNode inherits TNode
  EXPECT_EQ(root->FindSubType(60102), nullptr);
  // Without the second argument only direct subs are searched. With true, leaf is found two levels
  // down.
  EXPECT_EQ(root->FindSubType(60102, true), leaf);
  EXPECT_EQ(root->GetWordIdSub(4), mid);
  EXPECT_EQ(root->GetWordIdSub(5), nullptr);
  // The path joins names with backslashes from the owner of the given type down to leaf. The
  // unnamed leaf contributes its bracketed class name.
  EXPECT_EQ(leaf->ParentPath(60103), "Sorted node\\mid\\[TUniqueNode]");
  EXPECT_EQ(leaf->FindOwnerSubId(60103, 60101, 4), nullptr);  // mid's subs have id 0
  EXPECT_TRUE(leaf->IsInherit(TNode::StaticClass()));
}

TEST_F(TreeTest, WordIdChangeResortsInWordIdCollection) {
  TSOwned<TSortedNode> root(SNew<TSortedNode>());
  TNode* n[3];
  for (int i = 0; i < 3; ++i) {
    n[i] = SNew<TNode>();
    n[i]->fWordId = static_cast<uint16_t>(i + 1);
    root->SInsert(n[i]);
  }
  // Flags are cleared so the later check proves that the write set S_SortDirty.
  n[0]->SetDataFlagsRaw({});
  uint16_t id = 9;
  EXPECT_FALSE(n[0]->DoSetField(true, FK_Word, 0, &id));  // the sort key of a no-duplicates owner
  EXPECT_TRUE(n[0]->DoSetField(false, FK_Word, 0, &id));
  // With id 9 the order becomes 2, 3, 9, so n[0] moves to the last slot.
  EXPECT_EQ(root->Sub(2), n[0]);
  EXPECT_TRUE(n[0]->DataFlags().Has(S_SortDirty));
  // An equal key does not lose the object.
  id = 2;
  // Id 2 equals n[1]'s key. The checks below show the object stays in the collection.
  n[0]->DoSetField(false, FK_Word, 0, &id);
  EXPECT_EQ(root->Subcount(), 3);
  EXPECT_GE(root->SIndexof(n[0]), 0);
}

TEST_F(TreeTest, SetSubobjectsKeepsOldUntilReleased) {
  TSOwned<TNode> owner(SNew<TNode>());
  TNode* old = static_cast<TNode*>(owner->SInsert(SNew<TNode>()));
  auto* fresh = SNew<TSCollection>();
  fresh->Insert(SNew<TNode>("new"));
  log.clear();
  // Swapping the collection raises only SOM_SubsDirty and points the new subs at the owner. The
  // old collection is kept, and its subs still name the owner until ReleaseOldSubs.
  owner->SetSubobjects(fresh);
  EXPECT_EQ(Messages(), std::vector<uint32_t>{SOM_SubsDirty});
  EXPECT_EQ(owner->Sub(0)->SOwner(), owner.get());
  ASSERT_NE(owner->OldSubsCollection(), nullptr);
  EXPECT_EQ(old->SOwner(), owner.get());  // still alive for the views
  owner->ReleaseOldSubs();
  EXPECT_EQ(owner->OldSubsCollection(), nullptr);
}

TEST_F(TreeTest, NullSubIsAnAssertion) {
  TSOwned<TNode> owner(SNew<TNode>());
  // Inserting straight into the collection bypasses SInsert, so the null slot is caught only by
  // SetSubOwner's assertion.
  owner->Subobjects()->Insert(nullptr);
  EXPECT_THROW(owner->SetSubOwner(), EVelaAssertion);
  // The null slot is removed so owner's destruction does not reach it.
  owner->Subobjects()->AtDelete(0);
}

TEST_F(TreeTest, ExchangeAndMove) {
  TSOwned<TNode> a(SNew<TNode>("a"));
  TSOwned<TNode> b(SNew<TNode>("b"));
  TNode* x = static_cast<TNode*>(a->SInsert(SNew<TNode>("x")));
  log.clear();
  // The move raises SOM_ToBeDeleted for x leaving a and then SOM_Inserted into b. There is no
  // SOM_Deleted, so x survives.
  b->MoveSub(x, true, -1, true);
  EXPECT_EQ(a->Subcount(), 0);
  EXPECT_EQ(b->Sub(0), x);
  EXPECT_EQ(x->SOwner(), b.get());
  EXPECT_EQ(Messages(), (std::vector<uint32_t>{SOM_ToBeDeleted, SOM_Inserted}));

  TVelaObject* slot = SNew<TNode>("old");
  log.clear();
  TNode* repl = SNew<TNode>("repl");
  // ExchangeObject writes repl into the caller's pointer and gives repl the owner a.
  a->ExchangeObject(slot, repl);
  EXPECT_EQ(slot, repl);
  EXPECT_EQ(repl->SOwner(), a.get());
  // The replaced object had no owner, so its destruction is announced too.
  EXPECT_EQ(Messages(), (std::vector<uint32_t>{SOM_Exchanged, SOM_ToBeDeleted}));
  // repl is detached from a before it is freed by hand.
  repl->SetSOwner(nullptr);
  FreeObj(repl);
}

TEST_F(TreeTest, CommandsNeedAHook) {
  TSOwned<TNode> n(SNew<TNode>());
  // With no CommandLong hook, dispatch reports false.
  EXPECT_FALSE(n->DispatchCommand(3, 4));
  uint32_t seen = 0;
  FrameworkHooks().CommandLong = [&](TVelaObject*, uint32_t d) { return seen = d, true; };
  EXPECT_TRUE(n->DispatchCommand(0xFFFF, 77));  // 0xFFFF takes the long form
  EXPECT_EQ(seen, 77u);
  // The hook is cleared so later tests run without it.
  FrameworkHooks().CommandLong = nullptr;
}

TEST_F(TreeTest, XmlStorageRoundTrip) {
  QTemporaryDir dir;
  auto storage = TSettingsStorage::OpenIni(dir.filePath("tree.ini"));
  TSOwned<TNode> root(SNew<TNode>("root"));
  root->SInsert(SNew<TNode>("first"));
  TNode* second = static_cast<TNode*>(root->SInsert(SNew<TNode>()));
  second->SInsert(SNew<TNode>("deep"));
  root->SInsert(SNew<TNode>("third"));
  // The third sub's path ends in "#2", its index under root.
  EXPECT_EQ(root->Sub(2)->XmlPath(), "60101#2");
  root->StoreToXml(*storage);
  // Storing returns the storage's current path to empty afterwards.
  EXPECT_EQ(storage->CurrentPath(), "");

  TSOwned<TNode> back(SNew<TNode>());
  // Loading starts in root's folder, the one StoreToXml wrote.
  storage->SetCurrentPath(root->XmlPath());
  back->LoadFromXml(*storage, true, true);
  EXPECT_EQ(back->GetName(), "root");
  ASSERT_EQ(back->Subcount(), 3);
  EXPECT_EQ(back->Sub(0)->GetName(), "first");
  // second was stored without a name and loads back without one.
  EXPECT_FALSE(back->Sub(1)->NameAssigned());
  ASSERT_EQ(back->Sub(1)->Subcount(), 1);
  EXPECT_EQ(back->Sub(1)->Sub(0)->GetName(), "deep");

  // A folder without a stored name takes the name away from an object that had one.
  TSOwned<TNode> named(SNew<TNode>("had a name"));
  // Joining root's path with second's path addresses second's folder inside root's.
  storage->SetCurrentPath(TVelaStorage::JoinPath(root->XmlPath(), root->Sub(1)->XmlPath()));
  named->LoadFromXml(*storage, false, false);
  EXPECT_FALSE(named->NameAssigned());
  // With both flags false, the stored sub "deep" is not loaded.
  EXPECT_EQ(named->Subcount(), 0);
}

// Records what reaches it through the network passes.
class TNetRoot : public TNode {
  VELA_CLASS(TNetRoot, TNode)
  void NetPass1(TVelaObject* Obj, int Command, const void* Data) override { Seen << Pass(1, Obj, Command, Data); }
  void NetPass2(TVelaObject* Obj, int Command, int Index, const void* Data) override {
    Seen << Pass(2, Obj, Command, Data) + '/' + QString::number(Index);
  }
  void NetPass3(TVelaObject* Obj) override { Seen << Pass(3, Obj, 0, nullptr); }
  static QString Pass(int n, TVelaObject* Obj, int Command, const void* Data) {
    return QStringLiteral("%1:%2:%3:%4").arg(n).arg(Obj->GetName()).arg(Command).arg(Data ? "data" : "none");
  }
  QStringList Seen;
};
VELA_CLASS_IMPL(TNetRoot, TNode)

TEST_F(TreeTest, NetworkPassesClimbToTheOwnerAndEndAtTheRoot) {
  TSOwned<TNetRoot> root(SNew<TNetRoot>());
  TVelaObject* mid = root->SInsert(SNew<TNode>("mid"));
  TVelaObject* leaf = mid->SInsert(SNew<TNode>("leaf"));
  const int data = 5;
  // The passes are raised on leaf and climb through mid to root's overrides. The object named in
  // each record is still leaf.
  leaf->NetPass1(leaf, 7, &data);
  leaf->NetPass2(leaf, 8, 3, nullptr);
  // NetPass3 raised on mid reaches root with the object it was given.
  mid->NetPass3(leaf);
  EXPECT_EQ(root->Seen, (QStringList{"1:leaf:7:data", "2:leaf:8:none/3", "3:leaf:0:none"}));
  // A root of the plain class drops them: a recorder below it hears neither
  // the root's own passes nor those that climbed to it from a sibling.
  TSOwned<TNode> lone(SNew<TNode>("lone"));
  TNetRoot* below = SNew<TNetRoot>();
  lone->SInsert(below);
  TVelaObject* sibling = lone->SInsert(SNew<TNode>("sibling"));
  // lone is a plain TNode root. Its own passes and those climbing from sibling end there, so below
  // records nothing.
  lone->NetPass1(lone.get(), 1, nullptr);
  lone->NetPass3(lone.get());
  sibling->NetPass1(sibling, 2, nullptr);
  sibling->NetPass3(sibling);
  EXPECT_TRUE(below->Seen.isEmpty()) << below->Seen.join(", ").toStdString();
}

TEST_F(TreeTest, TheXmlFormsAreAbstractInTheBase) {
  QTemporaryDir dir;
  auto storage = TSettingsStorage::OpenIni(dir.filePath("x.ini"));
  TSOwned<TNode> node(SNew<TNode>("n"));
  // The base class throws EVelaAssertion from both XML creation forms.
  EXPECT_THROW(node->CreateXml(*storage), EVelaAssertion);
  EXPECT_THROW(node->CreateFromXml(*storage), EVelaAssertion);
}

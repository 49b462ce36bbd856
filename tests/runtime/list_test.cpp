/*
 * Checks the linked ObjectList and the SortList function that reorders it. Make builds a list from
 * key and id pairs, and Ids reads the ids back in list order, so a test can tell elements with
 * equal keys apart. The first tests cover the ends, the links and removal. The SortList tests then
 * check order, ties and the links left after sorting.
 */
#include <gtest/gtest.h>

#include <vector>

#include "runtime/list.h"

namespace orbivane {
namespace {

// An element whose compare looks only at the key, so equal keys are "equal" to the list.
struct Item {
  int key;
  int id;
  int compare(const Item& o) const { return key > o.key ? 1 : key < o.key ? -1 : 0; }
};

ObjectList<Ref<Item>> Make(std::vector<std::pair<int, int>> v) {
  ObjectList<Ref<Item>> l;
  for (auto [k, id] : v) l.AddLast(std::make_shared<Item>(Item{k, id}));
  return l;
}

std::vector<int> Ids(const ObjectList<Ref<Item>>& l) {
  std::vector<int> out;
  for (auto& e : l) out.push_back(e->id);
  return out;
}

TEST(ObjectList, EndsLinksAndRemoval) {
  ObjectList<int> l;
  EXPECT_TRUE(l.IsEmpty());
  // An empty list answers with the element type's zero value, here 0, both for a look and for a
  // removal.
  EXPECT_EQ(l.First(), 0);
  EXPECT_EQ(l.RemoveLast(), 0);
  l.AddLast(2);
  l.AddLast(3);
  l.AddFirst(1);
  EXPECT_EQ(l.Count(), 3);
  EXPECT_EQ(l.First(), 1);
  EXPECT_EQ(l.Last(), 3);
  EXPECT_EQ(l.FirstLink()->NextLink()->Value(), 2);
  EXPECT_EQ(l.LastLink()->PrevLink()->Value(), 2);
  EXPECT_EQ(l.FirstLink()->PrevLink(), nullptr);
  EXPECT_TRUE(l.Contains(2));
  EXPECT_TRUE(l.Remove(2));
  EXPECT_FALSE(l.Remove(2));
  EXPECT_EQ(l.RemoveFirst(), 1);
  EXPECT_EQ(l.RemoveLast(), 3);
  EXPECT_TRUE(l.IsEmpty());
}

TEST(ObjectList, EnumerationSurvivesRemovingTheCurrentElement) {
  ObjectList<int> l{1, 2, 3, 4};
  // The loop takes v by value, and its iterator must still find the next element after the current
  // one has been unlinked.
  for (int v : l)
    if (v % 2 == 0) l.Remove(v);
  std::vector<int> left;
  for (int v : l) left.push_back(v);
  EXPECT_EQ(left, (std::vector<int>{1, 3}));
}

TEST(ObjectList, ContainsAndRemoveMatchThroughCompare) {
  auto l = Make({{5, 1}, {7, 2}, {5, 3}});
  auto probe = std::make_shared<Item>(Item{5, 99});
  EXPECT_TRUE(l.Contains(probe));  // a different object with an equal key
  EXPECT_TRUE(l.Remove(probe));    // removes the first match only
  EXPECT_EQ(Ids(l), (std::vector<int>{2, 3}));
}

TEST(SortList, StableForTiesAndSortsEveryLength) {
  for (int n = 0; n <= 40; ++n) {
    std::vector<std::pair<int, int>> v;
    // 7919 leaves 4 on division by 5, so the keys run 0, 4, 3, 2, 1, 0 and each key comes back
    // after five elements. Ids rise with i, so ties in their old order show rising ids.
    for (int i = 0; i < n; ++i) v.push_back({(i * 7919) % 5, i});
    auto l = Make(v);
    SortList(l);
    int prevkey = -1, previd = -1;
    ASSERT_EQ(l.Count(), n);
    for (auto& e : l) {
      ASSERT_GE(e->key, prevkey) << "length " << n;
      if (e->key == prevkey) {
        ASSERT_GT(e->id, previd) << "equal keys keep their order, length " << n;
      }
      prevkey = e->key, previd = e->id;
    }
    if (n) {
      EXPECT_EQ(l.LastLink()->NextLink(), nullptr);
    }
  }
}

TEST(SortList, ThreeElementsEndSorted) {
  auto l = Make({{3, 0}, {2, 1}, {1, 2}});
  SortList(l);
  EXPECT_EQ(Ids(l), (std::vector<int>{2, 1, 0}));
  // Walks backwards, since a sort that relinks only the forward chain would still pass the check
  // on Ids.
  EXPECT_EQ(l.LastLink()->PrevLink()->Value()->id, 1);
}

TEST(SortList, ComparatorThatNeverAnswersZeroDecidesTies) {
  // cmp answers 1 for equal elements, so the right one goes first at every merge of equals.
  auto cmp = [](const Ref<Item>& a, const Ref<Item>& b) { return a->key >= b->key ? 1 : -1; };
  auto l = Make({{1, 0}, {1, 1}, {1, 2}, {1, 3}});
  std::vector<std::pair<int, int>> calls;
  SortList(l, true, [&](const Ref<Item>& a, const Ref<Item>& b) {
    calls.push_back({a->id, b->id});
    return cmp(a, b);
  });
  // Pass 1 merges (0,1) and (2,3) to 1,0 and 3,2; pass 2 merges those: 3,2,1,0.
  EXPECT_EQ(Ids(l), (std::vector<int>{3, 2, 1, 0}));
  // The comparator must not be handed the same element on both sides.
  for (auto [a, b] : calls) EXPECT_NE(a, b);
}

TEST(SortList, Descending) {
  auto l = Make({{1, 0}, {3, 1}, {2, 2}, {3, 3}});
  SortList(l, false);
  // Ids 1 and 3 share key 3 and keep their order, so descending is not the ascending result
  // reversed, which would give 3, 1, 2, 0.
  EXPECT_EQ(Ids(l), (std::vector<int>{1, 3, 2, 0}));
}

}  // namespace
}  // namespace orbivane

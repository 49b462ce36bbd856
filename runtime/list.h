// list: ObjectList, the runtime's ordered doubly linked list, with links a caller may walk and a
// stable bottom-up merge sort (SortList) whose tie behaviour galaxies depend on.
// Elements are values: Ref<world> for objects (shared references), String for text.
//
//   ObjectList<Ref<world>> worlds;
//   worlds.AddLast(w);
//   SortList(worlds);                       // ascending by world::compare
//   for (auto& w : worlds) ...              // safe against removing the element handed out
//
// Contains and Remove match through the element's own compare (p->compare(*q) == 0) where the
// pointee has one, otherwise by ==. Limits: none beyond memory; every operation but Count, the ends
// and the link walk is O(n).
// Threads: a list is a plain value with no shared state: each list from one thread at a time,
// different lists from any threads.
#pragma once

#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>

namespace orbivane {

template <class T>
using Ref = std::shared_ptr<T>;

namespace detail {
template <class T>
concept HasCompare = requires(const T& a, const T& b) {
  { a->compare(*b) } -> std::convertible_to<int>;
};
}  // namespace detail

// The comparison ObjectList uses for Contains, Remove and a SortList without explicit cmp.
template <class T>
int DefaultCompare(const T& a, const T& b) {
  if constexpr (detail::HasCompare<T>) {
    if (!a || !b) return a == b ? 0 : 1;
    return a->compare(*b);
  } else {
    return a == b ? 0 : 1;
  }
}

template <class T>
class ObjectList {
 public:
  // One cell of the chain; walk with NextLink/PrevLink, which give nullptr past either end.
  class Link {
   public:
    T& Value() { return value_; }
    const T& Value() const { return value_; }
    Link* NextLink() const { return next_; }
    Link* PrevLink() const { return prev_; }

   private:
    friend class ObjectList;
    template <class U, class C>
    friend void SortList(ObjectList<U>& list, bool ascending, C cmp);
    explicit Link(T v) : value_(std::move(v)) {}
    T value_;
    Link* prev_ = nullptr;
    Link* next_ = nullptr;
  };

  // Enumeration fetches the following link before it hands out an element.
  class iterator {
   public:
    iterator(Link* l) : cur_(l), next_(l ? l->next_ : nullptr) {}
    T& operator*() const { return cur_->value_; }
    iterator& operator++() {
      cur_ = next_;
      next_ = cur_ ? cur_->next_ : nullptr;
      return *this;
    }
    bool operator!=(const iterator& o) const { return cur_ != o.cur_; }
    bool operator==(const iterator& o) const { return cur_ == o.cur_; }

   private:
    Link* cur_;
    Link* next_;
  };

  ObjectList() = default;
  ObjectList(std::initializer_list<T> init) {
    for (auto& v : init) AddLast(v);
  }
  ObjectList(const ObjectList& o) {
    for (Link* l = o.head_; l; l = l->next_) AddLast(l->value_);
  }
  ObjectList& operator=(const ObjectList& o) {
    if (this != &o) {
      Clear();
      for (Link* l = o.head_; l; l = l->next_) AddLast(l->value_);
    }
    return *this;
  }
  ObjectList(ObjectList&& o) noexcept { Swap(o); }
  ObjectList& operator=(ObjectList&& o) noexcept {
    if (this != &o) {
      Clear();
      Swap(o);
    }
    return *this;
  }
  ~ObjectList() { Clear(); }

  // ---- building and emptying ----
  void Clear() {
    Link* l = head_;
    while (l) {
      Link* n = l->next_;
      delete l;
      l = n;
    }
    head_ = tail_ = nullptr;
    count_ = 0;
  }
  Link* AddLast(T v) { return InsertAfter(tail_, std::move(v)); }
  Link* AddFirst(T v) { return InsertAfter(nullptr, std::move(v)); }
  // Inserts v after the link at, a link of this list (nullptr: at the front).
  Link* InsertAfter(Link* at, T v) {
    Link* l = new Link(std::move(v));
    l->prev_ = at;
    l->next_ = at ? at->next_ : head_;
    (l->next_ ? l->next_->prev_ : tail_) = l;
    (at ? at->next_ : head_) = l;
    ++count_;
    return l;
  }
  // Unlinks one link of this list and returns its value.
  T RemoveLink(Link* l) {
    T v = std::move(l->value_);
    (l->prev_ ? l->prev_->next_ : head_) = l->next_;
    (l->next_ ? l->next_->prev_ : tail_) = l->prev_;
    delete l;
    --count_;
    return v;
  }

  // ---- ends ----  (T{} — none — when empty)
  T First() const { return head_ ? head_->value_ : T{}; }
  T Last() const { return tail_ ? tail_->value_ : T{}; }
  T RemoveFirst() { return head_ ? RemoveLink(head_) : T{}; }
  T RemoveLast() { return tail_ ? RemoveLink(tail_) : T{}; }
  Link* FirstLink() const { return head_; }
  Link* LastLink() const { return tail_; }

  // ---- queries ----
  bool IsEmpty() const { return count_ == 0; }
  int Count() const { return static_cast<int>(count_); }
  Link* FindLink(const T& x) const {
    for (Link* l = head_; l; l = l->next_)
      if (DefaultCompare(l->value_, x) == 0) return l;
    return nullptr;
  }
  bool Contains(const T& x) const { return FindLink(x) != nullptr; }
  // Unlinks the first element that matches x; true when one did.
  bool Remove(const T& x) {
    Link* l = FindLink(x);
    if (!l) return false;
    RemoveLink(l);
    return true;
  }
  // The element at 0-based index i (O(i)); T{} outside the list.
  T ValueAtIndex(int i) const {
    Link* l = head_;
    for (; l && i > 0; --i) l = l->next_;
    return (l && i == 0) ? l->value_ : T{};
  }

  iterator begin() const { return iterator(head_); }
  iterator end() const { return iterator(nullptr); }

  // Relinks the chain in the order given (used by SortList); every link must belong to this list.
  void Relink(Link* first, Link* last) {
    head_ = first;
    tail_ = last;
  }

 private:
  void Swap(ObjectList& o) noexcept {
    std::swap(head_, o.head_);
    std::swap(tail_, o.tail_);
    std::swap(count_, o.count_);
  }
  template <class U, class C>
  friend void SortList(ObjectList<U>& list, bool ascending, C cmp);

  Link* head_ = nullptr;
  Link* tail_ = nullptr;
  std::size_t count_ = 0;
};

// Bottom-up merge sort of the links: runs of width 1, 2, 4, ... are merged pairwise from the
// front until a pass makes at most one merge (a run left without a partner counts as one). The
// right element goes first only when cmp(left, right) * (ascending ? 1 : -1) > 0, so elements that
// compare 0 or less keep their order; cmp is never called with the right element first.
template <class T, class C>
void SortList(ObjectList<T>& list, bool ascending, C cmp) {
  using Link = typename ObjectList<T>::Link;
  const int dir = ascending ? 1 : -1;
  Link* head = list.head_;
  if (!head) return;
  for (std::size_t width = 1;; width *= 2) {
    Link* p = head;
    Link* tail = nullptr;
    head = nullptr;
    std::size_t merges = 0;
    while (p) {
      ++merges;
      Link* q = p;
      std::size_t psize = 0;
      while (q && psize < width) {
        q = q->next_;
        ++psize;
      }
      std::size_t qsize = width;
      while (psize > 0 || (qsize > 0 && q)) {
        Link* e;
        if (psize == 0) {
          e = q, q = q->next_, --qsize;
        } else if (qsize == 0 || !q) {
          e = p, p = p->next_, --psize;
        } else if (cmp(p->value_, q->value_) * dir > 0) {
          e = q, q = q->next_, --qsize;
        } else {
          e = p, p = p->next_, --psize;
        }
        e->prev_ = tail;
        (tail ? tail->next_ : head) = e;
        tail = e;
      }
      p = q;
    }
    tail->next_ = nullptr;
    list.Relink(head, tail);
    if (merges <= 1) return;
  }
}

template <class T>
void SortList(ObjectList<T>& list, bool ascending = true) {
  SortList(list, ascending, [](const T& a, const T& b) { return DefaultCompare(a, b); });
}

}  // namespace orbivane

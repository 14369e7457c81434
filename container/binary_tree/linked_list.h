/// @file
/// ListEntry and LinkedList: the singly linked auxiliary list that a
/// BinaryTree may own up to three of. A list owns every entry in its chain.
/// ListEntry, a plain record, is one type in every build mode; LinkedList,
/// whose copy undoes itself when an allocation throws, is keyed to the mode
/// (detail/config.h).
#ifndef BINARY_TREE_LINKED_LIST_H_
#define BINARY_TREE_LINKED_LIST_H_

#include <cstdint>
#include <utility>

#include "binary_tree/detail/config.h"
#include "binary_tree/detail/exceptions.h"

namespace binary_tree {

/// One entry of a LinkedList. Owns nothing; its list releases it.
class ListEntry {
 public:
  ///@{
  /// An entry holding 0 (or `initial`) and linked to none (or `following`).
  ListEntry() noexcept = default;
  ListEntry(std::int32_t initial, ListEntry* following) noexcept : item(initial), next(following) {}
  ///@}

  ///@{
  /// An entry belongs to exactly one chain.
  ListEntry(const ListEntry&) = delete;
  ListEntry& operator=(const ListEntry&) = delete;
  ~ListEntry() = default;
  ///@}

  /// The entry's value.
  std::int32_t item = 0;
  ListEntry* next = nullptr;  ///< not owned: the list owns the whole chain
};

}  // namespace binary_tree

BINARY_TREE_NAMESPACE_BEGIN

/// Owns every entry reachable from `head` through `next`, each allocated on
/// its own with `new`, and releases them head first when destroyed.
/// `current` is a non-owning cursor into the chain (or none).
class LinkedList {
 public:
  LinkedList() noexcept = default;

  /// A deep copy: the same items in the same order, the same `extra1` and
  /// `extra2`, and `current` on the copy's entry at the position of the
  /// other's (none if that was none, or if it is not in the other's chain).
  /// Throws std::bad_alloc, leaking nothing, when an entry cannot be
  /// allocated (without exceptions, allocation failure ends the program).
  LinkedList(const LinkedList& other) : extra1(other.extra1), extra2(other.extra2) {
    detail::UndoingOnThrow(
        [&] {
          ListEntry** tail = &head;
          for (const ListEntry* entry = other.head; entry != nullptr; entry = entry->next) {
            *tail = new ListEntry(entry->item, nullptr);
            if (entry == other.current) current = *tail;
            tail = &(*tail)->next;
          }
        },
        [this] { Clear(); });
  }

  /// Strong guarantee: on std::bad_alloc this list is unchanged.
  LinkedList& operator=(const LinkedList& other) {
    if (this != &other) {
      LinkedList copy(other);
      swap(copy);
    }
    return *this;
  }

  /// Takes the other list's chain and fields and leaves it empty.
  LinkedList(LinkedList&& other) noexcept { swap(other); }

  /// Releases this list's chain, then takes the other's.
  LinkedList& operator=(LinkedList&& other) noexcept {
    if (this != &other) {
      Clear();
      swap(other);
    }
    return *this;
  }

  ~LinkedList() { Clear(); }

  ///@{
  /// Exchanges the two lists' chains, positions and extras in O(1).
  void swap(LinkedList& other) noexcept {
    std::swap(current, other.current);
    std::swap(head, other.head);
    std::swap(extra1, other.extra1);
    std::swap(extra2, other.extra2);
  }
  friend void swap(LinkedList& a, LinkedList& b) noexcept { a.swap(b); }
  ///@}

  /// Adds an entry holding `item` in front of `head`. Throws std::bad_alloc
  /// with the list unchanged when no entry can be allocated.
  void Prepend(std::int32_t item) { head = new ListEntry(item, head); }

  /// Releases every entry, head first, without recursion, and clears `head`,
  /// `current`, `extra1` and `extra2`.
  void Clear() noexcept {
    while (head != nullptr) {
      current = head;
      head = current->next;
      delete current;
      current = nullptr;
    }
    current = nullptr;
    extra1 = 0;
    extra2 = 0;
  }

  ListEntry* current = nullptr;  ///< not owned
  ListEntry* head = nullptr;     ///< owned, with the chain behind it
  ///@{
  /// Two integers the list carries for its user; Clear() resets them to 0.
  std::int32_t extra1 = 0;
  std::int32_t extra2 = 0;
  ///@}
};

BINARY_TREE_NAMESPACE_END

#endif  // BINARY_TREE_LINKED_LIST_H_

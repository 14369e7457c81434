// ListEntry and LinkedList: the singly linked auxiliary list that a
// BinaryTree may own up to three of. A list owns every entry in its chain.
#ifndef CONTAINER_LINKED_LIST_H_
#define CONTAINER_LINKED_LIST_H_

#include <cstdint>

// One entry of a LinkedList. Owns nothing; its list releases it.
class ListEntry {
 public:
  ListEntry() noexcept = default;
  ListEntry(std::int32_t initial, ListEntry* following) noexcept : item(initial), next(following) {}

  // An entry belongs to exactly one chain.
  ListEntry(const ListEntry&) = delete;
  ListEntry& operator=(const ListEntry&) = delete;
  ~ListEntry() = default;

  std::int32_t item = 0;
  ListEntry* next = nullptr;  // not owned: the list owns the whole chain
};

// Owns every entry reachable from `head` through `next`, each allocated on
// its own with `new`, and releases them head first when destroyed.
// `current` is a non-owning cursor into the chain (or none).
class LinkedList {
 public:
  LinkedList() noexcept = default;

  // Two lists must never own the same chain.
  LinkedList(const LinkedList&) = delete;
  LinkedList& operator=(const LinkedList&) = delete;

  // Takes the other list's chain and fields and leaves it empty.
  LinkedList(LinkedList&& other) noexcept
      : current(other.current), head(other.head), extra1(other.extra1), extra2(other.extra2) {
    other.current = nullptr;
    other.head = nullptr;
    other.extra1 = 0;
    other.extra2 = 0;
  }

  // Releases this list's chain, then takes the other's.
  LinkedList& operator=(LinkedList&& other) noexcept {
    if (this != &other) {
      Clear();
      current = other.current;
      head = other.head;
      extra1 = other.extra1;
      extra2 = other.extra2;
      other.current = nullptr;
      other.head = nullptr;
      other.extra1 = 0;
      other.extra2 = 0;
    }
    return *this;
  }

  ~LinkedList() { Clear(); }

  // Adds an entry holding `item` in front of `head`. Throws std::bad_alloc
  // with the list unchanged when no entry can be allocated.
  void Prepend(std::int32_t item) { head = new ListEntry(item, head); }

  // Releases every entry, head first, without recursion, and clears `head`,
  // `current`, `extra1` and `extra2`.
  void Clear() noexcept {
    while (head != nullptr) {
      current = head;
      head = current->next;
      delete current;
      current = nullptr;
    }
    extra1 = 0;
    extra2 = 0;
  }

  ListEntry* current = nullptr;  // not owned
  ListEntry* head = nullptr;     // owned, with the chain behind it
  std::int32_t extra1 = 0;
  std::int32_t extra2 = 0;
};

#endif  // CONTAINER_LINKED_LIST_H_

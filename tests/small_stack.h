// Runs work on a thread with a small stack (where the platform has
// pthreads), for the tests that show an operation runs in constant stack on
// trees millions of nodes deep: a recursion a few thousand levels deep would
// overflow it.
#ifndef TESTS_SMALL_STACK_H_
#define TESTS_SMALL_STACK_H_

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>

#if __has_include(<pthread.h>)
#include <pthread.h>
#define TESTS_HAVE_SMALL_STACK 1

namespace small_stack {

inline constexpr std::size_t kBytes = std::size_t{256} * 1024;

// Runs `work` on a thread with a stack of kBytes and waits for it.
inline void Run(std::function<void()> work) {
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, kBytes), 0);
  pthread_t thread;
  const auto run = [](void* argument) -> void* {
    (*static_cast<std::function<void()>*>(argument))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attributes, run, &work), 0);
  ASSERT_EQ(pthread_join(thread, nullptr), 0);
  pthread_attr_destroy(&attributes);
}

}  // namespace small_stack

#endif
#endif  // TESTS_SMALL_STACK_H_

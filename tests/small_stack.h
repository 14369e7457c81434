// Runs a test body on a thread with a small stack, so that any recursion
// over a deep tree overflows it.
#ifndef TESTS_SMALL_STACK_H_
#define TESTS_SMALL_STACK_H_

#include <gtest/gtest.h>
#include <pthread.h>

#include <cstddef>

namespace small_stack {

// Runs `body` on a thread whose stack is `bytes` long.
template <typename Body>
void OnSmallStack(std::size_t bytes, Body body) {
  pthread_attr_t attributes;
  ASSERT_EQ(pthread_attr_init(&attributes), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attributes, bytes), 0);
  pthread_t thread;
  auto run = [](void* argument) -> void* {
    (*static_cast<Body*>(argument))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attributes, run, &body), 0);
  ASSERT_EQ(pthread_join(thread, nullptr), 0);
  pthread_attr_destroy(&attributes);
}

}  // namespace small_stack

#endif  // TESTS_SMALL_STACK_H_

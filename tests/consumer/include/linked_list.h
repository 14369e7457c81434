// The consumer's own header, with the guard and file name a careless
// library could also use. Both must survive beside binary_tree's.
#ifndef CONTAINER_LINKED_LIST_H_
#define CONTAINER_LINKED_LIST_H_

struct ConsumerList {
  int length = 0;
};

#endif  // CONTAINER_LINKED_LIST_H_

// The consumer's own traversal.h on its include path: `<traversal.h>` must
// find this one, never binary_tree's.
#ifndef CONSUMER_TRAVERSAL_H_
#define CONSUMER_TRAVERSAL_H_

inline int ConsumerTraversal() { return 7; }

#endif  // CONSUMER_TRAVERSAL_H_

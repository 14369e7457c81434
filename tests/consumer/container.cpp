// The consumer's own `container` library target.
int ConsumerContainer() { return 3; }

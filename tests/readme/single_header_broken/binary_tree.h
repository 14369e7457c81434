// A stand-in for the single header that no snippet can build against: the
// single-header check must fail here, which shows it builds against the
// file it is given and nothing else.
#error "the snippets were built against this file"

#include "server/stores/Dictionary.h"

// (placeholder until the dictionary is written)
Dictionary::~Dictionary() = default;

#include "server/stores/IndexFile.h"

// (placeholder until the keyed file is written)
IndexFile::IndexFile() = default;
IndexFile::~IndexFile() = default;

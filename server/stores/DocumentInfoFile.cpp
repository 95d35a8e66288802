#include "server/stores/DocumentInfoFile.h"

// (placeholder until the document information file is written)
DocumentInfoFile::~DocumentInfoFile() = default;

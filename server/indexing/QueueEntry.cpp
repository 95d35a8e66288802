/*
 * Builds one queue entry, emptying path and id for stops.
 */
#include "server/indexing/QueueEntry.h"

QueueEntry::QueueEntry(const std::string& path, std::int32_t documentId, bool stop)
    : path_(stop ? std::string() : path), documentId_(stop ? -1 : documentId), stop_(stop) {}

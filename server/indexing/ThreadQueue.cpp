// (placeholder until the indexer is written)

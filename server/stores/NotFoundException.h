#pragma once

// Thrown by IndexFile::Fetch for an absent key; text is "Fetch() not found.".
struct NotFoundException {
  const char* text;
};

#pragma once

// Thrown by IndexFile::Store; text points at the failing file's errorText.
struct StoreException {
  const char* text;
};

#include "server/stores/IndexFile.h"

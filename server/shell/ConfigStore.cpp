#include "server/shell/ConfigStore.h"

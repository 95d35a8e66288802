#include "server/dispatch/ZanduDispatcher.h"

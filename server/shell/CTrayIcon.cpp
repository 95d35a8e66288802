#include "server/shell/CTrayIcon.h"

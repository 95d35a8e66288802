#include "server/shell/CMainFrame.h"

#include "server/http/CWebDoc.h"

#include "Corvane/Store/Reducer/LauncherHandlers.h"

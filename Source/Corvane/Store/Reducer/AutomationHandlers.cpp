#include "Corvane/Store/Reducer/AutomationHandlers.h"

#include "Corvane/Store/Automation/AutomationWriteEdits.h"

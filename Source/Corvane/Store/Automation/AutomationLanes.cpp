#include "Corvane/Store/Automation/AutomationLanes.h"

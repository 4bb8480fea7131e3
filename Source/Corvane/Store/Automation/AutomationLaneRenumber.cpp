#include "Corvane/Store/Automation/AutomationLaneRenumber.h"

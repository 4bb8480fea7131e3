#include "Corvane/Store/Automation/AutomationGeometry.h"

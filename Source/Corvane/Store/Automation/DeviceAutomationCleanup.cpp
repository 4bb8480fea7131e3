#include "Corvane/Store/Automation/DeviceAutomationCleanup.h"

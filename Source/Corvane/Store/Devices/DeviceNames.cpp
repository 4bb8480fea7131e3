#include "Corvane/Store/Devices/DeviceNames.h"

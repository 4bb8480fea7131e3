#include "Corvane/Store/Reducer/DeviceHandlers.h"

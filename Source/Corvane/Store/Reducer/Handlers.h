#pragma once

// Every per-action handler of the reducer. Each group header declares the
// handlers of its actions; an action without a handler of its own yet
// leaves the state unchanged.

#include "Corvane/Store/AppState.h"

namespace CorvaneStore::Handlers
{
template <class A> AppState reduceAction(const AppState& state, const A&)
{
    return state;
}
} // namespace CorvaneStore::Handlers

#include "Corvane/Store/Reducer/AutomationHandlers.h"
#include "Corvane/Store/Reducer/BeatsHandlers.h"
#include "Corvane/Store/Reducer/ClipHandlers.h"
#include "Corvane/Store/Reducer/ContentEditingHandlers.h"
#include "Corvane/Store/Reducer/ContentHandlers.h"
#include "Corvane/Store/Reducer/DeviceHandlers.h"
#include "Corvane/Store/Reducer/FolderHandlers.h"
#include "Corvane/Store/Reducer/FolderNormalization.h"
#include "Corvane/Store/Reducer/LauncherHandlers.h"
#include "Corvane/Store/Reducer/ProjectSettingsHandlers.h"
#include "Corvane/Store/Reducer/SessionHandlers.h"
#include "Corvane/Store/Reducer/TrackHandlers.h"
#include "Corvane/Store/Reducer/TrackListHandlers.h"

/*
 * Packs screen names and events into dictionaries and hands them to the native bridge. No reply
 * handler is passed, so a caller learns nothing about delivery.
 */
#include "online/Tracking.h"

#include "online/NativeBridge.h"

using engine::Value;
using engine::ValueDict;

void Tracking::trackScreenName(const std::string& name) {
    NativeBridge::getInstance()->send("trackScreen", Value(ValueDict{{"screenName", Value(name)}}));
}

void Tracking::trackEvent(const std::string& group, const std::string& action,
                          const std::string& label) {
    NativeBridge::getInstance()->send("trackEvent", Value(ValueDict{{"group", Value(group)},
                                                                    {"action", Value(action)},
                                                                    {"label", Value(label)}}));
}

#pragma once
// SettingLayerDelegate: the screen that opened a SettingLayer hears what it answered.

class SettingLayer;

class SettingLayerDelegate {
public:
    virtual ~SettingLayerDelegate() = default;
    virtual void settingLayerDidExit(SettingLayer* /*layer*/) {}
};

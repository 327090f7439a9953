#pragma once
// DialogButton: the buttons of the round's dialogs: the long or short frame with an icon
// centred on it, named after the icon (scripted runs press it by that name). It answers when
// the finger lifts on it, after the click sound.

#include <functional>
#include <string>

#include "engine/ui/ImageButton.h"

class DialogButton {
public:
    static constexpr const char* kLongFrame = "btn_long_button.png";
    static constexpr const char* kShortFrame = "btn_short_button.png";

    // Adds the button to `parent` with `tag`; `pressed` runs with the button kept alive (it may
    // remove the dialog). Null, adding nothing, when the frame picture is missing; a missing icon
    // leaves the frame bare.
    static engine::ImageButton* add(engine::Node* parent, const std::string& frame,
                                    const std::string& icon, int tag,
                                    std::function<void()> pressed);
    // Puts `icon` on the button and renames the button after it.
    static void setIcon(engine::ImageButton* button, const std::string& icon);
    // "sp_next.png" -> "sp_next".
    static std::string nameOf(const std::string& picture);
};

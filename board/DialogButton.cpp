/*
 * Builds a dialog button from a frame picture and an icon, and keeps its name in step with the
 * icon: add and later icon changes both go through setIcon.
 */
#include "board/DialogButton.h"

#include "data/SoundManager.h"
#include "widgets/ModalLayer.h"
#include "widgets/Pictures.h"

using namespace engine;

ImageButton* DialogButton::add(Node* parent, const std::string& frame, const std::string& icon,
                               int tag, std::function<void()> pressed) {
    if (!parent) return nullptr;
    auto button = pictures::button(frame);
    if (!button) return nullptr;
    button->setTag(tag);
    setIcon(button.get(), icon);
    button->addTouchEventListener([pressed = std::move(pressed)](ImageButton*, TouchEventType t) {
        if (t != TouchEventType::Ended) return;
        SoundManager::sharedManager()->playSound(ModalLayer::kClickSound);
        if (pressed) pressed();
    });
    parent->addChild(button);
    // The parent now keeps the button alive, so the returned pointer must not outlive it there.
    return button.get();
}

void DialogButton::setIcon(ImageButton* button, const std::string& icon) {
    if (!button) return;
    button->setTitleNode(pictures::sprite(icon));
    // The name comes from the text, so it is set even when the picture is missing.
    button->setName(nameOf(icon));
}

std::string DialogButton::nameOf(const std::string& picture) {
    const size_t dot = picture.rfind('.');
    return dot == std::string::npos ? picture : picture.substr(0, dot);
}

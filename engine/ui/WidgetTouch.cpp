/*
 * Puts a widget's touch listener into the running director's dispatcher and takes it out again.
 * Without a director both calls leave the listener as it is, so a later attach() can still
 * register it.
 */
#include "engine/ui/WidgetTouch.h"

#include "engine/events/EventDispatcher.h"
#include "engine/scene/Director.h"

namespace engine::WidgetTouch {

void attach(const RefPtr<EventListenerTouchOneByOne>& listener, Node* target) {
    Director* d = Director::current();
    if (d && !listener->isRegistered()) {
        d->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, target);
    }
}

void detach(EventListenerTouchOneByOne* listener) {
    if (!listener->isRegistered()) return;
    if (Director* d = Director::current()) d->getEventDispatcher()->removeEventListener(listener);
}

}  // namespace engine::WidgetTouch

#pragma once
// WidgetTouch: the one-by-one touch listener a widget owns, wired to four of its methods.
//
// Buttons, menus and scroll views all listen the same way: one listener created with the
// widget, registered with the scene-graph priority of a target node the first time the widget
// enters a running scene, and taken out of the dispatcher when the widget dies. Each call holds
// the widget alive until it returns, because a handler may remove the widget from its parent
// (the dispatcher keeps only the target node alive). Virtual methods dispatch as usual.

#include "engine/base/Ref.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"

namespace engine {

class Node;

namespace WidgetTouch {

template <class Widget>
RefPtr<EventListenerTouchOneByOne> listenerFor(Widget* widget, bool swallow,
                                               bool (Widget::*began)(const Touch&),
                                               void (Widget::*moved)(const Touch&),
                                               void (Widget::*ended)(const Touch&),
                                               void (Widget::*cancelled)(const Touch&)) {
    auto listener = EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(swallow);
    listener->onTouchBegan = [widget, began](const Touch& t) {
        RefPtr<Widget> keep(widget);
        return (widget->*began)(t);
    };
    listener->onTouchMoved = [widget, moved](const Touch& t) {
        RefPtr<Widget> keep(widget);
        (widget->*moved)(t);
    };
    listener->onTouchEnded = [widget, ended](const Touch& t) {
        RefPtr<Widget> keep(widget);
        (widget->*ended)(t);
    };
    listener->onTouchCancelled = [widget, cancelled](const Touch& t) {
        RefPtr<Widget> keep(widget);
        (widget->*cancelled)(t);
    };
    return listener;
}

// Registers `listener` for `target` once a director runs; later calls change nothing.
void attach(const RefPtr<EventListenerTouchOneByOne>& listener, Node* target);
// Takes `listener` out of the running director's dispatcher, if it is in.
void detach(EventListenerTouchOneByOne* listener);

}  // namespace WidgetTouch
}  // namespace engine
